/*
 * Checks IniFile, which reads a settings file made of [section] headers and key=value lines, finds
 * sections and keys whatever their case, and writes by changing only the lines concerned. Most
 * tests build an IniFile from bytes with fromBytes and compare toBytes, or a second fromBytes of
 * it, so no disk is involved. The file tests add code pages (1250 by default, UTF-8 with a byte
 * order mark, or a page named by the caller) and save. A failed save throws InputError naming the
 * target and leaves the earlier file as it was.
 */
#include "base/IniFile.h"
#include "base/Errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace elvor;

namespace {

// Returns a marker text instead of empty bytes when the file cannot be opened, so a comparison
// fails with something visible.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

// Writes fixture bytes and checks that every byte was written.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// "Příliš žluťoučký kůň" in code page 1250.
const QByteArray kCzech1250 = QByteArray::fromHex("50f8ed6c699a209e6c759d6f75e86bfd206bf9f2");
// The same text as kCzech1250, as Unicode, so round trips can compare both forms.
const QString kCzech = QStringLiteral("Příliš žluťoučký kůň");

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lookups_data();
    void lookups();
    void integersAndBooleans_data();
    void integersAndBooleans();
    void writesKeepEveryOtherLine_data();
    void writesKeepEveryOtherLine();
    void lineBreaksInValuesCannotAddKeysOrSections();
    void valuesReadBackExactly_data();
    void valuesReadBackExactly();
    void namesThatWouldBreakTheFileAreRefused_data();
    void namesThatWouldBreakTheFileAreRefused();
    void erasing_data();
    void erasing();
    void listingFollowsFileOrder();
    void codePage1250RoundTrip();
    void bytesTheCodePageLacksSurviveAnUnrelatedWrite();
    void utf8ByteOrderMarkIsKept();
    void characterOutsideTheCodePageSwitchesTheFileToUtf8();
    void callerNamesCodePage1251();
    void missingFileIsEmptyAndIsCreatedOnSave();
    void unreadableFileIsAnError();
    void failedSaveLeavesTheOldFile_data();
    void failedSaveLeavesTheOldFile();
};

void TestIniFile::lookups_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");   // "<def>" = the default came back

    // CRLF lines, blanks around the key and value, and a blank line between two sections.
    const QByteArray basic = "[SetPC]\r\nDA=5\r\nRS485PortName = COM3 \r\n\r\n[Main]\r\nLanguage=english.lang\r\n";
    QTest::newRow("exact") << basic << "SetPC" << "DA" << "5";
    // Section and key names are compared without regard to case.
    QTest::newRow("section case") << basic << "setpc" << "DA" << "5";
    QTest::newRow("key case") << basic << "SetPC" << "rs485portname" << "COM3";
    QTest::newRow("blanks around key and value") << basic << "SetPC" << "RS485PortName" << "COM3";
    QTest::newRow("missing key") << basic << "SetPC" << "IParita" << "<def>";
    QTest::newRow("missing section") << basic << "SetPCAdv" << "DA" << "<def>";
    QTest::newRow("key of another section") << basic << "Main" << "DA" << "<def>";
    // An empty value still counts as present, so hasKey is true and the default does not come
    // back.
    QTest::newRow("empty value is a value") << QByteArray("[A]\nk=\n") << "A" << "k" << "";
    QTest::newRow("equals sign inside the value") << QByteArray("[A]\nk=a=b\n") << "A" << "k" << "a=b";
    // Enclosing quotes are removed, but blanks inside them are kept.
    QTest::newRow("double quotes removed") << QByteArray("[A]\nk=\"  x \"\n") << "A" << "k" << "  x ";
    QTest::newRow("single quotes removed") << QByteArray("[A]\nk='x'\n") << "A" << "k" << "x";
    // A quote without its partner stays part of the value.
    QTest::newRow("unmatched quote kept") << QByteArray("[A]\nk=\"x\n") << "A" << "k" << "\"x";
    // Because keys ignore case, K repeats k, and the earlier line gives the value.
    QTest::newRow("first of two keys wins") << QByteArray("[A]\nk=1\nK=2\n") << "A" << "k" << "1";
    // The first [A] has no k, so the lookup goes on to the later [a] header.
    QTest::newRow("repeated section is searched too")
        << QByteArray("[A]\nx=1\n[B]\ny=2\n[a]\nk=3\n") << "A" << "k" << "3";
    QTest::newRow("first section occurrence wins")
        << QByteArray("[A]\nk=1\n[A]\nk=2\n") << "A" << "k" << "1";
    QTest::newRow("key before any section is ignored") << QByteArray("k=1\n[A]\n") << "A" << "k" << "<def>";
    QTest::newRow("stray text is no key") << QByteArray("[A]\nstray text\n") << "A" << "stray text" << "<def>";
    QTest::newRow("value without key is ignored") << QByteArray("[A]\n=5\n") << "A" << "" << "<def>";
    QTest::newRow("comment is no key") << QByteArray("[A]\n;k=1\n") << "A" << ";k" << "<def>";
    // A line starting with '[' still opens a new section even without ']', so k no longer belongs
    // to A.
    QTest::newRow("header without bracket ends the section above")
        << QByteArray("[A]\n[B\nk=1\n") << "A" << "k" << "<def>";
    QTest::newRow("header without bracket starts its section")
        << QByteArray("[A]\n[B\nk=1\n") << "B" << "k" << "1";
    QTest::newRow("text after the bracket is ignored")
        << QByteArray("[A] ; note\nk=1\n") << "A" << "k" << "1";
    QTest::newRow("LF line ends") << QByteArray("[A]\nk=1\n") << "A" << "k" << "1";
    QTest::newRow("last line without line end") << QByteArray("[A]\r\nk=1") << "A" << "k" << "1";
}

