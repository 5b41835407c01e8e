#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace elvor {

// The language texts of the running program: section -> key -> text, loaded from a language
// file. Every lookup names its Czech default, which stands wherever the file has no such key.
//
// Sections: one per window (named after the window: `Caption`, one key per control, "H" + key
// for its hint, `Str...` for its messages), `Common` (shared texts and `CharSet`), `LangStr`
// (link and system messages), `LanguageHelp` (`Help`, the help file), `IDCasy` (`DATUM_CAS`)
// and `ResourceConsts` (message-box buttons and titles, conversion and file errors; see
// ResourceConsts.h).
class LanguageTable {
public:
    void set(const QString &section, const QString &key, const QString &text);
    bool contains(const QString &section, const QString &key) const;
    QString text(const QString &section, const QString &key, const QString &czechDefault) const;
    void clear() { sections_.clear(); }
    bool isEmpty() const { return sections_.isEmpty(); }

    // Replaces the table with every section and key of a language file. The file is read in
    // the code page its `Common`/`CharSet` names (238 Central European = 1250 by default, 204
    // Cyrillic = 1251), or as UTF-8 when it starts with a byte-order mark. A missing file gives
    // an empty table (every text at its default); malformed lines are skipped. A file that
    // exists but cannot be read raises InputError and leaves the table as it was.
    void load(const QString &path);

    // `Common`/`CharSet`: the Windows character-set code of the language (238 by default).
    int charSet() const;

private:
    QHash<QString, QHash<QString, QString>> sections_;   // section and key kept as given, matched case-insensitively
};

// The table in force for the whole program (one per process, like the settings).
LanguageTable &currentLanguage();

// Shorthand for a lookup in the table in force.
QString langText(const QString &section, const QString &key, const QString &czechDefault);

// Fills the placeholders of a message text in order with the given texts: "%s", "%S", "%d",
// "%u", "%x", "%f", "%g", "%e", "%n", "%m", "%p", also with flags, width and precision
// ("%2.2f", "%-5d"); "%%" is a percent sign. The caller formats numbers itself. Placeholders
// beyond the given texts become empty; an argument's own '%' signs are never read as
// placeholders.
QString formatText(const QString &pattern, const QStringList &args);

} // namespace elvor
