// The job editor as a window: its layout, opening, saving and cancelling, the bolt list,
// the operation buttons, the property lists and changing the picture.
#include "JobEditorFixture.h"

#include "base/Translation.h"
#include "firebird/RowSet.h"
#include "jobeditor/MarkerGeometry.h"
#include "jobeditor/ui/BoltList.h"
#include "jobeditor/ui/OperationsGrid.h"
#include "jobeditor/ui/ToolRowDelegate.h"
#include "pictures/ThumbnailCache.h"

#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

// Test fixture for the job editor window; its helpers look up buttons by object name and count
// rows through the fixture's scalar query, so each test can compare the database before and after
// a click.
class EditorWindow : public JobEditorTest
{
public:
    // Looks up a push button among the editor's children by object name; findChild returns nullptr
    // when no child has that name, so a renamed button makes the following click dereference null.
    QPushButton* button(const char* name) { return editor->findChild<QPushButton*>(QString::fromLatin1(name)); }
    int count(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params); }
    // Counts the AKTION rows of every bolt of one part by joining on BOLT, which shows whether the
    // editor has taken a job's actions out of the table or put them back.
    int actionsOf(int part)
    {
        return count(QStringLiteral("select count(*) from AKTION A join BOLT B on B.BOLT = A.BOLT where B.PART = ?"), {part});
    }
};

// The window starts at 1046x712 and keeps a minimum size; the picture panel keeps a 4:3 shape at
// both sizes, and its markers scale with it.
TEST_F(EditorWindow, TheWindowHasItsSizesColumnsAndA4To3Picture)
{
    EXPECT_EQ(editor->size(), QSize(1046, 712));
    // at least 865 wide: wider where the operation names need it beside the value columns
    EXPECT_GE(editor->minimumWidth(), 865);
    // The minimum width may grow with the operation names, but never beyond the default width.
    EXPECT_LE(editor->minimumWidth(), 1046);
    EXPECT_EQ(editor->minimumHeight(), 637);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Tightening job editor"));
    const int part = jobByPicture("lagerbock");
    ASSERT_TRUE(editor->PrepareJob(part, QStringLiteral("Lagerbock")));
    editor->show();
    QApplication::processEvents();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("bolting configuration:  Lagerbock"));
    EXPECT_EQ(editor->findChild<QWidget*>(QStringLiteral("leftColumn"))->width(), 270);
    EXPECT_EQ(editor->findChild<QWidget*>(QStringLiteral("rightColumn"))->width(), 257);
    const QWidget* area = editor->findChild<QWidget*>(QStringLiteral("imageArea"));
    EXPECT_EQ(panel().geometry(), MarkerGeometry::imagePanelRect(area->width(), area->height()));
    // Checks 4:3 within a rounding margin: a 400x300 panel gives 1200 - 1200 = 0, and a 401x300
    // panel gives 1203 - 1200 = 3, which still passes.
    EXPECT_LE(qAbs(panel().width() * 3 - panel().height() * 4), 4);
    // The default settings have no position encoders, so the PS column (index 2) is hidden.
    EXPECT_TRUE(editor->boltList()->isColumnHidden(2)) << "PS only with position encoders";
    // After shrinking to the minimum size, the panel must still match the rectangle MarkerGeometry
    // derives from the image area.
    editor->resize(editor->minimumSize());
    QApplication::processEvents();
    EXPECT_EQ(panel().geometry(), MarkerGeometry::imagePanelRect(area->width(), area->height()));
    // The markers follow the panel.
    const tSST& r = recordAt(0);
    // A marker's width is the panel width divided by the record's sizeDivisor; for example, a
    // 640-pixel panel with divisor 20 gives 32.
    EXPECT_EQ(marker(r).width(), panel().width() / r.sizeDivisor);
}

