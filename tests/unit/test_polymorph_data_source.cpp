/*
 * Tests TPolymorphDataSource, which AttachToolDataSource binds to a DataController to list the
 * tools of one tool type, with one column per parameter of that type filled from TT_VALUES. Fixed
 * columns have handles -1 to -4, and parameter columns use the parameter's FID. Records are
 * addressed by handles starting at 1, and toolOf maps a handle to its tool number. SetValue writes
 * an edit to the database at once, and the WRITES log shows each row that changed. Renumbering,
 * appending, deleting, rebuilding, the grid model and TBookmarkExp are covered too.
 */
#include "SessionFixture.h"
#include "SqlRows.h"
#include "TestDatabase.h"

#include "datasource/DataController.h"
#include "datasource/RecordSourceError.h"
#include "datasource/RecordSourceModel.h"
#include "datasource/TBookmarkExp.h"
#include "datasource/TPolymorphDataSource.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/RowSet.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

// The tools of a station as the tools window shows them: tool type 20 "Spindel" with four
// tools and three parameters, tool type 21 "Hand" with one tool and a parameter of its own.
// Every write to TOOL and TT_VALUES is logged by triggers into WRITES, so that a test sees
// what reached the database.
class PolymorphSourceTest : public SessionTest
{
protected:
    // Builds a fresh copy of the database for each test. WRITES is emptied last, so the setup
    // inserts are not in the log.
    void SetUp() override
    {
        SessionTest::SetUp();
        const QString path = copyOf(QStringLiteral("basic.fdb"));
        TestDatabase::execute(path, {
            QStringLiteral("create table WRITES (TAB varchar(16), OP varchar(8), K integer)"),
            QStringLiteral("create trigger TOOL_LOG for TOOL after insert or update or delete as begin "
                           "insert into WRITES values ('TOOL', case when inserting then 'I' when updating then 'U' "
                           "else 'D' end, coalesce(new.TOOL, old.TOOL)); end"),
            QStringLiteral("create trigger VALUES_LOG for TT_VALUES after insert or update or delete as begin "
                           "insert into WRITES values ('TT_VALUES', case when inserting then 'I' when updating "
                           "then 'U' else 'D' end, coalesce(new.PARAMID, old.PARAMID)); end"),
            QStringLiteral("insert into TT_TOOLTYPE (FID, NAME, SCRIPT) values (20, 'Spindel', 'Type=GWK')"),
            QStringLiteral("insert into TT_TOOLTYPE (FID, NAME, SCRIPT) values (21, 'Hand', 'Type=MANUAL')"),
            // parameters of type 20 in SEQ order: IP (String 15), PORT (Integer, STRLEN 10), NOTE (no description)
            QStringLiteral("insert into TT_PARAMS values (101, 20, 'Integer', 'PORT', 'Port', 2, 10, '1')"),
            QStringLiteral("insert into TT_PARAMS values (100, 20, 'String', 'IP', 'IP address', 1, 15, '2')"),
            QStringLiteral("insert into TT_PARAMS values (102, 20, 'String', 'NOTE', '', 3, 10, null)"),
            QStringLiteral("insert into TT_PARAMS values (110, 21, 'Float', 'TORQUE', 'Torque', 1, 0, '1')"),
            QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT) values (1, 20, 'S1', 'S1')"),
            QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT) values (2, 20, 'S2', 'S2')"),
            QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT) values (4, 20, 'S4', 'S4')"),
            QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT) values (25, 20, 'Old', 'Old')"),
            QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT) values (7, 21, 'Wrench', 'Wrench')"),
            QStringLiteral("set generator TOOL_GEN to 30"),
            QStringLiteral("insert into TT_VALUES values (100, 1, '10.0.0.1')"),
            QStringLiteral("insert into TT_VALUES values (101, 1, '4545')"),
            QStringLiteral("insert into TT_VALUES values (100, 2, '10.0.0.2')"),
            // a value of the other type's parameter stored for tool 1, and one of tool 7
            QStringLiteral("insert into TT_VALUES values (110, 1, '99')"),
            QStringLiteral("insert into TT_VALUES values (110, 7, '12.5')"),
            QStringLiteral("delete from WRITES"),
        });
        ASSERT_TRUE(open(path));
        prompt.clear();

        // TT_PARAMS is read in SEQ order, which decides the order of the parameter columns.
        params = std::make_unique<RowSet>(db->transactionSource(), QStringLiteral("qryParams"));
        params->setSql(QStringLiteral("select *  from TT_PARAMS order by SEQ"));
        params->setTable({QStringLiteral("TT_PARAMS"), {QStringLiteral("FID")}, {}, QStringLiteral("PARAMS_GEN"),
                          QStringLiteral("FID")});
        values = std::make_unique<RowSet>(db->transactionSource(), QStringLiteral("qryValues"));
        values->setSql(QStringLiteral("select * from TT_VALUES"));
        // TT_VALUES rows are named by the two columns PARAMID and TOOL_ID.
        values->setTable({QStringLiteral("TT_VALUES"), {QStringLiteral("PARAMID"), QStringLiteral("TOOL_ID")}, {}, {}, {}});
    }

    void TearDown() override
    {
        // detail, whose source was built over params and values, is released before them.
        detail.reset();
        params.reset();
        values.reset();
        SessionTest::TearDown();
    }

    // The tool list's fixed columns: channel, hidden TYP and NAME, the shown name.
    static std::unique_ptr<DataController> toolListColumns()
    {
        auto controller = std::make_unique<DataController>();
        for (const char* alternate : {"TOOL", "TYP", "Name", "SHORT"}) {
            GridColumn column;
            column.caption = QString::fromLatin1(alternate);
            column.alternateCaption = QString::fromLatin1(alternate);
            controller->addColumn(column);
        }
        return controller;
    }

    // Each call replaces detail with fresh fixed columns and fails the test on any error text.
    TPolymorphDataSource* attach(int toolType, const SubsetFilter& filter = {})
    {
        detail = toolListColumns();
        QStringList errors;
        TPolymorphDataSource* source =
            AttachToolDataSource(detail.get(), toolType, db->qryTool(), *params, *values, filter, errors);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        return source;
    }

    // The cells of every record under the given handles, as text, one line a record.
    static QStringList rows(const TPolymorphDataSource& source, const QList<int>& handles)
    {
        QStringList lines;
        for (int i = 0; i < source.GetRecordCount(); ++i) {
            QStringList cells;
            for (int handle : handles)
                cells << source.GetValue(source.GetRecordHandle(i), handle).toString();
            lines << cells.join(QLatin1Char('|'));
        }
        return lines;
    }

    // Returns the record handle, not the index, or -1 when no record holds the tool.
    int recordOfTool(const TPolymorphDataSource& source, int tool) const
    {
        for (int i = 0; i < source.GetRecordCount(); ++i)
            if (source.toolOf(source.GetRecordHandle(i)) == tool)
                return source.GetRecordHandle(i);
        return -1;
    }

    QStringList sql(const QString& statement) { return sqlRows(db->taGraficInterface(), statement); }
    QStringList writes() { return sql(QStringLiteral("select TAB, OP, K from WRITES")); }

    std::unique_ptr<RowSet> params;
    std::unique_ptr<RowSet> values;
    std::unique_ptr<DataController> detail;
};

