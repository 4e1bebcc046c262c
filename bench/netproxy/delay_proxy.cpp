// A loopback TCP proxy that delays each direction by a set time and counts round trips and
// bytes: the network between the editor and a Firebird server, for tests and benchmarks.
//
//   delay_proxy <target port> <delay ms each way> [<most seconds alive>]
//
// Listens on 127.0.0.1 on a port the system chooses and prints "port <n>" as its first
// line; forwards every connection to 127.0.0.1:<target port>, each byte unchanged, each
// chunk held back by the delay, counted from when the system received it (not from when
// the proxy got round to reading it) and passed on when it is due, to the microsecond: the
// delay is the set time, whatever the proxy's own wake-ups. A round trip is a burst from the client followed by the
// server's answer (per connection). Commands, one per line on standard input:
//   stats        answers "stats rt=<n> up=<bytes> down=<bytes> connections=<n>"
//   reset        zeroes the counts, answers "ok"
//   cut <n>      ends the proxy (every connection dropped) once <n> more round trips are
//                counted, as a network that goes away in the middle of a conversation;
//                answers "ok"
// The proxy ends when its standard input closes (its starter is gone), on SIGTERM, or
// after the given number of seconds (default one hour). At most 32 connections; a side
// whose bytes are not yet passed on beyond 16 MB is not read until they are.
// With DELAY_PROXY_LOG naming a file, every counted round trip is appended to it as a line
// once the client speaks again (or at a reset, or when the connection ends): its number,
// when the client began to ask, when the server's answer began and ended (ms since the last
// reset, as received by the proxy: the server's time is the answer's end less the question's
// start less the delay), the bytes each way, and how late the proxy read the bytes at worst
// (its own wake-up; not part of the delay); every reset as "reset". Which call of a path
// made which exchange is told by the sizes and the order.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int maxConnections = 32;
constexpr size_t maxPending = 16u << 20;
// How long before a chunk is due the proxy stops sleeping and looks again without sleeping.
constexpr long long wakeUpNs = 120000;

volatile sig_atomic_t g_stop = 0;

void onTerm(int)
{
    g_stop = 1;
}

struct Chunk
{
    Clock::time_point due;
    std::string bytes;
    size_t sent = 0;
};

// One direction of a connection: what was read from `from` and waits to be written to `to`.
struct Lane
{
    std::deque<Chunk> queue;
    size_t pending = 0;
};

struct Connection
{
    int client = -1;
    int server = -1;
    Lane up;   // client -> server
    Lane down; // server -> client
    bool clientSpoke = false;
    // The question going on was asked before the counts were reset: its answer belongs to
    // what was counted before.
    bool askedBeforeReset = false;
    // The round trip going on, for the log.
    long long number = 0; // 0 while none is logged
    Clock::time_point asked{}, answered{}, answerEnd{};
    size_t bytesUp = 0, bytesDown = 0;
    std::chrono::nanoseconds readLate{0};
    bool closing = false; // one side closed: pass on what is queued, then end
};

long long g_roundTrips = 0;
long long g_bytesUp = 0;
long long g_bytesDown = 0;
long long g_cutAt = -1;
std::FILE* g_log = nullptr;

Clock::time_point g_logStart = Clock::now();

double msSinceReset(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(t - g_logStart).count() / 1000.0;
}

// The line of the connection's last round trip, when it has one. (The bytes themselves say
// nothing: the client and the server encrypt what they exchange.)
void logRoundTrip(Connection& c)
{
    if (!g_log || c.number == 0)
        return;
    std::fprintf(g_log, "rt %lld asked_ms=%.2f at_ms=%.2f end_ms=%.2f up=%zu down=%zu read_late_us=%lld\n", c.number,
                 msSinceReset(c.asked), msSinceReset(c.answered), msSinceReset(c.answerEnd), c.bytesUp, c.bytesDown,
                 static_cast<long long>(c.readLate.count() / 1000));
    std::fflush(g_log);
    c.number = 0;
}

void setNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The system's receive time of what is read, so that a late wake-up of the proxy does not
    // lengthen the delay.
    setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one);
}

int connectLoopback(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    setNonBlocking(fd);
    return fd;
}

void closeConnection(Connection& c)
{
    logRoundTrip(c);
    if (c.client >= 0)
        close(c.client);
    if (c.server >= 0)
        close(c.server);
    c.client = c.server = -1;
}

