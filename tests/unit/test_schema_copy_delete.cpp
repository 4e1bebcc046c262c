// COPY_PART and DEL_GROUP of the base schema, run through the client layer on a copy of
// basic.fdb, both at the base level and after the editor's upgrade at open has added its
// objects (property tables, AKTION.DESC, AKTION_02.STATION).
#include "SchemaTestDb.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include <string>

namespace {

using Rows = SchemaTestDb::Rows;

// Wraps a Latin-1 C string as a QString so fixed statements can have their %1 filled in by arg().
QString sql(const char* text)
{
    return QString::fromLatin1(text);
}

/*
 * The catalog used below:
 *   top level: group 3 'Group' (SEQ 1), group 4 'Other group' (SEQ 2)
 *   group 3:   job 1 (SEQ 1), job 2 (SEQ 2), job 5 (SEQ 3), group 6 (SEQ 4)
 *   group 4:   job 1 (a reference)
 *   group 6:   job 7
 *   job 1: tasks 10, 11; actions 20 (task 10, pre-torque, operation 50), 21 (task 10,
 *          final, operation 51), 22 (task 11, final, operation 51); tool rows for 50 (two)
 *          and 51 (one)
 *   job 2: task 12; actions 30 (operation 51, shared with job 1), 31 (operation 52, its own)
 *   job 7: task 13 without actions
 *   family 1: 2, 4, 3, 1; family 2: 7, 1; barcodes of 1 (both families), 2 and 7
 */
class CatalogDb : public SchemaTestDb
{
public:
    // Opens basic.fdb through SchemaTestDb, passing the upgraded flag on, and writes the catalog
    // only when the base reports ok(). Each test asserts ok() before using the object.
    explicit CatalogDb(bool upgraded)
        : SchemaTestDb(QStringLiteral(OGE_PROGRAM_DIR "/basic.fdb"), upgraded), m_upgraded(upgraded)
    {
        // When opening fails, fill() is skipped so no statement runs on a failed connection. The
        // test then fails at its own ok() assertion.
        if (!ok())
            return;
        fill();
    }

    // Tests read this to check the property tables only when the upgraded schema has them.
    bool upgraded() const { return m_upgraded; }

    // The table name is spliced into the SQL text, so only fixed table names belong here.
    int countOf(const char* table) { return scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))); }

    // Everything a job holds, without ids: tasks with markers, actions with sequence entry
    // and operation, tool rows, properties.
    SchemaTestDb::TextRows jobContent(int part)
    {
        // Rows of every query are appended in a fixed order, with a "--" row after each query.
        // Because of the separator, an empty section, such as a task with no properties, cannot
        // merge with the next one, and rows that move between sections still make the comparison
        // fail.
        SchemaTestDb::TextRows all;
        // Each query text carries one %1, which is filled with the part id.
        auto add = [&](const QString& q) {
            for (auto& row : textRows(q.arg(part)))
                all.push_back(row);
            all.push_back({"--"});
        };
        // Task ids (BOLT) are left out, so a copy whose tasks have new ids compares equal to its
        // source when names, sequence and positions match.
        add(sql("select b.SEQ, b.NAME, b.POS_CTRL, p.POS_X, p.POS_Y, p.RATIO from BOLT b "
                "join BOLTS_POSITION p on p.BOLT = b.BOLT where b.PART = %1 order by b.SEQ"));
        // Actions come in ABLAUF order, each with its operation's values reached through VAR1.
        // Neither action ids nor operation ids are selected.
        add(sql("select q.ABLAUF, b.SEQ, a.STEP, a.NAME, o.NAME, o.T, o.T_MIN, o.T_MAX, o.A, o.A_MIN, "
                "o.A_MAX, o.VORSCHRIFT from AKTION a join BOLT b on b.BOLT = a.BOLT "
                "join ABLAUF q on q.AKTION = a.AKTION join AKTION_01 o on o.VAR1 = a.VAR1 "
                "where b.PART = %1 order by q.ABLAUF"));
        // Tool rows are found through the VAR2 values of the job's actions and labelled with the
        // name of the operation whose VAR1 equals that VAR2. For job 1, 'in' over 50, 51, 51
        // yields the two rows of 50 and the one of 51, sorted by name and then SEQ.
        add(sql("select o.NAME, t.TOOL, t.PROGRAM, t.SEQ, t.BIT from AKTION_02 t "
                "join AKTION_01 o on o.VAR1 = t.VAR2 where t.VAR2 in (select a.VAR2 from AKTION a "
                "join BOLT b on b.BOLT = a.BOLT where b.PART = %1) order by 1, 4"));
        // DESC, STATION and the TT_* tables exist only after the upgrade. At base level these
        // queries would fail, so they run only when m_upgraded is set.
        if (m_upgraded) {
            add(sql("select a.NAME, a.DESC from AKTION a join BOLT b on b.BOLT = a.BOLT "
                    "where b.PART = %1 order by a.NAME"));
            add(sql("select o.NAME, t.SEQ, t.STATION from AKTION_02 t join AKTION_01 o on o.VAR1 = t.VAR2 "
                    "where t.VAR2 in (select a.VAR2 from AKTION a join BOLT b on b.BOLT = a.BOLT "
                    "where b.PART = %1) order by 1, 2"));
            // Job properties are keyed straight by the part id. Task and action properties are
            // keyed by the BOLT id held in TASK, so they are joined to BOLT and sorted by the
            // task's SEQ instead of its id.
            add(sql("select NAME, VAL from TT_JOB_PARAMS where JOB = %1 order by NAME"));
            add(sql("select b.SEQ, p.NAME, p.VAL from TT_TASK_PARAMS p join BOLT b on b.BOLT = p.TASK "
                    "where b.PART = %1 order by 1, 2"));
            add(sql("select b.SEQ, p.STEP, p.NAME, p.VAL from TT_ACTION_PARAMS p "
                    "join BOLT b on b.BOLT = p.TASK where b.PART = %1 order by 1, 2, 3"));
        }
        return all;
    }

