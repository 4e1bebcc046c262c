// The station check on the demo station with one damage of each kind made into it, the
// job checks it shares with the job editor's save, and "where used" of tools and programs.
#include "JobFixture.h"

#include "jobeditor/StationCheck.h"
#include "tools/ToolScript.h"
#include "tools/ToolUsage.h"

#include <QSet>

namespace {

using Kind = StationCheck::Kind;

// A finding counts as already known only when both its kind and its text match, so the same text
// under another kind counts as new; kind 3 with text "x" becomes "3|x".
QString key(const StationCheck::Item& item)
{
    return QStringLiteral("%1|%2").arg(int(item.kind)).arg(item.text);
}

} // namespace

class StationCheckTest : public JobTest
{
protected:
    // Runs the whole station check in the fixture's graphics-interface transaction; each call
    // reads the database as it stands at that moment.
    QList<StationCheck::Item> check() { return StationCheck::run(db->taGraficInterface()); }

    // The findings the damage added to those of the demo as built.
    QList<StationCheck::Item> added(const QList<StationCheck::Item>& before)
    {
        // Keys of the baseline findings. A fresh run's finding with one of these keys is dropped,
        // so a damage that only repeats a baseline finding word for word would go unseen.
        QSet<QString> known;
        for (const StationCheck::Item& item : before)
            known.insert(key(item));
        QList<StationCheck::Item> out;
        for (const StationCheck::Item& item : check())
            if (!known.contains(key(item)))
                out.append(item);
        return out;
    }

    // ASSERT_TRUE inside a void helper returns only from the helper, so a failed statement fails
    // the test but the caller goes on; the message adds the statement and the prompt texts joined
    // by '|'.
    void exec(const QString& sql, const QVariantList& params = {})
    {
        ASSERT_TRUE(db->runShowingErrors(sql, params)) << sql.toStdString() << prompt.texts().join(QLatin1Char('|')).toStdString();
    }

    // An operation that only one job uses, the job, and the operation's row in the job
    // editor's operations grid (its operations by number).
    struct OwnOperation
    {
        int operation = 0;
        int part = 0;
        // -1 stands for no row.
        int row = -1;
    };
    // The operation is the lowest-numbered one whose actions all sit on bolts of one job, and the
    // part is that job. The row counts that job's operations numbered below it that have an
    // AKTION_01 row; for operations 3, 5 and 8 with the own one 8, the row is 2. Callers assert
    // the operation is positive.
    OwnOperation ownOperation()
    {
        OwnOperation own;
        own.operation = scalar(QStringLiteral(
            "select min(A.VAR1) from AKTION A join BOLT B on B.BOLT = A.BOLT where A.VAR1 in "
            "(select A2.VAR1 from AKTION A2 join BOLT B2 on B2.BOLT = A2.BOLT group by A2.VAR1 "
            "having count(distinct B2.PART) = 1)"));
        own.part = scalar(QStringLiteral("select min(B.PART) from AKTION A join BOLT B on B.BOLT = A.BOLT where A.VAR1 = ?"),
                          {own.operation});
        own.row = scalar(QStringLiteral("select count(distinct A.VAR1) from AKTION A join BOLT B on B.BOLT = A.BOLT "
                                        "where B.PART = ? and A.VAR1 < ? and exists (select 1 from AKTION_01 O where O.VAR1 = A.VAR1)"),
                         {own.part, own.operation});
        return own;
    }
};

