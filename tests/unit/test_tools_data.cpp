/*
 * Tests OperationsOverviewModel and ToolsData against a copy of a test database that the fixture
 * fills. The model loads operation rows from a row set, filters them by operation type and a
 * focused tool, resets only when the shown rows change, and can nest its rows under tool groups.
 * ToolsData reports whether tools and GWK programs are used and guards edits to tool parameter
 * definitions, asking for rebuilds through a handler. Each test starts with the database marked
 * unmodified, so it can see which steps set the flag.
 */
#include "SessionFixture.h"

#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/RowSet.h"
#include "tools/OperationsOverviewModel.h"
#include "tools/ToolsData.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

// A station with a GWK tool type (20: tool 3 with programs 5 and 6) and an ERGOSPIN type
// (21: tool 4), and three operations: "M8" on tool 3 program 5 socket 2 (type 1) with the
// rework row tool 4 program 6 (type 2), linked by two actions; "M10" with an empty tool row.
class ToolsDataTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // Works on a copy, so the inserted rows never reach basic.fdb.
        ASSERT_TRUE(open(copyOf(QStringLiteral("basic.fdb"))));
        for (const char* statement : {
                 "insert into TT_TOOLTYPE (FID, NAME, SCRIPT) values (20, 'Spindel', 'Type=GWK')",
                 "insert into TT_TOOLTYPE (FID, NAME, SCRIPT) values (21, 'EC', 'Type=ERGOSPIN')",
                 "insert into TOOL (TOOL, TYP, NAME, SHORT) values (3, 20, 'S3', 'S3')",
                 "insert into TOOL (TOOL, TYP, NAME, SHORT) values (4, 21, 'E4', 'E4')",
                 "insert into GWK (TOOL, PROGRAM, WKZGNR, DATEINAME) values (3, 5, '12', 'M8 final')",
                 "insert into GWK (TOOL, PROGRAM, WKZGNR) values (3, 6, '13')",
                 "insert into TT_PARAMS values (100, 20, 'String', 'IP', 'IP address', 1, 15, '1')",
                 "insert into AKTION_01 (VAR1, T, T_MIN, T_MAX, A, A_MIN, A_MAX, VORSCHRIFT, NAME) "
                 "values (1, 25, 23, 27, 45, 30, 60, 1, 'M8')",
                 "insert into AKTION_01 (VAR1, T, NAME) values (2, 48, 'M10')",
                 "insert into AKTION_02 (VAR2, TOOL, PROGRAM, SEQ, BIT) values (1, 3, 5, 1, 2)",
                 "insert into AKTION_02 (VAR2, TOOL, PROGRAM, SEQ, BIT) values (1, 4, 6, 2, 0)",
                 "insert into AKTION_02 (VAR2) values (2)",
                 "insert into AKTION (AKTION, VAR1, VAR2) values (1, 1, 1)",
                 "insert into AKTION (AKTION, VAR1, VAR2) values (2, 1, 1)",
                 "insert into AKTION (AKTION, VAR1, VAR2) values (3, 2, 2)"})
            FbStatement(db->taGraficInterface(), QString::fromLatin1(statement)).execute();
        // The fixture's own inserts must not count as changes, or the modified checks below would
        // pass without testing anything.
        db->setDatabaseModified(false);
        prompt.clear();
    }

    // "name/tool" of the rows shown; rows of one name in the order of their tool (the
    // overview sorts by name only).
    static QStringList shown(const OperationsOverviewModel& model)
    {
        QStringList lines;
        using M = OperationsOverviewModel;
        QString previous;
        for (int row : model.shownDataRows()) {
            const QString name = model.value(row, M::Operation).toString();
            // Each name is compared with the one before, starting from an empty string that any
            // name passes.
            EXPECT_LE(previous, name) << "not sorted by name";
            previous = name;
            lines << name + QLatin1Char('/') + model.value(row, M::Tool).toString();
        }
        // Sorting the strings orders "M10/" before "M8/3" and "M8/4", so the expected lists below
        // are written in that order.
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // The data row of an operation and tool.
    static int rowOf(const OperationsOverviewModel& model, const char* name, int tool)
    {
        using M = OperationsOverviewModel;
        // Scans data rows rather than shown rows, so it works under any filter; it returns -1 when
        // nothing matches.
        for (int row = 0; row < model.dataRowCount(); ++row)
            if (model.value(row, M::Operation).toString() == QLatin1String(name)
                && model.value(row, M::Tool).toInt() == tool)
                return row;
        return -1;
    }
};

