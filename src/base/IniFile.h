#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace elvor {

// An INI file as the Windows private-profile functions see it, the base of every INI-style file
// of the program (settings, language, ".e20", ".pat", ".dat", ".iNet", ".lbg", ".dbg", ".mit").
//
// Reading
// - Sections in square brackets, then "key=value" lines. Section and key names match
//   case-insensitively; blanks around names and values are ignored; a value enclosed in a
//   matching pair of double or single quotes is read without them.
// - A missing section or key gives the caller's default. When a section or key occurs more
//   than once, the first occurrence wins.
// - Lines starting with ';' are comments. Lines that are neither a section, a "key=value" nor a
//   comment (stray text, "=value" without a key, keys before the first section) are kept as
//   they are and ignored by every lookup.
// - A missing file is an empty file.
//
// Writing
// - Every line the caller does not change is written back byte for byte as it was read
//   (comments, blank lines, spacing, line ends, bytes the code page does not define).
// - Writing an existing key replaces its value in place; a new key goes after the last key of
//   its section; a new section goes at the end of the file, after a blank line.
// - A value never carries a line break: CR LF, CR and LF become one blank each, so a text from
//   a device cannot add keys or sections. Values with leading or trailing blanks, or enclosed in
//   quotes, are written in double quotes so that they read back unchanged.
// - Names that cannot be written without changing the file's structure (a key with '=', a
//   section with ']', an empty name) raise InputError.
//
// Encoding
// - Windows code page 1250 unless the caller names another one (1251, or Utf8) or the file
//   starts with a UTF-8 byte-order mark: then the file is UTF-8 and is written back with the
//   mark. A language file names its own code page in Common/CharSet; its reader loads it again
//   with that code page (see LanguageTable::load).
// - When a changed value holds a character the file's code page lacks, the whole file is written
//   as UTF-8 with a byte-order mark instead of losing that character to '?'.
//
// Saving is atomic: a temporary file in the same folder is written, flushed and renamed over the
// target. Any failure raises InputError with the path and the reason and leaves the old file as
// it was.
class IniFile {
public:
    static constexpr int Utf8 = 65001;

    // An empty file in the given code page, not yet bound to a path.
    explicit IniFile(int codePage = 1250);
    // Reads the file at path (missing file: empty). Throws InputError when the file exists
    // but cannot be read.
    explicit IniFile(const QString &path, int codePage = 1250);

    // The same, from bytes already in memory.
    static IniFile fromBytes(const QByteArray &bytes, int codePage = 1250);
    // The file content as it would be saved.
    QByteArray toBytes() const;

    // Writes to the path the file was read from, or to the given path; atomic, see above.
    void save() const;
    void save(const QString &path) const;

    QString path() const { return path_; }
    // 1250, 1251 or Utf8 (also when a byte-order mark chose UTF-8).
    int codePage() const { return codePage_; }
    bool hasByteOrderMark() const { return bom_; }

    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    // Section names in file order, each once, spelled as at its first occurrence.
    QStringList sections() const;
    // Key names of a section in file order, each once.
    QStringList keys(const QString &section) const;

    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    void writeString(const QString &section, const QString &key, const QString &value);

    // A decimal integer (blanks around it allowed). Anything else, or a number out of range,
    // gives the default.
    int readInt(const QString &section, const QString &key, int def) const;
    qint64 readInt64(const QString &section, const QString &key, qint64 def) const;
    void writeInt(const QString &section, const QString &key, qint64 value);

    // Written "1" / "0". Read: "0" is false, any other integer true, anything else the default.
    bool readBool(const QString &section, const QString &key, bool def) const;
    void writeBool(const QString &section, const QString &key, bool value);

    // Floats have no helper here: their text form (decimal separator, "NAN") is the caller's,
    // see Locale.

    // Removes every occurrence of the section with all its lines (comments included).
    void eraseSection(const QString &section);
    // Removes every occurrence of the key in the section.
    void eraseKey(const QString &section, const QString &key);

private:
    enum class Kind { Blank, Comment, Section, Entry, Other };
    struct Line {
        QByteArray raw;      // bytes as read, without the '\n' (a '\r' stays); empty when changed
        bool changed = false;
        bool unterminated = false;   // the file's last line, read without a line end
        Kind kind = Kind::Other;
        QString name;        // key of an entry, name of a section
        QString value;       // value of an entry, as read (quotes removed)
    };
    // The lines under one section header (the first block holds the lines before any header).
    struct Block {
        Line header;
        bool hasHeader = false;
        QString folded;                // folded section name
        QVector<Line> lines;
        QHash<QString, int> firstKey;  // folded key -> index of its first entry in lines
    };

    void parse(const QByteArray &bytes);
    void parseLine(Line &line) const;
    QString decode(const QByteArray &raw) const;
    QByteArray encode(const QString &text) const;
    bool representable(const QString &text) const;
    void reindexBlocks();
    static void reindexKeys(Block &block);
    const Line *find(const QString &section, const QString &key) const;
    Line *find(const QString &section, const QString &key);
    static QString renderEntry(const QString &key, const QString &value);
    QByteArray serialize(bool forceUtf8) const;

    QString path_;
    int codePage_ = 1250;
    bool bom_ = false;
    bool crlf_ = true;           // line end of the lines we add
    bool finalNewline_ = true;   // the file's last line had a line end
    QVector<Block> blocks_;
    QHash<QString, QVector<int>> sectionBlocks_;   // folded name -> indexes into blocks_
};

} // namespace elvor