TEST_F(StationCheckTest, OneDamageOfEachKindIsFoundOnceInItsKindWithItsPlace)
{
    openDemo();
    const QList<StationCheck::Item> demo = check();
    // The demo as built holds no job its editor would refuse, nor any marker outside.
    for (const StationCheck::Item& item : demo)
        EXPECT_NE(item.kind, Kind::JobRefused) << item.text.toStdString();

    const OwnOperation own = ownOperation();
    ASSERT_GT(own.operation, 0);
    // The lowest bolt that has a marker row, and its job, for the marker case.
    const int bolt = scalar(QStringLiteral("select min(BOLT) from BOLTS_POSITION"));
    const int boltPart = scalar(QStringLiteral("select PART from BOLT where BOLT = ?"), {bolt});
    int gwkType = 0;
    // Keeps the first tool type, in FID order, whose script kindOf classifies as Gwk; the !gwkType
    // guard stops later matches from replacing it.
    for (const QVariant& id : column(QStringLiteral("select FID from TT_TOOLTYPE order by FID")))
        if (!gwkType && ToolScript::kindOf(column(QStringLiteral("select SCRIPT from TT_TOOLTYPE where FID = ?"), {id}).value(0).toString()) == ToolKind::Gwk)
            gwkType = id.toInt();
    ASSERT_GT(gwkType, 0);
    // Serves twice: as the source of the copied thumbnail for the empty job, and as the entry
    // whose picture is removed.
    const int pictured = scalar(QStringLiteral("select min(PART) from PART where NODE = 1 and THUMBNAIL is not null"));

    // Each case holds one damage, the kind and text fragment expected, and the place expected;
    // place fields left at 0, or -1 for the row, mean no place.
    struct Case
    {
        const char* name;
        std::function<void()> damage;
        Kind kind;
        QString fragment;
        int part = 0, bolt = 0, operationRow = -1, family = 0, tool = 0;
    };
    // T = 5 under T_MIN = 8 crosses the lower limit. The empty job copies NAME and THUMBNAIL from
    // the pictured job, so it has a picture and the assertion of exactly one new finding stays
    // true.
    const Case cases[] = {
        {"target below its lower limit",
         [&] { exec(QStringLiteral("update AKTION_01 set T = 5, T_MIN = 8, T_MAX = 0 where VAR1 = ?"), {own.operation}); },
         Kind::JobRefused, QStringLiteral("lies below"), own.part, 0, own.row},
        {"job without steps",
         [&] {
             exec(QStringLiteral("insert into PART (PART, SHORT, NAME, NODE, THUMBNAIL) "
                                 "select 9100, 'Leerer Job', NAME, 1, THUMBNAIL from PART where PART = ?"),
                  {pictured});
             exec(QStringLiteral("insert into SEQPART (PART, ROOT, SEQ, TYP) values (9100, 0, 99, 0)"));
         },
         Kind::JobWithoutSteps, QStringLiteral("Leerer Job"), 9100},
        {"tool program list without program",
         [&] { exec(QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT, PRG) values (19, ?, 'Neu', 'Neu', 0)"), {gwkType}); },
         Kind::ToolWithoutProgram, QStringLiteral("\"Neu\""), 0, 0, -1, 0, 19},
        {"marker outside the picture",
         [&] { exec(QStringLiteral("update BOLTS_POSITION set POS_X = 1.5 where BOLT = ?"), {bolt}); },
         Kind::Marker, QStringLiteral("outside the picture"), boltPart, bolt},
        {"masks of two families overlap",
         [&] { exec(QStringLiteral("insert into TOTALTYP (TOTALTYP, GENERIC, NAME, BARCODE) values (9200, 2, 'Doppelt', 'AM200-1234-S')")); },
         Kind::MaskOverlap, QStringLiteral("Doppelt"), 0, 0, -1, 1},
        {"family without model",
         [&] { exec(QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (9001, 'Ohne Modell')")); },
         Kind::FamilyWithoutModel, QStringLiteral("Ohne Modell"), 0, 0, -1, 9001},
        {"entry without picture",
         [&] { exec(QStringLiteral("update PART set THUMBNAIL = null where PART = ?"), {pictured}); },
         Kind::EntryWithoutPicture, QStringLiteral("has no picture"), pictured},
        {"a sequence step points at no action",
         [&] { exec(QStringLiteral("insert into ABLAUF (ABLAUF, AKTION) values (777, 999999)")); },
         Kind::PointsAtNothing, QStringLiteral("999999")},
    };
    // Every case reopens a fresh copy of demo.fdb, so the damages never pile up and each is
    // measured against the same demo baseline.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open(copyOf(QStringLiteral("demo.fdb"))));
        c.damage();
        const QList<StationCheck::Item> found = added(demo);
        // Exactly one new finding per damage; on failure the report of all the new ones is
        // printed.
        ASSERT_EQ(found.size(), 1) << StationCheck::report(found).toStdString();
        const StationCheck::Item& item = found.first();
        EXPECT_EQ(item.kind, c.kind) << item.text.toStdString();
        EXPECT_TRUE(item.text.contains(c.fragment)) << item.text.toStdString();
        EXPECT_EQ(item.part, c.part);
        EXPECT_EQ(item.bolt, c.bolt);
        EXPECT_EQ(item.operationRow, c.operationRow);
        EXPECT_EQ(item.family, c.family);
        EXPECT_EQ(item.tool, c.tool);
    }

    // An operation whose tool row lost its tool: the save refuses it, and the station tells it.
    ASSERT_TRUE(open(copyOf(QStringLiteral("demo.fdb"))));
    // Zeroes the tool of the SEQ 1 tool row whose VAR2 equals the own operation's number. The list
    // comparison also fixes the order: the refusal comes before the tool finding.
    exec(QStringLiteral("update AKTION_02 set TOOL = 0 where VAR2 = ? and SEQ = 1"), {own.operation});
    QList<Kind> kinds;
    for (const StationCheck::Item& item : added(demo))
        kinds << item.kind;
    EXPECT_EQ(kinds, (QList<Kind>{Kind::JobRefused, Kind::OperationWithoutTool}));
}

TEST_F(StationCheckTest, AStoredJobGivesTheProblemsTheJobEditorsSaveGives)
{
    openDemo();
    const OwnOperation own = ownOperation();
    // Limits crossed, a bolt without number, and a second final-torque step of one bolt.
    exec(QStringLiteral("update AKTION_01 set T = 5, T_MIN = 8, T_MAX = 4, A = -1 where VAR1 = ?"), {own.operation});
    // The job's lowest bolt loses its number; its first final-torque action (STEP 0) is copied
    // under a fresh generator id, so the bolt gets a second final-torque step.
    const int bolt = scalar(QStringLiteral("select min(BOLT) from BOLT where PART = ?"), {own.part});
    exec(QStringLiteral("update BOLT set SEQ = null where BOLT = ?"), {bolt});
    const int action = scalar(QStringLiteral("select min(A.AKTION) from AKTION A where A.BOLT = ? and A.STEP = 0"), {bolt});
    exec(QStringLiteral("insert into AKTION (AKTION, BOLT, NAME, STEP, VAR1, VAR2) "
                        "select gen_id(GEN_AKTION_ID, 1), BOLT, NAME, STEP, VAR1, VAR2 from AKTION where AKTION = ?"),
         {action});
    // Gives the highest-numbered action a sequence step, 900.
    exec(QStringLiteral("insert into ABLAUF (ABLAUF, AKTION) select 900, max(AKTION) from AKTION"));

    // The station's refusal lines for this job, in the order the check reports them.
    QStringList stationLines;
    for (const StationCheck::Item& item : check())
        if (item.kind == Kind::JobRefused && item.part == own.part)
            stationLines << item.text;
    ASSERT_FALSE(stationLines.isEmpty());

    // The job editor loads the same job. Its problems are formatted as "name (part): text", e.g.
    // "Job (12): ...", so station lines must match this format and order exactly.
    load(own.part);
    const QString name = column(QStringLiteral("select trim(SHORT) from PART where PART = ?"), {own.part}).value(0).toString();
    QStringList editorLines;
    for (const JobProblem& problem : model->CheckJob())
        editorLines << QStringLiteral("%1 (%2): %3").arg(name).arg(own.part).arg(problem.text);
    EXPECT_EQ(stationLines, editorLines);
}

TEST_F(StationCheckTest, WhereUsedListsEveryStepOfAToolAndAProgramWithTheFamiliesThatSelectTheJob)
{
    openDemo();
    FbTransaction& tr = db->taGraficInterface();
    // Every tool: the steps are those whose operation has a tool row with it.
    for (const QVariant& tool : column(QStringLiteral("select TOOL from TOOL order by TOOL"))) {
        SCOPED_TRACE(tool.toInt());
        // Builds one expected "part|bolt|step|seq" line per tool row naming this tool, using the
        // same format as the found lines; both lists are sorted, so only the set of lines,
        // counting duplicates, matters.
        QStringList expected = rows(QStringLiteral("select B.PART, A.BOLT, A.STEP, T.SEQ from AKTION_02 T join AKTION A on A.VAR2 = T.VAR2 "
                                                   "join BOLT B on B.BOLT = A.BOLT where T.TOOL = ?"),
                                    {tool});
        QStringList found;
        // stage is compared with AKTION.STEP and toolRow with the tool row's SEQ.
        for (const ToolUsage::Use& use : ToolUsage::ofTool(tr, tool.toInt()))
            found << QStringLiteral("%1|%2|%3|%4").arg(use.part).arg(use.bolt).arg(use.stage).arg(use.toolRow);
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected);
    }

    // Program 2 of tool 1 (M8 final) is used by the gearbox housing only, which family 2 selects
    // through its group "Getriebe GT-40".
    const QList<ToolUsage::Use> uses = ToolUsage::ofProgram(tr, 1, 2);
    ASSERT_FALSE(uses.isEmpty());
    QSet<QString> jobs;
    for (const ToolUsage::Use& use : uses) {
        jobs.insert(use.job);
        EXPECT_EQ(use.program, 2);
        EXPECT_EQ(use.stage, 0);
        EXPECT_EQ(use.families, QStringList{QStringLiteral("Getriebe GT-40: GT-40 links, GT-40 rechts")});
    }
    // All uses belong to one job, and jobLines must contain that job's text.
    EXPECT_EQ(jobs.size(), 1);
    EXPECT_TRUE(ToolUsage::jobLines(uses).contains(*jobs.begin()));
    // Tool 2 with program 2 has no uses at all, so the result is empty.
    EXPECT_TRUE(ToolUsage::ofProgram(tr, 2, 2).isEmpty());
}