TEST_F(EditorWindow, CancelRollsBackAndSaveWritesTheJob)
{
    const int part = jobByPicture("pumpenflansch");
    // Takes the stored action count before opening, because opening the job empties the part's
    // AKTION rows, as the next check shows.
    const int actions = actionsOf(part);
    openJob(part);
    EXPECT_EQ(actionsOf(part), 0);
    button("btnCancel")->click();
    EXPECT_FALSE(editor->isVisible());
    // Cancel closes the dialog with result 2, and the part's actions return to their count before
    // opening; Save later gives result 1.
    EXPECT_EQ(editor->result(), 2);
    EXPECT_EQ(actionsOf(part), actions);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Tightening job editor"));

    openJob(part);
    // A single rename makes the job changed, so the save below has something to write.
    recordAt(0).name = QStringLiteral("P1");
    button("btnSave")->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), 1);
    EXPECT_EQ(actionsOf(part), actions);
    EXPECT_EQ(count(QStringLiteral("select count(*) from BOLT where PART = ? and NAME = 'P1'"), {part}), 1);
    // A plain save raises no prompt of any kind.
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(EditorWindow, AFailedCheckIsShownAndTheEditorStaysOpen)
{
    const int part = jobByPicture("halter_rechts");
    openJob(part);
    const tSST& first = recordAt(0);
    // Setting operation 0 on the first bolt's first record leaves it without a final-torque tool,
    // so the check before writing fails.
    left().setOperation(left().findRecord(first.bolt, 0), 0);
    button("btnSave")->click();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error),
              QStringList{QStringLiteral("%1:%2 : ").arg(model().BoltNumber(first.bolt)).arg(first.name)
                          + _("Tool for final torque is not defined!")});
    // While the editor stays open it still holds the actions, so the table shows 0 rather than the
    // count before opening.
    EXPECT_EQ(actionsOf(part), 0) << "nothing written";
}

TEST_F(EditorWindow, AJobThatCannotBeReadAnswers7AndKeepsItsStoredSequence)
{
    const int part = jobByPicture("motorhalter");
    // Finds the lowest operation number used by this part's actions; this is the one that is
    // replaced by 40000 in all three action tables.
    const int op = rows(QStringLiteral("select min(A.VAR1) from AKTION A join BOLT B on B.BOLT = A.BOLT where B.PART = ?"),
                        {part}).value(0).toInt();
    for (const char* sql : {"update AKTION_01 set VAR1 = 40000 where VAR1 = ?", "update AKTION set VAR1 = 40000, VAR2 = 40000 where VAR1 = ?",
                            "update AKTION_02 set VAR2 = 40000 where VAR2 = ?"})
        exec(QString::fromLatin1(sql), {op});
    // Commits the changes, so the editor reads the damaged rows when it opens the job.
    db->SaveChanges();
    const int actions = actionsOf(part);
    // OpenJob reports 7 for a job it cannot read, shows a single error naming the value 40000, and
    // leaves the stored actions and the window untouched.
    EXPECT_EQ(editor->OpenJob(part, QStringLiteral("Motorhalter")), 7);
    ASSERT_EQ(prompt.texts(ScriptedPrompt::Kind::Error).size(), 1);
    EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).first().contains(QStringLiteral("40000")));
    EXPECT_EQ(actionsOf(part), actions);
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(EditorWindow, TheBoltListSelectsMarkersRenamesAndReorders)
{
    const int part = jobByPicture("getriebedeckel"); // six bolts
    openJob(part);
    BoltList* list = editor->boltList();
    const int row = 3;
    // Selecting row 3 in the name column makes that row's bolt the selected bolt and its marker
    // the current one.
    list->setCurrentIndex(list->model()->index(row, 1));
    const int bolt = model().bolts().valueAt(row, QStringLiteral("BOLT")).toInt();
    EXPECT_EQ(model().selectedBolt(), bolt);
    EXPECT_EQ(model().currentMarker(), model().record(bolt));

    // A rename through the list model reaches the bolt's record and the name row of the task
    // properties.
    EXPECT_TRUE(list->model()->setData(list->model()->index(row, 1), QStringLiteral("Deckel 4")));
    EXPECT_EQ(model().record(bolt)->name, QStringLiteral("Deckel 4"));
    EXPECT_EQ(model().taskProperties().value(model().taskRows().name), QStringLiteral("Deckel 4"));

    // Dragging the fourth row onto the first makes its bolt number 1.
    const QRect from = list->visualRect(list->model()->index(row, 1));
    const QRect to = list->visualRect(list->model()->index(0, 1));
    // Press, move and release simulate a drag. The move alone must show the drag indicator, and
    // the release must end the drag.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from.center());
    QTest::mouseMove(list->viewport(), to.center());
    EXPECT_TRUE(list->rowDragShown());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, to.center());
    EXPECT_FALSE(list->rowDragActive());
    EXPECT_EQ(model().BoltNumber(bolt), 1);
    // The new order is written to BOLT.SEQ at once, not only when the job is saved.
    EXPECT_EQ(rows(QStringLiteral("select SEQ from BOLT where BOLT = ?"), {bolt}), QStringList{QStringLiteral("1")});
    EXPECT_EQ(model().bolts().currentRow(), row) << "the dragged row's former place keeps the focus";
}