void TestIniFile::lookups()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const IniFile ini = IniFile::fromBytes(file);
    // hasKey must agree with readString: true exactly when the default did not come back.
    QCOMPARE(ini.readString(section, key, QStringLiteral("<def>")), expected);
    QCOMPARE(ini.hasKey(section, key), expected != QLatin1String("<def>"));
}

void TestIniFile::integersAndBooleans_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expectedInt");    // default 77
    QTest::addColumn<int>("expectedBool");   // default: -1 means "the default came back"

    QTest::newRow("plain") << "42" << 42 << 1;
    QTest::newRow("blanks") << "  -7 " << -7 << 1;
    QTest::newRow("plus sign") << "+5" << 5 << 1;
    // Zero reads as false and any other integer reads as true.
    QTest::newRow("zero") << "0" << 0 << 0;
    QTest::newRow("five is true") << "5" << 5 << 1;
    QTest::newRow("word") << "abc" << 77 << -1;
    // The whole trimmed text must be a number; a numeric prefix alone gives the default.
    QTest::newRow("digits then text") << "12abc" << 77 << -1;
    QTest::newRow("float") << "1.5" << 77 << -1;
    QTest::newRow("hex") << "0x10" << 77 << -1;
    QTest::newRow("empty") << "" << 77 << -1;
    // readInt gives its default for a number that does not fit, yet readBool still reads this
    // value as true.
    QTest::newRow("beyond 32 bits") << "4294967296" << 77 << 1;
}

void TestIniFile::integersAndBooleans()
{
    QFETCH(QString, text);
    QFETCH(int, expectedInt);
    QFETCH(int, expectedBool);
    IniFile ini;
    ini.writeString(QStringLiteral("S"), QStringLiteral("k"), text);
    QCOMPARE(ini.readInt(QStringLiteral("S"), QStringLiteral("k"), 77), expectedInt);
    const bool defaultTrue = ini.readBool(QStringLiteral("S"), QStringLiteral("k"), true);
    const bool defaultFalse = ini.readBool(QStringLiteral("S"), QStringLiteral("k"), false);
    // When the default comes back, each readBool call returns its own default, so the two calls
    // differ.
    if (expectedBool < 0) {
        QVERIFY(defaultTrue);
        QVERIFY(!defaultFalse);
    } else {
        QCOMPARE(int(defaultTrue), expectedBool);
        QCOMPARE(int(defaultFalse), expectedBool);
    }
    // Missing keys give the default.
    QCOMPARE(ini.readInt(QStringLiteral("S"), QStringLiteral("missing"), -3), -3);
    // The default is true here, so the check only shows that a missing key does not read as false.
    QCOMPARE(ini.readBool(QStringLiteral("S"), QStringLiteral("missing"), true), true);
}

