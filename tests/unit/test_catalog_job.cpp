/*
 * Tests the job operations that delete a job's sequence, tool assignments and actions, add such
 * rows, list a job's tool programs, and save and load task and action properties. SetUp builds two
 * jobs with the same layout, 7 and 8, so each test can change 7 and then check that 8 is
 * untouched. A job's rows hang together through BOLT.PART, AKTION.BOLT, ABLAUF.AKTION and
 * AKTION.VAR2 to AKTION_02.VAR2. The sequence and assignment rows are only found through the job's
 * actions, which is why DeleteSequence and DeleteToolAssignments must run before DeleteActions.
 */
#include "CatalogFixture.h"

// A job with two tasks, each with one action, its sequence entry and a tool assignment;
// a second job with the same structure that must stay untouched.
class JobOperationsTest : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        addJob(7, 70, 700, 7000);
        addJob(8, 80, 800, 8000);
        // Cleared after setup, so a later true flag comes from the operation under test.
        db->setDatabaseModified(false);
    }
    // For each of k = 0 and 1 the job gets a bolt, an action with VAR1 = VAR2 = var + k, a
    // sequence row and a tool row. For job 7 this gives bolts 70 and 71, actions 700 and 701, and
    // vars 7000 and 7001. ABLAUF values 1 and 2 repeat in both jobs, so the table holds 4 rows and
    // a value alone does not identify its job.
    void addJob(int part, int bolt, int aktion, int var)
    {
        addPart(part, QStringLiteral("Job%1").arg(part));
        for (int k = 0; k < 2; ++k) {
            exec(QStringLiteral("insert into BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) values (?, ?, ?, ?, 0)"),
                 {bolt + k, QStringLiteral("B%1").arg(k + 1), part, k + 1});
            // Each insert follows the rows whose keys it carries: BOLT before AKTION, AKTION_01
            // before AKTION through VAR1, AKTION before ABLAUF and AKTION_02.
            exec(QStringLiteral("insert into AKTION_01 (VAR1, NAME) values (?, 'op')"), {var + k});
            exec(QStringLiteral("insert into AKTION (AKTION, BOLT, NAME, STEP, VAR1, VAR2) values (?, ?, 'a', 0, ?, ?)"),
                 {aktion + k, bolt + k, var + k, var + k});
            exec(QStringLiteral("insert into ABLAUF (ABLAUF, AKTION) values (?, ?)"), {k + 1, aktion + k});
            exec(QStringLiteral("insert into AKTION_02 (VAR2, TOOL, PROGRAM, SEQ, BIT, STATION) values (?, 1, 1, 1, 0, 0)"),
                 {var + k});
        }
    }
    int countFor(const char* sql, int part) { return scalar(QString::fromLatin1(sql), {part}); }
    // Sequence rows are reached only through the job's bolts and actions, so they drop to 0 as
    // soon as the actions are gone, whether or not the rows still exist.
    int sequenceOf(int part)
    {
        return countFor("select count(*) from ABLAUF L join AKTION A on A.AKTION = L.AKTION join BOLT B on B.BOLT = A.BOLT "
                        "where B.PART = ?", part);
    }
    int assignmentsOf(int part)
    {
        // Counts the AKTION_02 rows whose VAR2 is used by one of the job's actions.
        return countFor("select count(*) from AKTION_02 T where T.VAR2 in (select A.VAR2 from AKTION A join BOLT B "
                        "on B.BOLT = A.BOLT where B.PART = ?)", part);
    }
    int actionsOf(int part)
    {
        return countFor("select count(*) from AKTION A join BOLT B on B.BOLT = A.BOLT where B.PART = ?", part);
    }
};

TEST_F(JobOperationsTest, DeletingInTheRightOrderRemovesSequenceAssignmentsAndActionsOfTheJobOnly)
{
    // Sequence first, then tool assignments, both found through the actions, and the actions last.
    EXPECT_TRUE(db->DeleteSequence(7));
    EXPECT_TRUE(db->DeleteToolAssignments(7));
    EXPECT_TRUE(db->DeleteActions(7));
    EXPECT_EQ(sequenceOf(7), 0);
    // Checked by VAR2 directly, because assignmentsOf would find 0 once the actions are gone even
    // if rows remained.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AKTION_02 where VAR2 in (7000, 7001)")), 0);
    EXPECT_EQ(actionsOf(7), 0);
    EXPECT_EQ(sequenceOf(8), 2);
    EXPECT_EQ(assignmentsOf(8), 2);
    EXPECT_EQ(actionsOf(8), 2);
    // Of the 4 setup rows only job 8's 2 remain.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ABLAUF")), 2); // nothing left dangling
    EXPECT_TRUE(db->databaseModified());
}

