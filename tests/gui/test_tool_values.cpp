// Numbers typed into the Tools tab's tool lists, and a picked operation whose name would
// not fit with its clash suffix, in the real editor on the demo station.
#include "ProgramLanguage.h"
#include "ToolsWindowFixture.h"

#include "jobeditor/JobModel.h"
#include "jobeditor/OperationList.h"
#include "jobeditor/ui/OperationsGrid.h"
#include "jobeditor/ui/TEditForm.h"
#include "jobeditor/ui/TToolPrgForm.h"
#include "tools/OperationsOverviewModel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The tool list's column of the parameter with that id.
int parameterColumn(const QAbstractItemModel& model, int paramId)
{
    for (int c = 0; c < model.columnCount(); ++c) {
        if (model.index(0, c).data(RecordSourceModel::ItemHandleRole) == QVariant(paramId))
            return c;
    }
    return -1;
}

} // namespace

class ToolValuesInLanguage : public ToolsWindowTest, public ::testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(Languages, ToolValuesInLanguage, ::testing::Values("en", "de"));

// Tool 4 of the ERGOSPIN type has "Max. Drehmoment [Nm]" (Float, 15.0) and "Funkkanal"
// (Integer).
TEST_P(ToolValuesInLanguage, NumericParametersTakeEitherMarkAndRefuseOtherTexts)
{
    ProgramLanguage language(QString::fromLatin1(GetParam()));
    const bool german = QString::fromLatin1(GetParam()) == QLatin1String("de");
    showToolsTab();
    focusType(2);
    typeRow(2)->setExpanded(true);
    QApplication::processEvents();
    ToolListView* view = typeRow(2)->view();
    ToolListModel* model = typeRow(2)->model();
    int row = -1;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, model->columnOfField(QStringLiteral("TOOL"))).data().toInt() == 4)
            row = r;
    }
    ASSERT_GE(row, 0);
    const QModelIndex torque = model->index(row, parameterColumn(*model, 7));
    const QModelIndex channel = model->index(row, parameterColumn(*model, 8));
    ASSERT_TRUE(torque.isValid() && channel.isValid());
    EXPECT_EQ(torque.data().toString(), german ? "15,0" : "15.0"); // stored "15.0"

    struct Case
    {
        QModelIndex cell;
        const char* typed;
        const char* stored; // nullptr: refused, the value before stays
        const char* caption;
    };
    const Case cases[] = {
        {torque, "12,5", "12.5", "Max. Drehmoment [Nm]"},  {torque, "12.75", "12.75", "Max. Drehmoment [Nm]"},
        {torque, "1.000,5", nullptr, "Max. Drehmoment [Nm]"}, {torque, "12,5 Nm", nullptr, "Max. Drehmoment [Nm]"},
        {torque, "1 000", nullptr, "Max. Drehmoment [Nm]"},   {channel, "7", "7", "Funkkanal"},
        {channel, "7,5", nullptr, "Funkkanal"},               {channel, "7.0", nullptr, "Funkkanal"},
    };
    for (const Case& c : cases) {
        const QString param = c.cell == torque ? QStringLiteral("7") : QStringLiteral("8");
        const QStringList before = sql(QStringLiteral("select VAL from TT_VALUES where PARAMID = %1 and TOOL_ID = 4").arg(param));
        prompt.clear();
        view->setCurrentIndex(c.cell);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_F2);
        auto* line = qobject_cast<QLineEdit*>(view->indexWidget(c.cell));
        ASSERT_NE(line, nullptr) << c.typed;
        line->selectAll();
        QTest::keyClicks(line, QString::fromLatin1(c.typed));
        EXPECT_EQ(line->text(), QString::fromLatin1(c.typed)) << "every key is taken while typing";
        QTest::keyClick(line, Qt::Key_Return);
        settle();
        const QStringList after = sql(QStringLiteral("select VAL from TT_VALUES where PARAMID = %1 and TOOL_ID = 4").arg(param));
        if (c.stored) {
            EXPECT_EQ(after, QStringList{QString::fromLatin1(c.stored)}) << c.typed;
            EXPECT_TRUE(prompt.texts().isEmpty()) << c.typed << ": " << prompt.texts().join('\n').toStdString();
        } else {
            EXPECT_EQ(after, before) << c.typed;
            ASSERT_EQ(prompt.texts(ScriptedPrompt::Kind::Error).size(), 1) << c.typed;
            EXPECT_TRUE(prompt.texts().first().startsWith(QString::fromLatin1(c.caption) + QStringLiteral(": ")))
                << prompt.texts().first().toStdString();
            EXPECT_TRUE(prompt.texts().first().contains(QString::fromLatin1(c.typed))) << prompt.texts().first().toStdString();
        }
    }
    EXPECT_EQ(torque.data().toString(), german ? "12,75" : "12.75");
}

