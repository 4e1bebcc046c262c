// The operations of the open job: creating, naming, deleting and the rework row, with
// their refusals; and the names offered wherever an operation is chosen.
#include "JobFixture.h"

#include "base/Translation.h"
#include "datasource/DataController.h"
#include "datasource/RecordSourceError.h"
#include "datasource/TTableProvider.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

class Operations : public JobTest
{
public:
    void SetUp() override
    {
        JobTest::SetUp();
        addPart(7, QStringLiteral("Job7"));
        exec(QStringLiteral("insert into BOLT (BOLT, NAME, PART, SEQ, POS_CTRL) values (70, 'S1', 7, 1, 0)"));
        exec(QStringLiteral("insert into BOLTS_POSITION (BOLT, POS_X, POS_Y, RATIO) values (70, 0.5, 0.5, 20)"));
        load(7);
        tester = std::make_unique<QAbstractItemModelTester>(&ops(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        tester.reset();
        JobTest::TearDown();
    }
    OperationList& ops() { return model->operations(); }
    int stored(int number) { return scalar(QStringLiteral("select count(*) from AKTION_01 where VAR1 = ?"), {number}); }

    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(Operations, ANewOperationIsNamedByItsPositionPostedAtOnceAndGetsItsProcessRow)
{
    ops().newOperation();
    ops().newOperation();
    ASSERT_EQ(ops().renameOperation(0, QStringLiteral("M8 Endanzug")), QString());
    ASSERT_EQ(ops().renameOperation(1, QStringLiteral("M8 Vorzug")), QString());
    const int at = ops().newOperation();
    EXPECT_EQ(at, 2);
    const OperationRow& op = ops().row(at);
    EXPECT_EQ(op.name, _("Operation ") + QStringLiteral("3"));
    EXPECT_GT(op.number, 0);
    EXPECT_EQ(stored(op.number), 1);
    EXPECT_EQ(ops().focusedRow(), 2);
    EXPECT_TRUE(op.expanded);
    EXPECT_FALSE(ops().row(0).expanded);
    EXPECT_FALSE(ops().row(1).expanded);
    ASSERT_EQ(op.toolCount(), 1);
    EXPECT_EQ(op.focusedTool, 0);
    EXPECT_EQ(op.toolCell(0, OperationRow::ToolSeq), QVariant(1));
    EXPECT_EQ(op.toolCell(0, OperationRow::ToolSocket), QVariant(0));
    EXPECT_EQ(op.toolCell(0, OperationRow::ToolStation), QVariant(0));
    EXPECT_FALSE(op.toolCell(0, OperationRow::ToolTool).isValid());
    EXPECT_EQ(op.toolCell(0, OperationRow::ToolType), QVariant(QStringLiteral("process")));
    EXPECT_EQ(ops().operationNames(),
              (QStringList{QStringLiteral("M8 Endanzug"), QStringLiteral("M8 Vorzug"), _("Operation ") + QStringLiteral("3")}));
}

TEST_F(Operations, NamesAreTrimmedAndARefusedNameChangesNothing)
{
    ops().newOperation();
    ops().newOperation();
    QSignalSpy refused(&ops(), &OperationList::entryRefused);
    EXPECT_TRUE(ops().setData(ops().index(0, OperationList::NameColumn), QStringLiteral("  M10  ")));
    EXPECT_EQ(ops().row(0).name, QStringLiteral("M10"));
    const QStringList names = ops().operationNames();
    EXPECT_FALSE(ops().setData(ops().index(1, OperationList::NameColumn), QStringLiteral(" M10 ")));
    EXPECT_FALSE(ops().setData(ops().index(1, OperationList::NameColumn), QStringLiteral("   ")));
    ASSERT_EQ(refused.size(), 2);
    EXPECT_EQ(refused.at(0).at(0).toString(), QStringLiteral("miltiple definition"));
    EXPECT_EQ(refused.at(1).at(0).toString(), _("invalid operation name"));
    EXPECT_EQ(ops().row(1).name, _("Operation ") + QStringLiteral("2"));
    EXPECT_EQ(ops().operationNames(), names);
    // Letter case makes names different.
    EXPECT_TRUE(ops().setData(ops().index(1, OperationList::NameColumn), QStringLiteral("m10")));
    EXPECT_EQ(ops().FindOperationByName(QStringLiteral("m10")), ops().row(1).number);
    EXPECT_EQ(ops().FindOperationByName(QStringLiteral("M10")), ops().row(0).number);
    EXPECT_EQ(ops().FindOperationByName(QStringLiteral("M12")), 0);
}

TEST_F(Operations, TheOperationTextIsTheNameOrTheTextBeingEdited)
{
    const int number = ops().row(ops().newOperation()).number;
    ops().renameOperation(0, QStringLiteral("M6"));
    EXPECT_EQ(model->OperationText(number), QStringLiteral("M6"));
    ops().setEditedName(0, QStringLiteral("M6 neu"));
    EXPECT_EQ(model->OperationText(number), QStringLiteral("M6 neu"));
    ops().clearEditedName();
    EXPECT_EQ(model->OperationText(0), QString());
    EXPECT_EQ(model->OperationText(-1), QString());
    EXPECT_EQ(model->OperationText(number + 100), QString());
}

TEST_F(Operations, DeletingTheOnlyToolRowRemovesTheOperationFromGridNamesDatabaseAndSteps)
{
    const int number = ops().row(ops().newOperation()).number;
    left().append(1, 1, 70, number, 0, QByteArray());
    auto check = ops().checkDeleteOperation();
    EXPECT_EQ(check.question, _("delete tool and operation?"));
    EXPECT_TRUE(check.refusal.isEmpty());
    ops().deleteOperation(check);
    EXPECT_EQ(ops().count(), 0);
    EXPECT_EQ(stored(number), 0);
    EXPECT_TRUE(ops().operationNames().isEmpty());
    EXPECT_EQ(left().record(0).operation, 0);
}

TEST_F(Operations, TheReworkRowGoesFirstAndAloneAndItsRefusals)
{
    EXPECT_EQ(ops().addRework(), QString()); // no operation focused: nothing
    const int at = ops().newOperation();
    const int number = ops().row(at).number;
    EXPECT_EQ(ops().addRework(), QString());
    EXPECT_EQ(ops().row(at).toolCount(), 2);
    EXPECT_EQ(ops().row(at).toolCell(1, OperationRow::ToolSeq), QVariant(2));
    EXPECT_EQ(ops().addRework(), QStringLiteral("Loosen operation already exists!"));

    ops().row(at).focusedTool = 0;
    auto check = ops().checkDeleteOperation();
    EXPECT_EQ(check.refusal, _("First delete loosen operation!"));
    EXPECT_TRUE(check.question.isEmpty());
    ops().row(at).focusedTool = 1;
    check = ops().checkDeleteOperation();
    EXPECT_EQ(check.question, _("delete loosen operation?"));
    ops().deleteOperation(check);
    EXPECT_EQ(ops().row(at).toolCount(), 1);
    EXPECT_EQ(stored(number), 1);

    ops().row(at).removeToolRow(0);
    EXPECT_EQ(ops().addRework(), QStringLiteral("Define first tightening operation!"));
}

TEST(TableProvider, KeysAreSharedByAllProvidersAndIndexesAreChecked)
{
    DataController a, b;
    for (DataController* c : {&a, &b}) {
        c->addColumn(GridColumn{});
        c->addColumn(GridColumn{});
    }
    a.setSource(std::make_unique<TTableProvider>(&a, false));
    b.setSource(std::make_unique<TTableProvider>(&b, true));
    RecordSource& first = *a.source();
    RecordSource& second = *b.source();
    EXPECT_EQ(first.GetItemHandle(1), 1);
    EXPECT_FALSE(first.GetDetailHasChildren(0, 0));
    EXPECT_TRUE(second.GetDetailHasChildren(0, 0));

    QSignalSpy changed(&a, &DataController::recordsChanged);
    const int k1 = first.AppendRecord();
    const int k2 = second.AppendRecord();
    const int k3 = first.InsertRecord(k1);
    EXPECT_NE(k1, k2);
    EXPECT_NE(k2, k3);
    EXPECT_LT(k1, k3);
    EXPECT_EQ(first.GetRecordHandle(1), k3); // inserted "before" k1, still last
    EXPECT_TRUE(first.GetDetailHasChildren(0, 0));
    EXPECT_FALSE(first.GetValue(k1, 0).isValid());

    changed.clear();
    first.SetValue(k1, 0, 5);
    EXPECT_EQ(changed.size(), 1);
    first.SetValue(k1, 0, 5); // the same value: nothing
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(first.GetValue(k1, 0), QVariant(5));

    try {
        first.GetRecordHandle(first.GetRecordCount());
        ADD_FAILURE() << "no error";
    } catch (const RecordSourceError& error) {
        EXPECT_EQ(error.text(), QStringLiteral("RecordIndex out of bounds (TTableProvider)"));
    }
    EXPECT_THROW(first.GetRecordHandle(-1), RecordSourceError);
    first.DeleteRecord(k1);
    EXPECT_EQ(first.GetRecordCount(), 1);
    EXPECT_EQ(TTableProvider::nextTableRecordKey(), k3 + 1);
}

// The grid reads cells that were never written: a missing cell, and the record of a key not
// yet known, are created empty and from then on belong to the provider.
TEST(TableProvider, ReadingAMissingCellCreatesItEmpty)
{
    DataController controller;
    controller.addColumn(GridColumn{});
    controller.addColumn(GridColumn{});
    controller.setSource(std::make_unique<TTableProvider>(&controller, false));
    RecordSource& provider = *controller.source();
    EXPECT_FALSE(provider.GetDetailHasChildren(0, 0));
    const int first = provider.AppendRecord();
    EXPECT_FALSE(provider.GetValue(first, 5).isValid());
    ASSERT_EQ(provider.GetRecordCount(), 1);

    const int unknown = TTableProvider::nextTableRecordKey() + 10;
    EXPECT_FALSE(provider.GetValue(unknown, 1).isValid());
    ASSERT_EQ(provider.GetRecordCount(), 2) << "the record of the cell read was not created";
    EXPECT_EQ(provider.GetRecordHandle(1), unknown);
    // Reading it again finds the cell made: still empty, no second record.
    EXPECT_FALSE(provider.GetValue(unknown, 1).isValid());
    EXPECT_EQ(provider.GetRecordCount(), 2);
    provider.SetValue(unknown, 1, 7);
    EXPECT_EQ(provider.GetValue(unknown, 1), QVariant(7));
}