TEST_F(EditorWindow, OperationButtonsAskAndRefuseAsTheyShould)
{
    openJob(jobByPicture("halter_rechts"));
    OperationList& ops = model().operations();
    const int before = ops.count();
    // A new operation is appended after the existing ones and receives the focus.
    button("btnNewOperation")->click();
    ASSERT_EQ(ops.count(), before + 1);
    EXPECT_EQ(ops.focusedRow(), before);
    button("btnAddRework")->click();
    // The second click finds a loosen (rework) step already present and refuses it with a message.
    button("btnAddRework")->click();
    EXPECT_EQ(prompt.lastText(), QStringLiteral("Loosen operation already exists!"));
    // With the first tool focused, deleting is refused while the operation still has its loosen
    // step.
    ops.row(before).focusedTool = 0;
    button("btnDeleteOperation")->click();
    EXPECT_EQ(prompt.lastText(), _("First delete loosen operation!"));
    ops.row(before).focusedTool = 1;
    // The prompt answers are queued before each click. Cancel keeps both tools, OK removes the
    // focused rework tool, and a further OK removes the last tool together with its operation.
    prompt.answerCancel();
    button("btnDeleteOperation")->click();
    EXPECT_EQ(ops.row(before).toolCount(), 2);
    prompt.answerOk();
    button("btnDeleteOperation")->click();
    EXPECT_EQ(ops.row(before).toolCount(), 1);
    prompt.answerOk();
    button("btnDeleteOperation")->click();
    EXPECT_EQ(prompt.lastText(), _("delete tool and operation?"));
    EXPECT_EQ(ops.count(), before);
}

TEST_F(EditorWindow, TaskAndActionPropertiesFollowTheirRules)
{
    // Task property names are read when the editor is built, so the editor is rebuilt after
    // "anzahl" is registered.
    settings.taskPropertyNames.insert(QStringLiteral("anzahl"), 3);
    editor = std::make_unique<TEditForm>(*db, prompt, settings);
    openJob(jobByPicture("lagerbock"));
    const tSST& r = recordAt(0);
    // BoltNumber counts from 1 and list rows from 0, so bolt 1 is row 0.
    editor->boltList()->setCurrentIndex(editor->boltList()->model()->index(model().BoltNumber(r.bolt) - 1, 1));
    PropertyList& tasks = model().taskProperties();
    const int count = tasks.rowOf(QStringLiteral("anzahl"));
    // Surrounding blanks are trimmed before the integer check, so " 42 " is stored as "42".
    EXPECT_TRUE(tasks.setData(tasks.index(count, PropertyList::ValueColumn), QStringLiteral(" 42 ")));
    EXPECT_EQ(r.taskProperties.value(QStringLiteral("anzahl")), QStringLiteral("42"));
    EXPECT_FALSE(tasks.setData(tasks.index(count, PropertyList::ValueColumn), QStringLiteral("4.2")));
    // The refusal appears only after a few event-loop passes, so it is pumped before the message
    // is checked; the stored value stays "42".
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents(); // the refusal is shown once the cell's editor would be gone
    EXPECT_EQ(prompt.lastText(), QStringLiteral("invalid integer!\nanzahl: \"4.2\" is not a whole number. Enter a number "
                                                "such as 42."));
    EXPECT_EQ(r.taskProperties.value(QStringLiteral("anzahl")), QStringLiteral("42"));
    EXPECT_EQ(tasks.value(tasks.rowOf(QStringLiteral("schraube"))), QStringLiteral("M12x40 10.9"));
    // Every stage of this job is used, so every operation row can be edited.
    for (int row : model().taskRows().operation)
        EXPECT_TRUE(tasks.rows().at(row).editable);

    // No step focused: an action property cannot be entered.
    PropertyList& actions = model().actionProperties();
    // With no step focused, an action property cannot be entered, and the editor asks the user to
    // press ESC.
    EXPECT_FALSE(actions.setData(actions.index(0, PropertyList::ValueColumn), QStringLiteral("x")));
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(prompt.lastText(), QStringLiteral("No focused action! Press 'ESC' button."));
}

