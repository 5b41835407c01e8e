/*
 * Entry point of elvorctl. It sets UTF-8 on stdout and stderr and passes the arguments, minus the
 * program name, to runElvorctl, whose result becomes the exit status.
 */
#include "cli/Elvorctl.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    return elvor::cli::runElvorctl(app.arguments().mid(1), out, err);
}