TEST_F(JobOperationsTest, DeletingTheActionsFirstWouldLeaveTheirSequenceAndAssignmentsBehind)
{
    // Why the order matters: both later deletes find nothing once the actions are gone.
    EXPECT_TRUE(db->DeleteActions(7));
    // With the actions gone these find no rows to delete, yet still report success.
    EXPECT_TRUE(db->DeleteSequence(7));
    EXPECT_TRUE(db->DeleteToolAssignments(7));
    // All 4 ABLAUF rows and both of job 7's AKTION_02 rows are left behind.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ABLAUF")), 4);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AKTION_02 where VAR2 in (7000, 7001)")), 2);
}

TEST_F(JobOperationsTest, AddActionInsertSequenceAndAssignmentWriteTheRows)
{
    // With the generator set to 900, the next id it hands out is 901, which the assertion below
    // expects.
    exec(QStringLiteral("set generator GEN_AKTION_ID to 900"));
    // A UTF-8 byte order mark followed by UTF-8 text, to show that the description blob is stored
    // and returned byte for byte.
    const QByteArray description = QByteArray("\xEF\xBB\xBF") + QStringLiteral("Drehmoment ä").toUtf8();
    // Arguments map to BOLT 70, VAR1 7000, VAR2 7000, STEP -1, NAME and DESC, as the row check
    // below shows.
    const int aktion = db->AddAction(70, 7000, 7000, -1, QStringLiteral("B1 pre-torque"), description);
    EXPECT_EQ(aktion, 901);
    EXPECT_TRUE(db->AddSequenceEntry(aktion, 3));
    // Stored as TOOL 4, PROGRAM 12, SEQ 2, BIT 5, STATION 3; filtering on SEQ = 2 keeps it apart
    // from the setup row with SEQ 1.
    EXPECT_TRUE(db->InsertToolAssignment(7000, 4, 12, 2, 5, 3));
    EXPECT_EQ(rows(QStringLiteral("select AKTION, BOLT, VAR1, VAR2, STEP, NAME from AKTION where AKTION = 901")),
              QStringList{QStringLiteral("901|70|7000|7000|-1|B1 pre-torque")});
    // Read through a raw statement so the blob is compared as bytes, with no text conversion.
    FbStatement desc(db->taGraficInterface(), QStringLiteral("select DESC from AKTION where AKTION = 901"));
    desc.execute();
    ASSERT_TRUE(desc.fetch());
    EXPECT_EQ(desc.blob(0), description); // the bytes as given
    EXPECT_EQ(rows(QStringLiteral("select ABLAUF from ABLAUF where AKTION = 901")), QStringList{QStringLiteral("3")});
    EXPECT_EQ(rows(QStringLiteral("select TOOL, PROGRAM, SEQ, BIT, STATION from AKTION_02 where VAR2 = 7000 and SEQ = 2")),
              QStringList{QStringLiteral("4|12|2|5|3")});

    // The job's actions as the editor loads them, descriptions as bytes.
    db->qryOperations().setParam(QStringLiteral("PART"), 7);
    db->qryOperations().reopen();
    ASSERT_TRUE(db->qryOperations().locate(QStringLiteral("AKTION"), 901));
    EXPECT_EQ(db->qryOperations().value(QStringLiteral("DESC")).toByteArray(), description);
    EXPECT_EQ(db->qryOperations().text(QStringLiteral("BOLTNAME")), QStringLiteral("B1"));
    EXPECT_EQ(db->qryOperations().integer(QStringLiteral("ABLAUF")), 3);
    EXPECT_TRUE(errors().isEmpty());
}

TEST_F(JobOperationsTest, AddActionAnswersZeroOnError)
{
    // A 40-character name makes the insert fail; AddAction then answers 0 and reports exactly one
    // error.
    EXPECT_EQ(db->AddAction(70, 7000, 7000, 0, QString(40, QLatin1Char('n')), QByteArray()), 0);
    EXPECT_EQ(errors().size(), 1);
}

