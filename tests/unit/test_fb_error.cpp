/*
 * Checks that the FbError raised by a failing statement carries the engine's message, its SQL code
 * and its status code, and that what() returns the same text. Each EngineErrorCase runs its setup
 * statements in the fixture's transaction, then runs the statement expected to fail, and
 * afterwards queries ITEM to show the transaction still works. Two fixture tests cover a parameter
 * the engine cannot convert and text too long for its column.
 */
#include "FbFixture.h"


// One failing statement: the setup rows it needs, its SQL, a piece of the expected engine message,
// and the expected SQL and status codes.
struct EngineErrorCase
{
    const char* name;
    QStringList setup;
    const char* sql;
    const char* textPart;
    int sqlCode;
    long gdsCode;
};

inline void PrintTo(const EngineErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

class FbEngineError : public FbFixture, public ::testing::WithParamInterface<EngineErrorCase>
{
};

TEST_P(FbEngineError, CarriesTheEngineTextAndCodes)
{
    const EngineErrorCase& c = GetParam();
    for (const QString& sql : c.setup)
        exec(sql);
    try {
        FbStatement st(tr(), QString::fromLatin1(c.sql));
        st.execute();
        FAIL() << "no error for " << c.sql;
    } catch (const FbError& e) {
        EXPECT_TRUE(e.text().contains(QLatin1String(c.textPart), Qt::CaseInsensitive)) << e.text().toStdString();
        EXPECT_EQ(e.sqlCode(), c.sqlCode) << e.text().toStdString();
        EXPECT_EQ(e.gdsCode(), c.gdsCode) << e.text().toStdString();
        // what() must return the same text, so code that only sees a std::exception still gets the
        // message.
        EXPECT_STREQ(e.what(), e.text().toStdString().c_str());
    }
    // The transaction stays usable after a failed statement.
    EXPECT_TRUE(tr().isActive());
    EXPECT_GE(scalar(tr(), QStringLiteral("select count(*) from ITEM")), 0);
}

// The two -803 cases differ only in their status code. A repeated ID breaks the primary key, while
// a repeated NAME under a new ID breaks the ITEM_NAME index.
INSTANTIATE_TEST_SUITE_P(
    Cases, FbEngineError,
    ::testing::Values(
        EngineErrorCase{"SyntaxError", {}, "selec ID from ITEM", "Token unknown", -104, FbError::DsqlError},
        EngineErrorCase{"UnknownTable", {}, "select X from NO_SUCH_TABLE", "NO_SUCH_TABLE", -204, FbError::DsqlError},
        EngineErrorCase{"UniqueKeyViolation",
                        {"insert into ITEM (ID, NAME) values (1, 'a')"},
                        "insert into ITEM (ID, NAME) values (1, 'b')",
                        "violation of PRIMARY or UNIQUE KEY constraint",
                        -803,
                        FbError::UniqueKeyViolation},
        EngineErrorCase{"UniqueIndexViolation",
                        {"insert into ITEM (ID, NAME) values (1, 'a')"},
                        "insert into ITEM (ID, NAME) values (2, 'a')",
                        "ITEM_NAME",
                        -803,
                        FbError::NoDuplicates},
        EngineErrorCase{"NotNull", {}, "insert into ITEM (NAME) values ('x')", "ID", -625, FbError::NotValid},
        EngineErrorCase{"ConversionError", {}, "insert into ITEM (ID) values ('abc')", "conversion error", -413,
                        FbError::ConversionError}),
    [](const ::testing::TestParamInfo<EngineErrorCase>& info) { return std::string(info.param.name); });

// The text 'twelve' is passed to the engine as it is, and the engine's conversion error names it.
// The status code is nonzero because the engine raised the error.
TEST_F(FbFixture, ParameterConversionErrorComesFromTheEngine)
{
    FbStatement st(tr(), QStringLiteral("insert into ITEM (ID) values (?)"));
    st.setText(0, QStringLiteral("twelve"));
    try {
        st.execute();
        FAIL();
    } catch (const FbError& e) {
        EXPECT_TRUE(e.text().contains(QLatin1String("twelve"))) << e.text().toStdString();
        EXPECT_NE(e.gdsCode(), 0);
    }
}

TEST_F(FbFixture, TooLongTextIsRefusedNotCut)
{
    FbStatement st(tr(), QStringLiteral("insert into ITEM (ID, NAME) values (1, ?)"));
    // 61 characters exceed NAME's length. The value must be refused with a truncation error
    // instead of being cut to fit.
    st.setText(0, QString(61, QLatin1Char('x')));
    try {
        st.execute();
        FAIL();
    } catch (const FbError& e) {
        EXPECT_TRUE(e.text().contains(QLatin1String("truncation"), Qt::CaseInsensitive)) << e.text().toStdString();
    }
}
