/*
 * Runs the serial line dialog's round trip with the device. read fetches the baud rate text, the
 * line record and, depending on the record length, either the 8-byte layout's companion objects or
 * line B's rates. formOf turns that into one form per line; check and applied validate the form
 * and merge it back; write sends the result. followUp takes the device write returned, moves the
 * PC link to the line marked active and probes the device over it.
 */
#include "config/SerialLineSettings.h"

#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "base/Texts.h"
#include "device/TextObjectReader.h"
#include "link/DeviceCommands.h"
#include "link/PortSetup.h"

namespace elvor {

namespace {

// Registered texts of the SetELVOR section, fetched by key through text().
const TextRegistration kTexts{
    {"SetELVOR", "Parita1", "Žádná"},
    {"SetELVOR", "Parita2", "Lichá"},
    {"SetELVOR", "Parita3", "Sudá"},
    {"SetELVOR", "Parita4", "ignore"},
    {"SetELVOR", "ByteOrder1", "ABCD, ABCDEFGH, ABCDEFGHIJ (big endian)"},
    {"SetELVOR", "ByteOrder2", "CDAB, GHEFCDAB, IJGHEFCDAB"},
    {"SetELVOR", "ByteOrder3", "BADC, BADCFEHG, BADCFEHGJI"},
    {"SetELVOR", "ByteOrder4", "DCBA, HGFEDCBA, JIHGFEDCBA (little endian)"},
    {"SetELVOR", "StrZmensitPamet", "Zmensete celkovou UART pamet o %d B!"},
    {"SetELVOR", "StrZvetsitPamet", "Zvetsete celkovou UART pamet o %d B!"},
    {"SetELVOR", "StrZmensitTelegram", "Zmensete telegram M-Bus %s!"},
    {"SetELVOR", "StrNastaveniPC", "adresa %d, rychlost %s Bd, parita %s"},
    {"SetELVOR", "StrNeodpovida",
     "Zařízení s novým nastavením linky neodpovídá: %s\n\nPočítač nyní komunikuje: %s.\n"
     "Předtím komunikoval: %s.\nTo nastavení vrátíte v menu Nastavení / Počitač - komunikace."},
};

// Read after the port is reopened only to see that the device answers; the reply is discarded.
constexpr quint32 LastClockSettingSubcode = 0x40000000u;

QString text(const char *key)
{
    return registeredText(QStringLiteral("SetELVOR"), QString::fromLatin1(key));
}

QString lineLetter(int n)
{
    return QString(QChar(u'A' + n));
}

} // namespace

// Any length other than 4, 8 and 16 gets the 24-byte layout.
SerialLineLayout SerialLineLayout::of(int recordLength)
{
    switch (recordLength) {
    case 4: return {1, false, false, false, false};
    case 8: return {4, true, true, false, false};
    case 16: return {1, true, true, true, false};
    default: return {2, true, true, true, true};
    }
}

SerialLineDevice SerialLineSettings::read()
{
    SerialLineDevice d;
    d.ratesA = readTextObject(commands_, XCommunication, SerialLineRecord::Subcode).lines();
    d.record = SerialLineRecord::decode(commands_.readBlock(XCommunication, SerialLineRecord::Subcode));
    // A companion object of the wrong length makes decode throw, so read never returns a partial
    // device.
    if (d.length() == 8) {
        const QByteArray orders = commands_.readBlock(XCommunication, SerialLineExtras::ByteOrdersSubcode);
        const QByteArray mbusPlus = commands_.readBlock(XCommunication, SerialLineExtras::MbusPlusSubcode);
        const QByteArray mbus = commands_.readBlock(XCommunication, SerialLineExtras::MbusSubcode);
        d.extras = SerialLineExtras::decode(orders, mbusPlus, mbus);
    }
    if (d.length() == 24)
        d.ratesB = readTextObject(commands_, XCommunication, SerialLineDevice::RatesBSubcode).lines();
    return d;
}

QList<SerialLineForm> SerialLineSettings::formOf(const SerialLineDevice &device)
{
    using namespace SerialLineLimits;
    QList<SerialLineForm> form;
    const int length = device.length();
    for (int n = 0; n < device.lineCount(); ++n) {
        const SerialLine l = device.record.line(n);
        SerialLineForm f;
        f.address = l.address;
        f.speed = l.speed;
        f.parity = l.parity;
        f.byteOrder = l.byteOrder;
        f.mbus = l.mbus;
        f.mbusPlus = l.mbusPlus;
        f.modbus = l.modbus;
        // The 4- and 16-byte records describe only line A and have no PC flag, so that line is
        // always shown as active.
        f.active = l.pcConnected || length == 4 || length == 16;
        // line() leaves byte order and lengths at 0 for the 8-byte record, so the companion values
        // replace them.
        if (device.extras) {
            f.byteOrder = device.extras->byteOrder(n);
            f.mbus = device.extras->mbus(n);
            f.mbusPlus = device.extras->mbusPlus(n);
        }
        // Only line B of the 24-byte record uses maximum codes. The length fields still hold the
        // raw code, such as 255 for M-Bus.
        if (length == 24 && n == 1) {
            f.maxMbus = l.mbus == MbusMaximumCode;
            f.maxMbusPlus = l.mbusPlus == LongMaximumCode;
            f.maxModbus = l.modbus == LongMaximumCode;
        }
        form.append(f);
    }
    return form;
}

void SerialLineSettings::check(const SerialLineDevice &device, const QList<SerialLineForm> &form)
{
    // Every layout but the 8-byte one has no companions and so nothing to check.
    if (!device.extras)
        return;
    // The device splits one UART memory among the M-Bus+ buffers of its lines: the lengths must
    // use it exactly.
    int sum = 0;
    for (const SerialLineForm &f : form)
        sum += f.mbusPlus;
    const int total = device.extras->uartTotal();
    // Example: a total of 2048 with lengths 512, 512, 512 and 256 gives a sum of 1792, which
    // throws StrZvetsitPamet with 256.
    if (sum > total)
        throw InputError(formatText(text("StrZmensitPamet"), {QString::number(sum - total)}));
    if (sum < total)
        throw InputError(formatText(text("StrZvetsitPamet"), {QString::number(total - sum)}));
    // Reached only once the sum matches. The first line whose M-Bus+ length is below its M-Bus
    // length is named by its letter.
    for (int n = 0; n < form.size(); ++n)
        if (form[n].mbusPlus < form[n].mbus)
            throw InputError(formatText(text("StrZmensitTelegram"), {lineLetter(n)}));
}

SerialLineDevice SerialLineSettings::applied(const SerialLineDevice &device, const QList<SerialLineForm> &form)
{
    using namespace SerialLineLimits;
    SerialLineDevice d = device;
    for (int n = 0; n < d.lineCount() && n < form.size(); ++n) {
        const SerialLineForm &f = form[n];
        SerialLine l = d.record.line(n);
        l.address = f.address;
        l.speed = f.speed;
        l.parity = f.parity;
        l.byteOrder = f.byteOrder;
        // A ticked maximum box stores the code instead of the length. The companion objects below
        // always get the plain form lengths.
        l.mbus = f.maxMbus ? MbusMaximumCode : f.mbus;
        l.mbusPlus = f.maxMbusPlus ? LongMaximumCode : f.mbusPlus;
        l.modbus = f.maxModbus ? LongMaximumCode : f.modbus;
        d.record.setLine(n, l);
        if (d.extras) {
            d.extras->setByteOrder(n, f.byteOrder);
            d.extras->setMbus(n, f.mbus);
            d.extras->setMbusPlus(n, f.mbusPlus);
        }
    }
    return d;
}

SerialLineDevice SerialLineSettings::write(const SerialLineDevice &device, const QList<SerialLineForm> &form)
{
    // check runs before applied and before any write, so a failed rule leaves the device
    // untouched.
    check(device, form);
    const SerialLineDevice d = applied(device, form);
    if (d.extras) {
        // The companions go out before the record, in the order M-Bus, M-Bus+, byte orders.
        commands_.writeBlock(XCommunication, SerialLineExtras::MbusSubcode, d.extras->mbusBytes());
        commands_.writeBlock(XCommunication, SerialLineExtras::MbusPlusSubcode, d.extras->mbusPlusBytes());
        commands_.writeBlock(XCommunication, SerialLineExtras::ByteOrdersSubcode, d.extras->byteOrdersBytes());
    }
    commands_.writeBlock(XCommunication, SerialLineRecord::Subcode, d.record.encode());
    return d;
}

std::optional<PcLineSettings> SerialLineSettings::pcLine(const SerialLineDevice &device,
                                                         const QList<SerialLineForm> &form)
{
    std::optional<PcLineSettings> pc;
    // Each active line overwrites pc, so the last active line wins. Its baud rate text comes from
    // that line's rate list and SpeedIndexOf maps it to the PC speed table.
    for (int n = 0; n < device.lineCount() && n < form.size(); ++n) {
        const SerialLineForm &f = form[n];
        if (f.active)
            pc = PcLineSettings{f.address, SpeedIndexOf(device.rates(n).value(f.speed)), f.parity};
    }
    return pc;
}

void SerialLineSettings::followUp(const SerialLineDevice &written, const QList<SerialLineForm> &form,
                                  Settings &settings, const std::function<void()> &applyPort)
{
    const PcLineSettings before{settings.SetPC.DA, settings.SetPC.RS485IxSpeed, settings.SetPC.IParita};
    PcLineSettings now = before;
    if (const auto pc = pcLine(written, form)) {
        // The new values are stored before applyPort runs and stay stored even if the probe fails.
        now = *pc;
        settings.SetPC.DA = now.address;
        settings.SetPC.RS485IxSpeed = now.speedIndex;
        settings.SetPC.IParita = now.parity;
    }
    try {
        applyPort();
        commands_.readBlock(XTime, LastClockSettingSubcode);
    } catch (const ElvorError &e) {
        // If the PC settings did not change, the original error passes on as it is. Otherwise it
        // is wrapped with both settings and the cause's message.
        if (now == before)
            throw;
        throw FollowUpError(now, before, e.message());
    }
}

// The message gets the cause, then the new settings, then the previous ones, all as text.
FollowUpError::FollowUpError(const PcLineSettings &nowSettings, const PcLineSettings &beforeSettings,
                             const QString &cause)
    : ElvorError(formatText(text("StrNeodpovida"),
                            {cause, pcLineSettingsText(nowSettings), pcLineSettingsText(beforeSettings)})),
      now(nowSettings), before(beforeSettings)
{
}

QStringList byteOrderTexts(bool bracketed)
{
    QStringList list;
    for (int i = 1; i <= 4; ++i) {
        QString t = text(QStringLiteral("ByteOrder%1").arg(i).toLatin1().constData());
        // Without brackets the text is cut at " (", so the ByteOrder4 text ends at "JIHGFEDCBA".
        // Texts without " (" stay whole.
        if (!bracketed) {
            const qsizetype bracket = t.indexOf(QStringLiteral(" ("));
            if (bracket >= 0)
                t.truncate(bracket);
        }
        list.append(t);
    }
    return list;
}

QStringList lineParityTexts()
{
    return {text("Parita1"), text("Parita2"), text("Parita3"), text("Parita4")};
}

QString pcLineSettingsText(const PcLineSettings &s)
{
    return formatText(text("StrNastaveniPC"),
                      {QString::number(s.address), speedText(s.speedIndex).trimmed(),
                       lineParityTexts().value(s.parity)});
}

} // namespace elvor
