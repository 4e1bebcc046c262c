// The overlap check of model masks against the plain rule: every mask read compared with
// every distinct mask read before it, in the order of their texts, the model that read a
// mask last owning it.
#include "station/BarcodeOverlaps.h"
#include "station/SchemaUpgrade.h"

#include <QMap>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

struct Row
{
    QString family;
    QString model;
    QString mask;
};

QString text(const BarcodeOverlaps::Owner& o)
{
    return QStringLiteral("%1/%2: '%3'").arg(o.family, o.model, o.mask);
}

// The pairs as the plain rule finds them, one line per pair.
QStringList plainRule(const std::vector<Row>& rows)
{
    struct Owner
    {
        QString family;
        QString model;
    };
    QMap<QString, Owner> byMask;
    QStringList pairs;
    for (const Row& row : rows) {
        for (auto it = byMask.cbegin(); it != byMask.cend(); ++it) {
            if (SchemaUpgrade::BarcodeMasksOverlap(row.mask, it.key()))
                pairs << QStringLiteral("%1/%2: '%3' | %4/%5: '%6'")
                             .arg(it->family, it->model, it.key(), row.family, row.model, row.mask);
        }
        byMask.insert(row.mask, {row.family, row.model});
    }
    return pairs;
}

QStringList indexed(const std::vector<Row>& rows)
{
    BarcodeOverlaps overlaps;
    for (const Row& row : rows)
        overlaps.add(row.family, row.model, row.mask);
    QStringList pairs;
    for (const BarcodeOverlaps::Pair& pair : overlaps.pairs())
        pairs << text(pair.earlier) + QStringLiteral(" | ") + text(pair.later);
    return pairs;
}

// Masks of 0 to 6 characters from a small alphabet with both wildcards, so that equal
// masks, overlaps through wildcards on either side and different lengths are frequent.
std::vector<Row> randomRows(quint32 seed, int count)
{
    QRandomGenerator random(seed);
    const QString alphabet = QStringLiteral("AB1?_Ä");
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i) {
        const int length = int(random.bounded(7));
        QString mask;
        for (int c = 0; c < length; ++c)
            mask += alphabet.at(int(random.bounded(int(alphabet.size()))));
        rows.push_back({QStringLiteral("F%1").arg(random.bounded(4)), QStringLiteral("M%1").arg(i), mask});
    }
    return rows;
}

} // namespace

TEST(BarcodeOverlaps, SameResultAsThePlainRuleOnRandomMasksWithWildcards)
{
    int pairs = 0;
    for (quint32 seed = 1; seed <= 40; ++seed) {
        const std::vector<Row> rows = randomRows(seed, 10 + int(seed) * 5);
        const QStringList expected = plainRule(rows);
        ASSERT_EQ(indexed(rows), expected) << "seed " << seed;
        pairs += int(expected.size());
    }
    EXPECT_GT(pairs, 1000); // the cases do overlap, often
}

TEST(BarcodeOverlaps, PairsNameTheEarlierMaskFirstInTheOrderOfTheirTexts)
{
    const std::vector<Row> rows = {
        {QStringLiteral("F"), QStringLiteral("a"), QStringLiteral("12?4")},
        {QStringLiteral("F"), QStringLiteral("b"), QStringLiteral("1234")},
        {QStringLiteral("G"), QStringLiteral("c"), QStringLiteral("12345")}, // another length
        {QStringLiteral("G"), QStringLiteral("d"), QStringLiteral("1234")},  // takes over "1234"
        {QStringLiteral("G"), QStringLiteral("e"), QStringLiteral("_2__")},
        {QStringLiteral("H"), QStringLiteral("f"), QStringLiteral("")},
        {QStringLiteral("H"), QStringLiteral("g"), QStringLiteral("")},
    };
    const QStringList expected = {
        QStringLiteral("F/a: '12?4' | F/b: '1234'"),
        QStringLiteral("F/b: '1234' | G/d: '1234'"),
        QStringLiteral("F/a: '12?4' | G/d: '1234'"),
        QStringLiteral("G/d: '1234' | G/e: '_2__'"), // "1234" sorts before "12?4"
        QStringLiteral("F/a: '12?4' | G/e: '_2__'"),
        QStringLiteral("H/f: '' | H/g: ''"),
    };
    EXPECT_EQ(indexed(rows), expected);
    EXPECT_EQ(plainRule(rows), expected);

    BarcodeOverlaps overlaps;
    for (const Row& row : rows)
        overlaps.add(row.family, row.model, row.mask);
    const QString described = BarcodeOverlaps::describe(overlaps.pairs());
    EXPECT_TRUE(described.startsWith(QStringLiteral("  F/a: '12?4'\n  F/b: '1234'\n\n  F/b: '1234'\n  G/d: '1234'\n\n")))
        << described.toStdString();
}
