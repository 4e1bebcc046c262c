#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

struct XXH3_state_s;

// XXH3's 128-bit hash, streamed: many gigabytes a second, for noticing that data changed
// (no seal against someone who wants two contents to look alike).
class Xxh128
{
public:
    using Digest = std::array<unsigned char, 16>; // big-endian, as xxhsum prints it

    Xxh128();
    ~Xxh128();
    Xxh128(const Xxh128&) = delete;
    Xxh128& operator=(const Xxh128&) = delete;

    // Starts over, as if just made.
    void reset();
    void addData(const void* data, size_t length);
    void addData(QByteArrayView bytes) { addData(bytes.data(), size_t(bytes.size())); }
    // The hash of everything added since the start; adding may go on.
    Digest result() const;
    QString hexResult() const;

private:
    XXH3_state_s* m_state;
};
