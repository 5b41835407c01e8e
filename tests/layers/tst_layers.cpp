// Every #include "..." under src/ against the table of layers in cmake/Layers.txt: a file may
// include headers of its own layer and of the layers its layer may use, directly or through
// them. The build enforces the same table by what each library sees; this test names the file
// and line, also for headers that no library compiles on its own.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// ELVOR_SOURCE_DIR is a macro not defined in this file, so it must be set when compiling; every
// path below is built from it.
const QString kSource = QStringLiteral(ELVOR_SOURCE_DIR);

// Built from Layers.txt. Each line names a layer, then a comma-separated list of folders or files,
// then the layers it uses, with "-" meaning none.
struct LayerTable {
    QHash<QString, QString> folderLayer;     // "link" -> "link", "*/ui" -> "windows"
    QHash<QString, QString> fileLayer;       // "app/main.cpp" -> "program"
    // uses maps each layer to itself plus everything reachable through its dependencies.
    QHash<QString, QSet<QString>> uses;      // transitive, including the layer itself
    // A non-empty error means reading stopped early and the other fields are incomplete.
    QString error;

    static LayerTable read(const QString &path)
    {
        LayerTable t;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            t.error = QStringLiteral("cannot read %1").arg(path);
            return t;
        }
        QHash<QString, QStringList> direct;
        QStringList order;
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            // Fields are separated by runs of whitespace, so a line needs at least the layer, its
            // entries and one dependency or "-".
            const QStringList fields = line.split(QRegularExpression(QStringLiteral("\\s+")));
            if (fields.size() < 3) {
                t.error = QStringLiteral("malformed line: %1").arg(line);
                return t;
            }
            const QString layer = fields.at(0);
            for (const QString &entry : fields.at(1).split(u',')) {
                if (entry.endsWith(QLatin1String(".cpp")) || entry.endsWith(QLatin1String(".h")))
                    t.fileLayer.insert(entry, layer);
                else
                    t.folderLayer.insert(entry, layer);
            }
            QStringList deps = fields.mid(2);
            deps.removeAll(QStringLiteral("-"));
            // A dependency must be defined on an earlier line. This refuses cycles and lets the
            // closure below be built in one pass.
            for (const QString &d : deps) {
                if (!direct.contains(d)) {
                    t.error = QStringLiteral("%1 uses %2, which is not defined above it").arg(layer, d);
                    return t;
                }
            }
            direct.insert(layer, deps);
            order.append(layer);
        }
        // Layers are processed in file order, so each dependency's set is already complete when it
        // is merged. Example: if device uses base, device's set is {device} plus all of base's
        // set.
        for (const QString &layer : order) {
            QSet<QString> all{layer};
            for (const QString &d : direct.value(layer))
                all.unite(t.uses.value(d));
            t.uses.insert(layer, all);
        }
        return t;
    }

    // The layer of a path relative to src/ ("link/DeviceLink.h", "views/ui/TZDisp.cpp").
    QString layerOf(const QString &rel) const
    {
        // A file entry takes precedence over the folder rules.
        if (fileLayer.contains(rel))
            return fileLayer.value(rel);
        const QStringList parts = rel.split(u'/');
        if (parts.size() >= 3 && parts.at(1) == QLatin1String("ui"))
            return folderLayer.value(QStringLiteral("*/ui"));
        // An unknown folder yields an empty string, which the callers treat as having no layer.
        return folderLayer.value(parts.first());
    }
};

} // namespace

class tst_Layers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tableNamesEveryFolder();
    void everyIncludeFollowsTheDirection();
    void checkerCatchesAWrongInclude();
};

void tst_Layers::tableNamesEveryFolder()
{
    const LayerTable t = LayerTable::read(kSource + QStringLiteral("/cmake/Layers.txt"));
    QVERIFY2(t.error.isEmpty(), qPrintable(t.error));
    const QStringList folders = QDir(kSource + QStringLiteral("/src")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // "/x.h" makes a two-part path, so only the folder rule of each top folder is checked.
    for (const QString &folder : folders)
        QVERIFY2(!t.layerOf(folder + QStringLiteral("/x.h")).isEmpty(), qPrintable(QStringLiteral("src/%1 has no layer").arg(folder)));
}

void tst_Layers::everyIncludeFollowsTheDirection()
{
    const LayerTable t = LayerTable::read(kSource + QStringLiteral("/cmake/Layers.txt"));
    QVERIFY2(t.error.isEmpty(), qPrintable(t.error));
    // Only quoted includes are checked; angle-bracket system and library headers never match.
    const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""));
    const QDir src(kSource + QStringLiteral("/src"));
    QStringList faults;
    QDirIterator it(src.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = src.relativeFilePath(path);
        // A file with no layer gets an empty name, whose uses set is empty, so each of its slashed
        // includes is reported.
        const QString from = t.layerOf(rel);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
        ++files;
        int lineNo = 0;
        while (!f.atEnd()) {
            ++lineNo;
            const QRegularExpressionMatch m = include.match(QString::fromUtf8(f.readLine()));
            if (!m.hasMatch())
                continue;
            const QString target = m.captured(1);
            if (!target.contains(u'/'))
                continue;   // beside the including file
            const QString to = t.layerOf(target);
            // A target with no layer is a fault, as is a target outside the including layer's
            // closure.
            if (to.isEmpty() || !t.uses.value(from).contains(to))
                faults.append(QStringLiteral("src/%1:%2: %3 (%4) includes \"%5\" (%6)")
                                  .arg(rel).arg(lineNo).arg(rel.section(u'/', 0, 0), from, target,
                                                            to.isEmpty() ? QStringLiteral("no layer") : to));
        }
    }
    // Fewer than 100 files means the source path is probably wrong, which would otherwise let the
    // test pass with nothing checked.
    QVERIFY(files > 100);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void tst_Layers::checkerCatchesAWrongInclude()
{
    const LayerTable t = LayerTable::read(kSource + QStringLiteral("/cmake/Layers.txt"));
    QVERIFY2(t.error.isEmpty(), qPrintable(t.error));
    // These cases confirm the lookup and the closure on known entries, so a broken reader cannot
    // pass the include test by accident.
    QCOMPARE(t.layerOf(QStringLiteral("views/ui/TZDisp.cpp")), QStringLiteral("windows"));
    QCOMPARE(t.layerOf(QStringLiteral("app/main.cpp")), QStringLiteral("program"));
    QVERIFY(t.uses.value(QStringLiteral("device")).contains(QStringLiteral("base")));
    // The closure must not add edges the table lacks; a set that merged too much would hide wrong
    // includes.
    QVERIFY(!t.uses.value(QStringLiteral("model")).contains(QStringLiteral("link")));
    QVERIFY(!t.uses.value(QStringLiteral("sim")).contains(QStringLiteral("link")));
    QVERIFY(!t.uses.value(QStringLiteral("cli")).contains(QStringLiteral("windows")));
    QVERIFY(!t.uses.value(QStringLiteral("app")).contains(QStringLiteral("ui")));
}

QTEST_GUILESS_MAIN(tst_Layers)
#include "tst_layers.moc"
