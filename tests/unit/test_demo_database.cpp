// The demo station database that the build leaves beside the program: it opens through the
// session with nothing to say but the barcode overlap it carries on purpose, the open
// upgrades and cleans it, and its content is consistent.
#include "SessionFixture.h"

#include "pictures/Bmp16.h"
#include "firebird/FbStatement.h"
#include "station/SchemaUpgrade.h"
#include "base/Translation.h"

#include <QColor>
#include <QRegularExpression>
#include <QSet>

namespace {

const char* const demoName = "demo.fdb";

// Runs one statement and returns the first column of its first row, or -1 when no row comes back;
// a count(*) query always yields a row, and a -1 fails both the EXPECT_EQ against 0 and every
// EXPECT_GE against a minimum of at least 1.
int scalar(FbTransaction& tr, const QString& sql)
{
    FbStatement st(tr, sql);
    st.execute();
    return st.fetch() ? st.integer(0) : -1;
}

// Each query counts the rows that break one rule of the demo content.
struct Rule {
    // Streamed into the failing EXPECT_EQ so the report names the broken rule instead of only
    // showing a nonzero count.
    const char* what;
    const char* sql;
};

// The position rules share one pattern: per group, minimum 1, maximum equal to the count and
// distinct count equal to the count together mean exactly 1..n; positions 1,2,4 give N=3 and HI=4,
// positions 1,1,2 give D=2 against N=3, and both are counted. The multi-part rules add several
// subcounts in a select from RDB$DATABASE, Firebird's one-row table, so each returns a single sum.
const Rule consistencyRules[] = {
    {"SEQPART positions 1..n per parent",
     "select count(*) from (select ROOT, count(*) N, min(SEQ) LO, max(SEQ) HI, count(distinct SEQ) D "
     "from SEQPART group by ROOT) where LO <> 1 or HI <> N or D <> N"},
    {"PARTGROUP positions 1..n per family",
     "select count(*) from (select GENERIC, count(*) N, min(SEQ) LO, max(SEQ) HI, count(distinct SEQ) D "
     "from PARTGROUP group by GENERIC) where LO <> 1 or HI <> N or D <> N"},
    {"PARTCODE positions 1..n per member and family",
     "select count(*) from (select PART, GENERIC, count(*) N, max(SEQ) HI from PARTCODE group by PART, GENERIC) "
     "where HI <> N"},
    {"BOLT.SEQ 1..n per job",
     "select count(*) from (select PART, count(*) N, min(SEQ) LO, max(SEQ) HI, count(distinct SEQ) D "
     "from BOLT group by PART) where LO <> 1 or HI <> N or D <> N"},
    {"links to existing entries",
     "select count(*) from SEQPART s where not exists (select 1 from PART p where p.PART = s.PART) "
     "or (s.ROOT <> 0 and not exists (select 1 from PART p where p.PART = s.ROOT and p.NODE = 0))"},
    {"bolts of existing jobs",
     "select count(*) from BOLT b where not exists (select 1 from PART p where p.PART = b.PART and p.NODE = 1)"},
    {"every bolt has a marker inside the picture with RATIO 20",
     "select count(*) from BOLT b where not exists (select 1 from BOLTS_POSITION p where p.BOLT = b.BOLT "
     "and p.RATIO = 20 and p.POS_X > 0 and p.POS_X < 1 and p.POS_Y > 0 and p.POS_Y < 1)"},
    {"every action belongs to a bolt",
     "select count(*) from AKTION a where not exists (select 1 from BOLT b where b.BOLT = a.BOLT)"},
    {"every action has exactly one sequence entry",
     "select count(*) from AKTION a where (select count(*) from ABLAUF q where q.AKTION = a.AKTION) <> 1"},
    {"sequence entries of existing actions",
     "select count(*) from ABLAUF q where not exists (select 1 from AKTION a where a.AKTION = q.AKTION)"},
    {"step numbers 1..m per job",
     "select count(*) from (select b.PART, count(*) N, min(q.ABLAUF) LO, max(q.ABLAUF) HI, "
     "count(distinct q.ABLAUF) D from ABLAUF q join AKTION a on a.AKTION = q.AKTION "
     "join BOLT b on b.BOLT = a.BOLT group by b.PART) where LO <> 1 or HI <> N or D <> N"},
    {"VAR2 = VAR1 and target values exist",
     "select count(*) from AKTION a where a.VAR2 is distinct from a.VAR1 "
     "or not exists (select 1 from AKTION_01 o where o.VAR1 = a.VAR1)"},
    {"action name is the bolt label and the stage",
     "select count(*) from AKTION a join BOLT b on b.BOLT = a.BOLT where a.NAME is distinct from "
     "b.NAME || ' ' || case a.STEP when -1 then 'pre-torque' when 0 then 'final torque' "
     "when 1 then 'check torque' end"},
    {"plausible target values",
     "select count(*) from AKTION_01 where not (T > 0 and T_MIN <= T and T <= T_MAX "
     "and A_MIN <= A and A <= A_MAX and A_MAX <= 720)"},
    {"every action has a tightening tool row",
     "select count(*) from AKTION a where not exists (select 1 from AKTION_02 t where t.VAR2 = a.VAR2 and t.SEQ = 1)"},
    {"tool rows: role 1 or 2, at most one of each per operation",
     "select count(*) from (select VAR2, SEQ, count(*) N from AKTION_02 group by VAR2, SEQ) "
     "where SEQ not in (1, 2) or N > 1"},
    {"tool rows reference tools",
     "select count(*) from AKTION_02 t where not exists (select 1 from TOOL w where w.TOOL = t.TOOL)"},
    {"tool rows of GWK tools reference programs of that tool",
     "select count(*) from AKTION_02 t join TOOL w on w.TOOL = t.TOOL join TT_TOOLTYPE y on y.FID = w.TYP "
     "where upper(cast(y.SCRIPT as varchar(200))) starting with 'TYPE=GWK' "
     "and not exists (select 1 from GWK g where g.TOOL = t.TOOL and g.PROGRAM = t.PROGRAM)"},
    {"tools have existing types", "select count(*) from TOOL w where not exists (select 1 from TT_TOOLTYPE y where y.FID = w.TYP)"},
    {"parameter values reference parameters and tools",
     "select count(*) from TT_VALUES v where not exists (select 1 from TT_PARAMS p where p.FID = v.PARAMID) "
     "or not exists (select 1 from TOOL w where w.TOOL = v.TOOL_ID)"},
    {"parameter types are known",
     "select count(*) from TT_PARAMS where PARAMTYPE not in "
     "('Boolean', 'Currency', 'DateTime', 'Float', 'Integer', 'Smallint', 'String')"},
    {"GWK programs of existing tools", "select count(*) from GWK g where not exists (select 1 from TOOL w where w.TOOL = g.TOOL)"},
    {"properties of existing jobs and bolts",
     "select (select count(*) from TT_JOB_PARAMS j where not exists (select 1 from PART p where p.PART = j.JOB)) "
     "+ (select count(*) from TT_TASK_PARAMS t where not exists (select 1 from BOLT b where b.BOLT = t.TASK)) "
     "+ (select count(*) from TT_ACTION_PARAMS t where not exists (select 1 from BOLT b where b.BOLT = t.TASK)) "
     "from RDB$DATABASE"},
    {"models, members and barcodes of existing families",
     "select (select count(*) from TOTALTYP t where not exists (select 1 from FT_FAMILIES f where f.GENERIC = t.GENERIC)) "
     "+ (select count(*) from PARTGROUP g where not exists (select 1 from PART p where p.PART = g.PART)) "
     "+ (select count(*) from PARTCODE c where not exists (select 1 from PARTGROUP g where g.PART = c.PART "
     "and g.GENERIC = c.GENERIC)) from RDB$DATABASE"},
    {"every entry has a stored picture", "select count(*) from PART where THUMBNAIL is null"},
};

// Content that must be there (at least `minimum` rows).
struct Presence {
    // Printed on failure so the missing kind of content is named.
    const char* what;
    const char* sql;
    // Lower bound only; the demo may hold more rows than this.
    int minimum;
};

// Recycle-bin entries are parts with no SEQPART row, and references are parts listed more than
// once in SEQPART. The step check counts distinct STEP values, so a minimum of 3 needs at least
// three different stages among the actions, not three actions.
const Presence presences[] = {
    {"jobs in the catalog",
     "select count(*) from PART p where p.NODE = 1 and exists (select 1 from SEQPART s where s.PART = p.PART)", 12},
    {"entries in the recycle bin",
     "select count(*) from PART p where not exists (select 1 from SEQPART s where s.PART = p.PART)", 1},
    {"nested groups",
     "select count(*) from SEQPART s join PART c on c.PART = s.PART join PART r on r.PART = s.ROOT "
     "where c.NODE = 0 and r.NODE = 0", 1},
    {"references (an entry listed twice)",
     "select count(*) from (select PART from SEQPART group by PART having count(*) > 1)", 1},
    {"families", "select count(*) from FT_FAMILIES", 3},
    {"families with models, members and barcodes",
     "select count(*) from FT_FAMILIES f where exists (select 1 from TOTALTYP t where t.GENERIC = f.GENERIC) "
     "and exists (select 1 from PARTGROUP g where g.GENERIC = f.GENERIC)", 3},
    {"member barcodes", "select count(*) from PARTCODE", 1},
    {"pre-torque, final-torque and check-torque steps", "select count(distinct STEP) from AKTION", 3},
    {"rework tool rows", "select count(*) from AKTION_02 where SEQ = 2", 1},
    {"tool rows with a socket of the tray", "select count(*) from AKTION_02 where BIT > 0", 1},
    {"bolts with a position sensor", "select count(*) from BOLT where POS_CTRL between 1 and 32", 1},
    {"GWK programs", "select count(*) from GWK", 4},
    {"parameter values", "select count(*) from TT_VALUES", 10},
    {"job properties", "select count(*) from TT_JOB_PARAMS", 1},
    {"task properties", "select count(*) from TT_TASK_PARAMS", 1},
    {"action properties", "select count(*) from TT_ACTION_PARAMS", 1},
};

} // namespace

