/*
 * Serves virtual devices over a pseudo-terminal that a program opens by path() as if it were a
 * serial port. The constructor opens the terminal, the server's own descriptor of the program's
 * end, and a stop pipe. run() then loops reading the master side: it either hands each chunk
 * unframed to a PtyPeer or assembles frames and answers each through the SimBus after its fault
 * delay and, if asked, the emulated wire time. stop() writes one byte into the pipe, which every
 * wait in run() also watches. On Windows both constructors throw instead.
 */
#include "sim/PtyServer.h"

#include "base/Errors.h"
#include "sim/FrameAssembler.h"
#include "sim/SimTransport.h"

#include <algorithm>
#include <atomic>
#include <optional>

#if defined(Q_OS_WIN)

namespace elvor::sim {

struct PtyServer::Impl {};

PtyServer::PtyServer(std::shared_ptr<SimBus>, PtyServerOptions)
{
    throw TransportError(QStringLiteral("Pseudo-terminals are not available on Windows; use the port SIM instead"));
}
PtyServer::PtyServer(std::shared_ptr<PtyPeer>, PtyServerOptions)
{
    throw TransportError(QStringLiteral("Pseudo-terminals are not available on Windows; use the port SIM instead"));
}
void PtyServer::openTerminal() {}
PtyServer::~PtyServer() = default;
QString PtyServer::path() const { return {}; }
void PtyServer::run() {}
void PtyServer::stop() {}
quint64 PtyServer::framesServed() const { return 0; }

} // namespace elvor::sim

#else

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#if defined(__linux__)
#include <asm/ioctls.h>
#endif

namespace elvor::sim {

namespace {

#if defined(__linux__) && defined(TCGETS2)
// The kernel's termios2 (asm/termbits.h cannot be included together with termios.h). Serial
// code sets speeds outside the B-constants through it.
struct termios2 {
    tcflag_t c_iflag;
    tcflag_t c_oflag;
    tcflag_t c_cflag;
    tcflag_t c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
    speed_t c_ispeed;
    speed_t c_ospeed;
};
#endif

// Maps a B-constant to its baud rate; a code not in the table gives 0, which lineSettings() then
// tries to resolve through termios2.
quint32 speedValue(speed_t s)
{
    struct Pair { speed_t code; quint32 baud; };
    static const Pair table[] = {
        {B50, 50}, {B75, 75}, {B110, 110}, {B134, 134}, {B150, 150}, {B200, 200}, {B300, 300},
        {B600, 600}, {B1200, 1200}, {B1800, 1800}, {B2400, 2400}, {B4800, 4800}, {B9600, 9600},
        {B19200, 19200}, {B38400, 38400},
#ifdef B57600
        {B57600, 57600},
#endif
#ifdef B115200
        {B115200, 115200},
#endif
#ifdef B230400
        {B230400, 230400},
#endif
#ifdef B460800
        {B460800, 460800},
#endif
#ifdef B921600
        {B921600, 921600},
#endif
    };
    for (const Pair &p : table) {
        if (p.code == s)
            return p.baud;
    }
    return 0;
}

// Reads errno, so it must be called right after the failing call, before anything else can change
// it.
QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

struct PtyServer::Impl {
    std::shared_ptr<SimBus> bus;
    std::shared_ptr<PtyPeer> peerService;
    PtyServerOptions options;
    int master = -1;
    int peer = -1;          // our own descriptor of the program's end
    // This is the stop pipe: stop() writes to stopWrite, and every wait polls stopRead.
    int stopRead = -1;
    int stopWrite = -1;
    QString path;
    FrameAssembler assembler;
    std::atomic<quint64> served{0};