void TestIniFile::writesKeepEveryOtherLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // Comment lines, blanks around '=', and a blank line plus a comment before [B] show which
    // lines a write may touch.
    const QByteArray file = "; settings\r\n[A]\r\nx = 1\r\n; about y\r\ny=2\r\n\r\n; about B\r\n[B]\r\nz=3\r\n";
    // Only the replaced line is rewritten in the plain key=value form; "x = 1" loses its blanks
    // while every other line stays byte for byte.
    QTest::newRow("existing key replaced in place")
        << file << "A" << "x" << "9"
        << QByteArray("; settings\r\n[A]\r\nx=9\r\n; about y\r\ny=2\r\n\r\n; about B\r\n[B]\r\nz=3\r\n");
    // Writing the value already there leaves the line as it was, blanks included.
    QTest::newRow("same value keeps the line as written")
        << file << "A" << "x" << "1" << file;
    // The key is found whatever its case, and the section and key keep the spelling already in the
    // file.
    QTest::newRow("key matched whatever its case, spelling kept")
        << file << "a" << "X" << "9"
        << QByteArray("; settings\r\n[A]\r\nx=9\r\n; about y\r\ny=2\r\n\r\n; about B\r\n[B]\r\nz=3\r\n");
    // The new key goes right after y, the last key of A, so the blank line and the comment above
    // [B] stay with B.
    QTest::newRow("new key after the last key of its section")
        << file << "A" << "n" << "4"
        << QByteArray("; settings\r\n[A]\r\nx = 1\r\n; about y\r\ny=2\r\nn=4\r\n\r\n; about B\r\n[B]\r\nz=3\r\n");
    QTest::newRow("new key in the last section")
        << file << "B" << "n" << "4"
        << QByteArray("; settings\r\n[A]\r\nx = 1\r\n; about y\r\ny=2\r\n\r\n; about B\r\n[B]\r\nz=3\r\nn=4\r\n");
    // With no key in the section, the new line goes directly under the header, before the blank
    // line.
    QTest::newRow("new key in a section without keys goes under its header")
        << QByteArray("[A]\r\n\r\n[B]\r\nz=3\r\n") << "A" << "n" << "4"
        << QByteArray("[A]\r\nn=4\r\n\r\n[B]\r\nz=3\r\n");
    // A new section is appended after one blank line, using the file's own line ends.
    QTest::newRow("new section at the end")
        << file << "C" << "n" << "4" << file + "\r\n[C]\r\nn=4\r\n";
    QTest::newRow("new section after a blank line")
        << QByteArray("[A]\nx=1\n\n") << "C" << "n" << "4" << QByteArray("[A]\nx=1\n\n[C]\nn=4\n");
    // The last line first gets its missing line end, the CRLF taken from the line before it, and
    // then the blank line and the new section follow.
    QTest::newRow("new section after a last line without line end")
        << QByteArray("[A]\r\nx=1") << "C" << "n" << "4" << QByteArray("[A]\r\nx=1\r\n\r\n[C]\r\nn=4\r\n");
    // The line end is taken from the file, so an LF file stays LF; an empty file gets CRLF.
    QTest::newRow("LF file gets LF lines")
        << QByteArray("[A]\nx=1\n") << "A" << "n" << "4" << QByteArray("[A]\nx=1\nn=4\n");
    // Of several headers of a section, a new key goes into the first one.
    QTest::newRow("write into the first of two equal sections")
        << QByteArray("[A]\nx=1\n[B]\n[A]\ny=2\n") << "A" << "n" << "4"
        << QByteArray("[A]\nx=1\nn=4\n[B]\n[A]\ny=2\n");
    // An existing key is replaced where it stands, even in a later occurrence of its section.
    QTest::newRow("key of the second occurrence replaced there")
        << QByteArray("[A]\nx=1\n[B]\n[A]\ny=2\n") << "A" << "y" << "5"
        << QByteArray("[A]\nx=1\n[B]\n[A]\ny=5\n");
    // Lines that are neither header nor key=value are kept untouched around the changed line.
    QTest::newRow("stray lines are left alone")
        << QByteArray("[A]\ngarbage here\nx=1\n=7\n") << "A" << "x" << "2"
        << QByteArray("[A]\ngarbage here\nx=2\n=7\n");
    QTest::newRow("empty file") << QByteArray() << "A" << "x" << "1" << QByteArray("[A]\r\nx=1\r\n");
}

void TestIniFile::writesKeepEveryOtherLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    IniFile ini = IniFile::fromBytes(before);
    ini.writeString(section, key, value);
    QCOMPARE(ini.toBytes(), after);
    // The written value is readable at once, without a save.
    QCOMPARE(ini.readString(section, key), value);
}