TEST_F(PolymorphSourceTest, AttachBindsFieldsAndBuildsOneColumnPerParameterOfTheType)
{
    // Expected widths: IP is String of length 15 and gets 120, PORT is Integer with length 10 and
    // gets 64, and NOTE is String of length 10 and gets 80. Each tag is the SUBSET value, and a
    // NULL subset gives 0. NOTE has an empty DESCRIPTION, so its NAME is the caption.
    TPolymorphDataSource* source = attach(20);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(detail->source(), source);
    EXPECT_EQ(source->fixedItemCount(), 4);
    // fixed columns: -(i+1), the field's own spelling
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(detail->column(i).bound);
        EXPECT_EQ(detail->column(i).itemHandle, -(i + 1));
        EXPECT_EQ(source->GetItemHandle(i), -(i + 1));
    }
    EXPECT_EQ(source->itemName(-3), QStringLiteral("NAME"));
    EXPECT_EQ(source->itemName(-4), QStringLiteral("SHORT"));

    // parameter columns in SEQ order; caption from DESCRIPTION, else NAME; widths
    ASSERT_EQ(detail->columnCount(), 7);
    struct Expected { int fid; const char* caption; const char* type; int width; int tag; };
    const Expected expected[] = {{100, "IP address", "String", 120, 2}, {101, "Port", "Integer", 64, 1},
                                 {102, "NOTE", "String", 80, 0}};
    for (int i = 0; i < 3; ++i) {
        const GridColumn& column = detail->column(4 + i);
        EXPECT_EQ(column.itemHandle, expected[i].fid);
        EXPECT_EQ(column.caption, QString::fromLatin1(expected[i].caption));
        EXPECT_EQ(column.valueType, QString::fromLatin1(expected[i].type));
        EXPECT_EQ(column.width, expected[i].width);
        EXPECT_EQ(column.tag, expected[i].tag);
        EXPECT_EQ(source->itemName(expected[i].fid), QStringLiteral("FID"));
    }
    // tools of type 20 only, with their values; tool 1's value of the other type's
    // parameter 110 and tool 7 are not there; tool 25 is listed like any other
    EXPECT_EQ(rows(*source, {-1, -2, -4, 100, 101, 102, 110}),
              (QStringList{QStringLiteral("1|20|S1|10.0.0.1|4545||"), QStringLiteral("2|20|S2|10.0.0.2|||"),
                           QStringLiteral("4|20|S4||||"), QStringLiteral("25|20|Old||||")}));
    // The handle order follows the listing, and the first handle is 1.
    EXPECT_EQ(source->GetRecordHandle(0), 1); // keys start at 1
}