TEST_F(ToolsDataTest, OverviewListsEachOperationAndToolRowOnceSortedByName)
{
    OperationsOverviewModel model;
    // Warning mode reports model consistency problems as warnings instead of failing at once.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // Type 0 with the tool box off shows every row.
    model.setFilter(0, false, 0);
    model.load(db->qryTighten());
    using M = OperationsOverviewModel;
    // M8's two AKTION_02 rows give two rows and M10's empty one gives one; the two AKTION rows
    // that both point at M8 do not double it.
    ASSERT_EQ(model.dataRowCount(), 3);
    EXPECT_EQ(shown(model), (QStringList{QStringLiteral("M10/"), QStringLiteral("M8/3"), QStringLiteral("M8/4")}));
    EXPECT_EQ(model.rowCount(), 3);
    const int m8 = rowOf(model, "M8", 3);
    ASSERT_GE(m8, 0);
    EXPECT_EQ(model.value(m8, M::Prg).toInt(), 5);
    EXPECT_DOUBLE_EQ(model.value(m8, M::TMin).toDouble(), 23.0);
    EXPECT_DOUBLE_EQ(model.value(m8, M::AMax).toDouble(), 60.0);
    EXPECT_EQ(model.value(m8, M::Socket).toInt(), 2);
    EXPECT_EQ(model.value(m8, M::Check).toInt(), 1);
    EXPECT_EQ(model.value(m8, M::Type).toInt(), 1);
    // Data row 0 is the M10 row, whose tool was never set.
    EXPECT_TRUE(model.value(0, M::Tool).isNull()); // an empty tool stays empty
    EXPECT_EQ(model.headerData(M::TMin, Qt::Horizontal).toString(), QStringLiteral("T(-)"));

    // a read error resumes the view and reaches the caller
    RowSet broken(db->transactionSource(), QStringLiteral("broken"));
    broken.setSql(QStringLiteral("select * from NO_SUCH_TABLE"));
    // The failing SQL throws FbError out of load, and the model is left with no rows.
    EXPECT_THROW(model.load(broken), FbError);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ToolsDataTest, OverviewFilterByOperationTypeAndFocusedTool)
{
    OperationsOverviewModel model;
    model.load(db->qryTighten());
    // Type 0 admits every type; toolOnly limits the view to rows of the focused tool, or to rows
    // without a tool when the focus is 0.
    struct Case { int type; bool toolOnly; int tool; QStringList rows; };
    const Case cases[] = {
        {0, true, 0, {QStringLiteral("M10/")}},                       // no tool focused: rows without a tool
        {0, true, 3, {QStringLiteral("M8/3")}},
        {0, false, 3, {QStringLiteral("M10/"), QStringLiteral("M8/3"), QStringLiteral("M8/4")}},
        {2, true, 4, {QStringLiteral("M8/4")}},
        {2, true, 3, {}},                                             // type 1 rows hidden whatever the box says
        {2, false, 0, {QStringLiteral("M8/4")}},
        {1, false, 0, {QStringLiteral("M8/3")}},
    };
    for (const Case& c : cases) {
        model.setFilter(c.type, c.toolOnly, c.tool);
        EXPECT_EQ(shown(model), c.rows) << c.type << " " << c.toolOnly << " " << c.tool;
        EXPECT_EQ(model.rowCount(), c.rows.size());
    }
}

