#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace elvor::archive {

// The INI-style text of the companion files of a table (".lbg", ".dbg"): sections in square
// brackets and key=value lines. Section and key names match ignoring letter case; a missing
// key gives the caller's default. A key that holds "=", starts with ";", "[" or a quote, or has
// blanks at its ends, is written in double quotes and read back from them. Read in code page
// 1250 unless the file starts with a UTF-8 byte-order mark; written in 1250, or in UTF-8 with
// the mark when a text needs characters 1250 does not have.
class IniText {
public:
    static IniText fromFile(const QString &path);   // a missing or unreadable file: empty
    static IniText fromBytes(const QByteArray &bytes);
    QByteArray toBytes() const;
    // Written whole through a temporary file, so a failed write keeps the old file.
    bool save(const QString &path, QString *error = nullptr) const;

    bool contains(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;
    int intValue(const QString &section, const QString &key, int fallback) const;
    double doubleValue(const QString &section, const QString &key, double fallback) const;
    bool boolValue(const QString &section, const QString &key, bool fallback) const;
    QStringList keys(const QString &section) const;

    // Line breaks in values become spaces: a value can never add keys or sections.
    void setValue(const QString &section, const QString &key, const QString &value);
    void eraseSection(const QString &section);

private:
    struct Entry { QString key; QString value; };
    struct Section { QString name; QVector<Entry> entries; };
    Section *find(const QString &section);
    const Section *find(const QString &section) const;
    QVector<Section> sections_;
};

} // namespace elvor::archive