TEST_F(PolymorphSourceTest, SubsetFilterKeepsOnlyTheChosenSubsets)
{
    struct Case { std::vector<int> subsets; QList<int> columns; };
    // An empty filter shows every parameter, {1} only PORT, and {2, 0} IP plus NOTE, whose NULL
    // subset counts as 0; {255} matches none.
    const Case cases[] = {{{}, {100, 101, 102}}, {{1}, {101}}, {{2, 0}, {100, 102}}, {{255}, {}}};
    for (const Case& c : cases) {
        SubsetFilter filter;
        for (int s : c.subsets)
            filter.set(size_t(s));
        attach(20, filter);
        QList<int> shown;
        for (int i = 4; i < detail->columnCount(); ++i)
            shown << detail->column(i).itemHandle;
        EXPECT_EQ(shown, c.columns) << "filter of " << c.subsets.size() << " subsets";
    }
    // values of a filtered parameter are not shown
    SubsetFilter onlyPort;
    onlyPort.set(1);
    TPolymorphDataSource* source = attach(20, onlyPort);
    // A parameter left out by the filter yields an invalid QVariant, not an empty text.
    EXPECT_FALSE(source->GetValue(recordOfTool(*source, 1), 100).isValid());
    EXPECT_EQ(source->GetValue(recordOfTool(*source, 1), 101).toString(), QStringLiteral("4545"));
}

TEST_F(PolymorphSourceTest, EditsOfToolFieldsAreWrittenAtOnceButTheTypeNeverChanges)
{
    TPolymorphDataSource* source = attach(20);
    const int s2 = recordOfTool(*source, 2);

    // Writing TYP is ignored, and the tool stays type 20.
    source->SetValue(s2, -2, 21); // TYP
    EXPECT_EQ(source->GetValue(s2, -2).toInt(), 20);
    source->SetValue(s2, -4, QStringLiteral("S2")); // equal: nothing written
    source->SetValue(s2, 101, QStringLiteral(""));  // empty over empty: nothing written
    EXPECT_TRUE(writes().isEmpty());
    // When nothing was written, the database is not marked modified.
    EXPECT_FALSE(db->databaseModified());

    source->SetValue(s2, -4, QStringLiteral("Press 2"));
    EXPECT_EQ(sql(QStringLiteral("select TYP, SHORT from TOOL where TOOL = 2")), QStringList{QStringLiteral("20|Press 2")});
    EXPECT_EQ(source->GetValue(s2, -4).toString(), QStringLiteral("Press 2"));
    EXPECT_EQ(writes(), QStringList{QStringLiteral("TOOL|U|2")});
    EXPECT_TRUE(db->databaseModified()); // the tool data set's rule
}