private:
    // Writes the catalog pictured above with explicit ids, putting parents before the rows that
    // name them, and adds the upgrade-only data last.
    void fill()
    {
        // keep generated ids away from the explicit ones
        for (const char* gen : {"GEN_PART_ID", "GEN_BOLT_ID", "GEN_AKTION_ID", "GEN_AKTION_01_ID"})
            scalar(QStringLiteral("select gen_id(%1, 100) from RDB$DATABASE").arg(QLatin1String(gen)));

        // Prepared once and executed for each entry, with IMAGE NULL, IMAGE_CRC 0 and EXTENDED 1.
        // The thumbnail is "BM-thumbnail-<id>", so the copy test can see that the thumbnail of job
        // 1 was carried over byte for byte.
        FbStatement part(tr(), sql("insert into PART (PART, SHORT, NAME, NODE, IMAGE, IMAGE_CRC, EXTENDED, "
                                   "THUMBNAIL) values (?, ?, ?, ?, NULL, 0, 1, ?)"));
        // node is 1 for the jobs 1, 2, 5 and 7 and 0 for the groups 3, 4 and 6.
        struct Entry { int id; const char* shortName; const char* picture; int node; };
        for (const Entry& e : {Entry{1, "Job", "pic1", 1}, Entry{2, "Second job", "pic2", 1},
                               Entry{3, "Group", "", 0}, Entry{4, "Other group", "", 0},
                               Entry{5, "Third job", "", 1}, Entry{6, "Subgroup", "", 0},
                               Entry{7, "Deep job", "pic7", 1}}) {
            part.setInt(0, e.id);
            part.setText(1, QString::fromLatin1(e.shortName));
            // The picture text goes into the NAME column; the copy test compares NAME between
            // source and copy.
            part.setText(2, QString::fromLatin1(e.picture));
            part.setInt(3, e.node);
            part.setBlob(4, QByteArray("BM-thumbnail-") + QByteArray::number(e.id));
            part.execute();
        }
        // Columns are PART, ROOT, SEQ, TYP. ROOT 0 is the top level, and the groups listed there
        // have TYP 1. Job 1 is listed twice, under groups 3 and 4, which the DEL_GROUP tests rely
        // on.
        for (const char* link : {"3, 0, 1, 1", "4, 0, 2, 1", "1, 3, 1, 0", "2, 3, 2, 0", "5, 3, 3, 0",
                                 "6, 3, 4, 0", "1, 4, 1, 0", "7, 6, 1, 0"})
            exec(QStringLiteral("insert into SEQPART (PART, ROOT, SEQ, TYP) values (%1)").arg(QLatin1String(link)));

        // Columns are BOLT, NAME, PART, SEQ, POS_CTRL: tasks 10 and 11 belong to job 1, task 12 to
        // job 2 and task 13 to job 7.
        for (const char* bolt : {"10, 'S1', 1, 1, 0", "11, 'S2', 1, 2, 3", "12, 'S1', 2, 1, 0", "13, 'S1', 7, 1, 0"})
            exec(QStringLiteral("insert into BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) values (%1)").arg(QLatin1String(bolt)));
        for (const char* pos : {"10, 0.25, 0.5, 20", "11, 0.75, 0.4, 25", "12, 0.5, 0.5, 20", "13, 0.1, 0.1, 20"})
            exec(QStringLiteral("insert into BOLTS_POSITION (BOLT, POS_X, POS_Y, RATIO) values (%1)").arg(QLatin1String(pos)));

        // Columns are VAR1, T, T_MIN, T_MAX, A, A_MIN, A_MAX, VORSCHRIFT, NAME for operations 50,
        // 51 and 52.
        for (const char* op : {"50, 10, 9, 11, 90, 80, 100, 1, 'M6'", "51, 20, 19, 21, 0, 0, 0, 0, 'M8'",
                               "52, 30, 29, 31, 45, 40, 50, 0, 'M10'"})
            exec(QStringLiteral("insert into AKTION_01 (VAR1, T, T_MIN, T_MAX, A, A_MIN, A_MAX, VORSCHRIFT, NAME) "
                                "values (%1)").arg(QLatin1String(op)));
        // Columns are VAR2, TOOL, PROGRAM, SEQ, BIT: two rows for 50 and one each for 51 and 52.
        // Job 1 uses 50 and 51, which is where the copy test's +3 comes from.
        for (const char* tool : {"50, 1, 5, 1, 2", "50, 2, 6, 2, 0", "51, 1, 7, 1, 0", "52, 3, 8, 1, 1"})
            exec(QStringLiteral("insert into AKTION_02 (VAR2, TOOL, PROGRAM, SEQ, BIT) values (%1)").arg(QLatin1String(tool)));
        // Columns are AKTION, BOLT, NAME, STEP, VAR1, VAR2, with VAR2 equal to VAR1 in every row.
        // Actions 21, 22 and 30 share operation 51 across jobs 1 and 2.
        for (const char* action : {"20, 10, 'S1 pre-torque', -1, 50, 50", "21, 10, 'S1 final torque', 0, 51, 51",
                                   "22, 11, 'S2 final torque', 0, 51, 51", "30, 12, 'S1 final torque', 0, 51, 51",
                                   "31, 12, 'S1 check torque', 1, 52, 52"})
            exec(QStringLiteral("insert into AKTION (AKTION, BOLT, NAME, STEP, VAR1, VAR2) values (%1)")
                     .arg(QLatin1String(action)));
        // The ABLAUF value is the position within a job, so the values 1 and 2 occur in both job 1
        // (actions 20–22) and job 2 (actions 30–31).
        for (const char* entry : {"1, 20", "2, 21", "3, 22", "1, 30", "2, 31"})
            exec(QStringLiteral("insert into ABLAUF (ABLAUF, AKTION) values (%1)").arg(QLatin1String(entry)));

        // Columns are GENERIC, PART, SEQ: family 1 orders 2, 4, 3, 1 and family 2 orders 7, 1.
        for (const char* member : {"1, 2, 1", "1, 4, 2", "1, 3, 3", "1, 1, 4", "2, 7, 1", "2, 1, 2"})
            exec(QStringLiteral("insert into PARTGROUP (GENERIC, PART, SEQ) values (%1)").arg(QLatin1String(member)));
        // Columns are PART, SEQ, CODE, GENERIC, so job 1 has a barcode in each of the two
        // families.
        for (const char* code : {"1, 1, 'A?', 1", "1, 1, 'B?', 2", "2, 1, 'C?', 1", "7, 1, 'D?', 2"})
            exec(QStringLiteral("insert into PARTCODE (PART, SEQ, CODE, GENERIC) values (%1)").arg(QLatin1String(code)));

        // A base-level catalog stops here, because the columns and tables written below do not
        // exist before the upgrade.
        if (!m_upgraded)
            return;
        // Only some tool rows get a STATION. The second row of operation 50 is left alone.
        exec(sql("update AKTION_02 set STATION = 3 where VAR2 = 50 and SEQ = 1"));
        exec(sql("update AKTION_02 set STATION = 4 where VAR2 = 51"));
        exec(sql("update AKTION set DESC = 'first step' where AKTION = 20"));
        exec(sql("update AKTION set DESC = 'second step' where AKTION = 21"));
        // Job properties go to jobs 1 and 2 and task properties to tasks 10–12. Action properties
        // are keyed by task and STEP, matching actions 20 (-1) and 21 (0) of task 10 and action 31
        // (1) of task 12.
        for (const char* p : {"1, 'colour', 'red'", "2, 'colour', 'blue'"})
            exec(QStringLiteral("insert into TT_JOB_PARAMS values (%1)").arg(QLatin1String(p)));
        for (const char* p : {"10, 'length', '12'", "11, 'length', '16'", "12, 'length', '20'"})
            exec(QStringLiteral("insert into TT_TASK_PARAMS values (%1)").arg(QLatin1String(p)));
        for (const char* p : {"10, -1, 'speed', 'slow'", "10, 0, 'speed', 'fast'", "12, 1, 'speed', 'slow'"})
            exec(QStringLiteral("insert into TT_ACTION_PARAMS values (%1)").arg(QLatin1String(p)));
    }

    // Chooses both the upgrade-only part of fill() and the extra sections of jobContent().
    bool m_upgraded;
};