// When the system received what a read returned: the read's receive stamp (the wall clock)
// told on the steady clock; the read's own time when there is no stamp or it is not of the
// last `bound`.
Clock::time_point receivedAt(msghdr& message, Clock::time_point readAt, std::chrono::nanoseconds bound)
{
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS)
            continue;
        timespec stamp{};
        std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
        timespec wall{};
        clock_gettime(CLOCK_REALTIME, &wall);
        const std::chrono::nanoseconds ago((wall.tv_sec - stamp.tv_sec) * 1000000000LL + (wall.tv_nsec - stamp.tv_nsec));
        if (ago.count() > 0 && ago < bound)
            return readAt - ago;
    }
    return readAt;
}

// Reads what `fd` has into `lane`, due `delay` after the system received it; false when the
// side closed or failed. `received` is set to when the bytes came, `late` to how long they
// waited for the proxy.
bool readInto(int fd, Lane& lane, std::chrono::nanoseconds delay, long long& counter, Clock::time_point& received,
              std::chrono::nanoseconds& late)
{
    char buffer[65536];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec)) + 64];
    iovec part{buffer, sizeof buffer};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t n = recvmsg(fd, &message, 0);
    if (n == 0)
        return false;
    if (n < 0)
        return errno == EAGAIN || errno == EINTR;
    // Never earlier than the delay allows: a stamp older than the delay itself is not trusted.
    const Clock::time_point readAt = Clock::now();
    received = receivedAt(message, readAt, std::max(delay, std::chrono::nanoseconds(std::chrono::milliseconds(1))));
    late = readAt - received;
    lane.queue.push_back({received + delay, std::string(buffer, static_cast<size_t>(n)), 0});
    lane.pending += static_cast<size_t>(n);
    counter += n;
    return true;
}

// Writes what is due; false when the receiving side failed.
bool flush(int fd, Lane& lane, Clock::time_point now)
{
    while (!lane.queue.empty() && lane.queue.front().due <= now) {
        Chunk& chunk = lane.queue.front();
        const ssize_t n = write(fd, chunk.bytes.data() + chunk.sent, chunk.bytes.size() - chunk.sent);
        if (n < 0)
            return errno == EAGAIN || errno == EINTR;
        chunk.sent += static_cast<size_t>(n);
        lane.pending -= static_cast<size_t>(n);
        if (chunk.sent < chunk.bytes.size())
            return true;
        lane.queue.pop_front();
    }
    return true;
}

