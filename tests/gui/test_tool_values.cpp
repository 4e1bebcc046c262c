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
    // Only row 0 is looked at, so an empty list yields -1 as well; the callers check the resulting
    // index with isValid before using it.
    for (int c = 0; c < model.columnCount(); ++c) {
        if (model.index(0, c).data(RecordSourceModel::ItemHandleRole) == QVariant(paramId))
            return c;
    }
    return -1;
}

} // namespace

// Each test of this suite runs once for every language code passed as the parameter.
class ToolValuesInLanguage : public ToolsWindowTest, public ::testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(Languages, ToolValuesInLanguage, ::testing::Values("en", "de"));

// Tool 4 of the ERGOSPIN type has "Max. Drehmoment [Nm]" (Float, 15.0) and "Funkkanal"
// (Integer).
TEST_P(ToolValuesInLanguage, NumericParametersTakeEitherMarkAndRefuseOtherTexts)
{
    // The language named by the parameter is set up for the test; `german` decides which decimal
    // mark the shown texts are expected with.
    ProgramLanguage language(QString::fromLatin1(GetParam()));
    const bool german = QString::fromLatin1(GetParam()) == QLatin1String("de");
    showToolsTab();
    focusType(2);
    // Expanding the row and processing events first is needed before view() and model() are read
    // below.
    typeRow(2)->setExpanded(true);
    QApplication::processEvents();
    ToolListView* view = typeRow(2)->view();
    ToolListModel* model = typeRow(2)->model();
    // If several rows have tool number 4, the last one is kept; -1 if none, which the assert
    // stops.
    int row = -1;
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, model->columnOfField(QStringLiteral("TOOL"))).data().toInt() == 4)
            row = r;
    }
    ASSERT_GE(row, 0);
    const QModelIndex torque = model->index(row, parameterColumn(*model, 7));
    const QModelIndex channel = model->index(row, parameterColumn(*model, 8));
    ASSERT_TRUE(torque.isValid() && channel.isValid());
    // The stored text uses a dot, but the cell shows the language's mark, so "de" expects "15,0".
    EXPECT_EQ(torque.data().toString(), german ? "15,0" : "15.0"); // stored "15.0"

    struct Case
    {
        QModelIndex cell;
        const char* typed;
        // `caption` is the text that a refused value's error message must begin with.
        const char* stored; // nullptr: refused, the value before stays
        const char* caption;
    };
    // The Float cell takes either mark but refuses thousands separators, units and spaces; the
    // Integer cell refuses any fraction, even "7.0".
    const Case cases[] = {
        {torque, "12,5", "12.5", "Max. Drehmoment [Nm]"},  {torque, "12.75", "12.75", "Max. Drehmoment [Nm]"},
        {torque, "1.000,5", nullptr, "Max. Drehmoment [Nm]"}, {torque, "12,5 Nm", nullptr, "Max. Drehmoment [Nm]"},
        {torque, "1 000", nullptr, "Max. Drehmoment [Nm]"},   {channel, "7", "7", "Funkkanal"},
        {channel, "7,5", nullptr, "Funkkanal"},               {channel, "7.0", nullptr, "Funkkanal"},
    };
    for (const Case& c : cases) {
        const QString param = c.cell == torque ? QStringLiteral("7") : QStringLiteral("8");
        // Read before typing, so a refused case can prove the stored value did not change.
        const QStringList before = sql(QStringLiteral("select VAL from TT_VALUES where PARAMID = %1 and TOOL_ID = 4").arg(param));
        // Cleared so that only this case's messages are counted.
        prompt.clear();
        view->setCurrentIndex(c.cell);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_F2);
        // F2 is expected to open a QLineEdit as the cell's editor widget; without one the case
        // cannot go on.
        auto* line = qobject_cast<QLineEdit*>(view->indexWidget(c.cell));
        ASSERT_NE(line, nullptr) << c.typed;
        // Selecting all makes the typed text replace the old value instead of adding to it.
        line->selectAll();
        QTest::keyClicks(line, QString::fromLatin1(c.typed));
        // No key is blocked while typing, so refusing happens only when Return commits the text.
        EXPECT_EQ(line->text(), QString::fromLatin1(c.typed)) << "every key is taken while typing";
        QTest::keyClick(line, Qt::Key_Return);
        // Lets the commit reach the database before it is read.
        settle();
        const QStringList after = sql(QStringLiteral("select VAL from TT_VALUES where PARAMID = %1 and TOOL_ID = 4").arg(param));
        // Accepted: the stored text uses the dot ("12,5" typed is stored as "12.5") and no prompt
        // of any kind appears.
        if (c.stored) {
            EXPECT_EQ(after, QStringList{QString::fromLatin1(c.stored)}) << c.typed;
            EXPECT_TRUE(prompt.texts().isEmpty()) << c.typed << ": " << prompt.texts().join('\n').toStdString();
        } else {
            // Refused: the value stays, and exactly one error names the caption followed by ": "
            // and quotes the typed text.
            EXPECT_EQ(after, before) << c.typed;
            ASSERT_EQ(prompt.texts(ScriptedPrompt::Kind::Error).size(), 1) << c.typed;
            EXPECT_TRUE(prompt.texts().first().startsWith(QString::fromLatin1(c.caption) + QStringLiteral(": ")))
                << prompt.texts().first().toStdString();
            EXPECT_TRUE(prompt.texts().first().contains(QString::fromLatin1(c.typed))) << prompt.texts().first().toStdString();
        }
    }
    // "12.75" was the last accepted torque; the refused cases after it left it in place.
    EXPECT_EQ(torque.data().toString(), german ? "12,75" : "12.75");
}