// The base SetUp runs before copyOf, so what it prepares is in place when the copy is made; each
// test then works on its own fresh copy in path, and the upgrading opens never alter the file the
// build left.
class DemoDatabaseTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        path = copyOf(QString::fromLatin1(demoName));
    }

    // Transaction of the opened session; every test that calls it first asserts that open(path)
    // succeeded.
    FbTransaction& tr() { return db->taGraficInterface(); }

    QString path;
};

// Opens the copy through a bare connection rather than the session, so no upgrade or cleanup runs
// and the shipped state is visible: the procedure COPY_FAMILY still exists, the columns
// AKTION.DESC and AKTION_02.STATION are missing, tool types 6..9 are absent, the SALTUS type is
// present, and orphaned SEQPART, PARTGROUP and AKTION_02 rows exist. The next test expects each of
// these points reversed after a session open.
TEST_F(DemoDatabaseTest, IsOfAnOlderLevelWithOrphansBeforeTheFirstOpen)
{
    FbConnection raw;
    raw.setDatabaseName(path);
    raw.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    raw.open();
    FbTransaction& t = raw.defaultTransaction();
    t.start();
    // Binds the started transaction so each catalog or data check fits on one line.
    const auto count = [&](const char* sql) { return scalar(t, QString::fromLatin1(sql)); };
    EXPECT_EQ(count("select count(*) from RDB$PROCEDURES where RDB$PROCEDURE_NAME = 'COPY_FAMILY'"), 1);
    EXPECT_EQ(count("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'AKTION' and RDB$FIELD_NAME = 'DESC'"), 0);
    EXPECT_EQ(count("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'AKTION_02' and RDB$FIELD_NAME = 'STATION'"), 0);
    EXPECT_EQ(count("select count(*) from TT_TOOLTYPE where FID between 6 and 9"), 0);
    EXPECT_EQ(count("select count(*) from TT_TOOLTYPE where NAME = 'SALTUS'"), 1);
    EXPECT_GT(count("select count(*) from SEQPART s where not exists (select 1 from PART p where p.PART = s.PART)"), 0);
    EXPECT_GT(count("select count(*) from PARTGROUP g where not exists (select 1 from PART p where p.PART = g.PART)"), 0);
    EXPECT_GT(count("select count(*) from AKTION_02 t where not exists (select 1 from AKTION a where a.VAR2 = t.VAR2)"), 0);
    // Commits and closes before the fixture ends, so the bare connection releases the file.
    t.commit();
    raw.close();
}

