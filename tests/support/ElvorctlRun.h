#pragma once

#include "cli/Elvorctl.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace elvor {

// One elvorctl run in this process: its exit status, its output lines (without the empty one
// after the last line break) and its standard error.
struct ElvorctlRun {
    int status = -1;
    QStringList out;
    QString err;

    static ElvorctlRun of(const QStringList &args)
    {
        ElvorctlRun r;
        QString out;
        QTextStream o(&out), e(&r.err);
        r.status = cli::runElvorctl(args, o, e);
        r.out = out.split(u'\n');
        if (!r.out.isEmpty() && r.out.constLast().isEmpty())
            r.out.removeLast();
        return r;
    }
};

// elvorctl against its in-process virtual device on the port SIM (each run a fresh device).
inline ElvorctlRun runElvorctlOnSim(const QStringList &args)
{
    return ElvorctlRun::of(QStringList{QStringLiteral("--port"), QStringLiteral("SIM")} + args);
}

// "a b  c" as the arguments a, b, c.
inline QStringList words(const char *text)
{
    return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
}

} // namespace elvor
