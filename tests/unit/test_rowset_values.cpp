// The values a row set holds are those the statement reads: every column type converted to
// the same variant (type and value) as FbStatement::value() gives it, NULL as an invalid
// variant, raw columns as the stored bytes, and each value in its own column when side
// columns are read between them.
#include "FbFixture.h"

#include "firebird/RowSet.h"

#include <QDateTime>

#include <cmath>
#include <functional>

namespace {

// Letters beyond ASCII, the euro sign and quotes, to test conversion through the code page.
const QString kUmlauts = QString::fromUtf8("Gr\u00f6\u00dfe \u00e4\u00f6\u00fc\u00df \u20ac 'x'");

// One column type to round-trip: name labels the test, set binds the value to insert at a
// parameter index, expected is what reading must give.
struct ValueCase
{
    const char* name;
    const char* column;
    std::function<void(FbStatement&, int)> set;
    QVariant expected; // invalid: NULL
};

// Lets GoogleTest show a case by its name.
inline void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.name;
}

// Equal as a station would see them: the same type, and the same value (numbers to the
// last bit, texts with their null-ness).
void expectSameVariant(const QVariant& actual, const QVariant& expected, const char* what)
{
    SCOPED_TRACE(what);
    // Validity first, so NULL must come back as an invalid variant, and nothing more is compared
    // then.
    ASSERT_EQ(actual.isValid(), expected.isValid());
    if (!expected.isValid())
        return;
    ASSERT_EQ(actual.typeId(), expected.typeId()) << actual.typeName() << " instead of " << expected.typeName();
    switch (expected.typeId()) {
    case QMetaType::Double: {
        const double a = actual.toDouble(), e = expected.toDouble();
        // Doubles are compared by their bytes, so values one bit apart fail, as do the float and
        // double forms of 0.1.
        EXPECT_EQ(std::memcmp(&a, &e, sizeof a), 0) << a << " instead of " << e;
        break;
    }
    case QMetaType::QString:
        EXPECT_EQ(actual.toString(), expected.toString());
        // Null-ness is compared on its own, since a null and an empty QString are equal by value.
        EXPECT_EQ(actual.toString().isNull(), expected.toString().isNull());
        break;
    default:
        EXPECT_EQ(actual, expected);
    }
}

// Parameterised over ValueCase; each case writes one column of row ID 1 and compares how it is
// read back.
class RowSetValues : public FbFixture, public ::testing::WithParamInterface<ValueCase>
{
protected:
    // The value of `column` in the row with ID 1, read by a plain statement.
    QVariant statementValue(const QString& column)
    {
        FbStatement sel(tr(), QStringLiteral("select %1 from ITEM where ID = 1").arg(column));
        sel.execute();
        EXPECT_TRUE(sel.fetch());
        // The selected column's value in the first fetched row.
        return sel.value(0);
    }
};

} // namespace

TEST_P(RowSetValues, HoldsWhatTheStatementReads)
{
    const ValueCase& c = GetParam();
    const QString column = QLatin1String(c.column);
    {
        // The block ends the insert statement before the commit.
        FbStatement ins(tr(), QStringLiteral("insert into ITEM (ID, %1) values (1, ?)").arg(column));
        c.set(ins, 0);
        ins.execute();
    }
    // The insert is committed and a new transaction started for the reads.
    tr().commit();
    tr().start();
    const QVariant read = statementValue(column);

    // Beside other columns of every kind, so that each is found at its own place in the row.
    RowSet rows([this]() -> FbTransaction& { return tr(); }, QStringLiteral("items"));
    rows.setSql(QStringLiteral("select ID, SMALLV, DBL, NAME, %1, CODE, DATA, FLAG from ITEM where ID = :ID").arg(column));
    rows.setParam(QStringLiteral("ID"), 1);
    rows.open();
    ASSERT_EQ(rows.rowCount(), 1);
    // The tested column is fifth in the select list, index 4, with ID, SMALLV, DBL and NAME before
    // it and CODE, DATA and FLAG after.
    const int at = 4;
    ASSERT_EQ(rows.columnNames().at(at).compare(column, Qt::CaseInsensitive), 0);
    expectSameVariant(rows.valueAt(0, at), c.expected, "row set against the expected value");
    // The row set must agree both with the case's expected value and with a plain FbStatement
    // read.
    expectSameVariant(rows.valueAt(0, at), read, "row set against the statement");
    if (c.expected.typeId() == QMetaType::Double) {
        // A tolerant second check whose message shows both numbers when the bit comparison fails.
        EXPECT_DOUBLE_EQ(rows.valueAt(0, at).toDouble(), c.expected.toDouble());
    }
    // ID is still read as an int at its own place.
    EXPECT_EQ(rows.valueAt(0, QStringLiteral("ID")), QVariant(1));
}

