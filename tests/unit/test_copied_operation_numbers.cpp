// A job copy's operations once the generator of operation numbers has passed 32767.
#include "unit/CatalogFixture.h"

#include "base/Translation.h"

class CopiedOperationNumbersTest : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        ASSERT_TRUE(open(copyOf(QStringLiteral("demo.fdb"))));
        prompt.clear();
    }
    QStringList operationsOf(int part)
    {
        return rows(QStringLiteral("select distinct A.VAR1 || '/' || A.VAR2 || '/' || O.NAME from AKTION A "
                                   "join BOLT B on B.BOLT = A.BOLT left join AKTION_01 O on O.VAR1 = A.VAR1 "
                                   "where B.PART = ? order by 1"),
                    {part});
    }
    QStringList toolRowsOf(int number)
    {
        return rows(QStringLiteral("select TOOL, PROGRAM, SEQ, BIT from AKTION_02 where VAR2 = ? order by SEQ"), {number});
    }
};

// The demo uses operations 1 to 23; "Abdeckplatte" (1012) uses 23 alone. Past 32767 its
// copy's operation takes the lowest free number, 24 here, with its actions and tool rows;
// the source keeps its own.
TEST_F(CopiedOperationNumbersTest, TheCopyTakesTheLowestFreeNumberPast32767)
{
    exec(QStringLiteral("set generator GEN_AKTION_01_ID to 32767"));
    const QStringList source = operationsOf(1012);
    ASSERT_EQ(source.size(), 1);
    ASSERT_TRUE(source.first().startsWith(QStringLiteral("23/23/")));
    const int copy = db->CopyPart(1012, QStringLiteral("Kopie"));
    ASSERT_NE(copy, 0) << prompt.texts().join('|').toStdString();
    EXPECT_EQ(operationsOf(copy), QStringList{QStringLiteral("24/24/") + source.first().section('/', 2)});
    EXPECT_EQ(toolRowsOf(24), toolRowsOf(23));
    EXPECT_EQ(operationsOf(1012), source);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AKTION_01 where VAR1 > 32767")), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AKTION_02 where VAR2 > 32767")), 0);

    // Below the limit the generator's numbers stand.
    exec(QStringLiteral("set generator GEN_AKTION_01_ID to 700"));
    const int second = db->CopyPart(1012, QStringLiteral("Kopie 2"));
    EXPECT_EQ(operationsOf(second), QStringList{QStringLiteral("701/701/") + source.first().section('/', 2)});
}

TEST_F(CopiedOperationNumbersTest, NoFreeNumberRefusesTheCopyAndLeavesNothingOfIt)
{
    exec(QStringLiteral("execute block as declare n integer = 24; begin while (n <= 32767) do begin "
                        "insert into AKTION_01 (VAR1, T, T_MIN, T_MAX, A, A_MIN, A_MAX, VORSCHRIFT, NAME) "
                        "values (:n, 1, 0, 0, 0, 0, 0, 0, 'o' || :n); n = n + 1; end end"));
    exec(QStringLiteral("set generator GEN_AKTION_01_ID to 40000"));
    const int parts = scalar(QStringLiteral("select count(*) from PART"));
    const int actions = scalar(QStringLiteral("select count(*) from AKTION"));
    EXPECT_EQ(db->CopyPart(1012, QStringLiteral("Kopie")), 0);
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error),
              QStringList{_("No operation number is free: every number from 1 to 32767 is used.")});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PART")), parts);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AKTION")), actions);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AKTION_01 where VAR1 > 32767")), 0);
}
