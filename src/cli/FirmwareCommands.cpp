/*
 * Carries out firmware, raw, broadcast-time and diag. firmware loads an image, works out the
 * upload options from its preset and the --option names, and prints a summary. It uploads only
 * when told to, with ProgressLines reporting percentages on standard error and a local
 * ConfirmPrompt answering the device's compatibility question from --force. raw wraps the given
 * bytes into one frame with the link's station address and checksum, sends it through CommTest and
 * prints the reply in hex. broadcast-time sends a clock value with a password through
 * BroadcastClock. diag prints the Diagnostics counters, status values, stop causes and clock, or
 * its stack or event pages, with the events also exportable as CSV or XLS.
 */
#include "cli/FirmwareCommands.h"

#include "archive/TableExport.h"
#include "device/BroadcastClock.h"
#include "device/Diagnostics.h"
#include "firmware/FirmwareUpload.h"
#include "link/CommTest.h"
#include "link/LinkError.h"

#include <QDateTime>

namespace elvor::cli {

namespace {

// Progress of the upload on standard error, one line whenever the percentage moves.
class ProgressLines final : public ProgressSink {
public:
    // Holds the error stream by reference, so the object must not outlive the stream it was given.
    explicit ProgressLines(QTextStream &err) : err_(err) {}
    // Records the span the updates will fall in and resets the last percentage, so the first
    // update always prints, even 0 %.
    void progressStart(qint32 start, qint32 length) override
    {
        start_ = start;
        length_ = length;
        last_ = -1;
    }
    void progressUpdate(qint32 value) override
    {
        // A zero or negative length prints nothing, which also keeps the division below from
        // dividing by zero.
        if (length_ <= 0)
            return;
        // Computes the share of the span done, clamped to 0..100, in 64 bits so (value - start) *
        // 100 cannot overflow. For example, start 1000, length 200 and value 1100 give 50.
        const int percent = int(qBound<qint64>(qint64(0), (qint64(value) - start_) * 100 / length_, qint64(100)));
        if (percent == last_)
            return;
        last_ = percent;
        err_ << "progress " << percent << " %\n";
        // Flushed at once, so each line shows while the upload is still running.
        err_.flush();
    }
    void progressFinish() override {}

private:
    QTextStream &err_;
    qint32 start_ = 0;
    qint32 length_ = 0;
    int last_ = -1;
};

// Zero-pads to 8 hex digits in upper case, then lowers the X that toUpper raised: 0xab prints as
// 0x000000AB.
QString hex8(quint32 v)
{
    return QStringLiteral("0x%1").arg(v, 8, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x"));
}

} // namespace

int firmwareCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const QString usage = QStringLiteral("firmware FILE [--option NAME ...] [--yes] [--force] | firmware FILE --check");
    // --option may come many times; the rest goes through the common parser.
    QStringList rest;
    QStringList optionNames;
    // Each --option takes the next word as its name, even one starting with --. A trailing
    // --option with no name is a usage error.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--option")) {
            if (i + 1 >= args.size())
                throw UsageError(QStringLiteral("--option needs a name (%1, or no-NAME)").arg(firmwareOptionNames().join(QStringLiteral(", "))));
            optionNames << args[++i];
        } else {
            rest << args[i];
        }
    }
    const CommandArgs a(rest, {}, {QStringLiteral("--yes"), QStringLiteral("--check"), QStringLiteral("--force")});
    a.requirePositional(1, usage);
    const FirmwareImage image = FirmwareImage::load(a.positional()[0]);

    // Starts from the image's preset and applies the names in order, setting a bit, or clearing it
    // for a no- prefix. A later name wins, so --option X --option no-X leaves X cleared.
    quint32 chosen = image.presetOptions();
    for (const QString &name : optionNames) {
        const bool off = name.startsWith(QLatin1String("no-"));
        const quint32 bit = firmwareOptionBit(off ? name.mid(3) : name);
        // firmwareOptionBit gives 0 for a name it does not know.
        if (!bit)
            throw UsageError(QStringLiteral("unknown option \"%1\" (known: %2, each also as no-NAME)")
                                 .arg(name, firmwareOptionNames().join(QStringLiteral(", "))));
        // A known option is still refused when the image does not allow editing or the bit lies
        // outside UserOptions.
        if (!image.optionsEditable() || !(bit & FirmwareImage::UserOptions))
            throw UsageError(QStringLiteral("the image decides \"%1\" itself; it cannot be changed").arg(name));
        chosen = off ? chosen & ~bit : chosen | bit;
    }
    // uploadOptions derives, from the chosen bits, the value that is both printed and uploaded.
    const quint32 options = image.uploadOptions(chosen);

    out << "kind=" << image.kindText() << '\n'
        << "size=" << image.size() << '\n'
        << "blocks=" << image.requestCount() << '\n'
        << "block-size=" << image.blockSize() << '\n'
        << "options=" << hex8(options) << '\n';
    // Flushed before the upload starts, so the summary is out even when the upload throws.
    out.flush();
    // --check always stops after the summary. So does a missing --yes, whether on the command or
    // among the global options.
    if (a.flag(QStringLiteral("--check")) || !(a.flag(QStringLiteral("--yes")) || session.options().yes))
        return ExitOk;

    session.open();
    ProgressLines progress(session.err());
    // The sink is set before the upload and cleared on every way out, since progress lives on this
    // stack frame.
    session.commands().setProgressSink(&progress);
    // The device's question whether to load an image it finds incompatible is answered by
    // --force alone, not by the --yes that starts the upload.
    struct ForceAnswer final : ConfirmPrompt {
        // force answers the device's question; asked records that the question was put, for the
        // hint below.
        bool force = false;
        bool asked = false;
        bool confirm(const QString &) override
        {
            asked = true;
            return force;
        }
    } confirm;
    confirm.force = a.flag(QStringLiteral("--force"));
    session.commands().setConfirmPrompt(&confirm);
    try {
        FirmwareUpload(session.commands()).upload(image, options);
    } catch (const DeviceError &e) {
        session.commands().setProgressSink(nullptr);
        // The hint is added only when the device asked, --force was not given and the return code
        // is RcConfirm. The error is rethrown either way, so runElvorctl reports it with
        // ExitDevice.
        if (confirm.asked && !confirm.force && e.returnCode() == RcConfirm)
            session.err() << "the device reports the image as incompatible with its hardware; --force loads it anyway\n";
        throw;
    } catch (const IncompleteUpload &) {
        session.commands().setProgressSink(nullptr);
        // After an incomplete upload, the hint says to start over, and the error goes on to
        // runElvorctl.
        session.err() << "run the command again to upload the image from the start\n";
        throw;
    }
    session.commands().setProgressSink(nullptr);
    out << "uploaded=" << image.size() << '\n';
    return ExitOk;
}

int rawCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args, {}, {QStringLiteral("--no-reply")});
    a.requirePositional(2, QStringLiteral("raw mbus|mbusplus HEXBYTES [--no-reply]"));
    const QString mode = a.positional()[0];
    const QByteArray bytes = parseHexBytes(a.positional()[1]);
    // The station byte comes from the link's current station address, read before the port opens.
    const quint8 station = session.link().stationAddress();
    QByteArray frame;
    if (mode == QLatin1String("mbus")) {
        if (bytes.size() != 1)
            throw UsageError(QStringLiteral("raw mbus takes one byte, the C field (e.g. 7B)"));
        const auto c = quint8(bytes.at(0));
        // Builds a five-byte frame: 0x10, C, station, the low byte of C + station, then 0x16. C
        // 0x7B at station 5 gives 10 7B 05 80 16.
        frame.append(char(0x10)).append(char(c)).append(char(station)).append(char((c + station) & 0xFF)).append(char(0x16));
    } else if (mode == QLatin1String("mbusplus")) {
        // C, CI, then the user data (the Subcode and what follows); L and the checksum are added.
        if (bytes.size() < 2 || bytes.size() > 2 + 252)
            throw UsageError(QStringLiteral("raw mbusplus takes C, CI and up to 252 bytes of user data"));
        // L counts C, the station byte and the rest: C and CI with no data give L = 3. The 2 + 252
        // limit keeps L at most 255, so it fits in one byte.
        const int l = int(bytes.size()) + 1;
        frame.append(char(0x68)).append(char(l)).append(char(l)).append(char(0x68));
        frame.append(bytes.at(0)).append(char(station)).append(bytes.mid(1));
        // The checksum runs over the L bytes after the four-byte header, from C to the last data
        // byte, and 0x16 then closes the frame.
        frame.append(char(DeviceLink::frameChecksum(frame.constData() + 4, l) & 0xFF)).append(char(0x16));
    } else {
        throw UsageError(QStringLiteral("raw takes mbus or mbusplus, not \"%1\"").arg(mode));
    }
    const bool noReply = a.flag(QStringLiteral("--no-reply"));
    // --no-reply limits retransmission to 1 before the port opens; below, it also turns an empty
    // answer into "no reply" rather than an error.
    if (noReply)
        session.link().setMaxRetransmission(1);
    session.open();
    CommTest test(session.link());
    const CommTest::Outcome o = test.send(frame);
    // Without a reply, an error is raised as a LinkError unless --no-reply was given; otherwise
    // the command succeeds with "no reply".
    if (o.received.isEmpty()) {
        if (o.error && !noReply)
            throw LinkError(*o.error);
        out << "no reply\n";
        return ExitOk;
    }
    // A reply is printed even when it came with an error. A non-negative return code then maps to
    // ExitDevice, and any other to ExitLink.
    out << hexLines(o.received);
    if (o.error) {
        session.err() << *o.error << '\n';
        return o.returnCode >= 0 ? ExitDevice : ExitLink;
    }
    return ExitOk;
}

int broadcastTimeCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const CommandArgs a(args, {QStringLiteral("--password")}, {});
    const QString usage = QStringLiteral("broadcast-time [now|'D.M.YYYY H:MM:SS'] --password P");
    if (a.positional().size() > 1)
        throw UsageError(usage);
    std::optional<QByteArray> password;
    // The command's --password is taken before the global one and converted to Latin-1.
    if (a.value(QStringLiteral("--password")))
        password = a.value(QStringLiteral("--password"))->toLatin1();
    else if (session.options().password)
        password = session.options().password;
    if (!password)
        throw UsageError(QStringLiteral("broadcast-time needs --password: no device answers a broadcast, so it cannot ask for it"));
    // The length is checked in bytes after conversion, against BroadcastClock::MaxPasswordLength.
    if (password->size() > BroadcastClock::MaxPasswordLength)
        throw UsageError(QStringLiteral("a password has at most %1 characters").arg(BroadcastClock::MaxPasswordLength));
    // Without a time word, the current time is sent; date and time words are parsed as for clock
    // --set, before the port opens.
    const QString when = a.positional().isEmpty() ? QStringLiteral("now") : a.positional()[0];
    PkTime t = 0;
    if (when.trimmed().compare(QLatin1String("now"), Qt::CaseInsensitive) == 0) {
        t = DateTimeToPkTime(QDateTime::currentDateTime());
    } else {
        const QStringList parts = when.simplified().split(QLatin1Char(' '));
        if (parts.size() != 2)
            throw UsageError(QStringLiteral("the time is now or 'D.M.YYYY H:MM:SS', not \"%1\"").arg(when));
        try {
            t = packPkTimeText(parts[1], parts[0]);
        } catch (const InputError &e) {
            throw UsageError(QStringLiteral("\"%1\": %2").arg(when, e.message()));
        }
    }
    session.open();
    DeviceLink &link = session.link();
    // The callback lets BroadcastClock set the link's station address while it runs.
    BroadcastClock::run(session.commands(), *password, t, [&link](quint8 address) { link.setStationAddress(address); });
    out << "time=" << PkTimeToText(t) << '\n';
    return ExitOk;
}

