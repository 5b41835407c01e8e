/*
 * Turns the elvorctl command line into settings and connects them to a device link.
 * parseCommandLine reads leading "--" options until the first other word, which becomes the
 * command. Each value option is checked with parseNumber, parseParity or parseLineRecord, and the
 * words after the command are left for the command to split with CommandArgs. Session copies the
 * options into the link's port and station settings. It hands one Prompts object to both the link
 * and DeviceCommands, so passwords, --yes confirmations and the traffic monitor are all answered
 * from the same options. Malformed input is reported by throwing UsageError.
 */
#include "cli/Cli.h"

#include "link/LinkError.h"

#include <QHash>
#include <QSet>

namespace elvor::cli {

namespace {

// Global options that consume the next word as their value; --yes and --monitor are handled apart
// as switches, and a "--" word in neither group is rejected.
const QStringList kValueOptions = {
    QStringLiteral("--port"), QStringLiteral("--baud"), QStringLiteral("--parity"), QStringLiteral("--address"),
    QStringLiteral("--timeout"), QStringLiteral("--retries"), QStringLiteral("--line-control"),
    QStringLiteral("--profile"), QStringLiteral("--password"), QStringLiteral("--metro-password"),
    QStringLiteral("--charset"), QStringLiteral("--line-record"),
};

} // namespace

int parseLineRecord(const QString &text)
{
    // The range 0..99 only bounds the number; the allowed set is checked next, so "12" passes
    // parseNumber but fails here, while "0x10" gives 16 and is accepted.
    const qint64 n = parseNumber(text, 0, 99, QStringLiteral("--line-record"));
    if (n != 4 && n != 8 && n != 16 && n != 24)
        throw UsageError(QStringLiteral("--line-record takes 4, 8, 16 or 24, not \"%1\"").arg(text));
    return int(n);
}

namespace {

Parity parseParity(const QString &text)
{
    // Matching ignores case, so "ODD" and "odd" both give Parity::Odd.
    const QString t = text.toLower();
    if (t == QLatin1String("none"))
        return Parity::None;
    if (t == QLatin1String("odd"))
        return Parity::Odd;
    if (t == QLatin1String("even"))
        return Parity::Even;
    if (t == QLatin1String("mark"))
        return Parity::Mark;
    throw UsageError(QStringLiteral("--parity takes none, odd, even or mark, not \"%1\"").arg(text));
}

} // namespace

qint64 parseNumber(const QString &text, qint64 min, qint64 max, const QString &what)
{
    bool ok = false;
    // Surrounding blanks are ignored, and a "0x" or "0X" prefix switches to base 16, e.g. "0x1F"
    // gives 31.
    const QString t = text.trimmed();
    qint64 v = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = static_cast<qint64>(t.mid(2).toULongLong(&ok, 16));
    else
        v = t.toLongLong(&ok, 10);
    // A false ok covers empty text, stray characters and values too large to convert, e.g. "--baud
    // takes a number from 50 to 4000000, not "x"".
    if (!ok || v < min || v > max)
        throw UsageError(QStringLiteral("%1 takes a number from %2 to %3, not \"%4\"").arg(what).arg(min).arg(max).arg(text));
    return v;
}

QByteArray parseHexBytes(const QString &text)
{
    QString digits;
    // Blanks, colons and commas are dropped anywhere, even inside a byte, so "0A 0b:1F" and "0
    // A0B1F" both give 0A 0B 1F.
    for (QChar c : text) {
        if (c.isSpace() || c == QLatin1Char(':') || c == QLatin1Char(','))
            continue;
        if (!isxdigit(c.toLatin1()))
            throw UsageError(QStringLiteral("\"%1\" is not hexadecimal bytes").arg(text));
        digits += c;
    }
    // An odd digit count is refused rather than padded, so "ABC" is an error instead of becoming
    // some guessed pair of bytes.
    if (digits.size() % 2)
        throw UsageError(QStringLiteral("\"%1\" has an odd number of hexadecimal digits").arg(text));
    return QByteArray::fromHex(digits.toLatin1());
}

QString hexLines(const QByteArray &bytes)
{
    QString out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // A blank goes between bytes and a newline before every sixteenth, so 17 bytes give a line
        // of 16 and a line of one.
        if (i > 0)
            out += (i % 16 == 0) ? QLatin1Char('\n') : QLatin1Char(' ');
        out += QStringLiteral("%1").arg(static_cast<unsigned char>(bytes.at(i)), 2, 16, QLatin1Char('0')).toUpper();
    }
    // A non-empty result ends with a newline; empty input gives an empty string.
    if (!bytes.isEmpty())
        out += QLatin1Char('\n');
    return out;
}

