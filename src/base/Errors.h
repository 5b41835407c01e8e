#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace elvor {

// Base of every failure the user is shown: it carries the text (already taken from the
// language table) that a message box or the command line prints.
class ElvorError : public std::exception {
public:
    explicit ElvorError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString &message() const noexcept { return message_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A file, a typed value or another input that cannot be used.
class InputError : public ElvorError {
public:
    using ElvorError::ElvorError;
};

} // namespace elvor