// A value holding line breaks must not create lines of its own in the file; the written text has
// to read back as one line.
void TestIniFile::lineBreaksInValuesCannotAddKeysOrSections()
{
    IniFile ini = IniFile::fromBytes("[Okruh]\r\nNazev1=x\r\n");
    ini.writeString(QStringLiteral("Okruh"), QStringLiteral("Nazev1"), QStringLiteral("Kotelna\r\n[SetPC]\r\nDA=7"));
    ini.writeString(QStringLiteral("Okruh"), QStringLiteral("Nazev2"), QStringLiteral("a\rb\nc"));

    // Reading the bytes back proves that the file itself contains no extra header or key line.
    const IniFile reread = IniFile::fromBytes(ini.toBytes());
    QCOMPARE(reread.sections(), QStringList{QStringLiteral("Okruh")});
    QCOMPARE(reread.keys(QStringLiteral("Okruh")), (QStringList{QStringLiteral("Nazev1"), QStringLiteral("Nazev2")}));
    // A CR LF pair becomes a single space: "Kotelna\r\n[SetPC]\r\nDA=7" reads back as "Kotelna
    // [SetPC] DA=7".
    QCOMPARE(reread.readString(QStringLiteral("Okruh"), QStringLiteral("Nazev1")), QStringLiteral("Kotelna [SetPC] DA=7"));
    // A lone CR and a lone LF each become one space: "a\rb\nc" gives "a b c".
    QCOMPARE(reread.readString(QStringLiteral("Okruh"), QStringLiteral("Nazev2")), QStringLiteral("a b c"));
    QVERIFY(!reread.hasKey(QStringLiteral("SetPC"), QStringLiteral("DA")));
}

// Values that the reader would otherwise change: it trims blanks around a value and strips
// enclosing quotes, so the written form must survive both.
void TestIniFile::valuesReadBackExactly_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("leading blanks") << "    Data úspěšně zapsána ";
    QTest::newRow("only blanks") << "   ";
    QTest::newRow("enclosed in double quotes") << "\"quoted\"";
    QTest::newRow("enclosed in single quotes") << "' 64 s'";
    QTest::newRow("one quote") << "\"";
    QTest::newRow("equals and semicolon") << "a=b;c";
    QTest::newRow("brackets") << "[x]";
    QTest::newRow("empty") << "";
}

void TestIniFile::valuesReadBackExactly()
{
    QFETCH(QString, value);
    IniFile ini;
    ini.writeString(QStringLiteral("S"), QStringLiteral("k"), value);
    // A key written after the value shows that the value neither swallows the next line nor breaks
    // it.
    ini.writeString(QStringLiteral("S"), QStringLiteral("after"), QStringLiteral("1"));
    const IniFile reread = IniFile::fromBytes(ini.toBytes());
    QCOMPARE(reread.readString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("<def>")), value);
    // Exactly the two written keys come back, so the value made no extra key.
    QCOMPARE(reread.keys(QStringLiteral("S")).size(), 2);
}

void TestIniFile::namesThatWouldBreakTheFileAreRefused_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    // Each name would be read back as something else, so writeString throws InputError instead of
    // writing.
    QTest::newRow("key with equals sign") << "S" << "a=b";
    QTest::newRow("key like a header") << "S" << "[x]";
    QTest::newRow("key like a comment") << "S" << ";x";
    // A key made only of blanks counts as empty.
    QTest::newRow("empty key") << "S" << " ";
    QTest::newRow("section with closing bracket") << "a]b" << "k";
    QTest::newRow("empty section") << "" << "k";
}

void TestIniFile::namesThatWouldBreakTheFileAreRefused()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    const QByteArray before = "[S]\r\nk=1\r\n";
    IniFile ini = IniFile::fromBytes(before);
    QVERIFY_THROWS_EXCEPTION(InputError, ini.writeString(section, key, QStringLiteral("v")));
    // A refused write leaves the bytes unchanged.
    QCOMPARE(ini.toBytes(), before);
}

