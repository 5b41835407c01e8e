/*
 * Parses a firmware file into a FirmwareImage by checking the four header bytes at offset 188, and
 * keeps the whole byte array unchanged for the upload. fromBytes() decides the kind and stores the
 * option byte; load() only reads the file and hands its bytes on. The option helpers combine the
 * image's preset bits with the user's choice, and the name table maps command-line option names to
 * the same bits.
 */
#include "firmware/FirmwareImage.h"

#include "base/CodePage.h"
#include "base/Errors.h"
#include "base/TextRegistry.h"

#include <QFile>
#include <QFileInfo>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"BinToHex", "SouborNeexistuje", "Soubor s tímto jménem neexistuje"},
    {"BinToHex", "NekompatibilniBIN", "Nekompatibilní BIN soubor"},
    {"BinToHex", "SouborNemaVelikost", "Soubor nemá očekávanou velikost!"},
    {"BinToHex", "KratkyObraz", "Soubor má %1 bajtů; hlavička obrazu leží na bajtech 188 až 191."},
    {"BinToHex", "BajtHlavicky", "Bajt %1 hlavičky obrazu je %2."},
    {"BinToHex", "SouborNelzeCist", "Soubor nelze přečíst: %1"},
};

QString binText(const char *key)
{
    return registeredText(QStringLiteral("BinToHex"), QLatin1String(key));
}

// Formats a header byte for error texts: printable ASCII shows as the character with its hex code,
// so 'Q' gives "Q" (0x51), and any other byte shows only as hex, such as 0x07.
QString byteText(char b)
{
    const auto u = quint8(b);
    // toUpper() also turns the prefix into "0X", so it is turned back: 0x4a becomes 0x4A.
    const QString hex = QStringLiteral("0x%1").arg(u, 2, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x"));
    return u >= 32 && u < 127 ? QStringLiteral("\"%1\" (%2)").arg(QString(QLatin1Char(b)), hex) : hex;
}

struct OptionName {
    const char *name;
    quint32 bit;
};
// Listed in bit order 25 to 30, which is also the order firmwareOptionNames() returns.
constexpr OptionName kOptionNames[] = {
    {"test-compatibility", FirmwareImage::TestCompatibility}, {"keep-converter", FirmwareImage::KeepConverter},
    {"keep-config", FirmwareImage::KeepMainConfig},           {"keep-fram", FirmwareImage::KeepFram},
    {"keep-external", FirmwareImage::KeepExternal},           {"validate-external", FirmwareImage::ValidateExternal},
};

} // namespace

FirmwareImage FirmwareImage::fromBytes(const QByteArray &bytes)
{
    // At least HeaderEnd (192) bytes are needed because the option byte sits at offset 191; a
    // 100-byte file throws with its size in the message.
    if (bytes.size() < HeaderEnd)
        throw InputError(binText("SouborNemaVelikost") + QLatin1Char('\n') + binText("KratkyObraz").arg(bytes.size()));
    FirmwareImage image;
    const char family = bytes.at(HeaderOffset);
    const char variant = bytes.at(HeaderOffset + 1);
    if (family == '9') {
        image.kind_ = Kind::Family9;
    } else if (family == 'K') {
        if (variant == ' ')
            image.kind_ = Kind::FamilyK;
        else if (variant == 'D')
            image.kind_ = Kind::FamilyKD;
        else
            // A "K" image of a variant no device loads: this message is the loader's fixed text.
            throw InputError(QStringLiteral("Nekompatibilni BIN soubor") + QLatin1Char('\n')
                             + binText("BajtHlavicky").arg(HeaderOffset + 1).arg(byteText(variant)));
    } else {
        throw InputError(binText("NekompatibilniBIN") + QLatin1Char('\n')
                         + binText("BajtHlavicky").arg(HeaderOffset).arg(byteText(family)));
    }
    // Offset 190 is skipped; of the rest of the header, only the option byte at 191 is kept.
    image.optionByte_ = quint8(bytes.at(HeaderOffset + 3));
    image.bytes_ = bytes;
    return image;
}

FirmwareImage FirmwareImage::load(const QString &path)
{
    if (!QFileInfo(path).isFile())
        throw InputError(binText("SouborNeexistuje"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw InputError(binText("SouborNelzeCist").arg(f.errorString()));
    return fromBytes(f.readAll());
}

QString FirmwareImage::kindText() const
{
    switch (kind_) {
    case Kind::Family9: return QStringLiteral("9");
    case Kind::FamilyK: return QStringLiteral("K");
    case Kind::FamilyKD: return QStringLiteral("KD");
    }
    return {};
}

int FirmwareImage::blockSize() const
{
    return kind_ == Kind::FamilyKD ? 3696 : 3840;
}

quint32 FirmwareImage::uploadOptions(quint32 chosen) const
{
    if (!optionsEditable())
        return presetOptions();
    // With option byte 0x12, the preset is bits 25 and 28 (0x12000000). Choosing only
    // KeepConverter (0x04000000) gives 0x10000000 | 0x04000000 = 0x14000000, so the preset test
    // bit is dropped while the FRAM bit stays.
    return (presetOptions() & ~UserOptions) | (chosen & UserOptions);
}

QStringList FirmwareImage::textLines() const
{
    // Decoded with code page 1250; CRLF and a lone CR both become line breaks before the split.
    QString text = decodeCodePage(bytes_, 1250);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Control characters of the binary part would garble the rows.
    for (QChar &c : text)
        if (c.unicode() < 32 && c != QLatin1Char('\n') && c != QLatin1Char('\t'))
            c = QLatin1Char('.');
    return text.split(QLatin1Char('\n'));
}

QStringList firmwareOptionNames()
{
    QStringList out;
    for (const OptionName &o : kOptionNames)
        out << QLatin1String(o.name);
    return out;
}

quint32 firmwareOptionBit(const QString &name)
{
    for (const OptionName &o : kOptionNames)
        if (name == QLatin1String(o.name))
            return o.bit;
    // No option uses 0 as its bit, so 0 marks an unknown name.
    return 0;
}

} // namespace elvor
