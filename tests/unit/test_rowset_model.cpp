/*
 * Checks RowSetModel over a RowSet of 40 seeded tools read on demand. The fixture shows three
 * columns of the set, TOOL as read-only and SHORT and TYP as editable, while
 * QAbstractItemModelTester checks the model's consistency after each change and fails fatally.
 * Tests drive the row set directly or edit through setData and watch the model follow: lazy
 * fetching, row inserts and removals, one post per edit, and a refused edit reported through
 * editRefused.
 */
#include "CatalogFixture.h"

#include "firebird/FbError.h"
#include "firebird/RowSetModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

class RowSetModelTest : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        // Tools 1 to 40 get SHORT and NAME T1 to T40, so model row r shows T(r+1).
        for (int i = 1; i <= 40; ++i)
            exec(QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT) values (?, 9, ?, ?)"),
                 {i, QStringLiteral("T%1").arg(i), QStringLiteral("T%1").arg(i)});
        // Generator at 100, above every seeded key.
        exec(QStringLiteral("set generator TOOL_GEN to 100"));
        tools = std::make_unique<RowSet>(db->transactionSource(), QStringLiteral("tools"));
        tools->setSql(QStringLiteral("select TOOL, NAME, SHORT, TYP from TOOL order by TOOL"));
        RowSetTable t;
        t.name = QStringLiteral("TOOL");
        t.keyColumns = {QStringLiteral("TOOL")};
        t.updatableColumns = {QStringLiteral("NAME"), QStringLiteral("SHORT"), QStringLiteral("TOOL"), QStringLiteral("TYP")};
        t.generator = QStringLiteral("TOOL_GEN");
        t.generatorColumn = QStringLiteral("TOOL");
        tools->setTable(t);
        tools->setFetchAll(false);
        // Each Column gives a field, its header and whether its cells may be edited.
        model = std::make_unique<RowSetModel>(
            tools.get(), QList<RowSetModel::Column>{{QStringLiteral("TOOL"), QStringLiteral("Channel"), false},
                                                     {QStringLiteral("SHORT"), QStringLiteral("Name"), true},
                                                     {QStringLiteral("TYP"), QStringLiteral("Type"), true}});
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        // Torn down in reverse: the tester watches the model, and the model reads from the row
        // set.
        tester.reset();
        model.reset();
        tools.reset();
        CatalogTest::TearDown();
    }

    std::unique_ptr<RowSet> tools;
    std::unique_ptr<RowSetModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(RowSetModelTest, FollowsTheRowSetThroughOpenFetchInsertEditAndDelete)
{
    tools->open();
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    // fetchAll is off, so the model starts with rows still to fetch.
    EXPECT_TRUE(model->canFetchMore(QModelIndex()));
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    EXPECT_EQ(model->rowCount(), 40);
    // Row 4, column 1 is SHORT of tool 5.
    EXPECT_EQ(model->data(model->index(4, 1)).toString(), QStringLiteral("T5"));
    // TOOL is shown but not editable; SHORT is.
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);

    tools->append();
    tools->setValue(QStringLiteral("SHORT"), QStringLiteral("New"));
    tools->setValue(QStringLiteral("NAME"), QStringLiteral("New"));
    tools->post();
    // The posted append appears as row 41; removing the first row and closing shrink the model to
    // 40 and then 0.
    EXPECT_EQ(model->rowCount(), 41);
    tools->first();
    tools->remove();
    EXPECT_EQ(model->rowCount(), 40);
    tools->close();
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(RowSetModelTest, AnEditGoesThroughTheRowSetAndReachesTheTable)
{
    tools->open();
    int posts = 0;
    tools->on(RowSet::Event::BeforePost, [&](RowSet&) { ++posts; });
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // Each setData posts at once, so the BeforePost hook counts two posts.
    EXPECT_TRUE(model->setData(model->index(0, 1), QStringLiteral("Screwdriver")));
    EXPECT_TRUE(model->setData(model->index(0, 2), QStringLiteral("7"))); // typed text into a number column
    EXPECT_EQ(posts, 2);
    EXPECT_GE(changed.count(), 2);
    // The text 7 is stored as a number, so the cell returns an Int variant.
    EXPECT_EQ(model->data(model->index(0, 2)).typeId(), QMetaType::Int);
    // Both edits reached the table.
    EXPECT_EQ(rows(QStringLiteral("select SHORT, TYP from TOOL where TOOL = 1")),
              QStringList{QStringLiteral("Screwdriver|7")});
}

TEST_F(RowSetModelTest, ARefusedEditKeepsTheOldValueAndReportsTheText)
{
    tools->open();
    // All rows are read up front.
    tools->fetchAll();
    // Refuses any post that leaves SHORT empty.
    tools->on(RowSet::Event::BeforePost, [](RowSet& rs) {
        if (rs.text(QStringLiteral("SHORT")).isEmpty())
            throw FbError(QStringLiteral("name is missing!"));
    });
    QSignalSpy refused(model.get(), &RowSetModel::editRefused);
    // Clearing SHORT of tool 3 fails: setData returns false and emits editRefused carrying the
    // hook's message.
    EXPECT_FALSE(model->setData(model->index(2, 1), QString()));
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.first().first().toString(), QStringLiteral("name is missing!"));
    // The cell still shows T3 and the set is back in Browse, so the refused change does not stay
    // pending.
    EXPECT_EQ(model->data(model->index(2, 1)).toString(), QStringLiteral("T3"));
    EXPECT_EQ(tools->state(), RowSet::State::Browse);
    EXPECT_EQ(rows(QStringLiteral("select SHORT from TOOL where TOOL = 3")), QStringList{QStringLiteral("T3")});
}