// A predefined operation picked for a row: when another row has its name, the suffix "_n"
// must still fit the name's 32 characters.
class PickedNames : public ToolsWindowTest
{
protected:
    // An editor still open from a failed test is closed with done(2) before the base teardown
    // runs; m_app is checked because it may be null.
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
        // Shared, so the flag stays alive for as long as whenShown keeps the callback.
        auto ran = std::make_shared<bool>(false);
        // Registered before the click that opens the picker, so it is in place when the picker is
        // shown.
        whenShown(&picker(), [this, ran, name] {
            *ran = true;
            // An assert failing here returns from the callback only: `ran` is already true, but
            // Accept is never clicked.
            ASSERT_TRUE(tools->FocusTool(6));
            OperationsOverviewPanel* overview = tools->overviewPanel();
            // Every shown row with that operation name is made current in turn, so the last match
            // is the one accepted.
            for (int dataRow : overview->model()->shownDataRows()) {
                if (overview->model()->value(dataRow, OperationsOverviewModel::Operation).toString() == name)
                    overview->view()->setCurrentIndex(overview->model()->indexOfDataRow(dataRow).siblingAtColumn(
                        OperationsOverviewModel::Operation));
            }
            picker().findChild<QPushButton*>(QStringLiteral("btnAccept"))->click();
        });
        OperationsGrid& grid = *editor().operationsGrid();
        // visualRect gives viewport coordinates, which is why the click goes to the viewport at
        // the button cell's centre.
        const QRect button = grid.visualRect(operations().index(row, OperationList::ButtonColumn));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, button.center());
        // Fails if the click did not open the picker, because then the callback never ran.
        EXPECT_TRUE(*ran) << "the picker was not shown";
    }
};