TEST_F(PolymorphSourceTest, AParameterValueIsAppendedOnceThenUpdated)
{
    TPolymorphDataSource* source = attach(20);
    const int s4 = recordOfTool(*source, 4);
    // The first value of a parameter for a tool inserts a TT_VALUES row, and later values update
    // it. The number 5001 equals the stored text "5001", so it writes nothing.
    source->SetValue(s4, 101, 5000); // an integer entry is stored as its text
    EXPECT_EQ(source->GetValue(s4, 101).toString(), QStringLiteral("5000"));
    source->SetValue(s4, 101, QStringLiteral("5001"));
    source->SetValue(s4, 101, 5001); // the same number: nothing written
    EXPECT_EQ(sql(QStringLiteral("select VAL from TT_VALUES where PARAMID = 101 and TOOL_ID = 4")),
              QStringList{QStringLiteral("5001")});
    EXPECT_EQ(writes(), (QStringList{QStringLiteral("TT_VALUES|I|101"), QStringLiteral("TT_VALUES|U|101")}));

    // read afresh, the value is there
    QStringList errors;
    // Rebuilding gives a new source object, so the old pointer is replaced before use.
    source = RebuildToolDataSource(detail.get(), errors);
    EXPECT_EQ(source->GetValue(recordOfTool(*source, 4), 101).toString(), QStringLiteral("5001"));
}

TEST_F(PolymorphSourceTest, RenumberingFollowsTheToolAndAFailedWriteLeavesNothingPending)
{
    TPolymorphDataSource* source = attach(20);
    const int s4 = recordOfTool(*source, 4);
    // Handle -1 is the tool number, so this renumbers tool 4 to 3, and toolOf follows, so later
    // values are written under TOOL_ID 3.
    source->SetValue(s4, -1, QStringLiteral("3")); // typed into the channel cell
    EXPECT_EQ(sql(QStringLiteral("select TOOL from TOOL where SHORT = 'S4'")), QStringList{QStringLiteral("3")});
    EXPECT_EQ(source->toolOf(s4), 3);
    source->SetValue(s4, 100, QStringLiteral("10.0.0.3"));
    EXPECT_EQ(sql(QStringLiteral("select TOOL_ID from TT_VALUES where PARAMID = 100 and VAL = '10.0.0.3'")),
              QStringList{QStringLiteral("3")});

    // number 1 is taken: the database refuses, the cell and the data set stay as they were
    EXPECT_THROW(source->SetValue(s4, -1, 1), FbError);
    EXPECT_EQ(source->toolOf(s4), 3);
    // After the refused write the tool data set is back in Browse state, not left editing.
    EXPECT_EQ(db->qryTool().state(), RowSet::State::Browse);
    source->SetValue(s4, -4, QStringLiteral("S3")); // the next edit is not burdened by the failed one
    EXPECT_EQ(sql(QStringLiteral("select TOOL, SHORT from TOOL where TOOL in (1, 3) order by TOOL")),
              (QStringList{QStringLiteral("1|S1"), QStringLiteral("3|S3")}));
}

