#pragma once

#include "link/DeviceCommands.h"
#include "link/DeviceLink.h"
#include "link/LinkInterfaces.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTextStream>
#include <memory>
#include <optional>

namespace elvor::cli {

enum ExitCode { ExitOk = 0, ExitLink = 1, ExitUsage = 2, ExitDevice = 3 };

// A wrong command line: printed with the usage hint, exit status 2.
class UsageError : public std::exception {
public:
    explicit UsageError(QString text) : text_(std::move(text)) {}
    const QString &text() const { return text_; }

private:
    QString text_;
};

struct GlobalOptions {
    QString port = QStringLiteral("SIM");
    quint32 baud = 4800;
    Parity parity = Parity::None;
    quint8 address = 0;
    quint32 timeoutMs = 2000;
    quint8 retries = 3;
    quint8 lineControl = 0;
    QString profile = QStringLiteral("elvor29");
    std::optional<QByteArray> password;
    std::optional<QByteArray> metroPassword;
    bool yes = false;
    bool monitor = false;
    int codePage = 1250;
    // The virtual device's serial line record generation (4, 8, 16 or 24 bytes); 0: the profile's.
    int lineRecord = 0;
};
// "--line-record": 4, 8, 16 or 24; throws UsageError.
int parseLineRecord(const QString &text);

// Splits argv (without the program name) into the global options, the command and its words.
// Throws UsageError.
struct ParsedCommandLine {
    GlobalOptions options;
    QString command;
    QStringList args;
};
ParsedCommandLine parseCommandLine(const QStringList &argv);

// "12", "0x1F": a number within [min, max]; throws UsageError naming the option.
qint64 parseNumber(const QString &text, qint64 min, qint64 max, const QString &what);
// "0A 0b:1F" -> bytes; throws UsageError.
QByteArray parseHexBytes(const QString &text);
// Uppercase two-digit hexadecimal separated by single blanks, 16 bytes a line.
QString hexLines(const QByteArray &bytes);

// The word options of a command: "--name value" pairs and "--flag" switches.
class CommandArgs {
public:
    CommandArgs(const QStringList &args, const QStringList &valueOptions, const QStringList &flags);
    const QStringList &positional() const { return positional_; }
    std::optional<QString> value(const QString &name) const;
    bool flag(const QString &name) const { return flags_.contains(name); }
    void requirePositional(int count, const QString &usage) const;

private:
    QStringList positional_;
    QHash<QString, QString> values_;
    QSet<QString> flags_;
};

// The link as the options set it up, with the prompts that answer passwords and confirmations
// from the options and the monitor on standard error.
class Session {
public:
    Session(const GlobalOptions &options, QTextStream &err);
    ~Session();
    DeviceLink &link() { return link_; }
    DeviceCommands &commands() { return commands_; }
    const GlobalOptions &options() const { return options_; }
    // Standard error: where a command says why something failed.
    QTextStream &err() { return err_; }
    void open();

private:
    class Prompts;
    GlobalOptions options_;
    QTextStream &err_;
    DeviceLink link_;
    DeviceCommands commands_;
    std::unique_ptr<Prompts> prompts_;
};

// An error reply of the device as elvorctl reports it: the return code and the device's text, and
// for a password request which password the device asks for and the option that gives it.
QString deviceErrorText(int returnCode, const QString &message);

// Commands; each returns the exit status or throws.
int portsCommand(Session &session, const QStringList &args, QTextStream &out);
int identifyCommand(Session &session, const QStringList &args, QTextStream &out);
int readCommand(Session &session, const QStringList &args, QTextStream &out);
int writeCommand(Session &session, const QStringList &args, QTextStream &out);
int clockCommand(Session &session, const QStringList &args, QTextStream &out);
int searchCommand(Session &session, const QStringList &args, QTextStream &out);
// Runs the virtual device on a pseudo-terminal until killed.
int simCommand(const GlobalOptions &options, const QStringList &args, QTextStream &out, QTextStream &err);

// Registers the port name SIM for this process: a virtual device of the chosen profile at the
// chosen station address. Returns what keeps it alive.
std::shared_ptr<void> startInProcessSimulator(const GlobalOptions &options);

} // namespace elvor::cli