TEST_F(PickedNames, APickWhoseSuffixWouldPassTheNamesLengthIsRefused)
{
    // flansch_dn80's check-torque operation gets a name of 31 characters; lagerbock's row is
    // renamed to it, so that a pick of it clashes.
    const QString name = QStringLiteral("M12 Nachzug mit Drehmomentkontr");
    // At 31 characters, any suffix "_n" pushes the name past 32, e.g. "_3" makes it 33.
    ASSERT_EQ(name.size(), 31);
    // The station's flansch_dn80 operation is renamed in the database so that the overview offers
    // an operation with this name.
    exec(QStringLiteral("update AKTION_01 set NAME = '%1' where NAME = 'M12 Nachzug' and VAR1 in (select A.VAR1 from AKTION A "
                        "join BOLT B on B.BOLT = A.BOLT join PART P on P.PART = B.PART where P.NAME = 'flansch_dn80')")
             .arg(name));
    // Saved so the overview reads the new name.
    db().SaveChanges();
    ASSERT_TRUE(editor().PrepareJob(1005, QStringLiteral("Lagerbock")));
    editor().show();
    QApplication::processEvents();
    const int nachzug = rowNamed(QStringLiteral("M12 Nachzug"));
    // An empty string from renameOperation means the rename was taken.
    ASSERT_EQ(operations().renameOperation(nachzug, name), QString());
    // The name, torque and counter are recorded so the test can show that the refused pick changed
    // none of them.
    const int vorzug = rowNamed(QStringLiteral("M12 Vorzug"));
    const double torque = operations().row(vorzug).t;
    const int counter = OperationList::pickCounter();
    prompt.clear();
    pick(vorzug, name);
    EXPECT_EQ(operations().row(vorzug).name, QStringLiteral("M12 Vorzug"));
    EXPECT_EQ(operations().row(vorzug).t, torque);
    EXPECT_EQ(OperationList::pickCounter(), counter);
    ASSERT_EQ(prompt.texts(ScriptedPrompt::Kind::Error).size(), 1) << prompt.texts().join('\n').toStdString();
    // The error quotes the suffix the pick would have added, one past the current counter.
    EXPECT_TRUE(prompt.texts().first().contains(QStringLiteral("\"_%1\"").arg(counter + 1)))
        << prompt.texts().first().toStdString();

    // Without the clash the name is taken as it is.
    ASSERT_EQ(operations().renameOperation(nachzug, QStringLiteral("M12 Nachzug alt")), QString());
    prompt.clear();
    pick(vorzug, name);
    EXPECT_EQ(operations().row(vorzug).name, name);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
}

// Stored values of ERGOSPIN's "Max. Drehmoment [Nm]" (Float, 7) and "Funkkanal" (Integer,
// 8), each under a tool of its own: every one is shown as stored (a number with the
// language's mark), only those their parameter's type does not read are marked, and the
// list names exactly those when it is read.
class StoredToolValues : public ToolsWindowTest {};