TEST_F(DemoDatabaseTest, OpensWithOnlyTheBarcodeWarningAndIsUpgradedAndCleaned)
{
    // The joined prompt texts are printed on failure, so an unexpected message is visible even
    // when the open fails.
    ASSERT_TRUE(open(path)) << prompt.texts().join('|').toStdString();
    ASSERT_EQ(prompt.shown().size(), 1) << prompt.texts().join('|').toStdString();
    EXPECT_EQ(prompt.shown().first().kind, ScriptedPrompt::Kind::Warning);
    const QString warning = prompt.shown().first().text;
    EXPECT_TRUE(warning.startsWith(_("identical barcodes:"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("'AM200-____-S'"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("'AM200-9___-S'"))) << warning.toStdString();
    // Expected false after the open, even though the open changed both the schema and the data.
    EXPECT_FALSE(db->databaseModified());

    // Checks the catalog through the same session; each expectation is the reverse of one pre-open
    // check.
    SchemaUpgrade probe(*db);
    EXPECT_FALSE(probe.ProcedureExists(QStringLiteral("COPY_FAMILY")));
    EXPECT_TRUE(probe.ColumnExists(QStringLiteral("AKTION"), QStringLiteral("DESC")));
    EXPECT_TRUE(probe.ColumnExists(QStringLiteral("AKTION_02"), QStringLiteral("STATION")));
    // The four tool types with FID 6..9 have been added, and SALTUS is gone.
    EXPECT_EQ(scalar(tr(), QStringLiteral("select count(*) from TT_TOOLTYPE where FID between 6 and 9")), 4);
    EXPECT_EQ(scalar(tr(), QStringLiteral("select count(*) from TT_TOOLTYPE where NAME = 'SALTUS'")), 0);
    // The vanished member of family 2 was taken out and the gap closed.
    EXPECT_EQ(scalar(tr(), QStringLiteral("select count(*) from PARTGROUP where GENERIC = 2")), 2);

    // Texts went through the code page: the umlaut arrives as one character.
    FbStatement name(tr(), QStringLiteral("select SHORT from PART where PART = 1006"));
    name.execute();
    ASSERT_TRUE(name.fetch());
    // Compared with a literal containing the umlaut, so a text decoded byte by byte would be
    // longer and fail.
    EXPECT_EQ(name.text(0), QStringLiteral("Getriebegehäuse"));

    // A second open has nothing more to clean or add; only the warning again.
    prompt.clear();
    // The prompts were cleared just before, so only those of this second open are counted; a
    // cleanup or addition still pending would add a message to the single barcode warning.
    ASSERT_TRUE(open(path));
    EXPECT_EQ(prompt.shown().size(), 1) << prompt.texts().join('|').toStdString();
}

// Runs every rule and every presence check; EXPECT instead of ASSERT lets all entries be reported
// in one run, each tagged with its description.
TEST_F(DemoDatabaseTest, ContentIsConsistent)
{
    ASSERT_TRUE(open(path)) << prompt.texts().join('|').toStdString();
    for (const Rule& rule : consistencyRules)
        EXPECT_EQ(scalar(tr(), QString::fromLatin1(rule.sql)), 0) << rule.what;
    for (const Presence& p : presences)
        EXPECT_GE(scalar(tr(), QString::fromLatin1(p.sql)), p.minimum) << p.what;
}

// Tests each unordered pair of model masks once, because j starts at i+1; n masks give n(n-1)/2
// pairs, so 5 masks give 10. Exactly one pair may overlap, which matches the single barcode
// warning of the open test.
TEST_F(DemoDatabaseTest, HasAnOverlappingPairOfModelBarcodes)
{
    ASSERT_TRUE(open(path));
    QStringList masks;
    FbStatement st(tr(), QStringLiteral("select BARCODE from TOTALTYP"));
    st.execute();
    while (st.fetch())
        masks << st.text(0);
    int overlapping = 0;
    for (int i = 0; i < masks.size(); ++i)
        for (int j = i + 1; j < masks.size(); ++j)
            overlapping += SchemaUpgrade::BarcodeMasksOverlap(masks[i], masks[j]) ? 1 : 0;
    // All masks are printed on failure so the overlapping pair can be found by eye.
    EXPECT_EQ(overlapping, 1) << masks.join(' ').toStdString();
}

// Every tool must have at least one parameter value, counted by the subquery in the third column,
// and the tools together must cover all four kinds.
TEST_F(DemoDatabaseTest, ToolsOfEveryKindWithParameterValues)
{
    ASSERT_TRUE(open(path));
    // Tool kind from the type's script: the value of the key Type on its own line.
    FbStatement st(tr(), QStringLiteral("select w.TOOL, y.SCRIPT, (select count(*) from TT_VALUES v where v.TOOL_ID = w.TOOL) "
                                        "from TOOL w join TT_TOOLTYPE y on y.FID = w.TYP"));
    st.execute();
    QSet<QString> kinds;
    while (st.fetch()) {
        QString kind = QStringLiteral("MANUAL");
        // The script is split on runs of CR and LF, so both line-end styles work. A line whose key
        // before the first '=' is "type" in any case sets the kind to the uppercased rest, for
        // example "Type=gwk" gives "GWK"; a later such line overrides an earlier one. The value is
        // not trimmed, so "type = gwk" gives " GWK", which is then counted as MANUAL.
        for (const QString& line : QString::fromLatin1(st.blob(1)).split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
            if (line.section(QLatin1Char('='), 0, 0).trimmed().compare(QStringLiteral("type"), Qt::CaseInsensitive) == 0)
                kind = line.section(QLatin1Char('='), 1).toUpper();
        }
        // Scripts without a type line and unknown kinds both fall into MANUAL.
        kinds.insert(kind == QStringLiteral("GWK") || kind == QStringLiteral("ERGOSPIN") || kind == QStringLiteral("MODBUS")
                         ? kind : QStringLiteral("MANUAL"));
        EXPECT_GT(st.integer(2), 0) << "tool " << st.integer(0) << " has no parameter values";
    }
    EXPECT_EQ(kinds, (QSet<QString>{QStringLiteral("GWK"), QStringLiteral("ERGOSPIN"), QStringLiteral("MODBUS"),
                                    QStringLiteral("MANUAL")}));
}

// Each job picture is decoded from its stored thumbnail and must be an 800 by 600, 16-bit image.
// Marker positions are fractions of the picture, which the consistency rule keeps strictly between
// 0 and 1, so POS_X 0.25 on a width of 800 gives x 200. The pixel tested lies 4 to the right of
// and 4 below that point.
TEST_F(DemoDatabaseTest, JobPicturesAreStandardPicturesWithMarkersOnTheHoles)
{
    ASSERT_TRUE(open(path));
    // Inside a drawn hole the picture shows the paper (a through hole) or the grey of a
    // stud; the part's material and the outline are elsewhere.
    const auto onHole = [](QRgb c) {
        // A colour matches when each channel lies within 10 of the reference.
        const auto near = [c](QColor want) {
            return qAbs(qRed(c) - want.red()) <= 10 && qAbs(qGreen(c) - want.green()) <= 10
                && qAbs(qBlue(c) - want.blue()) <= 10;
        };
        return near(QColor(0xFB, 0xFB, 0xF7)) || near(QColor(0xC4, 0xCB, 0xD4));
    };
    FbStatement jobs(tr(), QStringLiteral("select PART, SHORT, THUMBNAIL from PART where NODE = 1 order by PART"));
    jobs.execute();
    int checkedMarkers = 0;
    while (jobs.fetch()) {
        const int part = jobs.integer(0);
        const QImage picture = Bmp16::decode(jobs.blob(2));
        ASSERT_FALSE(picture.isNull()) << jobs.text(1).toStdString();
        EXPECT_EQ(picture.size(), QSize(800, 600)) << jobs.text(1).toStdString();
        EXPECT_EQ(picture.depth(), 16) << jobs.text(1).toStdString();

        FbStatement markers(tr(), QStringLiteral("select b.NAME, p.POS_X, p.POS_Y from BOLT b join BOLTS_POSITION p "
                                                 "on p.BOLT = b.BOLT where b.PART = ?"));
        // Binds the current job's number to the placeholder so only that job's markers are read.
        markers.setInt(0, part);
        markers.execute();
        while (markers.fetch()) {
            const int x = int(markers.number(1) * picture.width());
            const int y = int(markers.number(2) * picture.height());
            EXPECT_TRUE(onHole(picture.pixel(x + 4, y + 4)))
                << jobs.text(1).toStdString() << " " << markers.text(0).toStdString() << " at " << x << "," << y;
            ++checkedMarkers;
        }
    }
    // More than 50 checked markers proves the loops really ran over the demo's jobs, so the test
    // cannot pass with no markers at all.
    EXPECT_GT(checkedMarkers, 50);
}
