#pragma once

#include <QString>
#include <QStringList>

namespace elvor {

class DeviceLink;
struct Settings;

// What the PC settings dialog stores: station address, port, speed and parity of the link.
struct PcPortChoice {
    int address = 0;          // 0..255
    QString portName;         // as the port list shows it, or a device path; saved whole
    int speedIndex = 6;       // into SpeedTable
    int parity = 0;           // 0 none, 1 odd, 2 even, 3 mark ("ignore")

    static PcPortChoice fromSettings(const Settings &settings);
    // Copies the choice into the settings record.
    void store(Settings &settings) const;
    // Stores, then reopens the link with the stored settings (ApplyPortSettings). A port that
    // cannot be opened throws; the choice stays stored, so the next start tries it again.
    void apply(Settings &settings, DeviceLink &link) const;
};

// The description shown under the address field for the addresses with a special meaning
// (0, 251..255); every other address has none.
QString specialAddressText(int address);

// The parity list of the PC settings dialog: "Žádná", "Lichá", "Sudá", "ignore" (index = the
// stored IParita).
QStringList pcParityTexts();

// The detail dialog's fields and its store rule.
struct PcAdvancedSettings {
    static constexpr int MinTimeout = 50;
    static constexpr int MaxTimeout = 100000;
    static constexpr int MaxAttempts = 10;

    int directionIndex = 0;   // "Automat", "RTS", "DTR", "RTS+DTR": bits 0-1 of IFlowControl
    bool rtsOn = false;       // bit 2
    bool dtrOn = false;       // bit 3
    bool cFieldBit = false;   // CFiledProfiBus
    int timeout = 2000;       // TimeSlot, ms
    int attempts = 3;         // MaxRetransmission
    bool cyrillic = false;    // CharSetElvor 204 (else 238)

    static PcAdvancedSettings fromSettings(const Settings &settings);
    // IFlowControl = direction index + 4 (RTS on) + 8 (DTR on); CFiledProfiBus; TimeSlot;
    // CharSetElvor 204 or 238. The attempts are stored by the dialog as soon as they change.
    void store(Settings &settings) const;
    // Stores, and the link in use reads the device's texts in the chosen code page at once; the
    // port settings take effect when the port is next opened.
    void apply(Settings &settings, DeviceLink &link) const;
    int flowControl() const { return directionIndex + (rtsOn ? 4 : 0) + (dtrOn ? 8 : 0); }

    // "&Opto hlava": automatic direction, RTS off, DTR on (it powers the optical head), 2000 ms.
    void presetOpticalHead();
    // "Default" for a USB to RS485 converter: automatic direction, RTS and DTR off, 3 attempts,
    // 2000 ms.
    void presetUsbConverter();
};

// The timeout as the field keeps it when it is left: down to whole hundreds, within the field's
// range 50..100000 (so 2550 becomes 2500, and anything under 100 the smallest timeout, 50).
int roundTimeoutDown(int ms);

// The direction list of the detail dialog.
QStringList directionControlTexts();

} // namespace elvor
