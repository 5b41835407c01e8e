#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace elvor {

// A device object read in its text form: lines in the device's code page (1250 or 1251).
//
// Line ends: CR LF, and also a lone LF or a lone CR, each end one line. A line break at the very
// end closes the last line and does not open another, so "A\r\nB\r\n" and "A\r\nB" are both the
// two lines A and B, "\r\n" alone is one empty line and no bytes are no lines. This is also the
// form in which such texts are written back (every line followed by CR LF).
class TextObject {
public:
    TextObject() = default;
    explicit TextObject(QStringList lines) : lines_(std::move(lines)) {}

    static TextObject decode(const QByteArray &bytes, int codePage);
    // Every line followed by CR LF; characters the code page lacks become '?'.
    QByteArray encode(int codePage) const;

    const QStringList &lines() const { return lines_; }
    qsizetype count() const { return lines_.size(); }
    bool isEmpty() const { return lines_.isEmpty(); }
    // Line i, or an empty text beyond the last line.
    QString line(qsizetype i) const { return i >= 0 && i < lines_.size() ? lines_.at(i) : QString(); }

private:
    QStringList lines_;
};


} // namespace elvor