TEST_F(ToolsDataTest, OverviewIsResetOnlyWhenTheFilterShowsOtherRows)
{
    OperationsOverviewModel model;
    model.load(db->qryTighten());
    // Tool 5 has no operations, so the view starts empty.
    model.setFilter(0, true, 5); // a tool without operations
    // Counts modelReset signals from here; each case clears the count first.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    struct Case { int type; bool toolOnly; int tool; QStringList rows; bool reset; };
    const Case cases[] = {
        {0, true, 5, {}, false},                     // the same filter again
        {0, true, 6, {}, false},                     // another tool without operations
        {2, true, 6, {}, false},
        {2, true, 4, {QStringLiteral("M8/4")}, true},
        {2, false, 0, {QStringLiteral("M8/4")}, false}, // the box off, the same rows
        {0, false, 0, {QStringLiteral("M10/"), QStringLiteral("M8/3"), QStringLiteral("M8/4")}, true},
        {0, false, 7, {QStringLiteral("M10/"), QStringLiteral("M8/3"), QStringLiteral("M8/4")}, false},
        {0, true, 7, {}, true},
    };
    for (const Case& c : cases) {
        resets.clear();
        model.setFilter(c.type, c.toolOnly, c.tool);
        EXPECT_EQ(shown(model), c.rows) << c.type << " " << c.toolOnly << " " << c.tool;
        EXPECT_EQ(resets.size(), c.reset ? 1 : 0) << c.type << " " << c.toolOnly << " " << c.tool;
    }
    // A filter that stays while the operations are read again still shows the new rows.
    FbStatement(db->taGraficInterface(), QStringLiteral("delete from AKTION_02 where TOOL = 4")).execute();
    // After tool 4's row is deleted and the data reloaded, only two rows may be shown.
    model.load(db->qryTighten());
    model.setFilter(0, false, 7);
    EXPECT_EQ(shown(model), (QStringList{QStringLiteral("M10/"), QStringLiteral("M8/3")}));
}

TEST_F(ToolsDataTest, GroupingByToolNestsTheRowsAndSwapsTheShownColumns)
{
    OperationsOverviewModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.load(db->qryTighten());
    model.setFilter(0, false, 0);
    using M = OperationsOverviewModel;
    // Duplicates and the Id column are dropped from the request, leaving only Tool.
    model.setGrouping({M::Tool, M::Id, M::Tool});
    EXPECT_EQ(model.grouping(), QList<int>{M::Tool});
    // Three groups: the empty tool, tool 3 and tool 4.
    ASSERT_EQ(model.rowCount(), 3); // empty, 3, 4
    const QModelIndex three = model.index(1, 0);
    EXPECT_TRUE(three.data(M::GroupRole).toBool());
    // The group label gives the column, the value and the row count, 1 for tool 3.
    EXPECT_EQ(three.data().toString(), QStringLiteral("Tool: 3 (1)"));
    // A group row maps to no data row.
    EXPECT_EQ(model.dataRow(three), -1);
    ASSERT_EQ(model.rowCount(three), 1);
    const QModelIndex leaf = model.index(0, M::Operation, three);
    EXPECT_EQ(leaf.data().toString(), QStringLiteral("M8"));
    // indexOfDataRow returns column 0 of the leaf, so mapping back and forth lands on the same
    // row.
    EXPECT_EQ(model.indexOfDataRow(model.dataRow(leaf)), leaf.siblingAtColumn(0));

    // Grouping by Tool hides the Tool and Id columns but leaves Type and Operation shown.
    const QList<bool> hidden = M::hiddenColumnsForGrouping(model.grouping());
    EXPECT_TRUE(hidden.at(M::Tool));
    EXPECT_FALSE(hidden.at(M::Type));
    EXPECT_TRUE(hidden.at(M::Id));
    EXPECT_FALSE(hidden.at(M::Operation));
}