ParsedCommandLine parseCommandLine(const QStringList &argv)
{
    ParsedCommandLine p;
    GlobalOptions &o = p.options;
    int i = 0;
    // Global options must come before the command: the first word not starting with "--" ends this
    // scan.
    for (; i < argv.size(); ++i) {
        const QString &a = argv[i];
        if (!a.startsWith(QLatin1String("--")))
            break;
        if (a == QLatin1String("--yes")) {
            o.yes = true;
            continue;
        }
        if (a == QLatin1String("--monitor")) {
            o.monitor = true;
            continue;
        }
        // The value's presence is checked before it is read, so "--port" as the last word is an
        // error.
        if (!kValueOptions.contains(a))
            throw UsageError(QStringLiteral("unknown option %1").arg(a));
        if (i + 1 >= argv.size())
            throw UsageError(QStringLiteral("%1 needs a value").arg(a));
        // ++i consumes the value even if it starts with "--", so "--password --x" sets the
        // password to "--x". A repeated option overwrites the earlier value.
        const QString v = argv[++i];
        if (a == QLatin1String("--port"))
            o.port = v;
        else if (a == QLatin1String("--baud"))
            o.baud = static_cast<quint32>(parseNumber(v, 50, 4000000, a));
        else if (a == QLatin1String("--parity"))
            o.parity = parseParity(v);
        else if (a == QLatin1String("--address"))
            o.address = static_cast<quint8>(parseNumber(v, 0, 255, a));
        else if (a == QLatin1String("--timeout"))
            o.timeoutMs = static_cast<quint32>(parseNumber(v, 1, 600000, a));
        else if (a == QLatin1String("--retries"))
            o.retries = static_cast<quint8>(parseNumber(v, 0, 255, a));
        else if (a == QLatin1String("--line-control"))
            o.lineControl = static_cast<quint8>(parseNumber(v, 0, 15, a));
        else if (a == QLatin1String("--profile")) {
            // Only these two names are accepted, compared case-sensitively.
            if (v != QLatin1String("elvor20") && v != QLatin1String("elvor29"))
                throw UsageError(QStringLiteral("--profile takes elvor20 or elvor29, not \"%1\"").arg(v));
            o.profile = v;
        } else if (a == QLatin1String("--password"))
            o.password = v.toLatin1();
        else if (a == QLatin1String("--line-record"))
            o.lineRecord = parseLineRecord(v);
        else if (a == QLatin1String("--metro-password"))
            o.metroPassword = v.toLatin1();
        else if (a == QLatin1String("--charset")) {
            // The range 0..9999 only bounds the number; only code pages 1250 and 1251 pass.
            const auto cp = parseNumber(v, 0, 9999, a);
            if (cp != 1250 && cp != 1251)
                throw UsageError(QStringLiteral("--charset takes 1250 or 1251"));
            o.codePage = static_cast<int>(cp);
        }
    }
    // An empty argv, or one holding only options, has no command word.
    if (i >= argv.size())
        throw UsageError(QStringLiteral("no command given"));
    p.command = argv[i];
    // Everything after the command is passed on unparsed, including words that start with "--".
    p.args = argv.mid(i + 1);
    return p;
}

CommandArgs::CommandArgs(const QStringList &args, const QStringList &valueOptions, const QStringList &flags)
{
    // Options and positional words may mix in any order. A name listed as a flag is never taken as
    // a value option, and a repeated value option keeps its last value because insert replaces.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a.startsWith(QLatin1String("--"))) {
            if (flags.contains(a)) {
                flags_.insert(a);
            } else if (valueOptions.contains(a)) {
                if (i + 1 >= args.size())
                    throw UsageError(QStringLiteral("%1 needs a value").arg(a));
                values_.insert(a, args[++i]);
            } else {
                throw UsageError(QStringLiteral("unknown option %1").arg(a));
            }
        } else {
            positional_.append(a);
        }
    }
}

