// The readable description of a station: what a reader of the export finds for a job, its
// bolts, operations, tool rows and sequence, the catalog tree and the recycle bin, families,
// tools and properties.
#include "SessionFixture.h"

#include "exporter/StationDescription.h"
#include "firebird/FbConnection.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "support/TestDatabase.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Returns the first element whose key equals id, or an empty object that callers test with
// isEmpty. An element without the key reads as 0, so id 0 would match it.
QJsonObject findBy(const QJsonArray& array, const QString& key, int id)
{
    for (const QJsonValue& v : array)
        if (v[key].toInt() == id)
            return v.toObject();
    return QJsonObject();
}

// Keeps array order, so a result can be compared with an exact list.
QList<int> partsOf(const QJsonArray& nodes)
{
    QList<int> parts;
    for (const QJsonValue& v : nodes)
        parts.append(v[QStringLiteral("part")].toInt());
    return parts;
}

} // namespace

class StationDescriptionTest : public SessionTest
{
protected:
    // Each test works on its own copy of demo.fdb. The lowest and highest tool numbers become the
    // tightening and rework tools; they are the same tool if only one exists.
    void SetUp() override
    {
        SessionTest::SetUp();
        path = copyOf(QStringLiteral("demo.fdb"));
        ASSERT_TRUE(open(path));
        int tool = 0;
        {
            // The statement sits in its own block so it is released before the inserts run.
            FbStatement st(db->taGraficInterface(), QStringLiteral("select min(TOOL), max(TOOL) from TOOL"));
            st.execute();
            ASSERT_TRUE(st.fetch());
            tool = st.integer(0);
            reworkTool = st.integer(1);
        }
        tighteningTool = tool;
        // Job 9101 is listed twice, under group 9100 and at the top with ROOT 0. Job 9102 has no
        // SEQPART row, which puts it in the recycle bin. Bolt 9201 gets a marker and 9202 does
        // not. Operation 9301 has two tool rows, SEQ 1 and SEQ 2.
        const QStringList statements = {
            "insert into PART (PART, SHORT, NAME, NODE, IMAGE_CRC, EXTENDED) values (9100, 'Export group', '', 0, 0, 1)",
            "insert into PART (PART, SHORT, NAME, NODE, IMAGE_CRC, EXTENDED) values (9101, 'Export job', 'pic9101', 1, -1, 1)",
            "insert into PART (PART, SHORT, NAME, NODE, IMAGE_CRC, EXTENDED) values (9102, 'Binned job', '', 1, 0, 1)",
            "insert into SEQPART (PART, ROOT, SEQ, TYP) values (9100, 0, 99, 1)",
            "insert into SEQPART (PART, ROOT, SEQ, TYP) values (9101, 9100, 1, 0)",
            "insert into SEQPART (PART, ROOT, SEQ, TYP) values (9101, 0, 100, 1)",
            "insert into BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) values (9201, 'B1', 9101, 1, 3)",
            "insert into BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) values (9202, 'B2', 9101, 2, 0)",
            "insert into BOLTS_POSITION (BOLT, POS_X, POS_Y, RATIO) values (9201, 0.25, 0.5, 20)",
            "insert into AKTION_01 (VAR1, T, T_MIN, T_MAX, A, A_MIN, A_MAX, VORSCHRIFT, NAME) "
            "values (9301, 12.5, 11, 14, 90, 80, 100, 1, 'OP1')",
            QStringLiteral("insert into AKTION_02 (VAR2, TOOL, PROGRAM, SEQ, BIT, STATION) values (9301, %1, 5, 1, 2, 1)").arg(tighteningTool),
            QStringLiteral("insert into AKTION_02 (VAR2, TOOL, PROGRAM, SEQ, BIT, STATION) values (9301, %1, 0, 2, 0, 0)").arg(reworkTool),
            "insert into TT_JOB_PARAMS values (9101, 'colour', 'blue')",
            "insert into TT_TASK_PARAMS values (9201, 'depth', '12')",
            "insert into TT_ACTION_PARAMS values (9201, 0, 'speed', 'slow')",
            "insert into FT_FAMILIES (GENERIC, NAME) values (9501, 'Export family')",
            "insert into TOTALTYP (TOTALTYP, GENERIC, NAME, BARCODE) values (9502, 9501, 'Model X', 'EXP??1')",
            "insert into PARTGROUP (GENERIC, PART, SEQ) values (9501, 9101, 1)",
            "insert into PARTCODE (PART, SEQ, CODE, GENERIC) values (9101, 1, 'EXPJOB_', 9501)",
        };
        // Any failing insert stops SetUp and prints the statement together with the prompt texts.
        for (const QString& sql : statements)
            ASSERT_TRUE(db->runShowingErrors(sql)) << sql.toStdString() << prompt.texts().join(QLatin1Char('\n')).toStdString();
        // One description written by this editor (UTF-8 after its mark), one older 8-bit text.
        final = db->AddAction(9201, 9301, 9301, 0, QStringLiteral("B1 final torque"), QByteArray("\xEF\xBB\xBF") + QStringLiteral("prüfen ✓").toUtf8());
        pre = db->AddAction(9202, 9301, 9301, -1, QStringLiteral("B2 pre-torque"), QByteArray("Ger\xE4t"));
        ASSERT_GT(final, 0);
        ASSERT_GT(pre, 0);
        // Sequence numbers put B2's pre-torque step first and B1's final step second, which gives
        // the cross-bolt order the first test checks.
        ASSERT_TRUE(db->AddSequenceEntry(pre, 1));
        ASSERT_TRUE(db->AddSequenceEntry(final, 2));
        // The commit makes the rows visible to the separate connection that describe opens on the
        // file.
        db->taGraficInterface().commitRetaining();
    }