// Worked cases: Numeric18 comes back as the double 1234567890123.0; FLT holds single precision, so
// 0.1 returns as double(0.1f); PRICE -12.34 must equal -1234 times 10^-2 to the last bit; CODE
// pads AB with eight blanks to ten characters; the binary blob's explicit length keeps its zero
// byte. The last lambda names each instantiation after ValueCase::name.
INSTANTIATE_TEST_SUITE_P(
    Types, RowSetValues,
    ::testing::Values(
        ValueCase{"Smallint", "SMALLV", [](FbStatement& s, int i) { s.setInt(i, -1234); }, QVariant(int(-1234))},
        ValueCase{"Numeric18", "BIGV", [](FbStatement& s, int i) { s.setInt64(i, 1234567890123LL); },
                  QVariant(1234567890123.0)},
        ValueCase{"Double", "DBL", [](FbStatement& s, int i) { s.setDouble(i, 3.141592653589793); },
                  QVariant(3.141592653589793)},
        ValueCase{"Float", "FLT", [](FbStatement& s, int i) { s.setDouble(i, 0.1); }, QVariant(double(0.1f))},
        ValueCase{"Numeric15_2", "AMOUNT", [](FbStatement& s, int i) { s.setDouble(i, 1234.56); }, QVariant(1234.56)},
        ValueCase{"Numeric9_2", "PRICE", [](FbStatement& s, int i) { s.setDouble(i, -12.34); },
                  QVariant(double(-1234) * std::pow(10.0, -2))},
        ValueCase{"AsciiText", "NAME", [](FbStatement& s, int i) { s.setText(i, QStringLiteral("Spindel 12")); },
                  QVariant(QStringLiteral("Spindel 12"))},
        ValueCase{"CodePageText", "NAME", [](FbStatement& s, int i) { s.setText(i, kUmlauts); }, QVariant(kUmlauts)},
        ValueCase{"EmptyText", "NAME", [](FbStatement& s, int i) { s.setText(i, QString()); },
                  QVariant(QString::fromLatin1("", 0))},
        ValueCase{"NullText", "NAME", [](FbStatement& s, int i) { s.setNull(i); }, QVariant()},
        ValueCase{"CharKeepsTrailingBlanks", "CODE", [](FbStatement& s, int i) { s.setText(i, QStringLiteral("AB")); },
                  QVariant(QStringLiteral("AB        "))},
        ValueCase{"CodePageChar", "CODE", [](FbStatement& s, int i) { s.setText(i, QString::fromUtf8("\u00c4\u20ac")); },
                  QVariant(QString::fromUtf8("\u00c4\u20ac        "))},
        ValueCase{"DateHoldsTime", "CREATED",
                  [](FbStatement& s, int i) { s.setDateTime(i, QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10))); },
                  QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10)))},
        ValueCase{"TextBlob", "NOTE", [](FbStatement& s, int i) { s.setText(i, QStringLiteral("line 1\n") + kUmlauts); },
                  QVariant(QStringLiteral("line 1\n") + kUmlauts)},
        ValueCase{"BinaryBlob", "DATA", [](FbStatement& s, int i) { s.setBlob(i, QByteArray("\x00\x01\xFF", 3)); },
                  QVariant(QByteArray("\x00\x01\xFF", 3))},
        ValueCase{"NullBlob", "NOTE", [](FbStatement& s, int i) { s.setNull(i); }, QVariant()},
        ValueCase{"Boolean", "FLAG", [](FbStatement& s, int i) { s.setBool(i, true); }, QVariant(true)},
        ValueCase{"NullBoolean", "FLAG", [](FbStatement& s, int i) { s.setNull(i); }, QVariant()}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

