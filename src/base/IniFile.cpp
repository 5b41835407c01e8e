/*
 * Reads, edits and writes INI files, keeping every untouched line byte for byte. parse() splits
 * the bytes into Lines and groups them into Blocks: a leading block without a header, then one
 * block per section header. sectionBlocks_ maps each case-folded section name to all its blocks in
 * file order, and each block's firstKey maps a folded key to its first entry. Writers change or
 * add Lines and mark them changed. serialize() renders changed lines afresh and copies the raw
 * bytes of the rest, and toBytes() switches the whole output to UTF-8 with a BOM when a changed
 * text does not fit the code page.
 */
#include "base/IniFile.h"

#include "base/ResourceConsts.h"
#include "base/Texts.h"
#include "base/Errors.h"
#include "base/CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <limits>
#include <utility>

namespace elvor {
namespace {

// A file that starts with this UTF-8 mark is read and written as UTF-8, whatever code page was
// asked for.
const QByteArray kBom("\xEF\xBB\xBF", 3);

// Names are compared trimmed and case-folded, so [Main], [ main ] and [MAIN] are one section.
QString fold(const QString &s) { return s.trimmed().toCaseFolded(); }

// A value may come from a device or a user: line breaks would start new lines of the file.
QString flattenLineBreaks(QString s)
{
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

bool isQuote(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); }

// Quoted means at least two characters, with the same quote character at both ends; "a' is not
// quoted.
bool enclosedInQuotes(const QString &v)
{
    return v.size() >= 2 && isQuote(v.front()) && v.back() == v.front();
}

} // namespace

IniFile::IniFile(int codePage) : codePage_(codePage)
{
    // The headerless first block holds any lines before the first section. It is never removed, so
    // blocks_.last() always has a block to return.
    blocks_.append(Block{});
}

IniFile::IniFile(const QString &path, int codePage) : path_(path), codePage_(codePage)
{
    const QFileInfo info(path);
    // A missing file is not an error: the object starts empty, and save() later creates the file
    // at path_.
    if (!info.exists()) {
        blocks_.append(Block{});
        return;
    }
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        const QString reason = info.isDir() ? QStringLiteral("je to adresář") : file.errorString();
        throw InputError(formatText(platformText("rs_SFOpenError"), {path}) + QStringLiteral(": ") + reason);
    }
    const QByteArray bytes = file.readAll();
    // A read error after a successful open is reported in the same form as an open error.
    if (file.error() != QFileDevice::NoError)
        throw InputError(formatText(platformText("rs_SFOpenError"), {path}) + QStringLiteral(": ") + file.errorString());
    parse(bytes);
}

IniFile IniFile::fromBytes(const QByteArray &bytes, int codePage)
{
    IniFile ini(codePage);
    ini.parse(bytes);
    return ini;
}

QString IniFile::decode(const QByteArray &raw) const
{
    return codePage_ == Utf8 ? QString::fromUtf8(raw) : decodeCodePage(raw, codePage_);
}

QByteArray IniFile::encode(const QString &text) const
{
    return codePage_ == Utf8 ? text.toUtf8() : encodeCodePage(text, codePage_);
}

bool IniFile::representable(const QString &text) const
{
    // The text must survive a round trip through the code page unchanged; any character that
    // turned into '?' makes the two differ.
    return codePage_ == Utf8 || decodeCodePage(encodeCodePage(text, codePage_), codePage_) == text;
}

void IniFile::parse(const QByteArray &input)
{
    // parse() replaces any earlier content and first recreates the headerless block.
    blocks_.clear();
    blocks_.append(Block{});
    QByteArray bytes = input;
    if (bytes.startsWith(kBom)) {
        bom_ = true;
        codePage_ = Utf8;
        bytes.remove(0, kBom.size());
    }
    const qsizetype firstLf = bytes.indexOf('\n');
    // The first line end sets the style for lines written afresh. A '\r' before it, or no line end
    // at all, means CRLF; otherwise LF, so a file starting with "\n" counts as LF.
    crlf_ = firstLf < 0 || (firstLf > 0 && bytes.at(firstLf - 1) == '\r');
    finalNewline_ = bytes.isEmpty() || bytes.endsWith('\n');

    QList<QByteArray> raws = bytes.split('\n');
    // Thus "a\nb\n" gives two lines and empty input gives none.
    if (bytes.isEmpty() || bytes.endsWith('\n'))
        raws.removeLast();   // the empty piece after the last line end
    for (qsizetype i = 0; i < raws.size(); ++i) {
        Line line;
        line.raw = raws[i];
        // Only the last piece of a file without a final line end is unterminated; serialize() uses
        // this to avoid adding an end there.
        line.unterminated = i == raws.size() - 1 && !finalNewline_;
        parseLine(line);
        // A header line opens a new block as its header. Every other line joins the current last
        // block, so comments and blank lines stay with the section above them.
        if (line.kind == Kind::Section) {
            Block block;
            block.header = line;
            block.hasHeader = true;
            block.folded = fold(line.name);
            blocks_.append(block);
        } else {
            blocks_.last().lines.append(line);
        }
    }
    reindexBlocks();
    for (Block &block : blocks_)
        reindexKeys(block);
}