TEST_F(EditorWindow, ChangingThePictureStoresItWithState0)
{
    const int part = jobByPicture("halter_links");
    openJob(part);
    // The base name alone is 33 characters, so the name is over the 32-character limit with or
    // without ".png".
    const QString longName = dirPath(QString(33, QLatin1Char('a')) + QStringLiteral(".png"));
    QImage(80, 60, QImage::Format_RGB32).save(longName);
    prompt.answerOpenFile(longName);
    button("btnChangeImage")->click();
    EXPECT_EQ(prompt.lastText(), _("File name must be shortened to 32 characters."));

    const QString file = dirPath(QStringLiteral("neu.png"));
    QImage red(80, 60, QImage::Format_RGB32);
    red.fill(Qt::red);
    red.save(file);
    prompt.answerOpenFile(file);
    button("btnChangeImage")->click();
    // A picture changed in the editor is stored with IMAGE_CRC 0, and the panel shows the same
    // image the thumbnail cache returns.
    EXPECT_EQ(rows(QStringLiteral("select IMAGE_CRC from PART where PART = ?"), {part}), QStringList{QStringLiteral("0")});
    EXPECT_EQ(panel().jobImage(), db->thumbnailCache().picture(part));
    // The 80x60 file is not shown at its own size, because the point 400,300 lies inside the job
    // image.
    EXPECT_EQ(QColor(panel().jobImage().pixel(400, 300)), QColor(Qt::red));
}

TEST_F(EditorWindow, ToolRowsShowUnderTheirOperationInTheGrid)
{
    openJob(jobByPicture("flansch_dn50")); // two operations: pre-torque, and final torque with rework
    OperationsGrid* grid = editor->operationsGrid();
    OperationList& ops = model().operations();
    ASSERT_EQ(ops.count(), 2);
    for (int row = 0; row < ops.count(); ++row) {
        // A job with two operations keeps both levels expanded, and each level has a tool table
        // with one row per tool.
        EXPECT_TRUE(ops.row(row).expanded) << "two operations or fewer stay expanded";
        EXPECT_TRUE(grid->isExpanded(ops.index(row, 0)));
        QTableView* tools = grid->toolView(row);
        ASSERT_NE(tools, nullptr);
        ASSERT_EQ(tools->model()->rowCount(), ops.row(row).toolCount());
        EXPECT_EQ(tools->model()->index(0, OperationRow::ToolType).data().toString(), QStringLiteral("process"));
        EXPECT_TRUE(tools->isColumnHidden(OperationRow::ToolSeq));
        EXPECT_TRUE(tools->isColumnHidden(OperationRow::ToolSocket)) << "sockets are not in use";
    }
    // The operation with two tools is the one that carries the rework row.
    const int rework = ops.row(0).toolCount() == 2 ? 0 : 1;
    ASSERT_EQ(ops.row(rework).toolCount(), 2);
    QTableView* tools = grid->toolView(rework);
    EXPECT_EQ(tools->model()->index(1, OperationRow::ToolType).data().toString(), QStringLiteral("rework"));
    // The header and the two rows need at least 20 pixels each, so 60 in all.
    EXPECT_GE(tools->height(), 3 * 20) << "header and both rows";

    // A third operation collapses every level but its own; the grid follows.
    button("btnNewOperation")->click();
    QApplication::processEvents();
    EXPECT_FALSE(grid->isExpanded(ops.index(0, 0)));
    EXPECT_FALSE(grid->isExpanded(ops.index(1, 0)));
    EXPECT_TRUE(grid->isExpanded(ops.index(2, 0)));
    ASSERT_NE(grid->toolView(2), nullptr);
    EXPECT_EQ(grid->toolView(2)->model()->rowCount(), 1);
    button("btnAddRework")->click();
    EXPECT_EQ(grid->toolView(2)->model()->rowCount(), 2);
}