// A predefined operation picked for a row: when another row has its name, the suffix "_n"
// must still fit the name's 32 characters.
class PickedNames : public ToolsWindowTest
{
protected:
    void TearDown() override
    {
        if (m_app && m_app->editForm().isVisible())
            m_app->editForm().done(2);
        ToolsWindowTest::TearDown();
    }
    TEditForm& editor() const { return m_app->editForm(); }
    TToolPrgForm& picker() const { return m_app->toolPrgForm(); }
    OperationList& operations() const { return editor().model().operations(); }
    int rowNamed(const QString& name) const { return operationRowNamed(operations(), name); }
    // The "..." button of an operation row, the overview row named `name` accepted.
    void pick(int row, const QString& name)
    {
        auto ran = std::make_shared<bool>(false);
        whenShown(&picker(), [this, ran, name] {
            *ran = true;
            ASSERT_TRUE(tools->FocusTool(6));
            OperationsOverviewPanel* overview = tools->overviewPanel();
            for (int dataRow : overview->model()->shownDataRows()) {
                if (overview->model()->value(dataRow, OperationsOverviewModel::Operation).toString() == name)
                    overview->view()->setCurrentIndex(overview->model()->indexOfDataRow(dataRow).siblingAtColumn(
                        OperationsOverviewModel::Operation));
            }
            picker().findChild<QPushButton*>(QStringLiteral("btnAccept"))->click();
        });
        OperationsGrid& grid = *editor().operationsGrid();
        const QRect button = grid.visualRect(operations().index(row, OperationList::ButtonColumn));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, button.center());
        EXPECT_TRUE(*ran) << "the picker was not shown";
    }
};

TEST_F(PickedNames, APickWhoseSuffixWouldPassTheNamesLengthIsRefused)
{
    // flansch_dn80's check-torque operation gets a name of 31 characters; lagerbock's row is
    // renamed to it, so that a pick of it clashes.
    const QString name = QStringLiteral("M12 Nachzug mit Drehmomentkontr");
    ASSERT_EQ(name.size(), 31);
    exec(QStringLiteral("update AKTION_01 set NAME = '%1' where NAME = 'M12 Nachzug' and VAR1 in (select A.VAR1 from AKTION A "
                        "join BOLT B on B.BOLT = A.BOLT join PART P on P.PART = B.PART where P.NAME = 'flansch_dn80')")
             .arg(name));
    db().SaveChanges();
    ASSERT_TRUE(editor().PrepareJob(1005, QStringLiteral("Lagerbock")));
    editor().show();
    QApplication::processEvents();
    const int nachzug = rowNamed(QStringLiteral("M12 Nachzug"));
    ASSERT_EQ(operations().renameOperation(nachzug, name), QString());
    const int vorzug = rowNamed(QStringLiteral("M12 Vorzug"));
    const double torque = operations().row(vorzug).t;
    const int counter = OperationList::pickCounter();
    prompt.clear();
    pick(vorzug, name);
    EXPECT_EQ(operations().row(vorzug).name, QStringLiteral("M12 Vorzug"));
    EXPECT_EQ(operations().row(vorzug).t, torque);
    EXPECT_EQ(OperationList::pickCounter(), counter);
    ASSERT_EQ(prompt.texts(ScriptedPrompt::Kind::Error).size(), 1) << prompt.texts().join('\n').toStdString();
    EXPECT_TRUE(prompt.texts().first().contains(QStringLiteral("\"_%1\"").arg(counter + 1)))
        << prompt.texts().first().toStdString();

    // Without the clash the name is taken as it is.
    ASSERT_EQ(operations().renameOperation(nachzug, QStringLiteral("M12 Nachzug alt")), QString());
    prompt.clear();
    pick(vorzug, name);
    EXPECT_EQ(operations().row(vorzug).name, name);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
}
