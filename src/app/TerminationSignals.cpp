/*
 * Turns asynchronous termination signals into calls made from the event loop. The C handler writes
 * the signal number into one end of a socket pair. A QSocketNotifier on the other end wakes
 * readSignal, which passes the number to the stored callback.
 */
#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Process-wide, since a signal handler cannot reach an object; index 0 is written by the handler
// and index 1 is read by the notifier.
int pipeEnds[2] = {-1, -1};
constexpr int signalsHandled[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void writeSignal(int signal)
{
    const int savedErrno = errno;
    const char number = static_cast<char>(signal);
    // Non-blocking: a full pipe already holds a request to end.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &number, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal))
{
    // A second instance finds the pair already made, installs nothing and never creates a
    // notifier.
    if (pipeEnds[0] >= 0)
        return; // one set of handlers per process
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0)
        return;
    ::fcntl(pipeEnds[0], F_SETFL, ::fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    struct sigaction action = {};
    action.sa_handler = writeSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing.
    action.sa_flags = SA_RESTART;
    for (const int signal : signalsHandled)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    // Only the instance that installed the handlers puts the default actions back.
    if (!m_notifier)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : signalsHandled)
        ::sigaction(signal, &action, nullptr);
}

void TerminationSignals::readSignal()
{
    char number = 0;
    // One byte is read per activation; when several signals are queued, the notifier fires again
    // for the rest.
    if (::read(pipeEnds[1], &number, 1) != 1)
        return;
    if (m_onSignal)
        m_onSignal(number);
}