TEST_F(EditorWindow, TheDescriptionMemoFollowsTheFocusedStepAndWritesIt)
{
    const int part = jobByPicture("halter_links");
    // The description is stored as UTF-8 with a byte-order mark in front, which is how the editor
    // writes it.
    exec(QStringLiteral("update AKTION set DESC = ? where AKTION = (select min(A.AKTION) from AKTION A join BOLT B "
                        "on B.BOLT = A.BOLT where B.PART = ?)"),
         {QByteArray("\xEF\xBB\xBF") + QStringLiteral("Schraube einölen").toUtf8(), part});
    openJob(part);
    auto* memo = editor->findChild<QPlainTextEdit*>(QStringLiteral("ActionDesc"));
    ASSERT_NE(memo, nullptr);
    int described = -1;
    // Keeps the last record with a description; any other record index then serves as an
    // undescribed step.
    for (int i = 0; i < left().recordCount(); ++i) {
        if (!left().record(i).description.isEmpty())
            described = i;
    }
    ASSERT_GE(described, 0);
    const int other = described == 0 ? 1 : 0;
    left().focusRecord(described);
    // The memo shows the text without the byte-order mark.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Schraube einölen"));
    left().focusRecord(other);
    EXPECT_EQ(memo->toPlainText(), QString());
    // Typing into the memo writes to the focused record only, again with the mark in front; the
    // described record keeps its text.
    memo->setPlainText(QStringLiteral("Drehmoment prüfen"));
    EXPECT_EQ(left().record(other).description, QByteArray("\xEF\xBB\xBF") + QStringLiteral("Drehmoment prüfen").toUtf8());
    EXPECT_EQ(left().record(described).description,
              QByteArray("\xEF\xBB\xBF") + QStringLiteral("Schraube einölen").toUtf8());
}

TEST_F(EditorWindow, PositionSensorsAreListedAndEditedWhereEncodersAreUsed)
{
    // The encoder setting is read at construction, so the editor is rebuilt with it.
    settings.POSITION_ENCODER_IN_USE = true;
    editor = std::make_unique<TEditForm>(*db, prompt, settings);
    openJob(jobByPicture("halter_links"));
    BoltList* list = editor->boltList();
    EXPECT_FALSE(list->isColumnHidden(2));
    EXPECT_EQ(list->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("PS"));
    list->setCurrentIndex(list->model()->index(1, 1));
    const int bolt = model().bolts().valueAt(1, QStringLiteral("BOLT")).toInt();
    // Setting PS to 5 in the list updates the record, the task property and BOLT.POS_CTRL at once.
    EXPECT_TRUE(list->model()->setData(list->model()->index(1, 2), 5));
    EXPECT_EQ(model().record(bolt)->posSensor, 5);
    EXPECT_EQ(model().taskProperties().value(model().taskRows().posSensor), QStringLiteral("5"));
    EXPECT_EQ(rows(QStringLiteral("select POS_CTRL from BOLT where BOLT = ?"), {bolt}), QStringList{QStringLiteral("5")});
}

