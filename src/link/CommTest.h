#pragma once

#include "link/DeviceCommands.h"
#include "model/PkTime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace elvor {

// The low-level communication test: one hand-made frame, either an MBus+ request or a plain
// M-Bus short frame, sent with the link's transaction, and what came back shown byte by byte.
class CommTest {
public:
    enum class Function { Read, Write };   // C 0x60 / 0x40

    // What one request brought: the frame sent, the bytes received (also when the transaction
    // failed), the answer's Subcode (bytes 7 to 10) and time (bytes 11 to 14), and the failure.
    struct Outcome {
        QByteArray sent;
        QByteArray received;
        quint32 subcode = 0;
        PkTime time = 0;
        std::optional<QString> error;
        int returnCode = -1;   // of a device error
    };

    explicit CommTest(DeviceLink &link) : link_(link) {}

    // The 27 entries of the CI list: "0xC0 (XADConfig)" .. "0xDA (XWorkload)".
    static QStringList ciTexts();
    // The short-frame list: "SND_NKE", "SND_UD (73)", ... "SND_UD1 (5A)".
    static QStringList mbusTexts();
    // Eight hexadecimal digits, any case; anything else throws InputError (nothing is sent).
    static quint32 parseSubcode(const QString &text);
    static bool isHexKey(QChar c) { return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f'); }

    // 68 07 07 68 C A CI Subcode FCS 16 (without the setting bit of C).
    QByteArray mbusPlusFrame(Function function, int ciIndex, quint32 subcode) const;
    // The C of a short-frame list entry; the "7B/5B" entry alternates with the C sent last.
    quint8 mbusControl(int index) const;
    QByteArray mbusFrame(int index) const;

    // Sends the frame with the link's transaction; errors are caught into the outcome.
    Outcome send(const QByteArray &frame);

    // Display forms: the sent row (bytes above 31 as themselves, others blank, 16 characters)
    // and the received rows (16 bytes each, control bytes as ".", missing positions blank).
    static QString sentText(const QByteArray &frame);
    static QStringList receivedRowTexts(const QByteArray &bytes);
    static QString hexByte(quint8 b);

private:
    DeviceLink &link_;
    quint8 lastC_ = 0;
};

} // namespace elvor
