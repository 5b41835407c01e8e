#pragma once

#include <QByteArray>
#include <QString>

namespace elvor {

// Windows code pages 1250 (Central European, the default) and 1251 (Cyrillic): device texts and
// the files shared with Windows installations; and the DOS code pages 437, 850, 852 and 866 that
// tables of older programs are written in. Any other number is taken as 1250.
QString decodeCodePage(const QByteArray &bytes, int codePage = 1250);
// Characters the code page lacks become '?'.
QByteArray encodeCodePage(const QString &text, int codePage = 1250);
// The font character set of the setting CharSetElvor (238 East European, 204 Cyrillic).
int codePageFromCharSet(int charSet);

} // namespace elvor
