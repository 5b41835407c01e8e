#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <initializer_list>
#include <optional>

namespace elvor {

// One language-file key of the program with its Czech default (UTF-8 literals).
struct TextEntry {
    const char *section;
    const char *key;
    const char *czechDefault;
};

// Every language-file key the program knows, with its Czech default, so that a complete
// language file can be written for translators (writeLanguageTemplate). The sections `Common`,
// `LangStr`, `LanguageHelp`, `IDCasy` and `ResourceConsts` are registered here; every window
// registers its own section, preferably with a static table in the window's own .cpp file:
//
//     static const elvor::TextRegistration texts{
//         {"SetPC", "Caption", "Nastavení komunikace PC"},
//         {"SetPC", "Nastavit", "&Nastavit"},
//         {"SetPC", "HNastavit", "Nastavení parametrů"},
//     };
//
// (The .cpp file must be linked into the program, which a window's own file always is.)
// A key registered twice keeps its first default: a shared key such as Common/Close is
// registered here first.
class TextRegistry {
public:
    static TextRegistry &instance();

    void add(const QString &section, const QString &key, const QString &czechDefault);
    void add(std::initializer_list<TextEntry> entries);

    bool contains(const QString &section, const QString &key) const;
    QString czechDefault(const QString &section, const QString &key) const;
    // Sections in template order: Common, LangStr, LanguageHelp, IDCasy, ResourceConsts, then
    // the others in alphabetical order; keys in the order they were registered.
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    // Writes every registered key with its Czech default as a language file (code page 1250,
    // Common/CharSet=238). Atomic; an existing file is replaced. Throws InputError.
    void writeLanguageTemplate(const QString &path) const;

private:
    TextRegistry();
    struct Section {
        QString name;
        QStringList keys;
        QHash<QString, QString> defaults;   // folded key -> default
    };
    QVector<Section> sections_;
    QHash<QString, int> index_;             // folded section -> index into sections_
};

// Registers a table of texts when the program starts (a static object in a window's file).
struct TextRegistration {
    TextRegistration(std::initializer_list<TextEntry> entries);
};

// The text in force for a registered key: the language file's, else the Czech default the key was
// registered with. Code that shows a registered text looks it up by key alone, so that its Czech
// default stands in one place, the registration. A key never registered gives an empty text.
QString registeredText(const QString &section, const QString &key);

// Shorthand for TextRegistry::instance().writeLanguageTemplate(path).
void writeLanguageTemplate(const QString &path);

// The command-line switch "--write-language-template FILE": when args (the program's arguments,
// the program name first) hold it, writes the template and returns the exit status (0 written,
// 1 the file could not be written, 2 FILE missing), printing any failure on standard error.
// Without the switch: no value, the program starts normally.
std::optional<int> runLanguageTemplateSwitch(const QStringList &args);

} // namespace elvor
