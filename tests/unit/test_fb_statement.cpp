/*
 * Tests FbStatement's parameter binding and column reading against the fixture's ITEM table. The
 * parameterized round trip binds one value through a typed setter, commits, reads the value back
 * and checks it through integer(), number(), text(), value() and blob(). Its cases cover
 * conversions between types, numeric scales, code-page text, blobs and NULL. The remaining tests
 * cover lookup by column name, cursor state across execute, fetch and close, error cases,
 * re-execution with new parameters, affected-row counts, colons inside literals, strict
 * text-to-number conversion, and which kinds of statement have a cursor.
 */
#include "FbFixture.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <functional>

namespace {

// The apostrophes check that parameters are not pasted into the SQL text, and the non-ASCII
// letters and the euro sign check the code-page conversion.
const QString kUmlauts = QString::fromUtf8("O'Brien's 'Gr\u00f6\u00dfe' \u00e4\u00f6\u00fc\u00df \u20ac");

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed seed makes every call return the same bytes, so a check can rebuild the expected
    // value instead of keeping the one that was written.
    QRandomGenerator gen(4711);
    for (char& c : bytes)
        c = static_cast<char>(gen.bounded(256));
    return bytes;
}

struct RoundTripCase
{
    const char* name;
    const char* column;
    // Binds the value at the given parameter index. The test passes 1, because index 0 is the ID.
    std::function<void(FbStatement&, int)> set;
    std::function<void(const FbStatement&)> check; // reads column 0 of the fetched row
};

inline void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

class FbParameterRoundTrip : public FbFixture, public ::testing::WithParamInterface<RoundTripCase>
{
};

} // namespace

TEST_P(FbParameterRoundTrip, StoresAndReadsBack)
{
    const RoundTripCase& c = GetParam();
    {
        // Only the column name is spliced into the text with arg(); the ID and the value go in as
        // parameters 0 and 1.
        FbStatement ins(tr(), QStringLiteral("insert into ITEM (ID, %1) values (?, ?)").arg(QLatin1String(c.column)));
        ASSERT_EQ(ins.parameterCount(), 2);
        EXPECT_FALSE(ins.hasCursor());
        ins.setInt(0, 1);
        c.set(ins, 1);
        ins.execute();
        EXPECT_EQ(ins.affectedRows(), 1);
    }
    // Read back after a commit, so the value went through the database and not a cache.
    tr().commit();
    tr().start();
    FbStatement sel(tr(), QStringLiteral("select %1 from ITEM where ID = ?").arg(QLatin1String(c.column)));
    sel.setInt(0, 1);
    sel.execute();
    ASSERT_TRUE(sel.fetch());
    c.check(sel);
    // ID 1 matches a single row, so there is nothing more to fetch.
    EXPECT_FALSE(sel.fetch());
}