// nullopt means the option was absent; an option given an empty word yields an empty QString.
std::optional<QString> CommandArgs::value(const QString &name) const
{
    auto it = values_.constFind(name);
    if (it == values_.constEnd())
        return std::nullopt;
    return *it;
}

void CommandArgs::requirePositional(int count, const QString &usage) const
{
    // The count must match exactly: extra words are as wrong as missing ones.
    if (positional_.size() != count)
        throw UsageError(QStringLiteral("usage: elvorctl [options] %1").arg(usage));
}

QString deviceErrorText(int returnCode, const QString &message)
{
    QString text = QStringLiteral("device error %1: %2").arg(returnCode).arg(message);
    // Only the two password return codes get a hint naming the option that supplies that password.
    if (returnCode == RcPassword)
        text += QStringLiteral(" (the device asks for the user password: give it with --password)");
    else if (returnCode == RcMetroPassword)
        text += QStringLiteral(" (the device asks for the metrological password: give it with --metro-password)");
    return text;
}

// The options answer the device's questions: a password given on the command line is sent
// once per request that asks for it, --yes confirms. The monitor writes to standard error.
class Session::Prompts final : public PasswordPrompt, public ConfirmPrompt, public TrafficObserver {
public:
    Prompts(const GlobalOptions &o, QTextStream &err) : options_(o), err_(err) {}

    bool unlock(int returnCode, DeviceCommands &commands) override
    {
        // RcMetroPassword selects the metrological password; any other code selects the user
        // password.
        const auto &password = returnCode == RcMetroPassword ? options_.metroPassword : options_.password;
        // A device that keeps asking after accepting the password would otherwise loop forever.
        if (!password || ++unlocks_ > kMaxUnlocks)
            return false;
        // A refusal from the device is written to standard error and ends unlocking instead of
        // propagating the DeviceError.
        try {
            return commands.sendPassword(*password, returnCode == RcMetroPassword ? MetroPasswordSubcode
                                                                                 : UserPasswordSubcode);
        } catch (const DeviceError &e) {
            err_ << "password refused: " << e.message() << '\n';
            err_.flush();
            return false;
        }
    }
    // Every confirmation is answered the same way from --yes; the question text is not used.
    bool confirm(const QString &) override { return options_.yes; }
    bool monitorVisible() const override { return options_.monitor; }
    void appendLines(const QStringList &lines) override
    {
        for (const QString &l : lines)
            err_ << l << '\n';
        err_.flush();
    }

private:
    // unlocks_ is never reset, so at most eight passwords are sent over the life of this object.
    static constexpr int kMaxUnlocks = 8;
    const GlobalOptions &options_;
    QTextStream &err_;
    int unlocks_ = 0;
};

// The members are initialised in declaration order. commands_ is built on the already constructed
// link_, and Prompts gets the member copy options_, so its reference stays valid as long as the
// Session.
Session::Session(const GlobalOptions &options, QTextStream &err)
    : options_(options), err_(err), commands_(link_), prompts_(std::make_unique<Prompts>(options_, err))
{
    PortSettings &p = link_.portSettings();
    p.name = options_.port;
    p.baudRate = options_.baud;
    p.parity = options_.parity;
    p.lineControl = options_.lineControl;
    p.responseTimeoutMs = options_.timeoutMs;
    link_.setStationAddress(options_.address);
    link_.setMaxRetransmission(options_.retries);
    link_.setTextCodePage(options_.codePage);
    // One Prompts object serves as traffic observer, password prompt and confirm prompt; the
    // Session owns it through prompts_.
    link_.setTrafficObserver(prompts_.get());
    commands_.setPasswordPrompt(prompts_.get());
    commands_.setConfirmPrompt(prompts_.get());
}

Session::~Session()
{
    // The port is closed here, before the members are destroyed.
    link_.closePort();
}

void Session::open()
{
    // Constructing a Session leaves the port closed; commands call open() once their arguments are
    // checked.
    link_.openPort();
}

} // namespace elvor::cli
