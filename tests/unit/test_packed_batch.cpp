// Rows written through FbPackedBatch: each value stored as the same value bound on its own
// would be stored (numbers of DOUBLE PRECISION to the bit), rows of each section in the order added, sections in their order, and a
// section too full for one execution run in several without changing that order.
#include "FbFixture.h"

#include "firebird/FbPackedBatch.h"

#include <QRandomGenerator>

#include <bit>
#include <cmath>
#include <limits>

class FbPackedBatchTest : public FbFixture
{
};

TEST_F(FbPackedBatchTest, EveryValueIsStoredAsTheSameValueBoundOnItsOwn)
{
    struct Case
    {
        QVariant small, name, code;
    };
    const QList<Case> cases = {
        {0, QStringLiteral("plain"), QStringLiteral("A")},
        {-32768, QString(), QVariant()},
        {32767, QStringLiteral("x"), QStringLiteral("")},
        {QVariant(), QStringLiteral("N"), QStringLiteral("5:")},
        {qint64(7), QStringLiteral("12:Mutter ÄÖÜ äöüß €"), QStringLiteral("N")},
        {-1, QStringLiteral("a;b'c\"d:e N 3:"), QStringLiteral("x  ")},
        {1u, QStringLiteral(" lead and trail  "), QStringLiteral("   ")},
        {2, QString(60, QLatin1Char('z')), QStringLiteral("0123456789")},
        {3, QByteArray("raw \xe4\x80 1:"), QByteArray("b")},
    };
    const auto rows = [this] {
        return TestDatabase::queryRows(
            tr(), QStringLiteral("select mod(ID, 1000), SMALLV, NAME, CODE, NAME is null, CODE is null from ITEM order by ID"));
    };
    FbPackedBatch batch(*m_conn, tr(),
                        {{{QStringLiteral("INTEGER"), QStringLiteral("SMALLINT"), QStringLiteral("VARCHAR(60)"),
                           QStringLiteral("CHAR(10)")},
                          QStringLiteral("insert into ITEM (ID, SMALLV, NAME, CODE) values (:V0, :V1, :V2, :V3);")}});
    bool hookCalled = false;
    batch.setBeforeFirstOfSeveral([&hookCalled] { hookCalled = true; });
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases.at(i);
        batch.add(0, {1000 + i, c.small, c.name, c.code});
    }
    batch.finish();
    EXPECT_FALSE(hookCalled) << "one execution takes effect whole by itself";
    EXPECT_EQ(batch.written(), cases.size());
    EXPECT_EQ(batch.executions(), 1);
    const QStringList packed = rows();
    ASSERT_EQ(packed.size(), cases.size());

    exec(QStringLiteral("delete from ITEM"));
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases.at(i);
        FbStatement bound(tr(), QStringLiteral("insert into ITEM (ID, SMALLV, NAME, CODE) values (?, ?, ?, ?)"));
        const QVariantList values{2000 + i, c.small, c.name, c.code};
        for (int v = 0; v < values.size(); ++v)
            bound.setValue(v, values.at(v));
        bound.execute();
    }
    EXPECT_EQ(packed, rows());
    EXPECT_EQ(packed.at(4).section(QLatin1Char('|'), 1, 2), QStringLiteral("7|12:Mutter ÄÖÜ äöüß €"));
    EXPECT_EQ(packed.at(1).section(QLatin1Char('|'), 1, 1), QStringLiteral("-32768"));
}

TEST_F(FbPackedBatchTest, AValueTheColumnCannotTakeFailsTheExecutionAsABoundOneWould)
{
    const QList<QVariantList> refused = {
        {1, QString(61, QLatin1Char('x'))}, // longer than the column
        {2, QStringLiteral("1x")},          // not a number for an integer column
        {3, 40000},                         // beyond a small integer
    };
    for (const QVariantList& row : refused) {
        const bool text = row.at(0).toInt() == 1;
        const QString column = text ? QStringLiteral("NAME") : QStringLiteral("SMALLV");
        FbPackedBatch batch(*m_conn, tr(),
                            {{{QStringLiteral("INTEGER"), text ? QStringLiteral("VARCHAR(60)") : QStringLiteral("SMALLINT")},
                              QStringLiteral("insert into ITEM (ID, %1) values (:V0, :V1);").arg(column)}});
        batch.add(0, row);
        EXPECT_THROW(batch.finish(), FbError) << row.at(1).toString().toStdString();
        FbStatement bound(tr(), QStringLiteral("insert into ITEM (ID, %1) values (?, cast(? as %2))")
                                    .arg(column, text ? QStringLiteral("VARCHAR(60)") : QStringLiteral("SMALLINT")));
        bound.setValue(0, row.at(0));
        bound.setValue(1, row.at(1));
        EXPECT_THROW(bound.execute(), FbError) << row.at(1).toString().toStdString();
    }
    EXPECT_EQ(scalar(tr(), QStringLiteral("select count(*) from ITEM")), 0);
}

