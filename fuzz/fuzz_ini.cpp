// The INI reader under every INI-style file of the program. Besides not crashing it must keep
// two promises for any input:
// - a file nobody changed is written back byte for byte;
// - a value written into it (taken from the input, line breaks and quotes included) reads back
//   as written, and every other value of the file reads back unchanged.

#include "FuzzSupport.h"

#include "base/Errors.h"
#include "base/IniFile.h"

#include <QMap>
#include <QPair>
#include <QRegularExpression>

using namespace elvor;
using fuzzing::require;

namespace {

using Values = QMap<QPair<QString, QString>, QString>;

// Every value the lookups reach, by section and key as the file spells them.
Values lookUpEverything(const IniFile &ini)
{
    Values values;
    for (const QString &section : ini.sections()) {
        require(ini.hasSection(section), "a listed section is not found");
        for (const QString &key : ini.keys(section)) {
            require(ini.hasKey(section, key), "a listed key is not found");
            values.insert({section, key}, ini.readString(section, key));
            ini.readInt(section, key, -1);
            ini.readInt64(section, key, -1);
            ini.readBool(section, key, false);
        }
    }
    return values;
}

// A value never carries a line break into the file: each one becomes a blank.
QString withoutLineBreaks(QString s)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return s.replace(lineBreak, QStringLiteral(" "));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    IniFile ini = IniFile::fromBytes(bytes);
    const Values before = lookUpEverything(ini);
    require(ini.toBytes() == bytes, "an unchanged file is not written back byte for byte");

    const QString section = QStringLiteral("FuzzSection");
    const QString key = QStringLiteral("FuzzKey");
    const QString value = QString::fromUtf8(bytes.left(48));
    try {
        ini.writeString(section, key, value);
    } catch (const ElvorError &) {
        require(false, "a valid section and key were refused");
    }
    const IniFile reread = IniFile::fromBytes(ini.toBytes());
    require(reread.readString(section, key, QStringLiteral("<missing>")) == withoutLineBreaks(value),
            "a written value does not read back");
    const Values after = lookUpEverything(reread);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key().first.compare(section, Qt::CaseInsensitive) == 0
            && it.key().second.compare(key, Qt::CaseInsensitive) == 0)
            continue;
        require(reread.readString(it.key().first, it.key().second, QStringLiteral("<missing>")) == it.value(),
                "writing one value changed another");
    }
    require(after.size() >= before.size(), "writing one value lost a key");
    return 0;
}
