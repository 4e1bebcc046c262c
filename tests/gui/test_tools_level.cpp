/*
 * Exercises the Tools window at the expert level, where each tool type's script and the parameter
 * definitions are shown and can be edited. A type's script, edited in its row's script editor, is
 * written to TT_TOOLTYPE and decides whether the right-hand panel shows the program panel or the
 * overview. Parameter rows edited through the params panel's model are posted to TT_PARAMS and
 * change the tool list columns of their type. The fixture's helpers write a script, read it back
 * by SQL, find a parameter's cell by its FID and collect a type's parameter captions.
 */
#include "ToolsWindowFixture.h"

#include "firebird/RowSet.h"
#include "firebird/RowSetModel.h"
#include "tools/ui/ParamsPanel.h"
#include "tools/ui/ScriptEdit.h"
#include "tools/ui/ToolsGrid.h"

#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

// The expert level: tool type scripts and parameter definitions are shown and edited.
class ToolsLevelTest : public ToolsWindowTest
{
protected:
    // LEVEL=1 in the global options turns on the expert level; the first test checks that it shows
    // both the params panel and the script editors.
    QString globalOptions() const override { return QStringLiteral("LEVEL=1\n"); }

    void editScript(int typeId, const QString& text)
    {
        // Setting the text and then calling finishEditing stands for a user typing and leaving the
        // editor; the tests read storedScript straight after and expect the text already written.
        ScriptEdit* edit = typeRow(typeId)->scriptEdit();
        edit->setPlainText(text);
        edit->finishEditing();
    }
    QString storedScript(int typeId)
    {
        // QStringList::value(0) gives an empty string when no row has the FID, so a missing type
        // compares as empty instead of failing.
        return sql(QStringLiteral("select SCRIPT from TT_TOOLTYPE where FID = ?"), {typeId}).value(0);
    }
    ParamsPanel* params() const { return tools->paramsPanel(); }
    QModelIndex paramCell(int fid, const QString& column) const
    {
        RowSet& rows = tools->data().qryParams();
        // Row r of the qryParams row set is taken to be row r of the panel's model; an FID not
        // found gives an invalid index.
        for (int row = 0; row < rows.rowCount(); ++row)
            if (rows.valueAt(row, QStringLiteral("FID")).toInt() == fid)
                return params()->model()->index(row, params()->model()->columnOf(column));
        return {};
    }
    QStringList captionsOf(int typeId) const
    {
        QStringList captions;
        ToolListModel* model = typeRow(typeId)->model();
        // Columns before index 4 are skipped, so only captions from the fifth column on are
        // compared; for type 2 these are its three parameter captions.
        for (int c = 4; c < model->columnCount(); ++c)
            captions << model->headerData(c, Qt::Horizontal).toString();
        return captions;
    }
};

TEST_F(ToolsLevelTest, ScriptsChooseTheRightHandPanel)
{
    showToolsTab();
    EXPECT_TRUE(tools->paramsPanelVisible());
    EXPECT_FALSE(typeRow(3)->scriptEdit()->isHidden());
    focusType(3);
    ASSERT_EQ(tools->rightPanel()->currentWidget(), tools->overviewPanel());

    struct Case { const char* script; bool gwk; bool programNumber; };
    // Keys and values match without regard to case but as whole words, so GWK2 is not GWK; only
    // the GWK case brings up the program panel, and only the modbus case is a program number type.
    const Case cases[] = {{"Level=10\ntype=gwk", true, false},
                          {"Type=GWK2", false, false},
                          {"Type=MANUAL;Level=10", false, false},
                          {"TYPE=modbus", false, true}};
    for (const Case& c : cases) {
        editScript(3, QString::fromLatin1(c.script));
        EXPECT_EQ(storedScript(3), QString::fromLatin1(c.script));
        EXPECT_EQ(tools->isGwkType(), c.gwk) << c.script;
        EXPECT_EQ(tools->isProgramNumberType(), c.programNumber) << c.script;
        EXPECT_EQ(tools->rightPanel()->currentWidget(),
                  c.gwk ? static_cast<QWidget*>(tools->programPanel()) : tools->overviewPanel())
            << c.script;
    }
    // a cleared script is stored as "empty" and shows the overview
    editScript(3, QStringLiteral("type=gwk"));
    // A script of whitespace alone counts as cleared; setting type=gwk first makes the switch back
    // to the overview observable.
    editScript(3, QStringLiteral("  \n "));
    EXPECT_EQ(storedScript(3), QStringLiteral("empty"));
    EXPECT_EQ(typeRow(3)->scriptEdit()->toPlainText(), QStringLiteral("empty"));
    EXPECT_EQ(tools->rightPanel()->currentWidget(), tools->overviewPanel());
    EXPECT_TRUE(db().databaseModified());
}