// Some cases show conversions. For AMOUNT, 1234.56 read through integer() gives 1235, and 7 read
// as text keeps the column's two decimals as 7.00. A parameter that is never set is sent as NULL.
INSTANTIATE_TEST_SUITE_P(
    Types, FbParameterRoundTrip,
    ::testing::Values(
        RoundTripCase{"Integer", "SMALLV", [](FbStatement& s, int i) { s.setInt(i, -1234); },
                      [](const FbStatement& s) {
                          EXPECT_EQ(s.integer(0), -1234);
                          // value() of an integer column gives an int QVariant.
                          EXPECT_EQ(s.value(0), QVariant(-1234));
                          EXPECT_EQ(s.text(0), QStringLiteral("-1234"));
                      }},
        RoundTripCase{"Smallint", "SMALLV", [](FbStatement& s, int i) { s.setSmallint(i, -32768); },
                      [](const FbStatement& s) { EXPECT_EQ(s.integer(0), -32768); }},
        RoundTripCase{"TextIntoInteger", "SMALLV", [](FbStatement& s, int i) { s.setText(i, QStringLiteral("77")); },
                      [](const FbStatement& s) { EXPECT_EQ(s.integer(0), 77); }},
        RoundTripCase{"Double", "DBL", [](FbStatement& s, int i) { s.setDouble(i, 3.141592653589793); },
                      [](const FbStatement& s) {
                          // A DOUBLE column keeps the value exactly, and text() prints enough
                          // digits to give the same number back.
                          EXPECT_EQ(s.number(0), 3.141592653589793);
                          EXPECT_EQ(s.text(0), QStringLiteral("3.141592653589793"));
                          EXPECT_EQ(s.value(0).typeId(), QMetaType::Double);
                      }},
        RoundTripCase{"Float", "FLT", [](FbStatement& s, int i) { s.setDouble(i, 0.1); },
                      [](const FbStatement& s) {
                          // FLT keeps single precision, so the value read back is compared as a
                          // float, while text() still gives the short form 0.1.
                          EXPECT_FLOAT_EQ(static_cast<float>(s.number(0)), 0.1f);
                          EXPECT_EQ(s.text(0), QStringLiteral("0.1"));
                      }},
        RoundTripCase{"Int64IntoNumeric18", "BIGV", [](FbStatement& s, int i) { s.setInt64(i, 1234567890123LL); },
                      [](const FbStatement& s) { EXPECT_EQ(s.int64(0), 1234567890123LL); }},
        RoundTripCase{"DoubleIntoNumeric15_2", "AMOUNT", [](FbStatement& s, int i) { s.setDouble(i, 1234.56); },
                      [](const FbStatement& s) {
                          EXPECT_DOUBLE_EQ(s.number(0), 1234.56);
                          EXPECT_DOUBLE_EQ(s.value(0).toDouble(), 1234.56);
                          EXPECT_EQ(s.text(0), QStringLiteral("1234.56"));
                          // integer() rounds the scaled value to the nearest whole number, so
                          // 1234.56 becomes 1235 and not 1234.
                          EXPECT_EQ(s.integer(0), 1235);
                      }},
        RoundTripCase{"IntegerIntoNumeric15_2", "AMOUNT", [](FbStatement& s, int i) { s.setInt(i, 7); },
                      [](const FbStatement& s) {
                          EXPECT_DOUBLE_EQ(s.number(0), 7.0);
                          // text() of this NUMERIC column shows its two decimals, so 7 reads as
                          // 7.00.
                          EXPECT_EQ(s.text(0), QStringLiteral("7.00"));
                      }},
        RoundTripCase{"TextIntoNumeric15_2", "AMOUNT", [](FbStatement& s, int i) { s.setText(i, QStringLiteral("19.99")); },
                      [](const FbStatement& s) { EXPECT_DOUBLE_EQ(s.number(0), 19.99); }},
        RoundTripCase{"DoubleIntoNumeric9_2", "PRICE", [](FbStatement& s, int i) { s.setDouble(i, -12.34); },
                      [](const FbStatement& s) {
                          EXPECT_DOUBLE_EQ(s.number(0), -12.34);
                          EXPECT_DOUBLE_EQ(s.value(0).toDouble(), -12.34);
                          EXPECT_EQ(s.text(0), QStringLiteral("-12.34"));
                      }},
        RoundTripCase{"SmallNumeric9_2", "PRICE", [](FbStatement& s, int i) { s.setDouble(i, 0.05); },
                      [](const FbStatement& s) { EXPECT_EQ(s.text(0), QStringLiteral("0.05")); }},
        RoundTripCase{"TextWithApostrophesAndUmlauts", "NAME", [](FbStatement& s, int i) { s.setText(i, kUmlauts); },
                      [](const FbStatement& s) {
                          EXPECT_EQ(s.text(0), kUmlauts);
                          EXPECT_EQ(s.value(0), QVariant(kUmlauts));
                          // Stored as Windows-1252 bytes: ä ö ü ß € are E4 F6 FC DF 80.
                          EXPECT_TRUE(s.blob(0).endsWith(QByteArray("\xE4\xF6\xFC\xDF \x80")));
                      }},
        RoundTripCase{"EmptyTextIsNotNull", "NAME", [](FbStatement& s, int i) { s.setText(i, QString()); },
                      [](const FbStatement& s) {
                          // An empty string is stored as an empty value, not as NULL.
                          EXPECT_FALSE(s.isNull(0));
                          EXPECT_EQ(s.text(0), QString());
                      }},
        RoundTripCase{"IntegerIntoVarchar", "NAME", [](FbStatement& s, int i) { s.setInt(i, 42); },
                      [](const FbStatement& s) { EXPECT_EQ(s.text(0), QStringLiteral("42")); }},
        RoundTripCase{"CharKeepsTrailingBlanks", "CODE", [](FbStatement& s, int i) { s.setText(i, QStringLiteral("AB")); },
                      [](const FbStatement& s) { EXPECT_EQ(s.text(0), QStringLiteral("AB        ")); }},
        RoundTripCase{"DateHoldsTime", "CREATED",
                      [](FbStatement& s, int i) { s.setDateTime(i, QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10))); },
                      [](const FbStatement& s) {
                          EXPECT_EQ(s.value(0), QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10))));
                          // text() of a date-with-time column uses the yyyy-MM-dd HH:mm:ss form.
                          EXPECT_EQ(s.text(0), QStringLiteral("2024-02-29 13:45:10"));
                      }},
        RoundTripCase{"TextIntoDate", "CREATED", [](FbStatement& s, int i) { s.setText(i, QStringLiteral("2023-12-31 23:59:58")); },
                      [](const FbStatement& s) { EXPECT_EQ(s.text(0), QStringLiteral("2023-12-31 23:59:58")); }},
        RoundTripCase{"TextBlob", "NOTE", [](FbStatement& s, int i) { s.setText(i, QStringLiteral("line 1\n") + kUmlauts); },
                      [](const FbStatement& s) {
                          EXPECT_EQ(s.text(0), QStringLiteral("line 1\n") + kUmlauts);
                          EXPECT_EQ(s.value(0), QVariant(QStringLiteral("line 1\n") + kUmlauts));
                      }},
        RoundTripCase{"BinaryBlobOfOneMegabyte", "DATA", [](FbStatement& s, int i) { s.setBlob(i, randomBytes(1 << 20)); },
                      [](const FbStatement& s) {
                          const QByteArray expected = randomBytes(1 << 20);
                          // EXPECT_TRUE on == is used rather than EXPECT_EQ, so a failure does not
                          // print a megabyte of data.
                          EXPECT_TRUE(s.blob(0) == expected);
                          EXPECT_TRUE(s.value(0).toByteArray() == expected);
                      }},
        RoundTripCase{"BlobOfExactlyOneSegmentPlusOne", "DATA", [](FbStatement& s, int i) { s.setBlob(i, randomBytes(65536)); },
                      [](const FbStatement& s) { EXPECT_TRUE(s.blob(0) == randomBytes(65536)); }},
        RoundTripCase{"EmptyBlobIsNotNull", "DATA", [](FbStatement& s, int i) { s.setBlob(i, QByteArray()); },
                      [](const FbStatement& s) {
                          // An empty array is written as a blob of length zero, so the column is
                          // not NULL.
                          EXPECT_FALSE(s.isNull(0));
                          EXPECT_TRUE(s.blob(0).isEmpty());
                      }},
        RoundTripCase{"NullText", "NAME", [](FbStatement& s, int i) { s.setNull(i); },
                      [](const FbStatement& s) {
                          EXPECT_TRUE(s.isNull(0));
                          // A NULL reads as a null QString, an invalid QVariant and 0 from
                          // integer(). Only isNull() tells it apart from a stored zero.
                          EXPECT_TRUE(s.text(0).isNull());
                          EXPECT_FALSE(s.value(0).isValid());
                          EXPECT_EQ(s.integer(0), 0);
                      }},
        RoundTripCase{"NullBlob", "DATA", [](FbStatement& s, int i) { s.setValue(i, QVariant()); },
                      [](const FbStatement& s) {
                          EXPECT_TRUE(s.isNull(0));
                          // blob() gives an empty array both for NULL and for an empty blob; only
                          // isNull() tells the two apart.
                          EXPECT_TRUE(s.blob(0).isEmpty());
                      }},
        RoundTripCase{"UnsetParameterIsNull", "AMOUNT", [](FbStatement&, int) {},
                      [](const FbStatement& s) { EXPECT_TRUE(s.isNull(0)); }},
        RoundTripCase{"Boolean", "FLAG", [](FbStatement& s, int i) { s.setBool(i, true); },
                      [](const FbStatement& s) {
                          EXPECT_EQ(s.value(0), QVariant(true));
                          // text() of a boolean column gives the word true.
                          EXPECT_EQ(s.text(0), QStringLiteral("true"));
                      }},
        RoundTripCase{"VariantText", "NAME", [](FbStatement& s, int i) { s.setValue(i, QVariant(kUmlauts)); },
                      [](const FbStatement& s) { EXPECT_EQ(s.text(0), kUmlauts); }},
        RoundTripCase{"VariantDouble", "DBL", [](FbStatement& s, int i) { s.setValue(i, QVariant(2.5)); },
                      [](const FbStatement& s) { EXPECT_EQ(s.number(0), 2.5); }}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