TEST_F(JobOperationsTest, ToolAssignmentsOfTheJobAreListed)
{
    db->qryToolPrg().setParam(QStringLiteral("PART"), 7);
    db->qryToolPrg().reopen();
    // One row for each of job 7's two assignments, and the set cannot be edited.
    EXPECT_EQ(db->qryToolPrg().recordCount(), 2);
    EXPECT_TRUE(db->qryToolPrg().isReadOnly());
}

struct PropertyCase
{
    const char* name;
    const char* value;
    // Whether the pair is expected back after a save and load.
    bool stored;
};

// The case as the test list names it.
inline void PrintTo(const PropertyCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.name) << " = " << ::testing::PrintToString(c.value);
}

class TaskProperties : public JobOperationsTest, public ::testing::WithParamInterface<PropertyCase> {};

TEST_P(TaskProperties, AreStoredAsGivenExceptEmptyAndNull)
{
    const PropertyCase c = GetParam();
    const QString name = QString::fromUtf8(c.name);
    const QString value = QString::fromUtf8(c.value);
    // The fixed "other" entry checks that dropping the case's pair does not affect its neighbour.
    PropertyMap saved{{name, value}, {QStringLiteral("other"), QStringLiteral("1")}};
    ASSERT_TRUE(db->SaveTaskProperties(70, saved));
    PropertyMap loaded;
    ASSERT_TRUE(db->LoadTaskProperties(70, loaded));
    EXPECT_EQ(loaded.contains(name), c.stored);
    if (c.stored) {
        // Loaded values come back trimmed: "  value  " is read as "value".
        EXPECT_EQ(loaded.value(name), value.trimmed());
    }
    EXPECT_EQ(loaded.value(QStringLiteral("other")), QStringLiteral("1"));

    // Step -1 gets the case's pair and step 0 the fixed one; when the pair is dropped, step -1 has
    // nothing left and is absent from the loaded map.
    StepPropertyMap steps{{-1, {{name, value}}}, {0, {{QStringLiteral("other"), QStringLiteral("2")}}}};
    ASSERT_TRUE(db->SaveActionProperties(70, steps));
    StepPropertyMap back;
    ASSERT_TRUE(db->LoadActionProperties(70, back));
    EXPECT_EQ(back.contains(-1), c.stored);
    if (c.stored) {
        EXPECT_EQ(back[-1].value(name), value.trimmed());
    }
    EXPECT_EQ(back[0].value(QStringLiteral("other")), QStringLiteral("2"));
    EXPECT_TRUE(errors().isEmpty());
}

// Quotes, non-ASCII text and SQL-looking text are stored literally; an empty value and "(null)"
// are not stored; padding is trimmed on load.
INSTANTIATE_TEST_SUITE_P(Table, TaskProperties, ::testing::Values(
    PropertyCase{"torque", "12", true},
    PropertyCase{"operator's note", "it's \"fine\"", true},
    PropertyCase{"größe", "äöüß €", true},
    PropertyCase{"x'); delete from BOLT; --", "v", true},
    PropertyCase{"empty", "", false},
    PropertyCase{"null", "(null)", false},
    PropertyCase{"padded", "  value  ", true}));

TEST_F(JobOperationsTest, SavingPropertiesReplacesThoseOfTheTaskOnly)
{
    ASSERT_TRUE(db->SaveTaskProperties(70, {{QStringLiteral("a"), QStringLiteral("1")}}));
    ASSERT_TRUE(db->SaveTaskProperties(71, {{QStringLiteral("a"), QStringLiteral("2")}}));
    ASSERT_TRUE(db->SaveTaskProperties(70, {{QStringLiteral("b"), QStringLiteral("3")}}));
    // Saving task 70 again replaced its "a" with "b", while task 71's row stayed.
    EXPECT_EQ(rows(QStringLiteral("select TASK, NAME, VAL from TT_TASK_PARAMS order by TASK")),
              (QStringList{QStringLiteral("70|b|3"), QStringLiteral("71|a|2")}));
    ASSERT_TRUE(db->SaveActionProperties(70, {{0, {{QStringLiteral("a"), QStringLiteral("1")}}}}));
    ASSERT_TRUE(db->SaveActionProperties(70, {{1, {{QStringLiteral("c"), QStringLiteral("4")}}}}));
    // The second save for task 70 removed step 0 as well, so replacement covers the whole task,
    // not just the steps given.
    EXPECT_EQ(rows(QStringLiteral("select TASK, STEP, NAME, VAL from TT_ACTION_PARAMS")),
              QStringList{QStringLiteral("70|1|c|4")});
    EXPECT_TRUE(db->databaseModified());
}