TEST_F(PolymorphSourceTest, ANewNumberTakesTheToolsValuesAlongAndAFailureUndoesEverything)
{
    TPolymorphDataSource* source = attach(20);
    QList<std::pair<int, int>> moved;
    // The hook receives the old and new number; the values it moves include value 110 of the other
    // type.
    source->setRenumberHook([&moved](int from, int to) { moved.append({from, to}); });
    const int s1 = recordOfTool(*source, 1);
    source->SetValue(s1, -1, 9);
    EXPECT_EQ(moved, (QList<std::pair<int, int>>{{1, 9}}));
    // every value of the tool, its other type's one too
    EXPECT_EQ(sql(QStringLiteral("select PARAMID, VAL from TT_VALUES where TOOL_ID = 9 order by PARAMID")),
              (QStringList{QStringLiteral("100|10.0.0.1"), QStringLiteral("101|4545"), QStringLiteral("110|99")}));
    EXPECT_TRUE(sql(QStringLiteral("select VAL from TT_VALUES where TOOL_ID = 1")).isEmpty());
    EXPECT_EQ(source->GetValue(s1, 100).toString(), QStringLiteral("10.0.0.1"));

    // what the hook moves fails: the TOOL row and the values stay where they were
    source->setRenumberHook([](int, int) { throw FbError(QStringLiteral("refused")); });
    EXPECT_THROW(source->SetValue(s1, -1, 5), FbError);
    EXPECT_EQ(sql(QStringLiteral("select TOOL from TOOL where SHORT = 'S1'")), QStringList{QStringLiteral("9")});
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TT_VALUES where TOOL_ID = 9")), QStringList{QStringLiteral("3")});
    EXPECT_EQ(source->toolOf(s1), 9);
    EXPECT_EQ(db->qryTool().state(), RowSet::State::Browse);
}

TEST_F(PolymorphSourceTest, NewToolsComeLastWithTheGeneratorsNumberAndTheNameUnbekannt)
{
    TPolymorphDataSource* source = attach(20);
    QSignalSpy changed(detail.get(), &DataController::recordsChanged);
    // AppendRecord signals recordsChanged once. The new tool takes the generator's next number (30
    // + 1 = 31), the source's type 20 and the name "unbekannt".
    const int appended = source->AppendRecord();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(source->GetRecordHandle(source->GetRecordCount() - 1), appended);
    EXPECT_EQ(source->GetValue(appended, -1).toInt(), 31);
    EXPECT_EQ(source->GetValue(appended, -2).toInt(), 20);
    EXPECT_EQ(source->GetValue(appended, -3).toString(), QStringLiteral("unbekannt"));

    // inserted before the first tool, it is still listed last
    const int inserted = source->InsertRecord(source->GetRecordHandle(0));
    EXPECT_EQ(source->GetRecordHandle(source->GetRecordCount() - 1), inserted);
    EXPECT_EQ(source->GetRecordCount(), 6);
    EXPECT_EQ(sql(QStringLiteral("select TOOL, TYP, NAME from TOOL where TOOL > 30 order by TOOL")),
              (QStringList{QStringLiteral("31|20|unbekannt"), QStringLiteral("32|20|unbekannt")}));
    EXPECT_TRUE(db->databaseModified());

    // a generator behind the numbers in use: numbers taken are skipped (1 and 2 here)
    sql(QStringLiteral("select gen_id(TOOL_GEN, -gen_id(TOOL_GEN, 0)) from RDB$DATABASE"));
    const int third = source->AppendRecord();
    EXPECT_EQ(source->GetValue(third, -1).toInt(), 3);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TOOL where TOOL in (1, 2, 3)")), QStringList{QStringLiteral("3")});
}

TEST_F(PolymorphSourceTest, DeletingRemovesTheToolButKeepsItsValuesAndAVanishedToolStaysListed)
{
    TPolymorphDataSource* source = attach(20);
    // Deleting removes only the TOOL row; tool 1's three TT_VALUES rows remain.
    source->DeleteRecord(recordOfTool(*source, 1));
    EXPECT_EQ(recordOfTool(*source, 1), -1);
    EXPECT_TRUE(sql(QStringLiteral("select TOOL from TOOL where TOOL = 1")).isEmpty());
    EXPECT_EQ(sql(QStringLiteral("select count(*) from TT_VALUES where TOOL_ID = 1")), QStringList{QStringLiteral("3")});

    // tool 2 removed behind the source's back: deleting it does nothing, editing its name
    // does nothing, a parameter value is still written
    FbStatement(db->taGraficInterface(), QStringLiteral("delete from TOOL where TOOL = 2")).execute();
    // After the reopen tool 2 is gone from TOOL, yet the source still lists it. Its fixed fields
    // ignore edits, but a parameter value is still inserted for TOOL_ID 2.
    db->qryTool().reopen();
    const int s2 = recordOfTool(*source, 2);
    source->DeleteRecord(s2);
    EXPECT_EQ(recordOfTool(*source, 2), s2);
    source->SetValue(s2, -4, QStringLiteral("gone"));
    EXPECT_EQ(source->GetValue(s2, -4).toString(), QStringLiteral("S2"));
    source->SetValue(s2, 101, 1);
    EXPECT_EQ(sql(QStringLiteral("select VAL from TT_VALUES where PARAMID = 101 and TOOL_ID = 2")),
              QStringList{QStringLiteral("1")});
}