    // Builds the description over a second connection in a read-only transaction and rolls it back
    // afterwards. The stamp argument is echoed back under "stamp".
    QJsonObject describe()
    {
        auto connection = TestDatabase::connect(path);
        FbTransaction& tr = connection->defaultTransaction();
        tr.startReadOnly();
        const QJsonObject description = StationDescription(tr).build(QStringLiteral("the stamp"), QStringLiteral("demo.fdb"));
        tr.rollback();
        return description;
    }

    QString path;
    int tighteningTool = 0;
    int reworkTool = 0;
    int final = 0;
    int pre = 0;
};

TEST_F(StationDescriptionTest, DescribesAJobWithItsBoltsOperationsAndSequence)
{
    const QJsonObject description = describe();
    EXPECT_EQ(description[QStringLiteral("stamp")].toString(), QStringLiteral("the stamp"));
    const QJsonObject job = findBy(description[QStringLiteral("jobs")].toArray(), QStringLiteral("part"), 9101);
    ASSERT_FALSE(job.isEmpty());
    EXPECT_EQ(job[QStringLiteral("name")].toString(), QStringLiteral("Export job"));
    // The picture comes from the NAME column, 'pic9101'.
    EXPECT_EQ(job[QStringLiteral("picture")].toString(), QStringLiteral("pic9101"));
    EXPECT_EQ(job[QStringLiteral("properties")].toObject(), (QJsonObject{{QStringLiteral("colour"), QStringLiteral("blue")}}));

    const QJsonArray bolts = job[QStringLiteral("bolts")].toArray();
    ASSERT_EQ(bolts.size(), 2);
    const QJsonObject b1 = bolts[0].toObject();
    EXPECT_EQ(b1[QStringLiteral("name")].toString(), QStringLiteral("B1"));
    // positionSensor carries POS_CTRL 3; marker carries the BOLTS_POSITION row.
    EXPECT_EQ(b1[QStringLiteral("positionSensor")].toInt(), 3);
    EXPECT_EQ(b1[QStringLiteral("marker")].toObject(),
              (QJsonObject{{QStringLiteral("x"), 0.25}, {QStringLiteral("y"), 0.5}, {QStringLiteral("ratio"), 20}}));
    EXPECT_EQ(b1[QStringLiteral("properties")].toObject(), (QJsonObject{{QStringLiteral("depth"), QStringLiteral("12")}}));
    const QJsonObject finalStep = b1[QStringLiteral("steps")].toArray().at(0).toObject();
    EXPECT_EQ(finalStep[QStringLiteral("stage")].toString(), QStringLiteral("final torque"));
    EXPECT_EQ(finalStep[QStringLiteral("sequenceNumber")].toInt(), 2);
    EXPECT_EQ(finalStep[QStringLiteral("description")].toString(), QStringLiteral("prüfen ✓"));
    EXPECT_EQ(finalStep[QStringLiteral("properties")].toObject(), (QJsonObject{{QStringLiteral("speed"), QStringLiteral("slow")}}));
    const QJsonObject b2 = bolts[1].toObject();
    // B2 has no BOLTS_POSITION row, so its object must lack the marker key rather than hold an
    // empty one.
    EXPECT_FALSE(b2.contains(QStringLiteral("marker")));
    EXPECT_EQ(b2[QStringLiteral("steps")].toArray().at(0)[QStringLiteral("description")].toString(), QStringLiteral("Gerät"));

    const QJsonArray operations = job[QStringLiteral("operations")].toArray();
    ASSERT_EQ(operations.size(), 1);
    const QJsonObject op = operations[0].toObject();
    EXPECT_EQ(op[QStringLiteral("name")].toString(), QStringLiteral("OP1"));
    // check is true for VORSCHRIFT 1.
    EXPECT_TRUE(op[QStringLiteral("check")].toBool());
    EXPECT_EQ(op[QStringLiteral("torque")].toObject(),
              (QJsonObject{{QStringLiteral("target"), 12.5}, {QStringLiteral("min"), 11}, {QStringLiteral("max"), 14}}));
    EXPECT_EQ(op[QStringLiteral("angle")].toObject(),
              (QJsonObject{{QStringLiteral("target"), 90}, {QStringLiteral("min"), 80}, {QStringLiteral("max"), 100}}));
    const QJsonArray tools = op[QStringLiteral("tools")].toArray();
    ASSERT_EQ(tools.size(), 2);
    // The SEQ 1 row comes first as the tightening tool, with BIT 2 shown as socket and STATION 1
    // as station.
    EXPECT_EQ(tools[0].toObject(), (QJsonObject{{QStringLiteral("role"), QStringLiteral("tightening")},
                                                {QStringLiteral("tool"), tighteningTool},
                                                {QStringLiteral("program"), 5},
                                                {QStringLiteral("socket"), 2},
                                                {QStringLiteral("station"), 1}}));
    // The SEQ 2 row is the rework tool.
    EXPECT_EQ(tools[1][QStringLiteral("role")].toString(), QStringLiteral("rework"));
    EXPECT_EQ(tools[1][QStringLiteral("tool")].toInt(), reworkTool);

    // The sequence in step order, across bolts.
    const QJsonArray sequence = job[QStringLiteral("sequence")].toArray();
    ASSERT_EQ(sequence.size(), 2);
    EXPECT_EQ(sequence[0][QStringLiteral("action")].toInt(), pre);
    EXPECT_EQ(sequence[0][QStringLiteral("boltName")].toString(), QStringLiteral("B2"));
    EXPECT_EQ(sequence[0][QStringLiteral("stage")].toString(), QStringLiteral("pre-torque"));
    EXPECT_EQ(sequence[1][QStringLiteral("action")].toInt(), final);
}

