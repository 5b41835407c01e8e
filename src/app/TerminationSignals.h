#pragma once

#include <QObject>

class QSocketNotifier;

namespace elvor {

// The termination requests of the system (SIGTERM when a service is stopped or the machine
// shuts down, SIGHUP when the session ends) as a Qt signal: the program then closes as when the
// user closes its main window, with the settings saved and the port closed, instead of being
// killed with whatever the user changed since the start. Where the system has no such signals
// the object does nothing.
//
// The signal handler only writes a byte into a pipe, the one thing it may safely do; the pipe
// wakes a notifier in the event loop, which emits requested(). A long transfer that holds the
// event loop is therefore finished first. The handler is taken away after the first request, so
// a second signal of the same kind ends a program that does not close.
//
// The handler is installed at construction, requested() is emitted only after enable(): a
// request that comes while the program is still starting (when a message box of the start-up
// may run its own event loop) waits until the main window can take it.
//
// One object at a time; its destructor puts the system's default handling back.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    // A program without a window (an unattended command) also ends on SIGINT, the request of a
    // terminal's Ctrl+C and of service managers that stop with it.
    enum class Interrupt { Ignore, Request };
    explicit TerminationSignals(Interrupt interrupt, QObject *parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // From now on requests are emitted, one that came earlier at the next turn of the event loop.
    void enable();

Q_SIGNALS:
    void requested();

private:
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace elvor