TEST_F(ToolsLevelTest, AParameterStaysWithItsToolTypeAndOnlyColumnChangesRebuildTheList)
{
    showToolsTab();
    RowSetModel* model = params()->model();
    EXPECT_EQ(captionsOf(2), (QStringList{QStringLiteral("Seriennummer"), QStringLiteral("Max. Drehmoment [Nm]"),
                                          QStringLiteral("Funkkanal")}));
    // parameter 7 (type 2) moved to type 1 in the grid: put back on posting
    EXPECT_TRUE(model->setData(paramCell(7, QStringLiteral("TOOLTYPE_ID")), 1));
    EXPECT_EQ(sql(QStringLiteral("select TOOLTYPE_ID from TT_PARAMS where FID = 7")), QStringList{QStringLiteral("2")});
    // The grid cell also reads 2 again, not just the stored row.
    EXPECT_EQ(paramCell(7, QStringLiteral("TOOLTYPE_ID")).data().toInt(), 2);

    // a description alone leaves the columns until the next rebuild; a name rebuilds at once
    EXPECT_TRUE(model->setData(paramCell(7, QStringLiteral("DESCRIPTION")), QStringLiteral("Moment")));
    EXPECT_EQ(captionsOf(2).value(1), QStringLiteral("Max. Drehmoment [Nm]"));
    // Parameter 8's name change, not 7's description, triggers the rebuild, and that rebuild then
    // picks up 7's earlier description as its caption.
    EXPECT_TRUE(model->setData(paramCell(8, QStringLiteral("NAME")), QStringLiteral("KANAL")));
    EXPECT_EQ(captionsOf(2), (QStringList{QStringLiteral("Seriennummer"), QStringLiteral("Moment"),
                                          QStringLiteral("Funkkanal")}));
    // The rebuild keeps type 2 focused.
    EXPECT_EQ(types()->focusedRow()->typeId(), 2);
    // values are read again with the columns
    EXPECT_EQ(typeRow(2)->model()->index(0, 5).data().toString(), QStringLiteral("35.0"));

    // a sequence change reorders the columns
    EXPECT_TRUE(model->setData(paramCell(6, QStringLiteral("SEQ")), 9));
    // Moving parameter 6 (Seriennummer) to sequence 9 puts its column after the others.
    EXPECT_EQ(captionsOf(2).last(), QStringLiteral("Seriennummer"));
}