class RowSetColumns : public FbFixture
{
};

TEST_F(RowSetColumns, RawAndSideColumnsKeepEveryValueInItsPlace)
{
    {
        // Three rows: SMALLV is ten times the id, NAME is kUmlauts followed by the id, NOTE is
        // NULL for id 2, and FLAG is true for odd ids.
        FbStatement ins(tr(), QStringLiteral("insert into ITEM (ID, SMALLV, NAME, CODE, NOTE, FLAG) values (?, ?, ?, ?, ?, ?)"));
        for (int id = 1; id <= 3; ++id) {
            ins.setInt(0, id);
            ins.setInt(1, id * 10);
            ins.setText(2, kUmlauts + QString::number(id));
            ins.setText(3, QStringLiteral("C%1").arg(id));
            if (id == 2)
                ins.setNull(4);
            else
                ins.setText(4, QStringLiteral("note %1").arg(id));
            ins.setBool(5, id % 2 == 1);
            ins.execute();
        }
    }
    tr().commit();
    tr().start();
    RowSet rows([this]() -> FbTransaction& { return tr(); }, QStringLiteral("items"));
    rows.setSql(QStringLiteral("select ID, NOTE, SMALLV, NAME, CODE, FLAG from ITEM order by ID"));
    // NOTE and CODE are read but left out of columnNames and reached through sideValue.
    rows.setSideColumns({QStringLiteral("NOTE"), QStringLiteral("CODE")});
    // NAME is delivered as its stored bytes.
    rows.setRawColumns({QStringLiteral("NAME")});
    rows.open();
    // With the side columns taken out, the rest close up: NAME moves to index 2 and FLAG to 3.
    ASSERT_EQ(rows.columnNames(),
              (QStringList{QStringLiteral("ID"), QStringLiteral("SMALLV"), QStringLiteral("NAME"), QStringLiteral("FLAG")}));
    ASSERT_EQ(rows.rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        const int id = r + 1;
        SCOPED_TRACE(id);
        expectSameVariant(rows.valueAt(r, 0), QVariant(id), "ID");
        expectSameVariant(rows.valueAt(r, 1), QVariant(id * 10), "SMALLV");
        // Raw: the stored code-page bytes (windows-1252), not text.
        QByteArray stored("Gr\xF6\xDF" "e \xE4\xF6\xFC\xDF \x80 'x'");
        // Each row's NAME ends with its id, written as ASCII digits.
        stored += QByteArray::number(id);
        expectSameVariant(rows.valueAt(r, 2), QVariant(stored), "NAME (raw)");
        expectSameVariant(rows.valueAt(r, 3), QVariant(id % 2 == 1), "FLAG");
        // A blob side column is held as its id, never read; NULL stays invalid.
        EXPECT_EQ(rows.sideValue(r, QStringLiteral("NOTE")).isValid(), id != 2);
        if (id != 2)
            EXPECT_EQ(rows.sideValue(r, QStringLiteral("NOTE")).typeId(), QMetaType::ULongLong);
        // CODE is a side column whose value is read: C1 padded with eight blanks to ten
        // characters.
        expectSameVariant(rows.sideValue(r, QStringLiteral("CODE")), QVariant(QStringLiteral("C%1        ").arg(id)),
                          "CODE (side)");
    }
}