class FbStatementTest : public FbFixture
{
protected:
    // Adds row 1 'first' 1.5 and row 2 'second' 2.25 through one statement, executed again with
    // new parameters for each row.
    void insertTwo()
    {
        FbStatement ins(tr(), QStringLiteral("insert into ITEM (ID, NAME, AMOUNT) values (?, ?, ?)"));
        const struct
        {
            int id;
            const char* name;
            double amount;
        } rows[] = {{1, "first", 1.5}, {2, "second", 2.25}};
        for (const auto& r : rows) {
            ins.setInt(0, r.id);
            ins.setText(1, QString::fromLatin1(r.name));
            ins.setDouble(2, r.amount);
            ins.execute();
        }
    }
};

TEST_F(FbStatementTest, ReadsByNameAndPosition)
{
    insertTwo();
    // NAME is selected under the alias LABEL, so lookups go by the alias, in any letter case:
    // 'label' gives 1, while 'NAME' gives -1.
    FbStatement st(tr(), QStringLiteral("select ID, NAME as LABEL, AMOUNT from ITEM order by ID"));
    EXPECT_TRUE(st.hasCursor());
    EXPECT_EQ(st.columnCount(), 3);
    EXPECT_EQ(st.columnNames(), (QStringList{"ID", "LABEL", "AMOUNT"}));
    EXPECT_EQ(st.columnIndex(QStringLiteral("label")), 1);
    EXPECT_EQ(st.columnIndex(QStringLiteral("NAME")), -1);
    st.execute();
    EXPECT_TRUE(st.isOpen());
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.integer(QStringLiteral("id")), 1);
    EXPECT_EQ(st.text(QStringLiteral("Label")), QStringLiteral("first"));
    EXPECT_EQ(st.text(1), st.text(QStringLiteral("LABEL")));
    EXPECT_DOUBLE_EQ(st.number(QStringLiteral("AMOUNT")), 1.5);
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.integer(0), 2);
    EXPECT_EQ(st.value(QStringLiteral("LABEL")), QVariant(QStringLiteral("second")));
    // Past the last row, fetch() returns false and keeps doing so instead of throwing.
    EXPECT_FALSE(st.fetch());
    EXPECT_FALSE(st.fetch()); // stays at the end
    st.close();
    EXPECT_FALSE(st.isOpen());

    // Executing again starts from the first row.
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.integer(0), 1);
}