// Runs COPY_PART with the source id and the new short name and reads the output DEST_PART by name.
// It gives -1 only when no row comes back; a missing source is expected to return a row holding 0.
int copyPart(SchemaTestDb& db, int source, const QString& name)
{
    FbStatement st(db.tr(), sql("execute procedure COPY_PART(?, ?)"));
    st.setInt(0, source);
    st.setText(1, name);
    st.execute();
    return st.fetch() ? st.integer(QStringLiteral("DEST_PART")) : -1;
}

// The bool parameter is the upgraded flag, so each test runs once on the base schema and once on
// the upgraded one.
class CopyPart : public ::testing::TestWithParam<bool>
{
};

TEST_P(CopyPart, JobCopyHasItsOwnRowsForTheWholeContent)
{
    CatalogDb db(GetParam());
    ASSERT_TRUE(db.ok());
    // Captured before the copy, to compare both the copy and the untouched source against it.
    const auto sourceContent = db.jobContent(1);
    const int operationsBefore = db.countOf("AKTION_01");
    const int toolRowsBefore = db.countOf("AKTION_02");

    const int copy = copyPart(db, 1, QStringLiteral("Job copy"));
    // Ids 1–7 are taken by the fixed parts, so the copy must have a larger id.
    ASSERT_GT(copy, 7);

    // SHORT takes the given name, while NAME, NODE, IMAGE_CRC and EXTENDED must match part 1.
    EXPECT_EQ(db.text(QStringLiteral("select SHORT from PART where PART = %1").arg(copy)), QStringLiteral("Job copy"));
    EXPECT_EQ(db.textRows(QStringLiteral("select NAME, NODE, IMAGE_CRC, EXTENDED from PART where PART = %1").arg(copy)),
              db.textRows(sql("select NAME, NODE, IMAGE_CRC, EXTENDED from PART where PART = 1")));
    {
        FbStatement st(db.tr(), QStringLiteral("select THUMBNAIL from PART where PART = %1").arg(copy));
        st.execute();
        ASSERT_TRUE(st.fetch());
        EXPECT_EQ(st.blob(0), QByteArray("BM-thumbnail-1"));
    }
    // the caller lists the copy; the procedure does not
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from SEQPART where PART = %1 or ROOT = %1").arg(copy)), 0);

    // jobContent leaves out ids, so equality means the same tasks, actions, tool rows and
    // properties stored under new ids.
    EXPECT_EQ(db.jobContent(copy), sourceContent);
    EXPECT_EQ(db.jobContent(1), sourceContent);

    // new operations (VAR2 = VAR1), shared with nothing
    EXPECT_EQ(db.countOf("AKTION_01"), operationsBefore + 2);
    // Job 1 uses operations 50 and 51, giving two new operations and 2 + 1 = 3 new tool rows.
    EXPECT_EQ(db.countOf("AKTION_02"), toolRowsBefore + 3);
    // Expected {2, 3, 0, 3}: the three copied actions use two distinct operations (copies of 50
    // and 51, with the latter shared within the copy), all have VAR2 = VAR1, none points at 50, 51
    // or 52, and there are three in all.
    EXPECT_EQ(db.rows(QStringLiteral("select count(distinct a.VAR1), sum(case when a.VAR2 = a.VAR1 then 1 else 0 end), "
                                     "sum(case when a.VAR1 in (50, 51, 52) then 1 else 0 end), count(*) "
                                     "from AKTION a join BOLT b on b.BOLT = a.BOLT where b.PART = %1").arg(copy)),
              (Rows{{2, 3, 0, 3}}));
    // The copy's tasks have new ids rather than reusing 10 and 11.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from BOLT where PART = %1 and BOLT in (10, 11)").arg(copy)), 0);

    // independent: deleting the source for good leaves the copy whole
    db.exec(sql("execute procedure DEL_GROUP(1, 3, 0)"));
    db.exec(sql("execute procedure DEL_GROUP(1, 4, 0)"));
    db.exec(sql("execute procedure DEL_GROUP(1, -1, 1)"));
    EXPECT_EQ(db.scalar(sql("select count(*) from PART where PART = 1")), 0);
    // The copy still matches the content captured earlier, so the deletion touched none of its
    // rows.
    EXPECT_EQ(db.jobContent(copy), sourceContent);
}