void TestIniFile::erasing_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");   // empty: erase the section
    QTest::addColumn<QByteArray>("after");

    // The same file that erasing() loads: [A] and [a] are one section, and "; note" lies inside
    // it.
    const QByteArray file = "; head\n[A]\nx=1\n; note\ny=2\n[B]\nz=3\n[a]\nx=4\n";
    // Erasing a section removes every occurrence, with the comment lines inside them, while ";
    // head" above the first header stays.
    QTest::newRow("section with its comments and repeats")
        << "A" << "" << QByteArray("; head\n[B]\nz=3\n");
    // The key goes from every occurrence of its section, but the headers stay even when left
    // empty.
    QTest::newRow("key in every occurrence of its section")
        << "a" << "X" << QByteArray("; head\n[A]\n; note\ny=2\n[B]\nz=3\n[a]\n");
    QTest::newRow("missing section changes nothing") << "Q" << "" << file;
    QTest::newRow("missing key changes nothing") << "B" << "x" << file;
}

void TestIniFile::erasing()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, after);
    IniFile ini = IniFile::fromBytes("; head\n[A]\nx=1\n; note\ny=2\n[B]\nz=3\n[a]\nx=4\n");
    if (key.isEmpty()) {
        ini.eraseSection(section);
        QVERIFY(!ini.hasSection(section));
    } else {
        ini.eraseKey(section, key);
        QVERIFY(!ini.hasKey(section, key));
    }
    QCOMPARE(ini.toBytes(), after);
    // The erased section can be written again and lands at the end.
    ini.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("8"));
    QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("x")), QStringLiteral("8"));
}

void TestIniFile::listingFollowsFileOrder()
{
    // Zeta and ZETA are one section, B repeats b, and "bad line" is no key, so each appears once
    // or not at all.
    const IniFile ini = IniFile::fromBytes("[Zeta]\nb=1\na=2\nB=3\nbad line\n[alpha]\n[ZETA]\nc=4\n");
    // Sections are listed in order of first appearance, with the first spelling; an empty section
    // is still listed.
    QCOMPARE(ini.sections(), (QStringList{QStringLiteral("Zeta"), QStringLiteral("alpha")}));
    QCOMPARE(ini.keys(QStringLiteral("zeta")),
             (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
    QCOMPARE(ini.keys(QStringLiteral("alpha")), QStringList());
    QVERIFY(ini.hasSection(QStringLiteral("ALPHA")));
    QVERIFY(!ini.hasSection(QStringLiteral("beta")));
}

// Without a code page given, writing uses code page 1250 and no byte order mark.
void TestIniFile::codePage1250RoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.set"));
    IniFile ini(path);
    ini.writeString(QStringLiteral("Okruh"), QStringLiteral("Nazev1"), kCzech);
    ini.save();
    // A new file gets CRLF line ends.
    QCOMPARE(readAll(path), QByteArray("[Okruh]\r\nNazev1=") + kCzech1250 + "\r\n");

    const IniFile reread(path);
    QCOMPARE(reread.codePage(), 1250);
    QVERIFY(!reread.hasByteOrderMark());
    QCOMPARE(reread.readString(QStringLiteral("Okruh"), QStringLiteral("Nazev1")), kCzech);
}

void TestIniFile::bytesTheCodePageLacksSurviveAnUnrelatedWrite()
{
    // 0x81 and 0x98 are not defined in code page 1250: a line we do not change keeps them.
    const QByteArray odd = QByteArray("; \x81\x98 ") + kCzech1250 + "\r\n";
    IniFile ini = IniFile::fromBytes(odd + "[A]\r\nx=1\r\n");
    ini.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2"));
    QCOMPARE(ini.toBytes(), odd + "[A]\r\nx=2\r\n");
}

// A leading UTF-8 byte order mark sets the code page to Utf8, and the mark is kept when the file
// is written.
void TestIniFile::utf8ByteOrderMarkIsKept()
{
    const QByteArray bom("\xEF\xBB\xBF");
    IniFile ini = IniFile::fromBytes(bom + "[A]\r\nx=" + kCzech.toUtf8() + "\r\n");
    QCOMPARE(ini.codePage(), int(IniFile::Utf8));
    QVERIFY(ini.hasByteOrderMark());
    QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("x")), kCzech);
    ini.writeString(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("Иван"));
    QCOMPARE(ini.toBytes(), bom + "[A]\r\nx=" + kCzech.toUtf8() + "\r\ny=" + QStringLiteral("Иван").toUtf8() + "\r\n");
}