TEST_F(FbStatementTest, UnknownColumnAndMissingRowGiveClearErrors)
{
    insertTwo();
    FbStatement st(tr(), QStringLiteral("select ID from ITEM"));
    // fetch() before execute() throws, and reading a column without a fetched row reports that
    // there is no current row.
    EXPECT_THROW(st.fetch(), FbError); // not executed
    try {
        st.text(0);
        FAIL();
    } catch (const FbError& e) {
        EXPECT_TRUE(e.text().contains(QLatin1String("no current row"), Qt::CaseInsensitive)) << e.text().toStdString();
    }
    st.execute();
    ASSERT_TRUE(st.fetch());
    try {
        st.text(QStringLiteral("NOPE"));
        FAIL();
    } catch (const FbError& e) {
        EXPECT_TRUE(e.text().contains(QLatin1String("NOPE"))) << e.text().toStdString();
        // An unknown column name is reported by the layer, which names it and sets gdsCode 0.
        EXPECT_EQ(e.gdsCode(), 0);
    }
    // Index 5 is past the single column, and the statement has no ? marker, so any setter throws.
    EXPECT_THROW(st.integer(5), FbError);
    EXPECT_THROW(st.setInt(0, 1), FbError); // no parameters
}

TEST_F(FbStatementTest, ReexecutesWithNewParameters)
{
    insertTwo();
    FbStatement st(tr(), QStringLiteral("select NAME from ITEM where ID = ?"));
    // IDs 2 and 1 exist and 3 does not, so the third pass fetches nothing. execute() is called
    // again each time without a close() in between.
    for (int id : {2, 1, 3}) {
        st.setInt(0, id);
        st.execute();
        const bool found = st.fetch();
        EXPECT_EQ(found, id != 3);
        if (found) {
            EXPECT_EQ(st.text(0), id == 1 ? QStringLiteral("first") : QStringLiteral("second"));
        }
    }
    st.clearParameters(); // NULL matches nothing
    st.execute();
    EXPECT_FALSE(st.fetch());
}