void IniFile::parseLine(Line &line) const
{
    QByteArray raw = line.raw;
    // The '\r' of a CRLF stays in raw so the line can be written back exactly, but it is cut off
    // before decoding.
    if (raw.endsWith('\r'))
        raw.chop(1);
    const QString text = decode(raw).trimmed();
    if (text.isEmpty()) {
        line.kind = Kind::Blank;
    } else if (text.startsWith(QLatin1Char(';'))) {
        line.kind = Kind::Comment;
    } else if (text.startsWith(QLatin1Char('['))) {
        // A header without its ']' still starts a section: its keys must not fall into the
        // section above it.
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        line.kind = Kind::Section;
        // The name is what lies between the brackets: "[ Main ]x" gives "Main". Without a ']',
        // everything after '[' becomes the name.
        line.name = text.mid(1, close < 0 ? -1 : close - 1).trimmed();
    } else {
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? QString() : text.left(eq).trimmed();
        // A line with no '=', or with nothing before it, is kept as Other: it is written back
        // unchanged and no lookup ever finds it.
        if (key.isEmpty()) {
            line.kind = Kind::Other;
            return;
        }
        line.kind = Kind::Entry;
        line.name = key;
        // The value is trimmed before the quote test, so k = "  a " keeps its inner blanks as "  a
        // ".
        QString value = text.mid(eq + 1).trimmed();
        if (enclosedInQuotes(value))
            value = value.mid(1, value.size() - 2);
        line.value = value;
    }
}

void IniFile::reindexBlocks()
{
    sectionBlocks_.clear();
    // A section that appears twice has several blocks under one folded name; their indices are
    // kept in file order.
    for (int i = 0; i < blocks_.size(); ++i)
        if (blocks_[i].hasHeader)
            sectionBlocks_[blocks_[i].folded].append(i);
}

void IniFile::reindexKeys(Block &block)
{
    block.firstKey.clear();
    for (int j = 0; j < block.lines.size(); ++j) {
        const Line &line = block.lines[j];
        if (line.kind != Kind::Entry)
            continue;
        const QString f = fold(line.name);
        // Only the first entry of a duplicated key is indexed, so reads and writes reach that one
        // and later duplicates stay as they are.
        if (!block.firstKey.contains(f))
            block.firstKey.insert(f, j);
    }
}

const IniFile::Line *IniFile::find(const QString &section, const QString &key) const
{
    const QString k = fold(key);
    // The first block in file order that holds the key wins, even when a later block of the same
    // name also holds it.
    for (int b : sectionBlocks_.value(fold(section))) {
        const Block &block = blocks_[b];
        const auto it = block.firstKey.constFind(k);
        if (it != block.firstKey.constEnd())
            return &block.lines[*it];
    }
    return nullptr;
}

IniFile::Line *IniFile::find(const QString &section, const QString &key)
{
    return const_cast<Line *>(std::as_const(*this).find(section, key));
}

bool IniFile::hasSection(const QString &section) const
{
    return sectionBlocks_.contains(fold(section));
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    return find(section, key) != nullptr;
}

QStringList IniFile::sections() const
{
    QStringList out;
    QSet<QString> seen;
    for (const Block &block : blocks_) {
        // Each section is listed once, under the spelling of its first header.
        if (block.hasHeader && !seen.contains(block.folded)) {
            seen.insert(block.folded);
            out.append(block.header.name);
        }
    }
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    QSet<QString> seen;
    for (int b : sectionBlocks_.value(fold(section))) {
        for (const Line &line : blocks_[b].lines) {
            if (line.kind != Kind::Entry)
                continue;
            const QString f = fold(line.name);
            if (!seen.contains(f)) {
                seen.insert(f);
                out.append(line.name);
            }
        }
    }
    return out;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Line *line = find(section, key);
    return line ? line->value : def;
}

