// A loopback TCP proxy that delays each direction by a set time and counts round trips and
// bytes: the network between the editor and a Firebird server, for tests and benchmarks.
//
//   delay_proxy <target port> <delay ms each way> [<most seconds alive>]
//
// Listens on 127.0.0.1 on a port the system chooses and prints "port <n>" as its first
// line; forwards every connection to 127.0.0.1:<target port>, each byte unchanged, each
// chunk held back by the delay. A round trip is a burst from the client followed by the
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
// (its number, when it was answered and the bytes the client sent for it), and every reset
// as "reset": which call of a path made which exchange, told by the sizes and the order.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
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
    size_t burstSize = 0; // what the client sent since the last answer (for the log)
    bool closing = false; // one side closed: pass on what is queued, then end
};

long long g_roundTrips = 0;
long long g_bytesUp = 0;
long long g_bytesDown = 0;
long long g_cutAt = -1;
std::FILE* g_log = nullptr;

Clock::time_point g_logStart = Clock::now();

// One line of the round-trip log: its number, when it was answered (ms since the last reset)
// and the bytes the client sent for it. (The bytes themselves say nothing: the client and
// the server encrypt what they exchange.)
void logRoundTrip(size_t bytesUp)
{
    if (!g_log)
        return;
    const auto ms = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - g_logStart).count() / 1000.0;
    std::fprintf(g_log, "rt %lld at_ms=%.1f up=%zu\n", g_roundTrips, ms, bytesUp);
    std::fflush(g_log);
}

void setNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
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
    if (c.client >= 0)
        close(c.client);
    if (c.server >= 0)
        close(c.server);
    c.client = c.server = -1;
}

// Reads what `fd` has into `lane`; false when the side closed or failed.
bool readInto(int fd, Lane& lane, std::chrono::milliseconds delay, long long& counter)
{
    char buffer[65536];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0)
        return false;
    if (n < 0)
        return errno == EAGAIN || errno == EINTR;
    lane.queue.push_back({Clock::now() + delay, std::string(buffer, static_cast<size_t>(n)), 0});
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
void command(const std::string& line, size_t connections)
{
    if (line == "stats") {
        char text[160];
        std::snprintf(text, sizeof text, "stats rt=%lld up=%lld down=%lld connections=%zu", g_roundTrips, g_bytesUp,
                      g_bytesDown, connections);
        answer(text);
    } else if (line == "reset") {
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
    const std::chrono::milliseconds delay(std::atoi(argv[2]));
    const std::chrono::seconds lifetime(argc > 3 ? std::atoi(argv[3]) : 3600);
    if (targetPort <= 0 || targetPort > 65535 || delay.count() < 0 || lifetime.count() <= 0) {
        std::fprintf(stderr, "delay_proxy: bad arguments\n");
        return 2;
    }
    if (const char* logPath = std::getenv("DELAY_PROXY_LOG"); logPath && *logPath)
        g_log = std::fopen(logPath, "a");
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
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
        const int timeout = static_cast<int>(std::max<long long>(0, std::min<long long>(wait + 1, 1000)));
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            break;

        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char buffer[256];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0)
                inputOpen = false;
            else
                input.append(buffer, static_cast<size_t>(n));
            size_t eol;
            while ((eol = input.find('\n')) != std::string::npos) {
                command(input.substr(0, eol), connections.size());
                input.erase(0, eol + 1);
            }
        }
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
        const Clock::time_point after = Clock::now();
        for (size_t i = 0; i < connections.size() && 2 + 2 * i + 1 < fds.size(); ++i) {
            Connection& c = connections[i];
            const short fromClient = fds[2 + 2 * i].revents;
            const short fromServer = fds[2 + 2 * i + 1].revents;
            bool ok = true;
            if (fromClient & (POLLIN | POLLHUP | POLLERR)) {
                const long long before = g_bytesUp;
                if (!readInto(c.client, c.up, delay, g_bytesUp))
                    c.closing = true;
                if (g_bytesUp > before) {
                    if (!c.clientSpoke)
                        c.burstSize = 0;
                    c.clientSpoke = true;
                    c.burstSize += static_cast<size_t>(g_bytesUp - before);
                }
            }
            if (fromServer & (POLLIN | POLLHUP | POLLERR)) {
                const long long before = g_bytesDown;
                if (!readInto(c.server, c.down, delay, g_bytesDown))
                    c.closing = true;
                if (g_bytesDown > before && c.clientSpoke) {
                    c.clientSpoke = false;
                    ++g_roundTrips;
                    logRoundTrip(c.burstSize);
                }
            }
            ok = flush(c.server, c.up, after) && flush(c.client, c.down, after);
            if (!ok || (c.closing && c.up.queue.empty() && c.down.queue.empty()))
                closeConnection(c);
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