TEST_F(StationDescriptionTest, DescribesTheCatalogFamiliesAndTools)
{
    const QJsonObject description = describe();
    const QJsonObject catalog = description[QStringLiteral("catalog")].toObject();
    // A job listed in a group and at the top is in the tree twice; an unlisted entry is in the bin.
    const QJsonArray top = catalog[QStringLiteral("tree")].toArray();
    EXPECT_TRUE(partsOf(top).contains(9101));
    // The group must list exactly job 9101 among its children.
    const QJsonObject group = findBy(top, QStringLiteral("part"), 9100);
    EXPECT_EQ(group[QStringLiteral("kind")].toString(), QStringLiteral("group"));
    EXPECT_EQ(partsOf(group[QStringLiteral("children")].toArray()), QList<int>{9101});
    // Only the unlisted job is in the bin; 9101 is listed and stays out.
    EXPECT_TRUE(partsOf(catalog[QStringLiteral("recycleBin")].toArray()).contains(9102));
    EXPECT_FALSE(partsOf(catalog[QStringLiteral("recycleBin")].toArray()).contains(9101));

    const QJsonObject family = findBy(description[QStringLiteral("families")].toArray(), QStringLiteral("family"), 9501);
    EXPECT_EQ(family[QStringLiteral("name")].toString(), QStringLiteral("Export family"));
    EXPECT_EQ(family[QStringLiteral("models")].toArray(),
              (QJsonArray{QJsonObject{{QStringLiteral("model"), 9502}, {QStringLiteral("name"), QStringLiteral("Model X")},
                                      {QStringLiteral("barcode"), QStringLiteral("EXP??1")}}}));
    const QJsonObject member = family[QStringLiteral("members")].toArray().at(0).toObject();
    EXPECT_EQ(member[QStringLiteral("part")].toInt(), 9101);
    EXPECT_EQ(member[QStringLiteral("masks")].toArray().at(0)[QStringLiteral("mask")].toString(), QStringLiteral("EXPJOB_"));

    // Every tool, with its type, parameter values and programs as stored.
    FbStatement st(db->taGraficInterface(), QStringLiteral("select count(*), (select count(*) from GWK), "
                                                           "(select count(*) from TT_VALUES V where exists (select 1 from TT_PARAMS P where P.FID = V.PARAMID)) from TOOL"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    const QJsonArray tools = description[QStringLiteral("tools")].toArray();
    EXPECT_EQ(tools.size(), st.integer(0));
    int programs = 0;
    int values = 0;
    for (const QJsonValue& tool : tools) {
        programs += tool[QStringLiteral("programs")].toArray().size();
        // Parameters are counted as object keys, so two values with one name on the same tool
        // would count once.
        values += tool[QStringLiteral("parameters")].toObject().size();
        EXPECT_FALSE(tool[QStringLiteral("toolTypeName")].toString().isEmpty());
    }
    EXPECT_EQ(programs, st.integer(1));
    EXPECT_EQ(values, st.integer(2));
    // At least four tool types must be described.
    EXPECT_GE(description[QStringLiteral("toolTypes")].toArray().size(), 4);
}