TEST_F(PolymorphSourceTest, RecordIndexOutOfBoundsIsRaisedWithItsText)
{
    TPolymorphDataSource* source = attach(20);
    // The record count and -1 are both out of range and raise the same text.
    for (int index : {source->GetRecordCount(), -1}) {
        try {
            source->GetRecordHandle(index);
            ADD_FAILURE() << "no error for index " << index;
        } catch (const RecordSourceError& error) {
            EXPECT_EQ(error.text(), QStringLiteral("RecordIndex out of bounds (TPolymorphDataSource)"));
        }
    }
}

TEST_F(PolymorphSourceTest, AttachRefusesAMissingViewAndUnbindsWhenTheToolsCannotBeRead)
{
    QStringList errors;
    // A null controller is refused with an error text and no source.
    EXPECT_EQ(AttachToolDataSource(nullptr, 20, db->qryTool(), *params, *values, {}, errors), nullptr);
    EXPECT_EQ(errors, QStringList{QStringLiteral("illegal DataController type!")});

    // When the tools cannot be read, the controller is left unbound with only its four fixed
    // columns, and the error names the table.
    RowSet broken(db->transactionSource(), QStringLiteral("broken"));
    broken.setSql(QStringLiteral("select * from NO_SUCH_TABLE"));
    detail = toolListColumns();
    errors.clear();
    EXPECT_EQ(AttachToolDataSource(detail.get(), 20, broken, *params, *values, {}, errors), nullptr);
    EXPECT_EQ(detail->source(), nullptr);
    EXPECT_EQ(detail->columnCount(), 4);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("NO_SUCH_TABLE"))) << errors.first().toStdString();

    // a subset that is no number is named; every column is built, the tools are loaded
    FbStatement(db->taGraficInterface(), QStringLiteral("update TT_PARAMS set SUBSET = 'x' where FID = 101")).execute();
    errors.clear();
    detail = toolListColumns();
    TPolymorphDataSource* source = AttachToolDataSource(detail.get(), 20, db->qryTool(), *params, *values, {}, errors);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(errors, QStringList{QStringLiteral("Tool type 20, parameter \"Port\": the subset \"x\" is not a whole number.")});
    EXPECT_EQ(detail->columnCount(), 7);
    EXPECT_EQ(detail->column(5).caption, QStringLiteral("Port"));
    EXPECT_EQ(source->GetRecordCount(), 4);
    // a subset filter leaves it out
    errors.clear();
    detail = toolListColumns();
    SubsetFilter filter;
    filter.set(1);
    filter.set(2);
    // With subsets 1 and 2 chosen, Port's non-numeric subset does not match and NOTE's subset 0 is
    // left out, so only IP is added.
    AttachToolDataSource(detail.get(), 20, db->qryTool(), *params, *values, filter, errors);
    EXPECT_EQ(detail->columnCount(), 4 + 1); // IP (subset 2); NOTE has none (0)
}

