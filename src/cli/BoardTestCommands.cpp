/*
 * Implements board-test, which reads live samples from the device and appends them to tables. Kind
 * "one" writes a single BoardTestFile, whose view settings (description, number format, alignment,
 * visible columns) are kept in a settings file beside it. Kind "three" writes a BoardTestTables
 * with a main, a sums and an instant table. Every option is validated first; only then is the
 * session opened, the names read and the target created. The command then takes --rows samples
 * spaced by --period on a local event loop, appending each sample and echoing it as a
 * tab-separated line, and ends with a rows= count.
 */
#include "cli/BoardTestCommands.h"

#include "archive/BoardTestLog.h"
#include "archive/dbf/DbfHeader.h"

#include <QEventLoop>
#include <QTimer>

namespace elvor::cli {

namespace {

const QString kUsage = QStringLiteral(
    "board-test FILE.dbf --kind three|one [--rows N] [--period 0.5|1|10|60] [--description TEXT]\n"
    "  [--format 0..17] [--alignment left|right|center] [--hide-all] [--show LIST] [--hide LIST]");

// The column indexes of a comma-separated list (counted from 0, as the ".ini" file counts them).
QList<int> columnList(const QString &text, int columns)
{
    QList<int> out;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int c = part.trimmed().toInt(&ok);
        if (!ok || c < 0 || c >= columns)
            throw UsageError(QStringLiteral("column \"%1\" is not one of 0 to %2").arg(part.trimmed()).arg(columns - 1));
        out << c;
    }
    return out;
}

// The periods the windows offer, in seconds as the user names them.
int periodMs(const QString &text, bool oneTable)
{
    const QStringList offered = oneTable ? QStringList{QStringLiteral("0.5"), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("60")}
                                         : QStringList{QStringLiteral("1"), QStringLiteral("60")};
    if (!offered.contains(text))
        throw UsageError(QStringLiteral("--period is one of %1 for this kind").arg(offered.join(QStringLiteral(", "))));
    return text == QLatin1String("0.5") ? 500 : text.toInt() * 1000;
}

// Waits for the next period on the event loop (the link is not in use meanwhile).
void waitFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int boardTestCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args,
                        {QStringLiteral("--kind"), QStringLiteral("--rows"), QStringLiteral("--period"),
                         QStringLiteral("--description"), QStringLiteral("--format"), QStringLiteral("--alignment"),
                         QStringLiteral("--show"), QStringLiteral("--hide")},
                        {QStringLiteral("--hide-all")});
    // Exactly one positional word is required: the table path.
    a.requirePositional(1, kUsage);
    const QString path = a.positional().first();
    // A missing --kind becomes an empty string, which the check below refuses.
    const QString kind = a.value(QStringLiteral("--kind")).value_or(QString());
    if (kind != QLatin1String("three") && kind != QLatin1String("one"))
        throw UsageError(QStringLiteral("--kind is three or one\n") + kUsage);
    const bool one = kind == QLatin1String("one");
    int rows = 1;
    if (const auto r = a.value(QStringLiteral("--rows"))) {
        bool ok = false;
        rows = r->toInt(&ok);
        if (!ok || rows < 1)
            throw UsageError(QStringLiteral("--rows is a number from 1"));
    }
    // Without --period the period is 0, and the samples are taken back to back.
    const int period = a.value(QStringLiteral("--period")) ? periodMs(*a.value(QStringLiteral("--period")), one) : 0;
    // Any view option both rules out kind three and later causes the settings to be saved.
    const bool viewOptions = a.value(QStringLiteral("--description")) || a.value(QStringLiteral("--format")) ||
                             a.value(QStringLiteral("--alignment")) || a.value(QStringLiteral("--show")) ||
                             a.value(QStringLiteral("--hide")) || a.flag(QStringLiteral("--hide-all"));
    if (!one && viewOptions)
        throw UsageError(QStringLiteral("the description and view options belong to --kind one"));
    // The value -1 in format and alignment means "keep the loaded setting".
    int format = -1;
    if (const auto f = a.value(QStringLiteral("--format"))) {
        bool ok = false;
        format = f->toInt(&ok);
        if (!ok || format < 0 || format > 17)
            throw UsageError(QStringLiteral("--format is 0 (default) to 17 decimals"));
    }
    int alignment = -1;
    if (const auto al = a.value(QStringLiteral("--alignment"))) {
        // The alignment index follows the list order: left 0, right 1, center 2.
        alignment = int(QStringList{QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("center")}.indexOf(*al));
        if (alignment < 0)
            throw UsageError(QStringLiteral("--alignment is left, right or center"));
    }
    const std::optional<QString> description = a.value(QStringLiteral("--description"));
    // The description must fit 25 characters on one line.
    if (description && (description->size() > 25 || description->contains(QLatin1Char('\r')) || description->contains(QLatin1Char('\n'))))
        throw UsageError(QStringLiteral("--description holds at most 25 characters on one line"));

    session.open();
    BoardTestReader reader(session.commands());
    const BoardTestNames names = reader.readNames(one);
    std::unique_ptr<BoardTestTables> tables;
    std::unique_ptr<BoardTestFile> file;
    BoardTestFile::ViewSettings view;
    if (one) {
        const QVector<FieldDef> fields = BoardTestFile::fieldsFor(names);
        const int columns = int(fields.size());
        // The options are checked against the table's columns before anything is written.
        const QList<int> show = a.value(QStringLiteral("--show")) ? columnList(*a.value(QStringLiteral("--show")), columns) : QList<int>{};
        const QList<int> hide = a.value(QStringLiteral("--hide")) ? columnList(*a.value(QStringLiteral("--hide")), columns) : QList<int>{};
        // The settings are loaded for this table and its column count, and the typed options
        // overwrite the loaded values.
        file = std::make_unique<BoardTestFile>(path, names);
        view = BoardTestFile::loadSettings(path, columns);
        if (description)
            view.description = *description;
        if (format >= 0)
            view.format = format;
        if (alignment >= 0)
            view.alignment = alignment;
        // As "Zrušit výběr": the two text columns stay.
        if (a.flag(QStringLiteral("--hide-all")))
            for (int i = 2; i < view.visible.size(); ++i)
                view.visible[i] = false;
        // Hide is applied before show, so a column named in both lists ends up visible; for
        // example "--hide 3 --show 3" leaves column 3 shown.
        for (int c : hide)
            view.visible[c] = false;
        for (int c : show)
            view.visible[c] = true;
        // The settings file is written only when a view option was given; otherwise it is left as
        // it was.
        if (viewOptions)
            BoardTestFile::saveSettings(path, view);
        out << "table=" << path << '\n' << "settings=" << BoardTestFile::settingsPath(path) << '\n';
        QStringList shown;
        // A column beyond the loaded visibility list counts as shown.
        for (int i = 0; i < columns; ++i)
            if (view.visible.value(i, true))
                shown << fields.at(i).name;
        out << "columns=" << shown.join(QLatin1Char(',')) << '\n';
    } else {
        tables = std::make_unique<BoardTestTables>(path, names);
        out << "table=" << tables->path() << '\n' << "sums-table=" << tables->sumsPath() << '\n'
            << "instant-table=" << tables->instantPath() << '\n';
    }
    for (int r = 0; r < rows; ++r) {
        // The wait comes only between samples, so 3 rows at period 1 wait twice, about 2 s in all
        // besides the reads.
        if (r > 0 && period > 0)
            waitFor(period);
        const BoardTestSample sample = reader.read(one);
        if (file)
            file->append(view.description, sample);
        else
            tables->append(sample);
        // For kind one the echoed texts use the description and number format of the view in
        // effect.
        const QStringList cells = one ? BoardTestFile::rowTexts(view.description, sample, view.format)
                                      : BoardTestFile::threeTableRowTexts(sample);
        out << cells.join(QLatin1Char('\t')) << '\n';
        // Each row is flushed at once, so it appears while the next wait is still running.
        out.flush();
    }
    out << "rows=" << rows << '\n';
    return ExitOk;
}

} // namespace elvor::cli
