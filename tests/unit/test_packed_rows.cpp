/*
 * Checks that PackedRows, filled row by row from an executed FbStatement, gives back each value
 * exactly as the statement reports it, and that a large result needs little more memory than its
 * raw values. The fixture's fill inserts three ITEM rows: one with every column set to values at
 * their edges, one with only ID, and one with empty texts, an empty blob and a false flag. Each
 * test calls reset with the executed statement first, then append once after each successful
 * fetch. clearRows drops the rows but keeps the columns.
 */
#include "FbFixture.h"

#include "firebird/PackedRows.h"

#include <QDateTime>

namespace {

class PackedRowsTest : public FbFixture
{
protected:
    void fill()
    {
        // Parameter indexes are zero-based in the order of the column list, so index 7 is NAME, 11
        // is DATA and 12 is FLAG.
        FbStatement insert(tr(), QStringLiteral("insert into ITEM (ID, SMALLV, BIGV, DBL, FLT, AMOUNT, PRICE, NAME, CODE, "
                                                "CREATED, NOTE, DATA, FLAG) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // The blob is 70,000 bytes of a pattern that changes from byte to byte, so a shortened or
        // zeroed copy would not compare equal.
        QByteArray binary(70000, Qt::Uninitialized);
        for (int i = 0; i < binary.size(); ++i)
            binary[i] = char(i * 7);
        // Every column set, every column NULL, and values at their edges.
        insert.setInt(0, 1);
        insert.setSmallint(1, -32768);
        insert.setDouble(2, 123456789012.0);
        insert.setDouble(3, -0.125);
        insert.setDouble(4, 1.5);
        insert.setDouble(5, 1234567.89);
        insert.setDouble(6, -12.34);
        insert.setText(7, QString::fromUtf8("Gr\u00f6\u00dfe \u20ac O'Neill"));
        insert.setText(8, QStringLiteral("ab"));
        // A leap day and a time with 120 milliseconds, so the date and the sub-second part must
        // both survive packing.
        insert.setDateTime(9, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 120)));
        insert.setText(10, QString::fromUtf8("Notiz \u00e4\u00f6\u00fc ") + QString(5000, u'x'));
        insert.setBlob(11, binary);
        insert.setBool(12, true);
        insert.execute();
        // After clearParameters only ID is set, so row 2 has every other column NULL.
        insert.clearParameters();
        insert.setInt(0, 2);
        insert.execute();
        insert.clearParameters();
        insert.setInt(0, 3);
        insert.setText(7, QString());
        insert.setText(8, QString());
        // An empty, not null, byte array: the checks below expect row 3's DATA to come back empty
        // but not NULL.
        insert.setBlob(11, QByteArray());
        insert.setBool(12, false);
        insert.execute();
    }
};

TEST_F(PackedRowsTest, ValuesComeBackAsTheStatementGaveThem)
{
    fill();
    // The last two columns are a typed NULL and a computed expression, so columns that belong to
    // no table column are packed too.
    FbStatement select(tr(), QStringLiteral("select ID, SMALLV, BIGV, DBL, FLT, AMOUNT, PRICE, NAME, CODE, CREATED, NOTE, "
                                            "DATA, FLAG, cast(null as integer) as NOTHING, ID * 2 from ITEM order by ID"));
    select.execute();
    PackedRows rows;
    rows.reset(select);
    EXPECT_EQ(rows.columnNames(), select.columnNames());
    QList<QVariantList> expected;
    // The expected values are read from the statement at the same fetch as append, so each packed
    // row is compared with exactly what the statement held then.
    while (select.fetch()) {
        QVariantList values;
        for (int c = 0; c < select.columnCount(); ++c)
            values << select.value(c);
        expected << values;
        rows.append(select);
    }
    ASSERT_EQ(rows.rowCount(), 3);
    ASSERT_EQ(rows.columnCount(), select.columnCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        for (int c = 0; c < rows.columnCount(); ++c) {
            const QVariant packed = rows.value(r, c);
            const QVariant direct = expected[r][c];
            // Type, nullness and value are checked separately, so a failure shows which of them
            // differs.
            EXPECT_EQ(packed.typeId(), direct.typeId()) << "row " << r << " column " << c;
            EXPECT_EQ(packed.isNull(), direct.isNull()) << "row " << r << " column " << c;
            EXPECT_EQ(packed, direct) << "row " << r << " column " << c << ": "
                                      << packed.toString().left(40).toStdString();
        }
    }
    // Spot checks that the comparison saw real values.
    EXPECT_EQ(rows.value(0, 7).toString(), QString::fromUtf8("Gr\u00f6\u00dfe \u20ac O'Neill"));
    // CODE was given "ab" and comes back padded with blanks to ten characters; the padding the
    // statement returns is kept.
    EXPECT_EQ(rows.value(0, 8).toString(), QStringLiteral("ab        "));
    EXPECT_EQ(rows.value(0, 11).toByteArray().size(), 70000);
    EXPECT_EQ(rows.value(0, 9).toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 120)));
    EXPECT_TRUE(rows.value(1, 7).isNull());
    EXPECT_EQ(rows.value(2, 11).toByteArray(), QByteArray());
    // Row 3's empty blob stays distinct from row 2's NULL.
    EXPECT_FALSE(rows.value(2, 11).isNull());
    // Row 3 and column columnCount are each one past the last, and both indexes throw FbError.
    EXPECT_THROW(rows.value(3, 0), FbError);
    EXPECT_THROW(rows.value(0, rows.columnCount()), FbError);

    rows.clearRows();
    EXPECT_EQ(rows.rowCount(), 0);
    EXPECT_EQ(rows.columnCount(), select.columnCount());
    EXPECT_EQ(rows.valueBytes(), 0);
}