TEST_F(StoredToolValues, AreShownAsStoredAndOnlyThoseTheirTypeDoesNotReadAreMarked)
{
    // English, so a Float is shown with a dot.
    ProgramLanguage language(QStringLiteral("en"));
    struct Case
    {
        int paramId;
        const char* stored; // nullptr: NULL
        const char* shown;
        bool fits;
    };
    // Integers accept signs, spaces and leading zeros within 32-bit range and refuse anything
    // beyond it; "12,50" is a Float that is shown with the English mark, while "1e3" is refused.
    const Case cases[] = {
        {8, "42", "42", true},
        {8, "-0", "-0", true},
        {8, "+7", "+7", true},
        {8, " 12 ", " 12 ", true},
        {8, "0012", "0012", true},
        {8, "2147483647", "2147483647", true},
        {8, "-2147483648", "-2147483648", true},
        {8, "2147483648", "2147483648", false},
        {8, "-2147483649", "-2147483649", false},
        {8, "99999999999999999999", "99999999999999999999", false},
        {8, "12a", "12a", false},
        {8, "7,5", "7,5", false},
        {8, "-", "-", false},
        {8, "", "", true},
        {8, nullptr, "", true},
        {7, "12.5", "12.5", true},
        {7, "12,50", "12.50", true},
        {7, "-0.0", "-0.0", true},
        {7, "1e3", "1e3", false},
        {7, "1.000,5", "1.000,5", false},
    };
    // Each case gets a tool of its own, numbered from 60 and named "V<number>", so its cell and
    // message line can be found by number.
    const int firstTool = 60;
    int tool = firstTool;
    for (const Case& c : cases) {
        // TYP 2 places the tool under the type whose list typeRow(2) shows.
        FbStatement addTool(db().taGraficInterface(),
                            QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT) values (?, 2, ?, ?)"));
        addTool.setInt(0, tool);
        addTool.setText(1, QStringLiteral("V%1").arg(tool));
        addTool.setText(2, QStringLiteral("V%1").arg(tool));
        addTool.execute();
        FbStatement addValue(db().taGraficInterface(),
                             QStringLiteral("insert into TT_VALUES (PARAMID, TOOL_ID, VAL) values (?, ?, ?)"));
        addValue.setInt(0, c.paramId);
        addValue.setInt(1, tool);
        // A null pointer stores SQL NULL, which is expected to show as an empty cell that fits.
        if (c.stored)
            addValue.setText(2, QString::fromUtf8(c.stored));
        else
            addValue.setNull(2);
        addValue.execute();
        ++tool;
    }
    // read with every type when the window is filled, then the type's list alone
    const auto check = [&](const char* how) {
        SCOPED_TRACE(how);
        ToolListModel* model = typeRow(2)->model();
        const QList<int> numbers = typeRow(2)->toolNumbers();
        const QStringList shownTexts = prompt.texts();
        ASSERT_EQ(shownTexts.size(), 1) << shownTexts.join(QLatin1Char('\n')).toStdString();
        const QString named = shownTexts.first();
        EXPECT_TRUE(named.startsWith(QStringLiteral("These stored values do not fit their parameter's type and are "
                                                    "shown marked:\n")))
            << named.toStdString();
        int tool = firstTool;
        for (const Case& c : cases) {
            const char* label = c.stored ? c.stored : "NULL";
            // The row is found by tool number, because the list order is not the insertion order.
            const int row = int(numbers.indexOf(tool));
            ASSERT_GE(row, 0) << label;
            const QModelIndex cell = model->index(row, parameterColumn(*model, c.paramId));
            ASSERT_TRUE(cell.isValid()) << label;
            EXPECT_EQ(cell.data().toString(), QString::fromUtf8(c.shown)) << label;
            EXPECT_EQ(cell.data(ToolListModel::NotFittingRole).toBool(), !c.fits) << label;
            // The message line expected for a value that does not fit, quoting the shown text and
            // the parameter's type name.
            const QString line =
                QStringLiteral("Tool %1 \"V%1\", parameter \"%2\": \"%3\" is not a valid %4 value")
                    .arg(tool)
                    .arg(c.paramId == 8 ? QStringLiteral("Funkkanal") : QStringLiteral("Max. Drehmoment [Nm]"),
                         QString::fromUtf8(c.shown),
                         c.paramId == 8 ? QStringLiteral("Integer") : QStringLiteral("Float"));
            // The line must be present exactly when the value does not fit, so values that fit are
            // never named.
            EXPECT_EQ(named.contains(line), !c.fits) << label << "\n" << named.toStdString();
            // what is stored is not changed by reading it
            const QStringList stored = sql(
                QStringLiteral("select VAL from TT_VALUES where PARAMID = ? and TOOL_ID = ?"), {c.paramId, tool});
            // A NULL comes back from sql() as "<null>", so reading must leave it NULL rather than
            // writing an empty text.
            EXPECT_EQ(stored, QStringList{c.stored ? QString::fromUtf8(c.stored) : QStringLiteral("<null>")}) << label;
            ++tool;
        }
    };
    prompt.clear();
    // Reinitialising reads every type as the window fills, which gives the first message.
    reinit();
    showToolsTab();
    QApplication::processEvents();
    check("the window filled");
    prompt.clear();
    // Only type 2 is read again; the prompt was cleared first, so its message must appear anew.
    types()->rebuildType(2);
    QApplication::processEvents();
    check("the type read again");
}