TEST_F(FbStatementTest, AffectedRowsCountsChanges)
{
    insertTwo();
    FbStatement upd(tr(), QStringLiteral("update ITEM set AMOUNT = AMOUNT + 1"));
    upd.execute();
    // The update has no where clause, so both rows from insertTwo count. A delete that matches
    // nothing reports 0 rather than an error.
    EXPECT_EQ(upd.affectedRows(), 2);
    FbStatement del(tr(), QStringLiteral("delete from ITEM where ID = ?"));
    del.setInt(0, 99);
    del.execute();
    EXPECT_EQ(del.affectedRows(), 0);
}

TEST_F(FbStatementTest, ColonsInTextAreNotParameters)
{
    // Only the ? outside the quoted literal counts as a parameter; ':b' and ':c' inside the string
    // stay plain text.
    FbStatement ins(tr(), QStringLiteral("insert into ITEM (ID, NAME) values (?, 'a:b :c')"));
    EXPECT_EQ(ins.parameterCount(), 1);
    ins.setInt(0, 5);
    ins.execute();
    FbStatement sel(tr(), QStringLiteral("select NAME from ITEM"));
    sel.execute();
    ASSERT_TRUE(sel.fetch());
    EXPECT_EQ(sel.text(0), QStringLiteral("a:b :c"));
}

TEST_F(FbStatementTest, TextThatIsNotANumberIsAnError)
{
    // Column 0 is text that is not a number, 1 is an empty string, 2 is a number with blanks
    // around it, and 3 is a DATE.
    FbStatement st(tr(), QStringLiteral("select 'abc', '', ' 12 ', CAST('2024-01-01' AS DATE) from RDB$DATABASE"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_THROW(st.integer(0), FbError);
    // An empty string counts as 0 and surrounding blanks are ignored, but letters throw instead of
    // becoming 0.
    EXPECT_EQ(st.integer(1), 0);
    EXPECT_EQ(st.integer(2), 12);
    EXPECT_THROW(st.number(3), FbError);
    // A DATE column has no time of day, yet text() prints it with 00:00:00, in the same form as a
    // timestamp.
    EXPECT_EQ(st.text(3), QStringLiteral("2024-01-01 00:00:00"));
}

// A statement text and whether FbStatement should report a result set for it.
struct CursorCase
{
    const char* name;
    const char* sql;
    bool hasCursor;
};

inline void PrintTo(const CursorCase& c, std::ostream* os)
{
    *os << c.name;
}

class FbHasCursor : public FbFixture, public ::testing::WithParamInterface<CursorCase>
{
};

// None of the statements is executed, so hasCursor() must already be known without running them,
// and the insert and the DDL change nothing.
TEST_P(FbHasCursor, FollowsTheStatementKind)
{
    FbStatement st(tr(), QString::fromLatin1(GetParam().sql));
    EXPECT_EQ(st.hasCursor(), GetParam().hasCursor);
}

// Selecting from a procedure has a cursor, while execute procedure returns its outputs without
// one.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FbHasCursor,
    ::testing::Values(CursorCase{"Select", "select ID from ITEM", true},
                      CursorCase{"SelectableProcedure", "select I, SQ from SQUARES(3)", true},
                      CursorCase{"Update", "update ITEM set NAME = NAME", false},
                      CursorCase{"Insert", "insert into ITEM (ID) values (1)", false},
                      CursorCase{"ExecuteProcedure", "execute procedure ADD_ITEM(1, 'x')", false},
                      CursorCase{"Ddl", "create table OTHER (X integer)", false}),
    [](const ::testing::TestParamInfo<CursorCase>& info) { return std::string(info.param.name); });
