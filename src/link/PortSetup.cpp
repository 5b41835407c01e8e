/*
 * Converts speed indexes to rates and list texts, and moves the saved link settings into a
 * DeviceLink before opening its port. The two-argument ApplyPortSettings only lists the machine's
 * ports and passes them to the three-argument one. That one picks the port, copies each value
 * clamped to its field's range, and opens the port last. Both switch off the collect-after-start
 * and load-at-start options before passing any exception on, so a failed start is not repeated on
 * the next launch.
 */
#include "link/PortSetup.h"

#include "base/CodePage.h"
#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "link/LinkError.h"

#include <QFileInfo>

namespace elvor {

namespace {

// Default texts for the "SetPC" keys read through registeredText below. The four Str_NeniPort
// lines together make the no-port message, and Str_PortNahrazen takes the saved port as %1 and the
// substitute as %2.
const TextRegistration kTexts{
    {"SetPC", "Str_NeniPort1", "Programu se nepodařilo identifikovat žádný seriový port"},
    {"SetPC", "Str_NeniPort", "Zkontrolujte konfiguraci seriových portů"},
    {"SetPC", "Str_NeniPort5", "(Tento počítač / Ovládací panely / Systém /"},
    {"SetPC", "Str_NeniPort6", "Správce zařízení / porty(COM A LPT)"},
    {"SetPC", "Str_PortNahrazen", "Uložený port %1 nebyl nalezen, použije se port %2."},
};

} // namespace

quint32 speedOfIndex(int index)
{
    // Out-of-range indexes fall back to entry 6 (4800 Bd), not to DefaultSpeedIndex (entry 7, 9600
    // Bd).
    if (index < 0 || index >= int(SpeedTable.size()))
        index = 6;
    return SpeedTable[size_t(index)];
}

QString speedText(int index)
{
    // The list has always shown this entry as 153 000; the rate sent is the table's.
    const quint32 shown = index == 18 ? 153000 : speedOfIndex(index);
    QString digits = QString::number(shown);
    // A blank goes in every three digits counted from the right: "2000000" gets one at position 4
    // and then at position 1, giving "2 000 000".
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(' '));
    return digits.rightJustified(12, QLatin1Char(' '));
}

int SpeedIndexOf(const QString &text)
{
    QString digits = text;
    digits.remove(QLatin1Char(' '));
    // Only exact decimal matches count, so "   115 200" gives 15, while the shown "153 000" of
    // entry 18 matches nothing and comes back as index 7.
    for (size_t i = 0; i < SpeedTable.size(); ++i)
        if (QString::number(SpeedTable[i]) == digits)
            return int(i);
    return DefaultSpeedIndex;
}

QString ApplyPortSettings(Settings &settings, DeviceLink &link)
{
    QStringList ports;
    try {
        ports = DeviceLink::enumeratePorts();
    } catch (...) {
        settings.SberDat.PoSpusteni = false;
        settings.Main.StartTestZateze = false;
        throw;
    }
    return ApplyPortSettings(settings, link, ports);
}

QString ApplyPortSettings(Settings &settings, DeviceLink &link, const QStringList &ports)
{
    // The texts are read in the chosen code page also while no port can be opened.
    link.setTextCodePage(codePageFromCharSet(settings.SetPCAdv.CharSetElvor));
    try {
        if (ports.isEmpty()) {
            auto t = [](const char *key) { return registeredText(QStringLiteral("SetPC"), QLatin1String(key)); };
            throw LinkError(t("Str_NeniPort1") + QStringLiteral("\n\n") + t("Str_NeniPort") + QLatin1Char('\n')
                            + t("Str_NeniPort5") + QLatin1Char('\n') + t("Str_NeniPort6"));
        }
        QString port = settings.SetPC.RS485PortName;
        bool found = false;
        for (const QString &p : ports) {
            if (p.compare(port, Qt::CaseInsensitive) == 0) {
                found = true;
                break;
            }
        }
        // A device path (a stable name under /dev/serial/by-id) is not in the platform's list.
        if (!found && port.startsWith(QLatin1Char('/')) && QFileInfo::exists(port))
            found = true;
        QString notice;
        if (!found) {
            // The notice is built and the substitute saved before the port is opened, so the
            // substitute stays saved even if opening then fails.
            notice = registeredText(QStringLiteral("SetPC"), QStringLiteral("Str_PortNahrazen")).arg(port, ports.first());
            port = ports.first();
            settings.SetPC.RS485PortName = port;
        }
        PortSettings &ps = link.portSettings();
        ps.name = port;
        ps.baudRate = speedOfIndex(settings.SetPC.RS485IxSpeed);
        ps.parity = static_cast<Parity>(qBound(0, settings.SetPC.IParita, 3));
        // Only the low four bits reach the line: the direction in bits 0-1, and RTS and DTR in
        // bits 2 and 3.
        ps.lineControl = static_cast<quint8>(settings.SetPCAdv.IFlowControl & 0x0F);
        ps.responseTimeoutMs = static_cast<quint32>(qMax(1, settings.SetPCAdv.TimeSlot));
        link.setStationAddress(static_cast<quint8>(qBound(0, settings.SetPC.DA, 255)));
        link.setTimeSlotStatus(static_cast<quint32>(qMax(1, settings.SetPCAdv.TimeSlotStatus)));
        link.setMaxRetransmission(static_cast<quint8>(qBound(0, settings.SetPCAdv.MaxRetransmission, 255)));
        link.setProfiBusBit(settings.SetPCAdv.CFiledProfiBus);
        link.openPort();
        return notice;
    } catch (...) {
        settings.SberDat.PoSpusteni = false;
        settings.Main.StartTestZateze = false;
        throw;
    }
}

} // namespace elvor
