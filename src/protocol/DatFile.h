#pragma once

#include "base/IniFile.h"

#include <QString>
#include <QStringList>

namespace elvor {

// The value a missing or unreadable number of a protocol data file stands for: an absent value,
// shown as an empty cell and left out of every check.
constexpr double AbsentValue = -999;
// True for AbsentValue and for the lower sentinels the measurement window uses (-9999,
// -9999999999): every value at or below -998 counts as absent.
bool isAbsent(double value);

// The protocol data file (".dat") of a verification protocol: an INI file whose section and key
// names match whatever their case (KPH1 and Kph1 are one section). The test plan (Tab, Zad, Sig,
// KPH, Tol, PromIout) is prepared by another tool and only read here; the measured values, the
// current-output points, the conclusion, the note and the per-circuit protocol headers are
// written back.
//
// A file that cannot be used (missing, unreadable, not text, without any section) throws
// InputError with the path and the reason when it is opened, so that nobody edits and then
// saves over a file that was only half read. Saving is atomic: the old file stays as it was
// until the new one is complete.
class DatFile {
public:
    DatFile() = default;
    // Throws InputError (see above).
    static DatFile open(const QString &path);
    // From bytes already in memory; `path` is where save() writes. Throws InputError like open().
    static DatFile fromBytes(const QByteArray &bytes, const QString &path = QString());

    QString path() const { return path_; }
    const IniFile &ini() const { return ini_; }

    bool has(const QString &section, const QString &key) const { return ini_.hasKey(section, key); }
    QString text(const QString &section, const QString &key, const QString &def = QString()) const;
    // The number under the key (point or comma as decimal separator); `def` when the key is
    // missing or its text is not a number.
    double number(const QString &section, const QString &key, double def = AbsentValue) const;
    int integer(const QString &section, const QString &key, int def) const;
    bool flag(const QString &section, const QString &key, bool def) const;

    void setText(const QString &section, const QString &key, const QString &value);
    // Written with the decimal separator of the current Locale, shortest form.
    void setNumber(const QString &section, const QString &key, double value);
    void setInteger(const QString &section, const QString &key, int value);
    void setFlag(const QString &section, const QString &key, bool value);
    void remove(const QString &section, const QString &key);
    void eraseSection(const QString &section);
    QStringList keys(const QString &section) const { return ini_.keys(section); }

    // Atomic; throws InputError and leaves the old file as it was.
    void save() const;
    void save(const QString &path) const;

private:
    static void checkUsable(const QByteArray &bytes, const QString &path);
    QString path_;
    IniFile ini_;
};

// The ".dat" file of a ".pat" file and back (the same base name).
QString datPathOf(const QString &patPath);
QString patPathOf(const QString &datPath);

} // namespace elvor
