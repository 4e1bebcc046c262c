// The delaying proxy's own precision, against a peer of the test's own on 127.0.0.1 that
// answers every question at once or in pieces, as a Firebird server answers one exchange in
// several writes: an exchange through the proxy takes the set delay each way, never less, and
// hardly more, whichever way the answer is cut.
#include "DelayProxy.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int questionBytes = 64;
constexpr int answerBytes = 1200;

void noDelay(int fd)
{
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

bool readExactly(int fd, char* into, int bytes)
{
    for (int got = 0; got < bytes;) {
        const ssize_t n = read(fd, into + got, size_t(bytes - got));
        if (n <= 0)
            return false;
        got += int(n);
    }
    return true;
}

bool writeAll(int fd, const char* from, int bytes)
{
    for (int sent = 0; sent < bytes;) {
        const ssize_t n = write(fd, from + sent, size_t(bytes - sent));
        if (n <= 0)
            return false;
        sent += int(n);
    }
    return true;
}

// A peer on 127.0.0.1 that answers each question of one connection with `answerBytes`, in
// `pieces` writes `gap` apart, and keeps for each answer when its last piece was begun.
class AnsweringPeer
{
public:
    AnsweringPeer(int pieces, std::chrono::microseconds gap) : m_pieces(pieces), m_gap(gap)
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || listen(m_listener, 1) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~AnsweringPeer() { finish(); }
    int port() const { return m_port; }

    // Ends the peer (once its connection is closed) and gives for each answer the milliseconds
    // from the question read to the start of the answer's last write: none of the answer
    // can reach the proxy earlier.
    const std::vector<double>& finish()
    {
        if (m_listener >= 0)
            shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            close(m_listener);
        m_listener = -1;
        return m_spans;
    }

private:
    void serve()
    {
        const int fd = accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            return;
        noDelay(fd);
        char question[questionBytes];
        const std::vector<char> answer(answerBytes, 'a');
        const int piece = answerBytes / m_pieces;
        while (readExactly(fd, question, questionBytes)) {
            const Clock::time_point start = Clock::now();
            Clock::time_point last = start;
            for (int i = 0; i < m_pieces; ++i) {
                if (i > 0)
                    std::this_thread::sleep_for(m_gap);
                last = Clock::now();
                const int bytes = i == m_pieces - 1 ? answerBytes - i * piece : piece;
                if (!writeAll(fd, answer.data() + i * piece, bytes))
                    break;
            }
            m_spans.push_back(std::chrono::duration<double, std::milli>(last - start).count());
        }
        close(fd);
    }

    int m_pieces;
    std::chrono::microseconds m_gap;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    std::vector<double> m_spans; // written by the thread until finish() joins it
};

struct Exchange
{
    double firstByte; // ms from the question sent to the answer's first byte read
    double lastByte;  // ... to its last byte read
};

// The exchanges through a proxy of `delayMs` each way in front of `peer`.
std::vector<Exchange> exchanges(const AnsweringPeer& peer, int delayMs, int count)
{
    DelayProxy proxy(peer.port(), delayMs);
    EXPECT_TRUE(proxy.failure().isEmpty()) << proxy.failure().toStdString();
    std::vector<Exchange> times;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(proxy.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ADD_FAILURE() << "cannot reach the proxy";
        if (fd >= 0)
            close(fd);
        return times;
    }
    noDelay(fd);
    const std::vector<char> question(questionBytes, 'q');
    std::vector<char> answer(answerBytes);
    const auto since = [](Clock::time_point start) {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    for (int i = 0; i < count; ++i) {
        const Clock::time_point start = Clock::now();
        Exchange exchange{};
        if (!writeAll(fd, question.data(), questionBytes) || !readExactly(fd, answer.data(), 1)) {
            ADD_FAILURE() << "the exchange broke off";
            break;
        }
        exchange.firstByte = since(start);
        if (!readExactly(fd, answer.data() + 1, answerBytes - 1)) {
            ADD_FAILURE() << "the exchange broke off";
            break;
        }
        exchange.lastByte = since(start);
        times.push_back(exchange);
    }
    close(fd);
    const DelayProxy::Counts counts = proxy.counts();
    EXPECT_EQ(counts.roundTrips, count);
    EXPECT_EQ(counts.bytesUp, qint64(count) * questionBytes);
    EXPECT_EQ(counts.bytesDown, qint64(count) * answerBytes);
    return times;
}

double lowest(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

struct AnswerForm
{
    const char* name;
    int pieces;
    int gapUs;
};

} // namespace

// Every piece of an answer reaches the client no earlier than the set 10 ms after the
// question (for the last piece: beyond the time the peer took to begin it), and at its best
// hardly later, also when the answer comes in pieces a fraction of a millisecond apart: each
// piece is passed on when it is due, counted from when it arrived, not at the next whole
// millisecond after the proxy got round to it. (The best of the exchanges is asked for: on a
// busy machine any of them may wait for a core. Over the forms below a proxy that sleeps in
// whole milliseconds and counts from its own reads takes 0.26 to 0.54 ms more than the set
// time at best; this one 0.08 to 0.29 ms.)
TEST(DelayProxyPrecision, EachPieceOfAnAnswerArrivesWhenDueHoweverTheAnswerIsCut)
{
    constexpr int delayMs = 5;
    constexpr double roundTripMs = 2 * delayMs;
    constexpr int count = 60;
    const AnswerForm forms[] = {
        {"one write", 1, 0},
        {"two writes 900 us apart", 2, 900},
        {"four writes 300 us apart", 4, 300},
    };
    std::vector<double> beyond; // the best exchange's time beyond the set one, per form and piece
    for (const AnswerForm& form : forms) {
        AnsweringPeer peer(form.pieces, std::chrono::microseconds(form.gapUs));
        ASSERT_GT(peer.port(), 0);
        const std::vector<Exchange> times = exchanges(peer, delayMs, count);
        const std::vector<double>& spans = peer.finish();
        ASSERT_EQ(times.size(), size_t(count)) << form.name;
        ASSERT_EQ(spans.size(), times.size()) << form.name;
        std::vector<double> first, last; // the last less the peer's own time
        for (size_t i = 0; i < times.size(); ++i) {
            first.push_back(times[i].firstByte);
            last.push_back(times[i].lastByte - spans[i]);
        }
        EXPECT_GE(lowest(first), roundTripMs) << form.name << ": the first piece came early";
        EXPECT_GE(lowest(last), roundTripMs) << form.name << ": the last piece came early";
        EXPECT_LT(lowest(first), roundTripMs + 1) << form.name;
        EXPECT_LT(lowest(last), roundTripMs + 1) << form.name;
        beyond.push_back(lowest(first) - roundTripMs);
        beyond.push_back(lowest(last) - roundTripMs);
    }
    double sum = 0;
    for (double ms : beyond)
        sum += ms;
    std::printf("the proxy's best exchanges take %.3f ms beyond the set delay on average\n", sum / double(beyond.size()));
    EXPECT_LT(sum / double(beyond.size()), 0.25) << "ms beyond the set delay, on average at best";
}

// The counts after a reset are those of the exchanges asked after it: a question asked before
// the reset whose answer comes after it belongs to what was counted before (a client may send
// a question and read its answer only later, as the Firebird client does when it frees a
// statement), while a question after the reset is one round trip of its own even when the
// earlier one is not answered yet; the bytes are counted as they pass.
TEST(DelayProxyCounting, AnExchangeAskedBeforeTheResetIsNotCountedAfterIt)
{
    AnsweringPeer peer(1, std::chrono::microseconds(0));
    ASSERT_GT(peer.port(), 0);
    DelayProxy proxy(peer.port(), 5);
    ASSERT_TRUE(proxy.failure().isEmpty()) << proxy.failure().toStdString();
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(proxy.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_TRUE(fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    noDelay(fd);
    const std::vector<char> question(questionBytes, 'q');
    std::vector<char> answer(answerBytes);

    // One exchange: the proxy has taken the connection on.
    ASSERT_TRUE(writeAll(fd, question.data(), questionBytes));
    ASSERT_TRUE(readExactly(fd, answer.data(), answerBytes));

    // Asked, the counts reset while its answer is on its way, then answered.
    ASSERT_TRUE(writeAll(fd, question.data(), questionBytes));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    proxy.reset();
    ASSERT_TRUE(readExactly(fd, answer.data(), answerBytes));
    EXPECT_EQ(proxy.counts().roundTrips, 0);

    // Asked and answered after the reset.
    ASSERT_TRUE(writeAll(fd, question.data(), questionBytes));
    ASSERT_TRUE(readExactly(fd, answer.data(), answerBytes));
    DelayProxy::Counts counts = proxy.counts();
    EXPECT_EQ(counts.roundTrips, 1);
    EXPECT_EQ(counts.bytesUp, questionBytes);
    EXPECT_EQ(counts.bytesDown, 2 * answerBytes);

    // Asked, the counts reset, asked again before the first answer came: the second question
    // is one round trip after the reset.
    ASSERT_TRUE(writeAll(fd, question.data(), questionBytes));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    proxy.reset();
    ASSERT_TRUE(writeAll(fd, question.data(), questionBytes));
    ASSERT_TRUE(readExactly(fd, answer.data(), answerBytes));
    ASSERT_TRUE(readExactly(fd, answer.data(), answerBytes));
    counts = proxy.counts();
    EXPECT_EQ(counts.roundTrips, 1);
    EXPECT_EQ(counts.bytesUp, questionBytes);
    close(fd);
    peer.finish();
}