qint64 IniFile::readInt64(const QString &section, const QString &key, qint64 def) const
{
    const Line *line = find(section, key);
    if (!line)
        return def;
    bool ok = false;
    // Only base 10 is read: "0x10" or "1e3" fails and gives def. The trim lets blanks around the
    // number pass.
    const qint64 v = line->value.trimmed().toLongLong(&ok, 10);
    return ok ? v : def;
}

int IniFile::readInt(const QString &section, const QString &key, int def) const
{
    const qint64 v = readInt64(section, key, def);
    // A value outside the int range, such as 3000000000, gives def instead of being cut short.
    return v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max() ? def : int(v);
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    const Line *line = find(section, key);
    if (!line)
        return def;
    bool ok = false;
    const qint64 v = line->value.trimmed().toLongLong(&ok, 10);
    // Any nonzero integer is true, "-1" included; "true" or "yes" is not a number and gives def.
    return ok ? v != 0 : def;
}

void IniFile::writeInt(const QString &section, const QString &key, qint64 value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QString IniFile::renderEntry(const QString &key, const QString &value)
{
    // Blanks at either end would be trimmed by the reader and a quoted value would lose its
    // quotes: a pair of double quotes keeps both exactly as given.
    const bool quote = value != value.trimmed() || enclosedInQuotes(value);
    // For example, " a" is written as k=" a", and "x" with its quotes is written as k=""x"", which
    // reads back as "x".
    return key + QLatin1Char('=') + (quote ? QLatin1Char('"') + value + QLatin1Char('"') : value);
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // Line breaks become spaces so that one entry stays one line; the section and the key are also
    // trimmed.
    const QString sec = flattenLineBreaks(section).trimmed();
    const QString k = flattenLineBreaks(key).trimmed();
    // Names that would not read back as the same section or key are refused. A ']' would end the
    // header early, an '=' would split the key, and a leading '[' or ';' would turn the line into
    // a header or a comment.
    if (sec.isEmpty() || sec.contains(QLatin1Char(']')))
        throw InputError(QStringLiteral("Neplatný název sekce \"%1\"").arg(sec));
    if (k.isEmpty() || k.contains(QLatin1Char('=')) || k.startsWith(QLatin1Char('['))
        || k.startsWith(QLatin1Char(';')))
        throw InputError(QStringLiteral("Neplatný název klíče \"%1\"").arg(k));
    const QString v = flattenLineBreaks(value);

    // The entry is marked changed only when its value differs, so writing the same value leaves
    // its raw bytes untouched.
    if (Line *line = find(sec, k)) {
        if (line->value != v) {
            line->value = v;
            line->changed = true;
        }
        return;
    }

    Line line;
    line.changed = true;
    line.kind = Kind::Entry;
    line.name = k;
    line.value = v;

    const QVector<int> existing = sectionBlocks_.value(fold(sec));
    // A new key goes after the last entry of the first block with that section name, ahead of
    // trailing comments and blank lines. at stays 0 when the block has no entry yet.
    if (!existing.isEmpty()) {
        Block &block = blocks_[existing.first()];
        int at = 0;
        for (int j = 0; j < block.lines.size(); ++j)
            if (block.lines[j].kind == Kind::Entry)
                at = j + 1;
        // Every entry lies before the new line, so no indexed position moves: one insertion
        // instead of re-indexing the block keeps writing a whole file linear.
        block.lines.insert(at, line);
        block.firstKey.insert(fold(k), at);
        return;
    }

    // A blank line between sections, as people who edit these files by hand expect.
    const Block &last = blocks_.last();
    // The file's last line is the last block's last line, or its header when the block holds
    // nothing else; an empty file has no last line and gets no blank line.
    const Line *lastLine = !last.lines.isEmpty() ? &last.lines.last() : last.hasHeader ? &last.header : nullptr;
    if (lastLine && lastLine->kind != Kind::Blank) {
        Line blank;
        blank.changed = true;
        blank.kind = Kind::Blank;
        blocks_.last().lines.append(blank);
    }

    // A new section is appended at the end of the file as its own block, with the new entry as its
    // only line.
    Block block;
    block.hasHeader = true;
    block.header.changed = true;
    block.header.kind = Kind::Section;
    block.header.name = sec;
    block.folded = fold(sec);
    block.lines.append(line);
    reindexKeys(block);
    blocks_.append(block);
    // The new block has a new index, so the section map is rebuilt.
    reindexBlocks();
}

void IniFile::eraseSection(const QString &section)
{
    const QString f = fold(section);
    // Every block of that name goes, with its header, entries, comments and blank lines; the
    // headerless first block never matches.
    blocks_.erase(std::remove_if(blocks_.begin(), blocks_.end(),
                                 [&](const Block &b) { return b.hasHeader && b.folded == f; }),
                  blocks_.end());
    // Removing blocks shifts the indices of the later ones, so the map is rebuilt.
    reindexBlocks();
}

void IniFile::eraseKey(const QString &section, const QString &key)
{
    const QString k = fold(key);
    // Every entry of the key is removed from every block of the section, not only the one a lookup
    // finds. A missing key or section changes nothing.
    for (int b : sectionBlocks_.value(fold(section))) {
        Block &block = blocks_[b];
        block.lines.erase(std::remove_if(block.lines.begin(), block.lines.end(),
                                         [&](const Line &l) { return l.kind == Kind::Entry && fold(l.name) == k; }),
                          block.lines.end());
        reindexKeys(block);
    }
}

QByteArray IniFile::serialize(bool forceUtf8) const
{
    const bool utf8 = forceUtf8 || codePage_ == Utf8;
    const QByteArray eol = crlf_ ? QByteArray("\r\n") : QByteArray("\n");
    QByteArray out;
    // The mark is written when the file had one or when output is forced to UTF-8, so the next
    // parse() reads the file as UTF-8.
    if (bom_ || forceUtf8)
        out = kBom;

    // The line end of a last line that had none is written only when another line follows it.
    QByteArray pending;
    auto put = [&](const Line &line) {
        out.append(pending);
        pending.clear();
        // A changed line is rendered in the file's line-end style; a changed blank line is just
        // the line end.
        if (line.changed) {
            const QString text = line.kind == Kind::Section ? QLatin1Char('[') + line.name + QLatin1Char(']')
                                 : line.kind == Kind::Entry ? renderEntry(line.name, line.value)
                                                            : QString();
            out.append(utf8 ? text.toUtf8() : encode(text));
            out.append(eol);
            return;
        }
        // Under forced UTF-8 the unchanged lines are converted too, so the whole file is in one
        // encoding; a trailing '\r' is kept as it was found.
        if (forceUtf8 && codePage_ != Utf8) {
            QByteArray raw = line.raw;
            const bool cr = raw.endsWith('\r');
            if (cr)
                raw.chop(1);
            out.append(decode(raw).toUtf8());
            if (cr)
                out.append('\r');
        } else {
            out.append(line.raw);
        }
        // A line that had no end gets one only when another line follows: pending is written at
        // the start of the next put().
        if (line.unterminated)
            pending = eol;
        else
            out.append('\n');
    };
    for (const Block &block : blocks_) {
        if (block.hasHeader)
            put(block.header);
        for (const Line &line : block.lines)
            put(line);
    }
    return out;
}

QByteArray IniFile::toBytes() const
{
    bool forceUtf8 = false;
    // Only changed names and values need checking, because unchanged lines are written from their
    // raw bytes or decoded from them.
    if (codePage_ != Utf8) {
        for (const Block &block : blocks_) {
            if (block.hasHeader && block.header.changed && !representable(block.header.name))
                forceUtf8 = true;
            for (const Line &line : block.lines)
                if (line.changed && !(representable(line.name) && representable(line.value)))
                    forceUtf8 = true;
        }
    }
    return serialize(forceUtf8);
}

void IniFile::save() const
{
    save(path_);
}

void IniFile::save(const QString &path) const
{
    auto fail = [&](const QString &reason) {
        return InputError(formatText(platformText("rs_SIniFileWriteError"), {path}) + QStringLiteral(": ") + reason);
    };
    // An IniFile made by fromBytes() or by the code-page constructor has no path_, so save()
    // without a path ends here.
    if (path.isEmpty())
        throw fail(QStringLiteral("chybí jméno souboru"));
    const QByteArray data = toBytes();
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // save leaves the old file as it was.
    QSaveFile file(path);
    // Unbuffered: a buffered QSaveFile can lose a short write (disk full, file size limit) and
    // still commit the truncated file; written straight through, a short write shows here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw fail(file.errorString());
    if (file.write(data) != data.size()) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString()
                                                                    : QStringLiteral("zápis nebyl dokončen");
        // The write is cancelled before the throw, so the temporary file is dropped and the target
        // is not replaced.
        file.cancelWriting();
        throw fail(reason);
    }
    if (!file.commit())
        throw fail(file.errorString());
}

} // namespace elvor