TEST_F(ToolsLevelTest, NewAndDeletedParametersChangeTheColumnsOfTheirType)
{
    showToolsTab();
    focusType(4);
    params()->NewParameter();
    params()->view()->commitPendingEdit();
    const QStringList added = sql(QStringLiteral("select FID, PARAMTYPE, SEQ, NAME from TT_PARAMS where TOOLTYPE_ID = 4 "
                                                 "and FID > 14"));
    ASSERT_EQ(added.size(), 1);
    // sql joins each row's fields with '|'; for a row such as 15|String|4|PARAM15 the first field
    // gives the FID 15.
    const int fid = added.first().section(QLatin1Char('|'), 0, 0).toInt();
    EXPECT_EQ(added.first(), QStringLiteral("%1|String|4|PARAM%1").arg(fid));
    EXPECT_EQ(captionsOf(4).last(), QStringLiteral("PARAM%1").arg(fid));

    // a value entered for the new parameter, then the parameter deleted: the column goes,
    // the value stays in the table
    ToolListModel* tools4 = typeRow(4)->model();
    EXPECT_TRUE(tools4->setData(tools4->index(0, tools4->columnCount() - 1), QStringLiteral("x")));
    // The answer is queued before the delete, which asks for confirmation.
    prompt.answerOk();
    // The current index picks which parameter DeleteParameter removes.
    params()->view()->setCurrentIndex(paramCell(fid, QStringLiteral("NAME")));
    params()->DeleteParameter();
    EXPECT_EQ(captionsOf(4), (QStringList{QStringLiteral("Slave-ID"), QStringLiteral("Startregister"),
                                          QStringLiteral("Baudrate")}));
    EXPECT_EQ(sql(QStringLiteral("select VAL from TT_VALUES where PARAMID = ?"), {fid}), QStringList{QStringLiteral("x")});
}

TEST_F(ToolsLevelTest, ShowingAndSelectingTypesWritesNothingWhateverTheScriptsLineEnds)
{
    // type 1 with CR LF, type 2 with bare CR, type 4 ending in two CRs
    exec(QStringLiteral("update TT_TOOLTYPE set SCRIPT = 'Type=GWK' || ascii_char(13) || ascii_char(10) || 'Level=3' "
                        "|| ascii_char(13) || ascii_char(10) where FID = 1"));
    exec(QStringLiteral("update TT_TOOLTYPE set SCRIPT = 'Level=3' || ascii_char(13) || 'Type=ERGOSPIN' where FID = 2"));
    exec(QStringLiteral("update TT_TOOLTYPE set SCRIPT = 'Type=GWK' || ascii_char(13) || ascii_char(13) where FID = 4"));
    // The direct SQL updates bypass the window, so it is reloaded to read the new scripts.
    reinit();
    // The flag is reset so that only writes made from here on count.
    db().setDatabaseModified(false);
    const QStringList before = sql(QStringLiteral("select FID, SCRIPT from TT_TOOLTYPE order by FID"));
    showToolsTab();

    // each header clicked, its script clicked into and left; the tab left and shown again
    for (int typeId : {1, 2, 4, 3}) {
        QTest::mouseClick(typeRow(typeId)->findChild<QWidget*>(QStringLiteral("typeHeader")), Qt::LeftButton);
        ScriptEdit* edit = typeRow(typeId)->scriptEdit();
        QTest::mouseClick(edit->viewport(), Qt::LeftButton);
        edit->finishEditing();
        EXPECT_EQ(types()->focusedRow()->typeId(), typeId);
    }
    // the kind read from each, whatever its line ends
    focusType(2);
    EXPECT_TRUE(tools->isProgramNumberType());
    focusType(4);
    EXPECT_TRUE(tools->isGwkType());
    // Leaving for another tab and coming back must also write nothing.
    main().findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(1);
    showToolsTab();
    EXPECT_EQ(sql(QStringLiteral("select FID, SCRIPT from TT_TOOLTYPE order by FID")), before);
    EXPECT_FALSE(db().databaseModified());

    // an edit keeps the script's line ends
    editScript(1, typeRow(1)->scriptEdit()->toPlainText() + QStringLiteral("\nPort=1"));
    // The shown text ends in a newline, so adding "\nPort=1" leaves an empty line; each \n is
    // stored as the script's own CR LF.
    EXPECT_EQ(storedScript(1), QStringLiteral("Type=GWK\r\nLevel=3\r\n\r\nPort=1"));
    editScript(2, QStringLiteral("Level=4\nType=ERGOSPIN"));
    // Type 2 used bare CR, so its newline is stored as \r.
    EXPECT_EQ(storedScript(2), QStringLiteral("Level=4\rType=ERGOSPIN"));
    EXPECT_TRUE(db().databaseModified());
}