namespace {

// Prints one line per stack row, with a trailing * on marked rows.
int diagStack(Session &session, QTextStream &out)
{
    session.open();
    Diagnostics diag(session.commands());
    for (const DiagnosticStackRow &r : diag.readStack())
        out << r.address << '\t' << r.hex << '\t' << r.ascii << (r.marked ? "\t*" : "") << '\n';
    return ExitOk;
}

// --csv and --xls exclude each other, and --separator is valid only with --csv. ';' is index 0,
// ',' is 1 and tab is 2; the default is 0.
int diagEvents(Session &session, const CommandArgs &a, QTextStream &out)
{
    const std::optional<QString> csv = a.value(QStringLiteral("--csv"));
    const std::optional<QString> xls = a.value(QStringLiteral("--xls"));
    const std::optional<QString> separator = a.value(QStringLiteral("--separator"));
    if (csv && xls)
        throw UsageError(QStringLiteral("give either --csv or --xls"));
    int separatorIndex = 0;
    if (separator) {
        const QStringList names{QStringLiteral(";"), QStringLiteral(","), QStringLiteral("tab")};
        separatorIndex = int(names.indexOf(*separator));
        if (separatorIndex < 0 || !csv)
            throw UsageError(QStringLiteral("--separator is ';', ',' or tab, and only with --csv"));
    }
    session.open();
    Diagnostics diag(session.commands());
    // The names are read first because readEvents builds its rows from them.
    const Diagnostics::Names names = diag.readNames();
    const QList<Diagnostics::EventRow> rows = diag.readEvents(names);
    if (csv)
        exportGridToCsv(Diagnostics::eventGrid(rows), *csv, csvSeparator(separatorIndex));
    else if (xls)
        exportGridToXls(Diagnostics::eventGrid(rows), *xls);
    // A file export prints only the event count; otherwise each event prints as time, tab, text.
    if (csv || xls) {
        out << "events=" << rows.size() << '\n';
        return ExitOk;
    }
    for (const Diagnostics::EventRow &r : rows)
        out << r.time << '\t' << r.event << '\n';
    return ExitOk;
}

} // namespace

int diagCommand(Session &session, const QStringList &args, QTextStream &out)
{
    const QString usage = QStringLiteral("diag [--reset] | diag stack | diag events [--csv FILE [--separator ';'|','|tab] | --xls FILE]");
    const CommandArgs a(args, {QStringLiteral("--csv"), QStringLiteral("--xls"), QStringLiteral("--separator")},
                        {QStringLiteral("--reset")});
    // A page word allows one positional word and no --reset. stack also takes no file options,
    // while events checks its own.
    if (!a.positional().isEmpty()) {
        const QString page = a.positional().first();
        a.requirePositional(1, usage);
        if (a.flag(QStringLiteral("--reset")))
            throw UsageError(usage);
        if (page == QLatin1String("stack")) {
            if (a.value(QStringLiteral("--csv")) || a.value(QStringLiteral("--xls")) || a.value(QStringLiteral("--separator")))
                throw UsageError(usage);
            return diagStack(session, out);
        }
        if (page == QLatin1String("events"))
            return diagEvents(session, a, out);
        throw UsageError(usage);
    }
    // The main page takes no file options; --reset, if given, runs before the names and values are
    // read.
    if (a.value(QStringLiteral("--csv")) || a.value(QStringLiteral("--xls")) || a.value(QStringLiteral("--separator")))
        throw UsageError(usage);
    session.open();
    Diagnostics diag(session.commands());
    if (a.flag(QStringLiteral("--reset")))
        diag.reset();
    const Diagnostics::Names names = diag.readNames();
    const Diagnostics::Snapshot s = diag.refresh(names);
    const qsizetype counters = names.counters.size();
    const qsizetype status = names.status.size();
    // Rows from counters to counters + status - 1 are status values: with 5 counters and 3 status
    // names, these are rows 5, 6 and 7.
    for (qsizetype i = 0; i < s.rows.size(); ++i) {
        const Diagnostics::Row &r = s.rows.at(i);
        // Counters and errors: the count and the time of the last occurrence; status values have
        // no time.
        if (i >= counters && i < counters + status)
            out << r.name << '\t' << r.value << "\t-\n";
        else
            out << r.name << '\t' << r.count << '\t' << r.value << '\n';
    }
    // Each stop cause prints STOP when the snapshot's flag at the same index is set; the device
    // clock comes last.
    for (qsizetype b = 0; b < names.stopCauses.size(); ++b)
        out << names.stopCauses.at(b) << '\t' << (s.stopped.at(b) ? "STOP" : "-") << "\t-\n";
    out << "clock\t-\t" << PkTimeToText(s.clock) << '\n';
    return ExitOk;
}

} // namespace elvor::cli