TEST_P(CopyPart, GroupCopyListsTheSameMembers)
{
    CatalogDb db(GetParam());
    ASSERT_TRUE(db.ok());
    const int partsBefore = db.countOf("PART");
    const int boltsBefore = db.countOf("BOLT");

    // Copying group 3 should add one PART row and list the same four members under it, duplicating
    // none of them.
    const int copy = copyPart(db, 3, QStringLiteral("Group copy"));
    ASSERT_GT(copy, 7);

    // Each member keeps its SEQ and is listed with TYP 0 under the copy.
    EXPECT_EQ(db.rows(QStringLiteral("select PART, SEQ, TYP from SEQPART where ROOT = %1 order by SEQ").arg(copy)),
              (Rows{{1, 1, 0}, {2, 2, 0}, {5, 3, 0}, {6, 4, 0}}));
    // The procedure does not list the copy itself anywhere.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from SEQPART where PART = %1").arg(copy)), 0);
    EXPECT_EQ(db.rows(QStringLiteral("select NODE from PART where PART = %1").arg(copy)), (Rows{{0}}));
    EXPECT_EQ(db.countOf("PART"), partsBefore + 1);
    EXPECT_EQ(db.countOf("BOLT"), boltsBefore);
    // The source group's listing is left unchanged.
    EXPECT_EQ(db.rows(sql("select PART, SEQ from SEQPART where ROOT = 3 order by SEQ")),
              (Rows{{1, 1}, {2, 2}, {5, 3}, {6, 4}}));
}