TEST_F(PackedRowsTest, AWholeResultTakesLittleMoreThanItsValues)
{
    // 30,000 rows of the shape of a typical query: numbers, a date, short and longer texts.
    exec(QStringLiteral(
        "insert into ITEM (ID, DBL, PRICE, NAME, CREATED) "
        "with recursive D (I) as (select 0 from RDB$DATABASE union all select I + 1 from D where I < 9) "
        "select I, I * 0.5, mod(I, 1000) / 4.0, 'item ' || I || ' of the list', "
        "cast('2024-01-01' as timestamp) + I / 1440.0 from ("
        "select cast(A.I * 10000 + B.I * 1000 + C.I * 100 + E.I * 10 + F.I + 1 as integer) as I "
        "from D A cross join D B cross join D C cross join D E cross join D F) where I <= 30000"));
    // Expected value bytes: 4 + 8 + 4 + 8 = 24 bytes per row for the four non-text columns, plus
    // NAME's length in bytes; for 30,000 rows that is 720,000 plus the names.
    FbStatement sum(tr(), QStringLiteral("select count(*) * (4 + 8 + 4 + 8) + sum(octet_length(NAME)) from ITEM"));
    sum.execute();
    ASSERT_TRUE(sum.fetch());
    const qint64 valueBytes = sum.int64(0);

    FbStatement select(tr(), QStringLiteral("select ID, DBL, PRICE, NAME, CREATED from ITEM order by ID"));
    select.execute();
    PackedRows rows;
    rows.reset(select);
    while (select.fetch())
        rows.append(select);
    // squeeze comes before allocatedBytes is checked, which then may exceed valueBytes by at most
    // half; with 1,400,000 value bytes, up to 2,100,000 are allowed.
    rows.squeeze();
    ASSERT_EQ(rows.rowCount(), 30000);
    EXPECT_EQ(rows.valueBytes(), valueBytes);
    EXPECT_LE(rows.allocatedBytes(), valueBytes * 3 / 2) << rows.allocatedBytes() << " for " << valueBytes;
    // IDs start at 1, so row 29999 holds ID 30000 and row 12345 holds ID 12346.
    EXPECT_EQ(rows.value(29999, 3).toString(), QStringLiteral("item 30000 of the list"));
    EXPECT_EQ(rows.value(12345, 0).toInt(), 12346);
}

} // namespace
