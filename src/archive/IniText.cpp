/*
 * Parses INI-style text into an ordered list of sections, each with ordered key/value entries, and
 * writes that list back in the same order. fromBytes decodes the bytes and reads them line by
 * line, merging a repeated section or key into its first occurrence. The lookups search linearly,
 * ignoring case, and setValue and eraseSection edit the same list. toBytes and save write the list
 * back, choosing code page 1250 when the text survives it and UTF-8 with a mark otherwise.
 */
#include "archive/IniText.h"

#include "base/CodePage.h"

#include <QFile>
#include <QSaveFile>

namespace elvor::archive {

namespace {

// A key as it is written: as it stands, or in double quotes (its quotes doubled) when it would
// otherwise read back as something else: one that holds "=", starts as a comment, a section or a
// quoted key does, or has blanks at either end. Field names are such keys; the original program
// never wrote them in quotes, and a file of it has none.
QString quotedKey(const QString &key)
{
    // An empty key is quoted too, as "", because an unquoted line starting with "=" is skipped by
    // fromBytes (eq <= 0).
    if (!key.contains(u'=') && !key.startsWith(u';') && !key.startsWith(u'[') && !key.startsWith(u'"')
        && key == key.trimmed() && !key.isEmpty())
        return key;
    QString quoted = key;
    // Example: a"b is written as "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

IniText IniText::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromBytes(file.readAll());
}

IniText IniText::fromBytes(const QByteArray &bytes)
{
    IniText ini;
    // The byte-order mark is removed before decoding; without a mark the bytes are taken as code
    // page 1250.
    const QString text = bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3)) : decodeCodePage(bytes, 1250);
    Section *current = nullptr;
    // The text is split at \n only; trimming then drops the \r of CRLF lines.
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype end = line.indexOf(u']');
            // A header without "]" takes the rest of the line as its name. For "[A]", end is 2, so
            // mid(1, 1) gives "A".
            const QString name = line.mid(1, end < 0 ? -1 : end - 1).trimmed();
            // A repeated header continues the earlier section rather than adding a second section
            // with the same name.
            current = ini.find(name);
            if (!current) {
                ini.sections_.append({name, {}});
                current = &ini.sections_.last();
            }
            continue;
        }
        QString key;
        qsizetype eq = -1;
        if (line.startsWith(u'"')) {
            // A quoted key (see quotedKey): its quotes doubled inside, "=" after it.
            qsizetype i = 1;
            // Example: "a""b"=1 yields the key a"b, and the loop stops with i at the closing
            // quote.
            for (; i < line.size(); ++i) {
                if (line.at(i) != u'"') {
                    key += line.at(i);
                } else if (i + 1 < line.size() && line.at(i + 1) == u'"') {
                    key += u'"';
                    ++i;
                } else {
                    break;
                }
            }
            eq = line.indexOf(u'=', i + 1);
            // A line is dropped when it has no closing quote, has no "=", or has anything other
            // than blanks between the closing quote and "=".
            if (i >= line.size() || eq < 0 || !line.mid(i + 1, eq - i - 1).trimmed().isEmpty())
                continue;
        } else {
            eq = line.indexOf(u'=');
            // A line is skipped when it has no "=" or when "=" is its first character (an empty
            // key).
            if (eq <= 0)
                continue;
            key = line.left(eq).trimmed();
        }
        // Key lines before the first section header are dropped.
        if (!current)
            continue;
        const QString value = line.mid(eq + 1).trimmed();
        bool replaced = false;
        // A key read twice keeps its first position and takes the last value.
        for (Entry &e : current->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                e.value = value;
                replaced = true;
            }
        if (!replaced)
            current->entries.append({key, value});
    }
    return ini;
}

QByteArray IniText::toBytes() const
{
    QString text;
    for (const Section &s : sections_) {
        text += u'[' + s.name + u"]\r\n";
        for (const Entry &e : s.entries)
            text += quotedKey(e.key) + u'=' + e.value + u"\r\n";
        text += u"\r\n";
    }
    const QByteArray cp = encodeCodePage(text, 1250);
    // The 1250 bytes are used only if decoding them gives back the same text. Otherwise the whole
    // file is written in UTF-8 with the mark.
    if (decodeCodePage(cp, 1250) == text)
        return cp;
    return "\xEF\xBB\xBF" + text.toUtf8();
}

bool IniText::save(const QString &path, QString *error) const
{
    QSaveFile file(path);
    const QByteArray bytes = toBytes();
    // QSaveFile replaces the target only on commit, after every byte was written; on any failure
    // the error is taken from the file.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

IniText::Section *IniText::find(const QString &section)
{
    for (Section &s : sections_)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniText::Section *IniText::find(const QString &section) const
{
    // The const version reuses the non-const lookup, which only reads.
    return const_cast<IniText *>(this)->find(section);
}

bool IniText::contains(const QString &section, const QString &key) const
{
    if (const Section *s = find(section))
        for (const Entry &e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QString IniText::value(const QString &section, const QString &key, const QString &fallback) const
{
    if (const Section *s = find(section))
        for (const Entry &e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return fallback;
}

int IniText::intValue(const QString &section, const QString &key, int fallback) const
{
    bool ok = false;
    // A missing key gives an empty string, which toInt rejects, so the fallback is returned.
    const int v = value(section, key).toInt(&ok);
    return ok ? v : fallback;
}

double IniText::doubleValue(const QString &section, const QString &key, double fallback) const
{
    bool ok = false;
    // A decimal comma is accepted: "1,5" reads as 1.5. The replace acts on the returned copy, not
    // on the stored value.
    const double v = value(section, key).replace(u',', u'.').toDouble(&ok);
    return ok ? v : fallback;
}

bool IniText::boolValue(const QString &section, const QString &key, bool fallback) const
{
    const QString v = value(section, key).trimmed();
    if (v.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (v.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const int n = v.toInt(&ok);
    // Any parseable integer counts, and nonzero is true. "2" gives true, while "yes" gives the
    // fallback.
    return ok ? n != 0 : fallback;
}

QStringList IniText::keys(const QString &section) const
{
    QStringList out;
    if (const Section *s = find(section))
        for (const Entry &e : s->entries)
            out.append(e.key);
    return out;
}

void IniText::setValue(const QString &section, const QString &key, const QString &value)
{
    QString clean = value;
    clean.replace(u'\r', u' ').replace(u'\n', u' ');
    Section *s = find(section);
    if (!s) {
        // A new section goes to the end, so it is written after the existing ones.
        sections_.append({section, {}});
        s = &sections_.last();
    }
    for (Entry &e : s->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = clean;
            return;
        }
    s->entries.append({key, clean});
}

void IniText::eraseSection(const QString &section)
{
    // Sections are added only where find found none, so at most one name matches and the first
    // match is enough.
    for (qsizetype i = 0; i < sections_.size(); ++i)
        if (sections_.at(i).name.compare(section, Qt::CaseInsensitive) == 0) {
            sections_.removeAt(i);
            return;
        }
}

} // namespace elvor::archive
