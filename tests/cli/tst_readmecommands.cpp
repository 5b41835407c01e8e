#include "cli/Elvorctl.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace elvor::cli;

namespace {

// What `elvorctl help` prints.
QString helpText()
{
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    const int status = runElvorctl({QStringLiteral("help")}, outStream, errStream);
    if (status != 0 || !err.isEmpty())
        qFatal("elvorctl help failed (%d): %s", status, qPrintable(err));
    return out;
}

// The README's part on elvorctl: from its heading to the next one.
QString readmeSection()
{
    QFile f(QStringLiteral(ELVOR_SOURCE_DIR "/README.md"));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("README.md cannot be read");
    const QString text = QString::fromUtf8(f.readAll());
    const qsizetype start = text.indexOf(QLatin1String("\n## elvorctl\n"));
    if (start < 0)
        qFatal("README.md has no section \"## elvorctl\"");
    const qsizetype end = text.indexOf(QLatin1String("\n## "), start + 1);
    return text.mid(start, end < 0 ? -1 : end - start);
}

// The command forms of the help text: the alternatives after "commands:", separated by " | "
// (a bar without blanks, as in "vars system|instant", belongs to the form).
QStringList helpCommands(const QString &help)
{
    const QLatin1String heading("commands:");
    const qsizetype at = help.indexOf(heading);
    if (at < 0)
        return {};
    QStringList forms;
    for (const QString &form : help.mid(at + heading.size()).split(QRegularExpression(QStringLiteral("\\s+\\|\\s+"))))
        if (!form.simplified().isEmpty())
            forms.append(form.simplified());
    return forms;
}

// The command forms of the README: the code at the start of each item of the list.
QStringList readmeCommands(const QString &section)
{
    QStringList forms;
    static const QRegularExpression item(QStringLiteral("^- `([^`]+)`"), QRegularExpression::MultilineOption);
    for (auto it = item.globalMatch(section); it.hasNext();)
        forms.append(it.next().captured(1).simplified());
    return forms;
}

// The lines of the help text before the commands, without "usage: ".
QString helpSynopsis(const QString &help)
{
    QString s = help.left(help.indexOf(QLatin1String("commands:"))).simplified();
    s.remove(QRegularExpression(QStringLiteral("^usage: ")));
    return s;
}

// The README's first code block of the section.
QString readmeSynopsis(const QString &section)
{
    static const QRegularExpression block(QStringLiteral("```\\n(.*?)```"), QRegularExpression::DotMatchesEverythingOption);
    return block.match(section).captured(1).simplified();
}

QString missing(const QStringList &from, const QStringList &in)
{
    QStringList out;
    for (const QString &s : from)
        if (!in.contains(s))
            out.append(QLatin1Char('"') + s + QLatin1Char('"'));
    return out.join(QStringLiteral(", "));
}

} // namespace

class TestReadmeCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readmeListsTheCommandsOfHelp()
    {
        const QStringList help = helpCommands(helpText());
        const QStringList readme = readmeCommands(readmeSection());
        QVERIFY2(help.size() >= 10, qPrintable(help.join(QLatin1Char('\n'))));
        QVERIFY2(!readme.isEmpty(), "the README's elvorctl section lists no command as \"- `COMMAND ...`\"");
        const QString onlyInHelp = missing(help, readme);
        const QString onlyInReadme = missing(readme, help);
        QVERIFY2(onlyInHelp.isEmpty() && onlyInReadme.isEmpty(),
                 qPrintable(QStringLiteral("elvorctl help has but README.md lacks: %1\nREADME.md has but elvorctl help lacks: %2")
                                .arg(onlyInHelp.isEmpty() ? QStringLiteral("-") : onlyInHelp,
                                     onlyInReadme.isEmpty() ? QStringLiteral("-") : onlyInReadme)));
        QCOMPARE(readme.size(), help.size());   // no command listed twice
    }

    void readmeSynopsisIsTheUsageOfHelp()
    {
        const QString help = helpSynopsis(helpText());
        QVERIFY(help.startsWith(QLatin1String("elvorctl ")));
        QCOMPARE(readmeSynopsis(readmeSection()), help);
    }
};

QTEST_GUILESS_MAIN(TestReadmeCommands)
#include "tst_readmecommands.moc"
