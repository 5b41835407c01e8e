#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace elvor {

// A firmware image (".bin"): the whole file goes to the device unchanged; the system reads only
// its header, the four bytes at offset 188: the family ("9" or "K"), the variant of a "K" image
// (" " or "D"), a byte it does not use and the option byte.
class FirmwareImage {
public:
    static constexpr int HeaderOffset = 188;
    static constexpr int HeaderEnd = HeaderOffset + 4;

    enum class Kind { Family9, FamilyK, FamilyKD };

    // The upload options as Subcode bits of command 23.
    enum Option : quint32 {
        TestCompatibility = 0x02000000u,   // bit 25; cleared when the user forces the upload
        KeepConverter = 0x04000000u,       // 26
        KeepMainConfig = 0x08000000u,      // 27
        KeepFram = 0x10000000u,            // 28
        KeepExternal = 0x20000000u,        // 29
        ValidateExternal = 0x40000000u,    // 30
    };
    static constexpr quint32 AllOptions = 0x7E000000u;
    // The four options the user may change when the image allows it; the FRAM and external-data
    // options are always the image's.
    static constexpr quint32 UserOptions = TestCompatibility | KeepConverter | KeepMainConfig | ValidateExternal;

    // Checks the header; a file that has none, or a family or variant the devices do not load,
    // throws InputError with the reason. Nothing has been sent at that point.
    static FirmwareImage fromBytes(const QByteArray &bytes);
    // Reads the whole file first: a missing file throws "Soubor s tímto jménem neexistuje".
    static FirmwareImage load(const QString &path);

    const QByteArray &bytes() const { return bytes_; }
    qsizetype size() const { return bytes_.size(); }
    Kind kind() const { return kind_; }
    // "9", "K" or "KD".
    QString kindText() const;
    // What the device's loader expects: 3840 bytes, 3696 for a "K"/"D" image.
    int blockSize() const;
    // Requests of the upload: the full blocks and one more, shorter or empty, that ends it.
    qsizetype requestCount() const { return bytes_.size() / blockSize() + 1; }
    quint8 optionByte() const { return optionByte_; }
    // Bit 7 of the option byte clear: the user may change the four user options.
    bool optionsEditable() const { return !(optionByte_ & 0x80); }
    // The options the image presets (option byte bits 1 to 6 -> Subcode bits 25 to 30).
    quint32 presetOptions() const { return quint32(optionByte_ & 0x7E) << 24; }
    // The options of an upload: the preset ones, and where the image allows it the user's choice
    // of the four user options.
    quint32 uploadOptions(quint32 chosen) const;
    // The file as text, one line per row (for the header display).
    QStringList textLines() const;

private:
    QByteArray bytes_;
    Kind kind_ = Kind::Family9;
    quint8 optionByte_ = 0;
};

// The names of the options as the command line takes them ("test-compatibility", ...), in bit
// order, and the bit of a name (0 for an unknown one).
QStringList firmwareOptionNames();
quint32 firmwareOptionBit(const QString &name);

} // namespace elvor
