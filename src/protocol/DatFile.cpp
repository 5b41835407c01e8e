/*
 * Reads a protocol data file into memory and then serves typed reads and writes over the parsed
 * INI content. A file is refused if it holds a NUL byte or has no line of the form "[...]". open()
 * first checks that the file exists and can be read, and fromBytes() runs checkUsable() before
 * parsing, so every DatFile those two return has passed both checks. Numbers are read with either
 * decimal separator and written with the current Locale's. save() refuses an empty path, and
 * datPathOf() and patPathOf() swap the last suffix of a path.
 */
#include "protocol/DatFile.h"

#include "base/Errors.h"
#include "base/Locale.h"
#include "base/TextRegistry.h"
#include "protocol/ProtocolTexts.h"

#include <QFile>
#include <QFileInfo>

namespace elvor {

namespace {
// Default texts of the errors this file throws, keyed by the names passed to protocolText().
const TextRegistration kTexts{
    {"DProtokol", "DatPoskozenBinarni", "Soubor \"%1\" je poškozen (obsahuje binární data)."},
    {"DProtokol", "DatPoskozenBezSekce", "Soubor \"%1\" je poškozen nebo prázdný (nemá žádnou sekci)."},
    {"DProtokol", "DatNenalezen", "Soubor : \"%1\" nebyl nalezen ! "},
    {"DProtokol", "DatNelzeCist", "Soubor \"%1\" nelze číst: %2"},
    {"DProtokol", "DatBezJmena", "Soubor dat protokolu nemá jméno."},
};
} // namespace

bool isAbsent(double value)
{
    // Written as a negated comparison so that NaN, which fails every comparison, counts as absent;
    // -998 itself is absent, -997.5 is not.
    return !(value > -998);   // also NaN
}

void DatFile::checkUsable(const QByteArray &bytes, const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // NUL bytes appear when a write was cut short by a crash or the file is not text at all;
    // reading on would silently drop everything behind them.
    if (bytes.contains('\0'))
        throw InputError(protocolText("DatPoskozenBinarni").arg(name));
    bool anySection = false;
    // Splitting on '\n' and then trimming also drops a trailing '\r', so files with CRLF line ends
    // are recognised; the first bracketed line found is enough.
    for (const QByteArray &line : bytes.split('\n')) {
        const QByteArray t = line.trimmed();
        if (t.startsWith('[') && t.endsWith(']')) {
            anySection = true;
            break;
        }
    }
    if (!anySection)
        throw InputError(protocolText("DatPoskozenBezSekce").arg(name));
}

DatFile DatFile::open(const QString &path)
{
    QFile f(path);
    if (!f.exists())
        throw InputError(protocolText("DatNenalezen").arg(path));
    if (!f.open(QIODevice::ReadOnly))
        throw InputError(protocolText("DatNelzeCist").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    return fromBytes(bytes, path);
}

DatFile DatFile::fromBytes(const QByteArray &bytes, const QString &path)
{
    checkUsable(bytes, path);
    DatFile d;
    d.path_ = path;
    d.ini_ = IniFile::fromBytes(bytes);
    return d;
}

QString DatFile::text(const QString &section, const QString &key, const QString &def) const
{
    return ini_.readString(section, key, def);
}

double DatFile::number(const QString &section, const QString &key, double def) const
{
    // Checked first so that a missing key gives def without any parsing; a present text such as
    // "1,5" gives 1.5 whatever the current locale.
    if (!ini_.hasKey(section, key))
        return def;
    bool ok = false;
    const double v = Locale::current().parseFloatAnySeparator(ini_.readString(section, key), &ok);
    return ok ? v : def;
}

int DatFile::integer(const QString &section, const QString &key, int def) const
{
    return ini_.readInt(section, key, def);
}

bool DatFile::flag(const QString &section, const QString &key, bool def) const
{
    return ini_.readBool(section, key, def);
}

void DatFile::setText(const QString &section, const QString &key, const QString &value)
{
    ini_.writeString(section, key, value);
}

void DatFile::setNumber(const QString &section, const QString &key, double value)
{
    // Paired with number(), which accepts either separator, so a value written under one locale
    // still reads back under another.
    ini_.writeString(section, key, Locale::current().formatFloat(value));
}

void DatFile::setInteger(const QString &section, const QString &key, int value)
{
    ini_.writeInt(section, key, value);
}

void DatFile::setFlag(const QString &section, const QString &key, bool value)
{
    ini_.writeBool(section, key, value);
}

void DatFile::remove(const QString &section, const QString &key)
{
    ini_.eraseKey(section, key);
}

void DatFile::eraseSection(const QString &section)
{
    ini_.eraseSection(section);
}

void DatFile::save() const
{
    save(path_);
}

void DatFile::save(const QString &path) const
{
    // A DatFile built by fromBytes() without a path ends up here when save() is called.
    if (path.isEmpty())
        throw InputError(protocolText("DatBezJmena"));
    ini_.save(path);
}

static QString withSuffix(const QString &path, const QString &suffix)
{
    const QFileInfo fi(path);
    const QString base = fi.completeBaseName();
    const QString dir = fi.path();
    // A bare file name keeps no folder, so "proto.pat" gives "proto.dat", while "./proto.pat"
    // keeps its "./"; completeBaseName() strips only the last suffix, so "a/b.x.pat" gives
    // "a/b.x.dat".
    return (dir == QLatin1String(".") && !path.startsWith(QLatin1String("./")) ? QString() : dir + QLatin1Char('/'))
        + base + suffix;
}

QString datPathOf(const QString &patPath) { return withSuffix(patPath, QStringLiteral(".dat")); }
QString patPathOf(const QString &datPath) { return withSuffix(datPath, QStringLiteral(".pat")); }

} // namespace elvor
