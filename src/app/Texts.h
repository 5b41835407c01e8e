#pragma once

#include <QHash>
#include <QString>

namespace elvor {

// The language texts of the running program: section -> key -> text, loaded from a language
// file. Every lookup names its Czech default, which stands wherever the file has no such key.
class LanguageTable {
public:
    void set(const QString &section, const QString &key, const QString &text);
    bool contains(const QString &section, const QString &key) const;
    QString text(const QString &section, const QString &key, const QString &czechDefault) const;
    void clear() { sections_.clear(); }

private:
    QHash<QString, QHash<QString, QString>> sections_;   // section and key kept as given, matched case-insensitively
};

// The table in force for the whole program (one per process, like the settings).
LanguageTable &currentLanguage();

// Shorthand for a lookup in the table in force.
QString langText(const QString &section, const QString &key, const QString &czechDefault);

} // namespace elvor