// Text that code page 1250 cannot hold turns the whole file into UTF-8 with a byte order mark, and
// old lines are re-encoded so they still read the same.
void TestIniFile::characterOutsideTheCodePageSwitchesTheFileToUtf8()
{
    IniFile ini = IniFile::fromBytes(QByteArray("[A]\r\nx=") + kCzech1250 + "\r\n");
    ini.writeString(QStringLiteral("A"), QStringLiteral("path"), QStringLiteral("/home/Иван/ELVOR/default.dbf"));
    const QByteArray bytes = ini.toBytes();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const IniFile reread = IniFile::fromBytes(bytes);
    QCOMPARE(reread.readString(QStringLiteral("A"), QStringLiteral("x")), kCzech);
    QCOMPARE(reread.readString(QStringLiteral("A"), QStringLiteral("path")), QStringLiteral("/home/Иван/ELVOR/default.dbf"));
}

void TestIniFile::callerNamesCodePage1251()
{
    // The second argument names the code page used to decode the bytes.
    const IniFile ini = IniFile::fromBytes(QByteArray("[A]\r\nx=") + QByteArray::fromHex("c8e2e0ed") + "\r\n", 1251);
    QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("x")), QStringLiteral("Иван"));
}

// A missing file reads as empty, and no file is created until save.
void TestIniFile::missingFileIsEmptyAndIsCreatedOnSave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.ini"));
    IniFile ini(path);
    QVERIFY(ini.sections().isEmpty());
    QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("d")), QStringLiteral("d"));
    QVERIFY(!QFile::exists(path));
    ini.writeInt(QStringLiteral("A"), QStringLiteral("x"), -12);
    ini.writeBool(QStringLiteral("A"), QStringLiteral("b"), true);
    ini.save();
    // writeInt and writeBool store plain text: -12 and 1.
    QCOMPARE(readAll(path), QByteArray("[A]\r\nx=-12\r\nb=1\r\n"));
}

void TestIniFile::unreadableFileIsAnError()
{
    QTemporaryDir dir;
    // A path naming a folder cannot be read as a file and throws instead of giving an empty file.
    QVERIFY_THROWS_EXCEPTION(InputError, IniFile(dir.path()));
}

void TestIniFile::failedSaveLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("folder missing") << "missing-folder";
    QTest::newRow("target is a folder") << "target-is-folder";
    QTest::newRow("read-only folder") << "read-only-folder";
#ifdef Q_OS_UNIX
    // Only on Unix, because it uses the per-process limit on file size.
    QTest::newRow("write fails half way") << "file-size-limit";
#endif
}

void TestIniFile::failedSaveLeavesTheOldFile()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    QString target = dir.filePath(QStringLiteral("QVS82002.set"));
    const QByteArray old = "[Main]\r\nLanguage=czech.lang\r\n";
    writeAll(target, old);

    IniFile ini(target);
    // Big enough that a write limit smaller than it stops the write in the middle.
    for (int i = 0; i < 400; ++i)
        ini.writeInt(QStringLiteral("Main"), QStringLiteral("Key%1").arg(i), i);

    if (how == QLatin1String("missing-folder")) {
        // The save goes to a new path whose folders do not exist, while the original file stays as
        // written.
        target = dir.filePath(QStringLiteral("no/such/folder/x.set"));
    } else if (how == QLatin1String("target-is-folder")) {
        target = dir.filePath(QStringLiteral("folder.set"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.set")));
    } else if (how == QLatin1String("read-only-folder")) {
#ifdef Q_OS_UNIX
        // The superuser can write into a read-only folder, so this row would not fail.
        if (geteuid() == 0)
            QSKIP("permissions do not bind the superuser");
#endif
        // Without write permission on the folder, no file can be created in it, whether the target
        // or any other file.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }

    bool threw = false;
    QString message;
#ifdef Q_OS_UNIX
    rlimit saved{};
    if (how == QLatin1String("file-size-limit")) {
        // Ignored, so that going past the limit makes the write fail with an error instead of
        // ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
#endif
    try {
        ini.save(target);
    } catch (const InputError &e) {
        threw = true;
        message = e.message();
    }
#ifdef Q_OS_UNIX
    // Restored before any check, so a failing check below cannot leave the limit in force for
    // later tests.
    if (how == QLatin1String("file-size-limit"))
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
#endif
    // Restores write permission so readAll and the removal of the temporary folder work.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QVERIFY(threw);
    // The message must name the path that was being saved.
    QVERIFY2(message.contains(target), qPrintable(message));
    // The original file keeps its old bytes whichever way the save failed.
    QCOMPARE(readAll(dir.filePath(QStringLiteral("QVS82002.set"))), old);
    // No temporary file stays behind.
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList{QStringLiteral("QVS82002.set")});
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
