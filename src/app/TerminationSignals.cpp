#include "app/TerminationSignals.h"

#include <QSocketNotifier>

// The one file of the application shell that depends on the platform: POSIX signals.
#if defined(Q_OS_UNIX)

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace elvor {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
// SIGINT is taken only when asked for (the last entry of kSignals).
int signalCount = 2;

// Read end, write end.
int wakeUp[2] = {-1, -1};

void onTerminationSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // Non-blocking: with the pipe full, a request is already waiting.
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &byte, 1);
    errno = savedErrno;
}

bool makePipe()
{
    if (::pipe(wakeUp) != 0)
        return false;
    for (int fd : wakeUp) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : TerminationSignals(Interrupt::Ignore, parent) {}

TerminationSignals::TerminationSignals(Interrupt interrupt, QObject *parent) : QObject(parent)
{
    if (wakeUp[0] >= 0 || !makePipe())
        return;
    signalCount = interrupt == Interrupt::Request ? 3 : 2;
    notifier_ = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, this);
    notifier_->setEnabled(false);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char drained[16];
        while (::read(wakeUp[0], drained, sizeof drained) > 0) {
        }
        Q_EMIT requested();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Blocking calls go on after the handler (the serial port's reads among them).
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int i = 0; i < signalCount; ++i)
        ::sigaction(kSignals[i], &action, nullptr);
}

void TerminationSignals::enable()
{
    if (notifier_)
        notifier_->setEnabled(true);
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier_)
        return;
    for (int i = 0; i < signalCount; ++i)
        ::signal(kSignals[i], SIG_DFL);
    delete notifier_;
    for (int &fd : wakeUp) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace elvor

#else

namespace elvor {

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent) {}
TerminationSignals::TerminationSignals(Interrupt, QObject *parent) : QObject(parent) {}
TerminationSignals::~TerminationSignals() = default;
void TerminationSignals::enable() {}

} // namespace elvor

#endif
