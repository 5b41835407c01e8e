#include "model/Bytes.h"

#include "app/Texts.h"
#include "link/LinkError.h"

namespace elvor {

void requireBytes(const QByteArray &record, qsizetype offset, qsizetype size)
{
    // Written so that no sum can overflow, whatever a caller computed as offset.
    if (offset >= 0 && size >= 0 && offset <= record.size() && size <= record.size() - offset)
        return;
    const qsizetype needed = offset < 0 || size < 0 ? -1 : offset + size;
    throw InputError(langText(QStringLiteral("LangStr"), QStringLiteral("ZaznamPrilisKratky"),
                              QStringLiteral("Záznam zařízení je příliš krátký: %1 B, potřeba %2 B."))
                         .arg(record.size())
                         .arg(needed));
}

} // namespace elvor
