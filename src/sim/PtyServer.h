#pragma once

#include "transport/Transport.h"
#include "sim/SimBus.h"

#include <QString>
#include <memory>

namespace elvor::sim {

// What a pseudo-terminal serves instead of a bus: a byte stream in, answers out (the virtual
// calibrator, which speaks lines rather than frames).
class PtyPeer {
public:
    virtual ~PtyPeer() = default;
    // The bytes read from the line; what to write back (possibly nothing).
    virtual QByteArray feed(const QByteArray &bytes) = 0;
};

struct PtyServerOptions {
    // Answers take their time on the wire at the line's speed (10 bits a byte, 11 with parity),
    // the request's bytes too.
    bool wireTime = false;
    // 0: the line speed is the one the program set on its end of the pseudo-terminal, read back
    // at every request, so that the bus's devices hear it only at their own speed. A
    // pseudo-terminal keeps no parity, so then every device at that speed hears it whatever
    // its parity, and `parity` only counts for the wire time. Otherwise this speed and `parity`,
    // whatever the program set.
    quint32 baudRate = 0;
    Parity parity = Parity::None;
    // An unfinished frame is dropped when the line has been quiet this long.
    int frameGapMs = 100;
};

// Serves a SimBus on a pseudo-terminal, so that the program talks to the virtual devices through
// its real serial-port code. The server reads request bytes from the master side (a request may
// come in pieces), hands each complete frame to the bus (with the bus's faults) and writes the
// answer back. It keeps its own descriptor of the terminal's other end open, so the program may
// open and close the port as often as it likes.
//
// Use:
//     PtyServer server(bus, options);          // throws LinkError if no pseudo-terminal can be had
//     out << server.path() << '\n';            // e.g. /dev/pts/5: open it as a serial port
//     server.run();                            // serves until stop() is called
//
// run() blocks in the operating system while nothing happens. stop() may be called from another
// thread or from a signal handler; run() then returns. Pseudo-terminals exist on POSIX systems
// only: elsewhere the constructor throws LinkError saying so.
class PtyServer {
public:
    explicit PtyServer(std::shared_ptr<SimBus> bus, PtyServerOptions options = {});
    // Serves a byte-stream peer: every chunk read goes to it, its answer is written back at once.
    explicit PtyServer(std::shared_ptr<PtyPeer> peer, PtyServerOptions options = {});
    ~PtyServer();
    PtyServer(const PtyServer &) = delete;
    PtyServer &operator=(const PtyServer &) = delete;

    QString path() const;
    void run();
    void stop();
    // Request frames handed to the bus so far.
    quint64 framesServed() const;

private:
    void openTerminal();
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace elvor::sim