    ~Impl()
    {
        for (int fd : {master, peer, stopRead, stopWrite}) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    // The speed the program set on its end, or the fixed one of the options. The parity of a
    // pseudo-terminal cannot be seen (the system drops it), so it is known only when fixed.
    void lineSettings(quint32 &baud, std::optional<Parity> &parity) const
    {
        if (options.baudRate != 0) {
            baud = options.baudRate;
            parity = options.parity;
            return;
        }
        baud = 0;
        parity.reset();
        termios t{};
        // The server's own end shares the terminal settings the program made on its end, so they
        // are read from peer; if that fails the speed stays 0.
        if (::tcgetattr(peer, &t) != 0)
            return;
        baud = speedValue(cfgetospeed(&t));
#if defined(__linux__) && defined(TCGETS2)
        if (baud == 0) {
            termios2 t2{};
            if (::ioctl(peer, TCGETS2, &t2) == 0)
                baud = t2.c_ospeed;
        }
#endif
    }

    // Waits until the deadline; true when stop() was called meanwhile.
    bool waitUntil(std::chrono::steady_clock::time_point deadline)
    {
        for (;;) {
            const auto left = deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::nanoseconds::zero())
                return false;
            // The value is rounded up so the poll does not wake just before the deadline and spin,
            // and capped so it fits the int that poll() takes; the loop resumes after each capped
            // wait.
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            pollfd fd{stopRead, POLLIN, 0};
            const int r = ::poll(&fd, 1, int(std::min<qint64>(ms, 1000000)));
            if (r > 0)
                return true;
            if (r < 0 && errno != EINTR)
                return false;
        }
    }

    // False when stop() was called while the answer waited.
    bool writeAll(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // The master is non-blocking, so when the terminal's buffer is full this waits until
            // it can take more or stop() is called.
            if (n < 0 && errno == EAGAIN) {
                pollfd fds[2] = {{master, POLLOUT, 0}, {stopRead, POLLIN, 0}};
                if (::poll(fds, 2, -1) > 0 && (fds[1].revents & POLLIN))
                    return false;
                continue;
            }
            return true;   // the terminal is gone; nothing more to do with this answer
        }
        return true;
    }