void answer(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Runs one command line.
void command(const std::string& line, std::vector<Connection>& connections)
{
    if (line == "stats") {
        char text[160];
        std::snprintf(text, sizeof text, "stats rt=%lld up=%lld down=%lld connections=%zu", g_roundTrips, g_bytesUp,
                      g_bytesDown, connections.size());
        answer(text);
    } else if (line == "reset") {
        for (Connection& c : connections) {
            logRoundTrip(c);
            c.askedBeforeReset = c.clientSpoke;
        }
        g_roundTrips = g_bytesUp = g_bytesDown = 0;
        g_cutAt = -1;
        g_logStart = Clock::now();
        if (g_log) {
            std::fputs("reset\n", g_log);
            std::fflush(g_log);
        }
        answer("ok");
    } else if (line.rfind("cut ", 0) == 0) {
        g_cutAt = g_roundTrips + std::atoll(line.c_str() + 4);
        answer("ok");
    } else {
        answer("unknown command");
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: delay_proxy <target port> <delay ms each way> [<most seconds alive>]\n");
        return 2;
    }
    const int targetPort = std::atoi(argv[1]);
    const std::chrono::nanoseconds delay = std::chrono::milliseconds(std::atoi(argv[2]));
    const std::chrono::seconds lifetime(argc > 3 ? std::atoi(argv[3]) : 3600);
    if (targetPort <= 0 || targetPort > 65535 || delay.count() < 0 || lifetime.count() <= 0) {
        std::fprintf(stderr, "delay_proxy: bad arguments\n");
        return 2;
    }
    if (const char* logPath = std::getenv("DELAY_PROXY_LOG"); logPath && *logPath)
        g_log = std::fopen(logPath, "a");
    // Wake-ups to the microsecond rather than within the system's default slack of 50 µs.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    signal(SIGPIPE, SIG_IGN);
    signal(SIGTERM, onTerm);
    signal(SIGINT, onTerm);

    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || listen(listener, 8) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("delay_proxy: listen");
        return 1;
    }
    setNonBlocking(listener);
    answer("port " + std::to_string(ntohs(address.sin_port)));

    const Clock::time_point end = Clock::now() + lifetime;
    std::vector<Connection> connections;
    std::string input;
    bool inputOpen = true;
    while (!g_stop && inputOpen && Clock::now() < end) {
        const Clock::time_point now = Clock::now();
        std::vector<pollfd> fds;
        fds.push_back({STDIN_FILENO, POLLIN, 0});
        fds.push_back({listener, static_cast<short>(connections.size() < maxConnections ? POLLIN : 0), 0});
        Clock::time_point next = end;
        for (const Connection& c : connections) {
            const auto events = [&](const Lane& in, const Lane& out, bool open) {
                short e = 0;
                if (open && !c.closing && in.pending < maxPending)
                    e |= POLLIN;
                if (!out.queue.empty()) {
                    if (out.queue.front().due <= now)
                        e |= POLLOUT;
                    else if (out.queue.front().due < next)
                        next = out.queue.front().due;
                }
                return e;
            };
            fds.push_back({c.client, events(c.up, c.down, true), 0});
            fds.push_back({c.server, events(c.down, c.up, true), 0});
        }
        // Until the next chunk is due, to the microsecond (at most a second: the commands and
        // the time alive are looked at meanwhile). A sleeping process wakes up tens of
        // microseconds late: it sleeps until shortly before and looks again without sleeping.
        const long long waitNs = std::clamp<long long>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(next - now).count() - wakeUpNs, 0, 1000000000LL);
        const long long waitUs = (waitNs + 999) / 1000;
        const timespec timeout{static_cast<time_t>(waitUs / 1000000), static_cast<long>(waitUs % 1000000) * 1000};
        if (ppoll(fds.data(), fds.size(), &timeout, nullptr) < 0 && errno != EINTR)
            break;

        if (fds[1].revents & POLLIN) {
            const int client = accept(listener, nullptr, nullptr);
            if (client >= 0) {
                setNonBlocking(client);
                const int server = connectLoopback(targetPort);
                if (server < 0)
                    close(client);
                else {
                    Connection c;
                    c.client = client;
                    c.server = server;
                    connections.push_back(std::move(c));
                }
            }
        }
        for (size_t i = 0; i < connections.size() && 2 + 2 * i + 1 < fds.size(); ++i) {
            Connection& c = connections[i];
            const short fromClient = fds[2 + 2 * i].revents;
            const short fromServer = fds[2 + 2 * i + 1].revents;
            bool ok = true;
            Clock::time_point received{};
            std::chrono::nanoseconds late{0};
            if (fromClient & (POLLIN | POLLHUP | POLLERR)) {
                const long long before = g_bytesUp;
                if (!readInto(c.client, c.up, delay, g_bytesUp, received, late))
                    c.closing = true;
                if (g_bytesUp > before) {
                    // A question after the answer, or the first one after a reset while one
                    // asked before it is still unanswered: a round trip of its own.
                    if (!c.clientSpoke || c.askedBeforeReset) {
                        logRoundTrip(c); // the last one is answered whole
                        c.asked = received;
                        c.bytesUp = c.bytesDown = 0;
                        c.readLate = late;
                        c.askedBeforeReset = false;
                    }
                    c.clientSpoke = true;
                    c.bytesUp += static_cast<size_t>(g_bytesUp - before);
                    c.readLate = std::max(c.readLate, late);
                }
            }
            if (fromServer & (POLLIN | POLLHUP | POLLERR)) {
                const long long before = g_bytesDown;
                if (!readInto(c.server, c.down, delay, g_bytesDown, received, late))
                    c.closing = true;
                if (g_bytesDown > before) {
                    if (c.clientSpoke) {
                        c.clientSpoke = false;
                        if (!c.askedBeforeReset)
                            ++g_roundTrips;
                        c.number = c.askedBeforeReset ? -1 : g_roundTrips; // -1: not counted
                        c.askedBeforeReset = false;
                        c.answered = received;
                    }
                    c.answerEnd = received;
                    c.bytesDown += static_cast<size_t>(g_bytesDown - before);
                    c.readLate = std::max(c.readLate, late);
                }
            }
            const Clock::time_point due = Clock::now();
            ok = flush(c.server, c.up, due) && flush(c.client, c.down, due);
            if (!ok || (c.closing && c.up.queue.empty() && c.down.queue.empty()))
                closeConnection(c);
        }
        // Commands after the connections' bytes: a question that came before a reset is read
        // before it, also when the proxy woke up late for both.
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char buffer[256];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0)
                inputOpen = false;
            else
                input.append(buffer, static_cast<size_t>(n));
            size_t eol;
            while ((eol = input.find('\n')) != std::string::npos) {
                command(input.substr(0, eol), connections);
                input.erase(0, eol + 1);
            }
        }
        for (size_t i = connections.size(); i-- > 0;) {
            if (connections[i].client < 0)
                connections.erase(connections.begin() + static_cast<long>(i));
        }
        if (g_cutAt >= 0 && g_roundTrips >= g_cutAt)
            break;
    }
    for (Connection& c : connections)
        closeConnection(c);
    close(listener);
    if (g_log)
        std::fclose(g_log);
    return 0;
}
