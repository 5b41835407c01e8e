/*
 * Converts the stored PC-side settings to the port choice and advanced choices and back, clamping
 * every value to its range on the way in and out. Each apply() stores the choice first and then
 * passes the stored values to the link. The remaining helpers supply the display texts for
 * addresses, parities and direction control.
 */
#include "link/PcSettings.h"

#include "base/CodePage.h"
#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "link/PortSetup.h"

namespace elvor {

namespace {

// Registered under the "SetPC" section, which is where text() looks them up.
const TextRegistration kTexts{
    {"SetPC", "Str_default", "Default adresa"},
    {"SetPC", "Str_Vyhrazena", "Vyhrazená adresa"},
    {"SetPC", "Str_sekundarni", "Sekundární adresace"},
    {"SetPC", "Str_TestBroadcast", "Test Broadcast adresa"},
    {"SetPC", "Str_Broadcast", "Broadcast adresa"},
    {"SetPC", "Parita1", "Žádná"},
    {"SetPC", "Parita2", "Lichá"},
    {"SetPC", "Parita3", "Sudá"},
    {"SetPC", "Parita4", "ignore"},
};

QString text(const char *key)
{
    return registeredText(QStringLiteral("SetPC"), QLatin1String(key));
}


} // namespace

PcPortChoice PcPortChoice::fromSettings(const Settings &settings)
{
    PcPortChoice c;
    c.address = qBound(0, settings.SetPC.DA, 255);
    c.portName = settings.SetPC.RS485PortName;
    c.speedIndex = settings.SetPC.RS485IxSpeed;
    c.parity = qBound(0, settings.SetPC.IParita, 3);
    return c;
}

void PcPortChoice::store(Settings &settings) const
{
    settings.SetPC.DA = qBound(0, address, 255);
    settings.SetPC.RS485PortName = portName;
    // A speed index outside SpeedTable is stored as 6 instead.
    settings.SetPC.RS485IxSpeed = speedIndex >= 0 && speedIndex < int(SpeedTable.size()) ? speedIndex : 6;
    settings.SetPC.IParita = qBound(0, parity, 3);
}

void PcPortChoice::apply(Settings &settings, DeviceLink &link) const
{
    // Storing first means ApplyPortSettings reads the clamped values, not the raw fields.
    store(settings);
    ApplyPortSettings(settings, link);
}

QString specialAddressText(int address)
{
    // Returns an empty string for ordinary addresses; 251 and 252 share one text.
    switch (address) {
    case 0: return text("Str_default");
    case 251:
    case 252: return text("Str_Vyhrazena");
    case 253: return text("Str_sekundarni");
    case 254: return text("Str_TestBroadcast");
    case 255: return text("Str_Broadcast");
    default: return {};
    }
}

QStringList pcParityTexts()
{
    return {text("Parita1"), text("Parita2"), text("Parita3"), text("Parita4")};
}

PcAdvancedSettings PcAdvancedSettings::fromSettings(const Settings &settings)
{
    PcAdvancedSettings a;
    const int fc = settings.SetPCAdv.IFlowControl;
    // The low two bits of IFlowControl are the direction index, bit 2 is RTS on and bit 3 is DTR
    // on. For example, 13 gives index 1 with DTR on and RTS off.
    a.directionIndex = fc & 3;
    a.rtsOn = fc & 4;
    a.dtrOn = fc & 8;
    a.cFieldBit = settings.SetPCAdv.CFiledProfiBus;
    a.timeout = qBound(MinTimeout, settings.SetPCAdv.TimeSlot, MaxTimeout);
    a.attempts = qBound(0, settings.SetPCAdv.MaxRetransmission, MaxAttempts);
    // Character set 204 marks Cyrillic; store() writes 238 otherwise.
    a.cyrillic = settings.SetPCAdv.CharSetElvor == 204;
    return a;
}

void PcAdvancedSettings::store(Settings &settings) const
{
    settings.SetPCAdv.IFlowControl = flowControl();
    settings.SetPCAdv.CFiledProfiBus = cFieldBit;
    settings.SetPCAdv.TimeSlot = qBound(MinTimeout, timeout, MaxTimeout);
    settings.SetPCAdv.CharSetElvor = cyrillic ? 204 : 238;
}

void PcAdvancedSettings::apply(Settings &settings, DeviceLink &link) const
{
    store(settings);
    // Only the text code page reaches the link here.
    link.setTextCodePage(codePageFromCharSet(settings.SetPCAdv.CharSetElvor));
}

void PcAdvancedSettings::presetOpticalHead()
{
    directionIndex = 0;
    rtsOn = false;
    dtrOn = true;
    // Unlike the USB preset, this one leaves attempts unchanged.
    timeout = 2000;
}

void PcAdvancedSettings::presetUsbConverter()
{
    directionIndex = 0;
    rtsOn = false;
    dtrOn = false;
    attempts = 3;
    timeout = 2000;
}

int roundTimeoutDown(int ms)
{
    // Truncates to whole hundreds before bounding, so 1250 becomes 1200.
    return qBound(PcAdvancedSettings::MinTimeout, (ms / 100) * 100, PcAdvancedSettings::MaxTimeout);
}

QStringList directionControlTexts()
{
    return {QStringLiteral("Automat"), QStringLiteral("RTS"), QStringLiteral("DTR"), QStringLiteral("RTS+DTR")};
}

} // namespace elvor
