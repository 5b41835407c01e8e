#pragma once

// Our files read back by other people's readers (python3-dbfread, python3-xlrd).

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testing {

// Runs a Python script; returns false with why set when Python or the module is missing.
inline bool runPython(const QString &module, const QString &script, const QStringList &args, QByteArray *out,
                      QString *why)
{
    const QString python = QStringLiteral(ELVOR_PYTHON3);
    if (python.isEmpty() || !QFile::exists(python)) {
        *why = QStringLiteral("python3 is not installed");
        return false;
    }
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import ") + module});
    probe.waitForFinished(60000);
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        *why = QStringLiteral("python3-%1 is not installed").arg(module);
        return false;
    }
    QProcess p;
    p.start(python, QStringList{QStringLiteral("-c"), script} + args);
    p.waitForFinished(600000);
    *out = p.readAllStandardOutput();
    if (p.exitCode() != 0) {
        *why = QString::fromUtf8(p.readAllStandardError());
        *out = QByteArray();
    }
    return true;
}

// The table as python3-dbfread reads it: {"fields": [[name, type, length]], "rows": [[cell]]},
// each cell {"f": repr(float)}, {"i": int}, {"s": str}, {"t": isoformat}, {"d": isoformat},
// {"b": bool} or null.
inline const char *dbfreadDumpScript()
{
    return R"PY(
import sys, json, datetime
from dbfread import DBF
t = DBF(sys.argv[1], load=False)
def cell(v):
    if v is None: return None
    if isinstance(v, bool): return {"b": v}
    if isinstance(v, int): return {"i": v}
    if isinstance(v, float): return {"f": repr(v)}
    if isinstance(v, datetime.datetime): return {"t": v.isoformat(timespec="milliseconds")}
    if isinstance(v, datetime.date): return {"d": v.isoformat()}
    if isinstance(v, str): return {"s": v}
    return {"other": repr(v)}
rows = [[cell(v) for v in r.values()] for r in t]
print(json.dumps({"fields": [[f.name, f.type, f.length] for f in t.fields], "rows": rows}))
)PY";
}

inline QJsonObject readWithDbfread(const QString &path, QString *why, bool *available)
{
    QByteArray out;
    *available = runPython(QStringLiteral("dbfread"), QString::fromLatin1(dbfreadDumpScript()), {path}, &out, why);
    return QJsonDocument::fromJson(out).object();
}

// The first sheet as python3-xlrd reads it: {"nrows", "ncols", "cells": [[[ctype, value]]]}.
inline QJsonObject readWithXlrd(const QString &path, QString *why, bool *available)
{
    const char *script = R"PY(
import sys, json, xlrd
b = xlrd.open_workbook(sys.argv[1], logfile=sys.stderr, encoding_override="cp1250")
s = b.sheet_by_index(0)
cells = [[[c.ctype, c.value] for c in s.row(r)] for r in range(s.nrows)]
print(json.dumps({"nrows": s.nrows, "ncols": s.ncols, "cells": cells}))
)PY";
    QByteArray out;
    *available = runPython(QStringLiteral("xlrd"), QString::fromLatin1(script), {path}, &out, why);
    return QJsonDocument::fromJson(out).object();
}

} // namespace testing