TEST_F(PolymorphSourceTest, RebuildReplacesTheParameterColumnsAndReadsAfresh)
{
    TPolymorphDataSource* first = attach(20);
    first->AppendRecord();
    FbStatement(db->taGraficInterface(), QStringLiteral("insert into TT_PARAMS values (103, 20, 'Boolean', 'ON', 'On', 0, 0, '1')"))
        .execute();
    FbStatement(db->taGraficInterface(), QStringLiteral("delete from TT_PARAMS where FID = 102")).execute();
    QStringList errors;
    // The rebuild reads TT_PARAMS afresh: "On" with SEQ 0 comes first and NOTE is gone. The tool
    // appended earlier gives 5 records.
    TPolymorphDataSource* rebuilt = RebuildToolDataSource(detail.get(), errors);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(errors.isEmpty());
    QStringList captions;
    for (const GridColumn& column : detail->columns())
        captions << column.caption;
    EXPECT_EQ(captions, (QStringList{QStringLiteral("TOOL"), QStringLiteral("TYP"), QStringLiteral("Name"),
                                     QStringLiteral("SHORT"), QStringLiteral("On"), QStringLiteral("IP address"),
                                     QStringLiteral("Port")}));
    EXPECT_EQ(rebuilt->GetRecordCount(), 5);
    EXPECT_EQ(rebuilt->GetRecordHandle(0), 1); // keys start again

    // another kind of source is left alone
    DataController other;
    // A controller without a tool source, and a null one, both give nullptr.
    EXPECT_EQ(RebuildToolDataSource(&other, errors), nullptr);
    EXPECT_EQ(RebuildToolDataSource(nullptr, errors), nullptr);
}

TEST_F(PolymorphSourceTest, TheGridModelShowsTheRecordsAndRefusesAWrongNumber)
{
    attach(20);
    RecordSourceModel model(detail.get());
    // The tester only warns, so model faults do not abort the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.columnCount(), 7);
    EXPECT_EQ(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("IP address"));
    EXPECT_EQ(model.index(0, 5).data().toString(), QStringLiteral("4545"));
    EXPECT_EQ(model.index(0, 5).data(RecordSourceModel::ValueTypeRole).toString(), QStringLiteral("Integer"));

    QSignalSpy refused(&model, &RecordSourceModel::editRefused);
    // "abc" is no integer and 99999999999 is beyond a 32-bit int; both are refused with a signal
    // and nothing is written.
    EXPECT_FALSE(model.setData(model.index(1, 5), QStringLiteral("abc")));
    EXPECT_FALSE(model.setData(model.index(1, 5), QStringLiteral("99999999999")));
    EXPECT_EQ(refused.count(), 2);
    EXPECT_TRUE(writes().isEmpty());

    // Surrounding blanks are dropped before the value is stored as 502.
    EXPECT_TRUE(model.setData(model.index(1, 5), QStringLiteral(" 502 ")));
    EXPECT_EQ(sql(QStringLiteral("select VAL from TT_VALUES where PARAMID = 101 and TOOL_ID = 2")),
              QStringList{QStringLiteral("502")});
    // a refusal of the database reaches the window as text
    EXPECT_FALSE(model.setData(model.index(1, 0), 1));
    EXPECT_EQ(refused.count(), 3);
    EXPECT_EQ(model.index(1, 0).data().toInt(), 2);

    model.setEditable(false);
    // Once editing is turned off, parameter cells lose the editable flag.
    EXPECT_FALSE(model.flags(model.index(1, 4)) & Qt::ItemIsEditable);
}

TEST_F(PolymorphSourceTest, BookmarkWalkReturnsToTheRowItLeft)
{
    RowSet& tools = db->qryTool();
    ASSERT_TRUE(tools.locate(QStringLiteral("TOOL"), 4));
    {
        // With false on an open set, the walk starts at row 0 and destruction returns to the row
        // it left, tool 4.
        TBookmarkExp walk(tools, false);
        EXPECT_EQ(tools.currentRow(), 0);
        while (tools.next()) {
        }
    }
    EXPECT_EQ(tools.integer(QStringLiteral("TOOL")), 4);

    tools.close();
    {
        // With true on a closed set, the set is opened for the walk and closed again afterwards.
        TBookmarkExp walk(tools, true);
        EXPECT_TRUE(tools.isOpen());
        EXPECT_EQ(tools.currentRow(), 0);
    }
    EXPECT_FALSE(tools.isOpen());
    {
        // With false on a closed set, the set is opened and left open.
        TBookmarkExp walk(tools, false);
    }
    EXPECT_TRUE(tools.isOpen());
}