    // False when stop() was called.
    bool serve(const QByteArray &frame)
    {
        // This time is taken before the exchange, so the time the bus spends on the request counts
        // towards the answer's delay.
        const auto received = std::chrono::steady_clock::now();
        quint32 baud = 0;
        std::optional<Parity> parity;
        lineSettings(baud, parity);
        const BusAnswer answer = bus->exchange(frame, baud, parity);
        served.fetch_add(1, std::memory_order_relaxed);
        // A silenced request is still counted in served but gets no answer.
        if (answer.bytes.isEmpty())
            return true;
        auto ready = received + std::chrono::milliseconds(answer.delayMs);
        if (options.wireTime) {
            // The request's and the answer's transmission times are both added, using the fixed
            // parity when the program's cannot be seen.
            const Parity bits = parity.value_or(options.parity);
            ready += SimTransport::wireTime(frame.size(), baud, bits)
                + SimTransport::wireTime(answer.bytes.size(), baud, bits);
        }
        if (waitUntil(ready))
            return false;
        return writeAll(answer.bytes);
    }
};

PtyServer::PtyServer(std::shared_ptr<SimBus> bus, PtyServerOptions options)
    : d_(std::make_unique<Impl>())
{
    d_->bus = std::move(bus);
    d_->options = options;
    openTerminal();
}

PtyServer::PtyServer(std::shared_ptr<PtyPeer> peer, PtyServerOptions options)
    : d_(std::make_unique<Impl>())
{
    d_->peerService = std::move(peer);
    d_->options = options;
    openTerminal();
}

// A throw anywhere here leaves nothing open: d_ is already constructed, so its Impl destructor
// closes each descriptor opened so far.
void PtyServer::openTerminal()
{
    d_->master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (d_->master < 0)
        throw TransportError(systemError("Cannot create a pseudo-terminal"));
    ::fcntl(d_->master, F_SETFD, FD_CLOEXEC);
    if (::grantpt(d_->master) != 0 || ::unlockpt(d_->master) != 0)
        throw TransportError(systemError("Cannot unlock the pseudo-terminal"));
#if defined(__linux__)
    char name[128] = {};
    // ptsname_r() writes into a local buffer, whereas ptsname() on other systems returns a static
    // one that a later call may overwrite.
    if (::ptsname_r(d_->master, name, sizeof name) != 0)
        throw TransportError(systemError("Cannot name the pseudo-terminal"));
    d_->path = QString::fromLocal8Bit(name);
#else
    const char *name = ::ptsname(d_->master);
    if (!name)
        throw TransportError(systemError("Cannot name the pseudo-terminal"));
    d_->path = QString::fromLocal8Bit(name);
#endif
    // Keeping this end open spares the master a hangup while no program has the terminal open, and
    // lets lineSettings() read what the program set.
    d_->peer = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (d_->peer < 0)
        throw TransportError(systemError("Cannot open the pseudo-terminal"));
    // Raw bytes both ways until the program sets the line up itself: no echo, no line editing,
    // no translation of CR and LF.
    termios t{};
    if (::tcgetattr(d_->peer, &t) == 0) {
        ::cfmakeraw(&t);
        // CLOCAL ignores modem-control lines and CREAD enables receiving; 4800 baud is only the
        // starting speed, kept until the program sets its own.
        t.c_cflag |= CLOCAL | CREAD;
        ::cfsetispeed(&t, B4800);
        ::cfsetospeed(&t, B4800);
        ::tcsetattr(d_->peer, TCSANOW, &t);
    }
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        throw TransportError(systemError("Cannot create the stop pipe"));
    d_->stopRead = pipeFds[0];
    d_->stopWrite = pipeFds[1];
    // Non-blocking ends keep stop() from blocking on a full pipe and let run() drain the pipe
    // until it is empty.
    for (int fd : {d_->stopRead, d_->stopWrite}) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    ::fcntl(d_->master, F_SETFL, ::fcntl(d_->master, F_GETFL) | O_NONBLOCK);
}

PtyServer::~PtyServer() = default;

QString PtyServer::path() const
{
    return d_->path;
}

quint64 PtyServer::framesServed() const
{
    return d_->served.load(std::memory_order_relaxed);
}

void PtyServer::stop()
{
    // Only write(): callable from a signal handler.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(d_->stopWrite, &byte, 1);
}

void PtyServer::run()
{
    Impl &d = *d_;
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{d.master, POLLIN, 0}, {d.stopRead, POLLIN, 0}};
        // Blocks until bytes come; with half a frame waiting, only until the line is quiet.
        const int timeout = d.assembler.hasPartial() ? d.options.frameGapMs : -1;
        const int r = ::poll(fds, 2, timeout);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            throw TransportError(systemError("Pseudo-terminal wait failed"));
        }
        // The stop pipe is checked first, so a stop wins over bytes arriving at the same time.
        if (fds[1].revents & POLLIN) {
            char drain[16];
            while (::read(d.stopRead, drain, sizeof drain) > 0) {
            }
            return;
        }
        // The quiet gap passed with half a frame waiting, so the rest is taken as never coming and
        // the fragment is dropped.
        if (r == 0) {
            d.assembler.reset();
            continue;
        }
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(d.master, buffer, sizeof buffer);
            // A peer service gets each chunk as read, without framing, and each read counts as one
            // frame served; its reply is written back at once, and an empty reply writes nothing.
            if (n > 0 && d.peerService) {
                d.served.fetch_add(1, std::memory_order_relaxed);
                if (!d.writeAll(d.peerService->feed(QByteArray(buffer, qsizetype(n)))))
                    return;
                continue;
            }
            if (n > 0) {
                // A frame may span several reads; the assembler returns only complete frames,
                // possibly several per read.
                const QList<QByteArray> frames = d.assembler.feed(QByteArray(buffer, qsizetype(n)));
                for (const QByteArray &frame : frames) {
                    if (!d.serve(frame))
                        return;
                }
                continue;
            }
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
        }
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // Not expected while our own descriptor keeps the other end open; do not spin on it.
            pollfd stopOnly{d.stopRead, POLLIN, 0};
            // Returns only if stop() was called within 50 ms; otherwise the loop polls again.
            if (::poll(&stopOnly, 1, 50) > 0)
                return;
        }
    }
}

} // namespace elvor::sim

#endif
