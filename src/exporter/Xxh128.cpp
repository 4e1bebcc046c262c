#include "exporter/Xxh128.h"

#include <xxhash.h>
#if defined(__x86_64__) || defined(__i386__)
// The library's own choice of the widest vector instructions the processor has (the
// result is the same on every path).
#include <xxh_x86dispatch.h>
#endif

#include <new>

Xxh128::Xxh128()
    : m_state(XXH3_createState())
{
    if (!m_state)
        throw std::bad_alloc();
    reset();
}

Xxh128::~Xxh128()
{
    XXH3_freeState(m_state);
}

void Xxh128::reset()
{
    XXH3_128bits_reset(m_state);
}

void Xxh128::addData(const void* data, size_t length)
{
    XXH3_128bits_update(m_state, data, length);
}

Xxh128::Digest Xxh128::result() const
{
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(m_state));
    Digest digest;
    static_assert(sizeof canonical.digest == std::tuple_size_v<Digest>);
    for (size_t i = 0; i < digest.size(); ++i)
        digest[i] = canonical.digest[i];
    return digest;
}

QString Xxh128::hexResult() const
{
    const Digest digest = result();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest.data()), int(digest.size())).toHex());
}