TEST_F(ToolsDataTest, UsageOfToolsAndProgramsByOperations)
{
    // Tools 3 and 4 appear in AKTION_02 rows, while tool 7 does not.
    EXPECT_TRUE(ToolsData::ToolIsUsed(3));
    EXPECT_TRUE(ToolsData::ToolIsUsed(4));
    EXPECT_FALSE(ToolsData::ToolIsUsed(7));
    EXPECT_TRUE(ToolsData::ProgramIsUsed(5));
    // tool 4's program number 6 is no GWK program: GWK program 6 of tool 3 is free
    EXPECT_FALSE(ToolsData::ProgramIsUsed(6));
    // These checks only read, so the modified flag stays off.
    EXPECT_FALSE(db->databaseModified());
}

TEST_F(ToolsDataTest, ParameterDefinitionsKeepTheirTypeAndAskForRebuildsOnlyWhenColumnsChange)
{
    ToolsData data(*db);
    QList<int> rebuilt;
    // Records the tool type of each rebuild request.
    data.setRebuildHandler([&](int type) { rebuilt << type; });
    RowSet& params = data.qryParams();
    params.open();
    // Parameter 100 belongs to tool type 20.
    ASSERT_TRUE(params.locate(QStringLiteral("FID"), 100));

    const auto edit = [&](const char* column, const QVariant& value) {
        params.edit();
        params.setValue(QString::fromLatin1(column), value);
        params.post();
    };
    edit("TOOLTYPE_ID", 21); // put back silently
    // Both the row set and the stored row keep type 20.
    EXPECT_EQ(params.integer(QStringLiteral("TOOLTYPE_ID")), 20);
    FbStatement stored(db->taGraficInterface(), QStringLiteral("select TOOLTYPE_ID from TT_PARAMS where FID = 100"));
    stored.execute();
    ASSERT_TRUE(stored.fetch());
    EXPECT_EQ(stored.integer(0), 20);
    EXPECT_TRUE(rebuilt.isEmpty());
    // The rejected type change still leaves the database marked modified.
    EXPECT_TRUE(db->databaseModified());

    // Description and string length do not ask for rebuilds; name, order, subset and type each ask
    // for one rebuild of type 20.
    edit("DESCRIPTION", QStringLiteral("Address"));
    edit("STRLEN", 20);
    EXPECT_TRUE(rebuilt.isEmpty());
    edit("NAME", QStringLiteral("IPADDR"));
    edit("SEQ", 4);
    edit("SUBSET", QStringLiteral("2"));
    edit("PARAMTYPE", QStringLiteral("Integer"));
    EXPECT_EQ(rebuilt, (QList<int>{20, 20, 20, 20}));

    rebuilt.clear();
    params.append();
    params.setValue(QStringLiteral("TOOLTYPE_ID"), 21);
    params.setValue(QStringLiteral("PARAMTYPE"), QStringLiteral("Float"));
    params.setValue(QStringLiteral("NAME"), QStringLiteral("MAX"));
    params.post(); // a new one keeps the type it was given
    EXPECT_EQ(rebuilt, QList<int>{21});
    // Removing the new parameter asks for another rebuild of its type, 21.
    params.remove();
    EXPECT_EQ(rebuilt, (QList<int>{21, 21}));
}

TEST_F(ToolsDataTest, ValueAndToolTypeChangesMarkTheDatabaseModified)
{
    ToolsData data(*db);
    RowSet& values = data.qryValues();
    values.open();
    // A new value for parameter 100 on tool 3.
    values.append();
    values.setValue(QStringLiteral("PARAMID"), 100);
    values.setValue(QStringLiteral("TOOL_ID"), 3);
    values.setValue(QStringLiteral("VAL"), QStringLiteral("10.0.0.3"));
    values.post();
    EXPECT_TRUE(db->databaseModified());

    // Reset so that only the tool type edit can set the flag.
    db->setDatabaseModified(false);
    RowSet& types = db->qryToolType();
    types.reopen();
    ASSERT_TRUE(types.locate(QStringLiteral("FID"), 21));
    types.edit();
    types.setValue(QStringLiteral("SCRIPT"), QStringLiteral("Type=MODBUS"));
    types.post();
    EXPECT_TRUE(db->databaseModified());
}