TEST_F(EditorWindow, AMarkerWithoutSizeIsDrawnAtTheNewBoltsSizeAndAnUnlocatableBoltIsReported)
{
    openJob(jobByPicture("halter_links"));
    tSST& r = recordAt(0);
    const QPoint centre = marker(r).geometry().center();
    // A sizeDivisor of 0 gives no message; the marker is drawn 30x30, centred within one pixel of
    // where it was.
    r.sizeDivisor = 0;
    model().DrawMarker(r, false);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(marker(r).geometry().size(), QSize(30, 30));
    EXPECT_LE((marker(r).geometry().center() - centre).manhattanLength(), 1);

    r.sizeDivisor = 20;
    prompt.clear();
    // With the bolt row set closed, the shift-click cannot find its bolt and reports "Err -8-".
    // The click still goes on afterwards and changes the divisor from 20 to 16.
    model().bolts().close(); // the bolt data cannot be positioned any more
    QTest::mouseClick(&marker(r), Qt::LeftButton, Qt::ShiftModifier, marker(r).rect().center());
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("Err -8-")});
    EXPECT_EQ(r.sizeDivisor, 16) << "the click goes on after the message";
}

TEST_F(EditorWindow, WithoutAPickerTheButtonsOfTheOperationsGridDoNothing)
{
    openJob(jobByPicture("motorhalter"));
    OperationsGrid* grid = editor->operationsGrid();
    OperationList& ops = model().operations();
    ASSERT_EQ(ops.count(), 1);
    const QString name = ops.row(0).name;
    const ToolRow before = ops.row(0).toolRow(0);
    // The click on the operation's button column, and the click on the tool's button column below,
    // must change neither the name nor the tool when no picker exists.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(ops.index(0, OperationList::ButtonColumn)).center());
    // The grid is expanded explicitly, because the tool table exists only under an expanded
    // operation.
    ops.setExpanded(0, true);
    QApplication::processEvents();
    QTableView* tools = grid->toolView(0);
    ASSERT_NE(tools, nullptr);
    QTest::mouseClick(tools->viewport(), Qt::LeftButton, {}, tools->visualRect(tools->model()->index(0, OperationRow::ToolButton)).center());
    EXPECT_EQ(ops.row(0).name, name);
    EXPECT_EQ(ops.row(0).toolRow(0).tool, before.tool);
    // Without a tools window to name them, the cells show the numbers.
    const QModelIndex tool = tools->model()->index(0, OperationRow::ToolTool);
    QStyleOptionViewItem option;
    option.initFrom(tools);
    // The delegate's display text for the tool cell is the raw tool number.
    qobject_cast<ToolRowDelegate*>(tools->itemDelegate())->initStyleOption(&option, tool);
    EXPECT_EQ(option.text, QString::number(before.tool));
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(EditorWindow, TheJobPropertyPanelCoversTheLowerPictureUntilClosed)
{
    // The job property panel starts hidden. The button shows it over the lower part of the
    // picture, sharing the picture's bottom edge, and the close button hides it again.
    openJob(1006);
    QFrame* panelFrame = editor->jobPropertyPanel();
    EXPECT_FALSE(panelFrame->isVisible());
    button("btnEditJobProperties")->click();
    EXPECT_TRUE(panelFrame->isVisible());
    const QRect picture = editor->imagePanel()->geometry();
    EXPECT_EQ(panelFrame->geometry().bottom(), picture.bottom());
    EXPECT_GT(panelFrame->geometry().top(), picture.top());
    EXPECT_EQ(model().jobProperties().value(model().jobProperties().rowOf(QStringLiteral("taktzeit"))), QStringLiteral("52"));
    editor->findChild<QPushButton*>(QStringLiteral("btnCloseJobProperties"))->click();
    EXPECT_FALSE(panelFrame->isVisible());
}
