#pragma once

#include "cli/Elvorctl.h"

#include <QStringList>
#include <QTextStream>

namespace elvor {

// One elvorctl run in this process: its exit status, its output lines and its standard error.
struct ElvorctlRun {
    int status = -1;
    QStringList out;
    QString err;
};

// elvorctl against its in-process virtual device on the port SIM (each run a fresh device).
inline ElvorctlRun runElvorctlOnSim(const QStringList &args)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    ElvorctlRun r;
    r.status = cli::runElvorctl(QStringList{QStringLiteral("--port"), QStringLiteral("SIM")} + args, o, e);
    r.out = out.split(u'\n');
    if (!r.out.isEmpty() && r.out.constLast().isEmpty())
        r.out.removeLast();
    r.err = err;
    return r;
}

} // namespace elvor
