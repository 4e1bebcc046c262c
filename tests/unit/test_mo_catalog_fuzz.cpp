#include "base/MoCatalog.h"

#include "support/PoFile.h"
#include "support/SampleCatalog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <random>

// Damaged catalogs made from a real msgfmt catalog: each one must load without reading
// outside its bytes (the sanitizers watch that) and answer lookups safely.
namespace {

const char* const kKeys[] = {"Tools", "close", "%d bolt", "open", "Jobs", "untranslated", "", "menu\x04open"};

QByteArray compileSample(const char* endianness)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return QByteArray();
    QString error;
    const QString mo = compilePo(dir.path(), QStringLiteral("fuzz"), samplePoText(),
                                 {QStringLiteral("--endianness=") + QString::fromLatin1(endianness)}, &error);
    QFile f(mo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void putWord(QByteArray& data, qsizetype pos, quint32 value, bool bigEndian)
{
    if (pos < 0 || pos + 4 > data.size())
        return;
    auto* p = reinterpret_cast<uchar*>(data.data()) + pos;
    if (bigEndian)
        qToBigEndian(value, p);
    else
        qToLittleEndian(value, p);
}

QByteArray mutate(const QByteArray& original, std::mt19937& rng, bool bigEndian)
{
    QByteArray data = original;
    auto pick = [&rng](quint32 n) { return std::uniform_int_distribution<quint32>(0, n - 1)(rng); };
    const quint32 size = quint32(data.size());
    const quint32 interesting[] = {0, 1, 7, 8, 27, 28, size - 1, size, size + 1, size / 2,
                                   0x7FFFFFFF, 0x80000000, 0xFFFFFFF8, 0xFFFFFFFF, 0x20000000};
    const int steps = 1 + int(pick(3));
    for (int s = 0; s < steps && !data.isEmpty(); ++s) {
        switch (pick(5)) {
        case 0: {   // flip a few bits anywhere
            const int flips = 1 + int(pick(8));
            for (int i = 0; i < flips; ++i) {
                const quint32 bit = pick(quint32(data.size()) * 8);
                data[bit / 8] = char(data[bit / 8] ^ (1 << (bit % 8)));
            }
            break;
        }
        case 1:   // truncate
            data.truncate(pick(quint32(data.size())));
            break;
        case 2:   // a header word (count, table offsets, hash size/offset) gets a strange value
            putWord(data, 8 + 4 * pick(5), interesting[pick(std::size(interesting))], bigEndian);
            break;
        case 3: {   // a length or offset in a table gets a strange or random value
            const qsizetype slot = 28 + 4 * qsizetype(pick(quint32(qMax<qsizetype>(1, (data.size() - 28) / 4))));
            const quint32 value = pick(2) ? interesting[pick(std::size(interesting))] : quint32(rng());
            putWord(data, slot, value, bigEndian);
            break;
        }
        default: {   // overwrite a run of bytes with random ones
            const quint32 at = pick(quint32(data.size()));
            const quint32 len = 1 + pick(16);
            for (quint32 i = at; i < at + len && i < quint32(data.size()); ++i)
                data[i] = char(rng());
            break;
        }
        }
    }
    return data;
}

class MoCatalogFuzz : public ::testing::TestWithParam<const char*> {};

TEST_P(MoCatalogFuzz, MutatedCatalogsLoadSafely)
{
    const bool bigEndian = qstrcmp(GetParam(), "big") == 0;
    const QByteArray original = compileSample(GetParam());
    ASSERT_GT(original.size(), 28);
    ASSERT_TRUE(MoCatalog::fromData(original).isValid());

    std::mt19937 rng(bigEndian ? 20261213u : 4711u);
    int valid = 0;
    int invalid = 0;
    for (int round = 0; round < 3000; ++round) {
        // A copy of exactly the mutated size, so any read past its end hits the sanitizer.
        const QByteArray mutated = mutate(original, rng, bigEndian);
        const QByteArray exact(mutated.constData(), mutated.size());
        const MoCatalog catalog = MoCatalog::fromData(exact);
        if (!catalog.isValid()) {
            EXPECT_EQ(catalog.size(), 0);
            ++invalid;
            continue;
        }
        ++valid;
        for (const char* key : kKeys)
            (void)catalog.lookup(QString::fromUtf8(key));
        EXPECT_TRUE(catalog.lookup(QString()).isNull()) << "round " << round;
    }
    // The mutations reach both outcomes: some damage is harmless (bytes of a text), most is not.
    EXPECT_GT(valid, 0);
    EXPECT_GT(invalid, 0);
}

INSTANTIATE_TEST_SUITE_P(Endianness, MoCatalogFuzz, ::testing::Values("little", "big"));

} // namespace