TEST_P(CopyPart, MissingSourceGivesZeroAndCreatesNothing)
{
    CatalogDb db(GetParam());
    ASSERT_TRUE(db.ok());
    const int partsBefore = db.countOf("PART");
    // A source that does not exist gives DEST_PART 0 and adds no PART row.
    EXPECT_EQ(copyPart(db, 999, QStringLiteral("Nothing")), 0);
    EXPECT_EQ(db.countOf("PART"), partsBefore);
}

// Names the two instances BaseLevel and Upgraded instead of by index.
INSTANTIATE_TEST_SUITE_P(Schema, CopyPart, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Upgraded" : "BaseLevel"); });

// ------------------------------------------------------------------ DEL_GROUP

class DelGroup : public ::testing::TestWithParam<bool>
{
};

// Job 1 is also listed under group 4, so removing it from group 3 drops only that listing,
// whatever the cascade flag. Group 3's later members close up, from SEQ 2, 3, 4 to 1, 2, 3.
TEST_P(DelGroup, LinkOnlyRemovesTheListingAndKeepsTheContent)
{
    // A fresh catalog is built for each cascade value so the second run starts from the full
    // catalog. SCOPED_TRACE marks failures with the value.
    for (int cascade : {0, 1}) {
        SCOPED_TRACE(cascade);
        CatalogDb db(GetParam());
        ASSERT_TRUE(db.ok());
        const auto content = db.jobContent(1);
        const auto families = db.rows(sql("select GENERIC, PART, SEQ from PARTGROUP order by 1, 2"));

        db.exec(QStringLiteral("execute procedure DEL_GROUP(1, 3, %1)").arg(cascade));

        EXPECT_EQ(db.rows(sql("select PART, SEQ from SEQPART where ROOT = 3 order by SEQ")),
                  (Rows{{2, 1}, {5, 2}, {6, 3}}));
        EXPECT_EQ(db.rows(sql("select ROOT, SEQ from SEQPART where PART = 1")), (Rows{{4, 1}}));
        EXPECT_EQ(db.jobContent(1), content);
        EXPECT_EQ(db.rows(sql("select GENERIC, PART, SEQ from PARTGROUP order by 1, 2")), families);
    }
}

TEST_P(DelGroup, EntryCutIntoRecycleBinComesBackWhole)
{
    CatalogDb db(GetParam());
    ASSERT_TRUE(db.ok());
    const auto content = db.jobContent(2);

    // Even with cascade 1, removing job 2 from its only group leaves it listed nowhere rather than
    // deleting it; the query shows 2 as the only unlisted part.
    db.exec(sql("execute procedure DEL_GROUP(2, 3, 1)"));
    EXPECT_EQ(db.rows(sql("select p.PART from PART p where not exists (select PART from SEQPART s "
                          "where s.PART = p.PART) order by 1")),
              (Rows{{2}}));
    EXPECT_EQ(db.jobContent(2), content);

    // Parameters are ROOT 4, PART 2, NEW_SEQ 0. Together with the insert at SEQ 0, this puts job 2
    // back at the front of group 4: expected (2, 1), (1, 2), with its content intact.
    db.exec(sql("execute procedure CHANGE_SEQ(4, 2, 0)"));
    db.exec(sql("insert into SEQPART (PART, ROOT, SEQ, TYP) values (2, 4, 0, 0)"));
    EXPECT_EQ(db.rows(sql("select PART, SEQ from SEQPART where ROOT = 4 order by SEQ")), (Rows{{2, 1}, {1, 2}}));
    EXPECT_EQ(db.jobContent(2), content);
}

TEST_P(DelGroup, CascadeFromRecycleBinDeletesMembersListedNowhereElse)
{
    CatalogDb db(GetParam());
    ASSERT_TRUE(db.ok());
    const auto keptContent = db.jobContent(1);

    db.exec(sql("execute procedure DEL_GROUP(3, 0, 0)")); // cut group 3: recycle bin
    // Group 4 closes up to SEQ 1 at the top level once group 3 is cut.
    EXPECT_EQ(db.rows(sql("select PART, SEQ from SEQPART where ROOT = 0")), (Rows{{4, 1}}));
    // ROOT -1 with cascade 1 deletes group 3 and, recursively, every member not listed anywhere
    // else.
    db.exec(sql("execute procedure DEL_GROUP(3, -1, 1)"));

    // group 3, jobs 2 and 5, subgroup 6 and its job 7 are gone; job 1 stays under group 4
    EXPECT_EQ(db.rows(sql("select PART from PART order by PART")), (Rows{{1}, {4}}));
    EXPECT_EQ(db.rows(sql("select PART, ROOT, SEQ from SEQPART order by ROOT, PART")), (Rows{{4, 0, 1}, {1, 4, 1}}));
    EXPECT_EQ(db.jobContent(1), keptContent);
    // Only the tasks, positions, actions and sequence entries of job 1 survive.
    EXPECT_EQ(db.rows(sql("select BOLT from BOLT order by 1")), (Rows{{10}, {11}}));
    EXPECT_EQ(db.rows(sql("select BOLT from BOLTS_POSITION order by 1")), (Rows{{10}, {11}}));
    EXPECT_EQ(db.rows(sql("select AKTION from AKTION order by 1")), (Rows{{20}, {21}, {22}}));
    EXPECT_EQ(db.rows(sql("select AKTION from ABLAUF order by 1")), (Rows{{20}, {21}, {22}}));
    // operation 51 is still used by job 1; 52 was job 2's alone
    EXPECT_EQ(db.rows(sql("select VAR1 from AKTION_01 order by 1")), (Rows{{50}, {51}}));
    EXPECT_EQ(db.rows(sql("select VAR2 from AKTION_02 order by 1")), (Rows{{50}, {50}, {51}}));
    // family positions closed up, barcodes of deleted entries gone
    EXPECT_EQ(db.rows(sql("select GENERIC, PART, SEQ from PARTGROUP order by 1, 3")),
              (Rows{{1, 4, 1}, {1, 1, 2}, {2, 1, 1}}));
    EXPECT_EQ(db.rows(sql("select PART, GENERIC from PARTCODE order by 2")), (Rows{{1, 1}, {1, 2}}));
    // The property rows of the deleted job 2 and its task 12 are removed along with it.
    if (db.upgraded()) {
        EXPECT_EQ(db.rows(sql("select JOB from TT_JOB_PARAMS")), (Rows{{1}}));
        EXPECT_EQ(db.rows(sql("select TASK from TT_TASK_PARAMS order by 1")), (Rows{{10}, {11}}));
        EXPECT_EQ(db.rows(sql("select TASK, STEP from TT_ACTION_PARAMS order by 1, 2")), (Rows{{10, -1}, {10, 0}}));
    }
}

TEST_P(DelGroup, WithoutCascadeMembersGoToRecycleBin)
{
    CatalogDb db(GetParam());
    ASSERT_TRUE(db.ok());
    const auto content = db.jobContent(2);

    // Cut to the recycle bin, then deleted with ROOT -1 and cascade 0.
    db.exec(sql("execute procedure DEL_GROUP(3, 0, 0)"));
    db.exec(sql("execute procedure DEL_GROUP(3, -1, 0)"));

    // Only group 3 is deleted. Jobs 2 and 5 and group 6 lose their listing, but group 6 keeps job
    // 7 listed under it.
    EXPECT_EQ(db.rows(sql("select PART from PART order by PART")), (Rows{{1}, {2}, {4}, {5}, {6}, {7}}));
    EXPECT_EQ(db.rows(sql("select PART, ROOT, SEQ from SEQPART order by ROOT, PART")),
              (Rows{{4, 0, 1}, {1, 4, 1}, {7, 6, 1}}));
    EXPECT_EQ(db.jobContent(2), content);
    // Group 3 leaves family 1, and job 1 moves up from SEQ 4 to 3.
    EXPECT_EQ(db.rows(sql("select GENERIC, PART, SEQ from PARTGROUP order by 1, 3")),
              (Rows{{1, 2, 1}, {1, 4, 2}, {1, 1, 3}, {2, 7, 1}, {2, 1, 2}}));
}

TEST_P(DelGroup, DeletingListedJobForGoodRemovesItsListingsAndKeepsSharedOperation)
{
    CatalogDb db(GetParam());
    ASSERT_TRUE(db.ok());
    const auto otherContent = db.jobContent(2);

    // Deletes job 1 while it is still listed under groups 3 and 4.
    db.exec(sql("execute procedure DEL_GROUP(1, -1, 1)"));

    EXPECT_EQ(db.scalar(sql("select count(*) from SEQPART where PART = 1")), 0);
    // Both listings are removed, and group 3's remaining members close up.
    EXPECT_EQ(db.rows(sql("select PART, SEQ from SEQPART where ROOT = 3 order by SEQ")),
              (Rows{{2, 1}, {5, 2}, {6, 3}}));
    // Operation 50 belonged only to job 1 and goes, together with its two tool rows. Operation 51
    // stays because action 30 of job 2 uses it.
    EXPECT_EQ(db.rows(sql("select VAR1 from AKTION_01 order by 1")), (Rows{{51}, {52}}));
    EXPECT_EQ(db.rows(sql("select VAR2 from AKTION_02 order by 1")), (Rows{{51}, {52}}));
    EXPECT_EQ(db.jobContent(2), otherContent);
    // Job 1 was last in both families, so removing it leaves the other positions unchanged.
    EXPECT_EQ(db.rows(sql("select GENERIC, PART, SEQ from PARTGROUP order by 1, 3")),
              (Rows{{1, 2, 1}, {1, 4, 2}, {1, 3, 3}, {2, 7, 1}}));
}

// Names the two instances BaseLevel and Upgraded instead of by index.
INSTANTIATE_TEST_SUITE_P(Schema, DelGroup, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Upgraded" : "BaseLevel"); });

} // namespace