// A DOUBLE PRECISION value is stored with the very bits the same number bound on its own
// gets: tenths, thirds, the largest and the smallest numbers, numbers below the smallest
// normal one, both zeros, whole numbers, and a few thousand numbers of arbitrary bits.
TEST_F(FbPackedBatchTest, ADoubleIsStoredWithTheBitsOfTheSameNumberBoundOnItsOwn)
{
    QVariantList values = {0.0,
                           -0.0,
                           0.1,
                           -0.1,
                           1.0 / 3.0,
                           25.000000000000004,
                           0.05 + 0.9 * 7 / 19.0,
                           -273.15,
                           123456789.123456789,
                           9007199254740992.0,
                           std::numeric_limits<double>::max(),
                           -std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::denorm_min(),
                           -3 * std::numeric_limits<double>::denorm_min(),
                           1e-310,
                           std::numeric_limits<double>::epsilon(),
                           QVariant(42),
                           QVariant(qint64(-7)),
                           QVariant(1.5f),
                           QVariant()};
    QRandomGenerator random(20261214);
    while (values.size() < 3000) {
        const quint64 bits = random.generate64();
        const double value = std::bit_cast<double>(bits);
        if (std::isfinite(value))
            values.append(value);
    }
    FbPackedBatch batch(*m_conn, tr(), {{{QStringLiteral("INTEGER"), QStringLiteral("DOUBLE PRECISION")},
                                         QStringLiteral("insert into ITEM (ID, DBL) values (:V0, :V1);")}});
    for (int i = 0; i < values.size(); ++i)
        batch.add(0, {i + 1, values.at(i)});
    batch.finish();
    EXPECT_GT(batch.executions(), 1);
    FbStatement bound(tr(), QStringLiteral("insert into ITEM (ID, DBL) values (?, ?)"));
    for (int i = 0; i < values.size(); ++i) {
        bound.setInt(0, -(i + 1));
        bound.setValue(1, values.at(i).isNull() ? QVariant() : QVariant(values.at(i).toDouble()));
        bound.execute();
    }
    FbStatement read(tr(), QStringLiteral("select P.ID, P.DBL, B.DBL, P.DBL is null, B.DBL is null from ITEM P "
                                          "join ITEM B on B.ID = -P.ID where P.ID > 0 order by P.ID"));
    read.execute();
    int rows = 0;
    while (read.fetch()) {
        ++rows;
        const int id = read.integer(0);
        const QVariant given = values.at(id - 1);
        EXPECT_EQ(read.integer(3), read.integer(4)) << id;
        if (given.isNull()) {
            EXPECT_TRUE(read.isNull(1));
            continue;
        }
        const quint64 packed = std::bit_cast<quint64>(read.number(1));
        const quint64 alone = std::bit_cast<quint64>(read.number(2));
        EXPECT_EQ(packed, alone) << id << " " << given.toDouble();
        EXPECT_EQ(packed, std::bit_cast<quint64>(given.toDouble())) << id;
    }
    EXPECT_EQ(rows, values.size());
}

TEST_F(FbPackedBatchTest, NumbersWithAFractionOutsideDoublesDatesAndTruthValuesAreRefusedBeforeAnythingRuns)
{
    FbPackedBatch batch(*m_conn, tr(), {{{QStringLiteral("INTEGER"), QStringLiteral("DOUBLE PRECISION"), QStringLiteral("FLOAT")},
                                         QStringLiteral("insert into ITEM (ID, DBL, FLT) values (:V0, :V1, :V2);")}});
    const QList<QVariantList> refused = {
        {1, 0.5, 0.1},                            // a fraction for a column that is no DOUBLE PRECISION
        {1, QStringLiteral("0.1"), QVariant()},   // a text for a DOUBLE PRECISION: the engine would round it
        {1, std::numeric_limits<double>::quiet_NaN(), QVariant()},
        {1, std::numeric_limits<double>::infinity(), QVariant()},
        {1, QDate(2024, 1, 2), QVariant()},
        {1, true, QVariant()},
        {1, 0.5, QDate(2024, 1, 2)},
        {1, 0.5, true},
    };
    for (const QVariantList& row : refused)
        EXPECT_THROW(batch.add(0, row), FbError) << row.at(1).toString().toStdString() << " " << row.at(2).typeName();
    EXPECT_THROW(batch.add(0, {1}), FbError);
    EXPECT_THROW(batch.add(1, {1, 2}), FbError);
    batch.finish();
    EXPECT_EQ(batch.executions(), 0);
}

TEST_F(FbPackedBatchTest, SectionsRunInTheirOrderAndAFullSectionRunsWhatCameBeforeItFirst)
{
    // Section 0 counts the rows already there into SMALLV (ADD_ITEM answers the count before
    // its insert); section 1 marks every row that exists when it runs. 1,500 rows of about 40
    // bytes do not fit one execution.
    constexpr int rows = 1500;
    FbPackedBatch batch(*m_conn, tr(),
                        {{{QStringLiteral("INTEGER"), QStringLiteral("VARCHAR(60)")},
                          QStringLiteral("execute procedure ADD_ITEM :V0, :V1 returning_values :C, :S; "
                                         "update ITEM set SMALLV = mod(:C, 30000) where ID = :V0;")},
                         {{QStringLiteral("INTEGER")}, QStringLiteral("update ITEM set CODE = 'seen' where ID <= :V0;")}},
                        {QStringLiteral("C INTEGER"), QStringLiteral("S VARCHAR(60)")});
    // The caller hears of it once, before the first execution, when several follow.
    QList<int> hookCalls; // executions before each call
    batch.setBeforeFirstOfSeveral([&] { hookCalls.append(batch.executions()); });
    for (int id = 1; id <= rows; ++id)
        batch.add(0, {id, id % 9 == 0 ? QVariant() : QVariant(QStringLiteral("Name number %1 of the rows").arg(id))});
    batch.add(1, {rows});
    batch.finish();
    EXPECT_GT(batch.executions(), 1);
    EXPECT_EQ(batch.written(), rows + 1);
    EXPECT_EQ(hookCalls, QList<int>{0});

    QStringList expected;
    for (int id = 1; id <= rows; ++id)
        expected << QStringLiteral("%1|%2|%3|seen")
                        .arg(id)
                        .arg(id - 1)
                        .arg(id % 9 == 0 ? QString() : QStringLiteral("Name number %1 of the rows").arg(id));
    EXPECT_EQ(TestDatabase::queryRows(tr(), QStringLiteral("select ID, SMALLV, NAME, trim(CODE) from ITEM order by ID")),
              expected);
}
