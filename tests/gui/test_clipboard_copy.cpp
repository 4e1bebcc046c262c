/*
 * Tests the clipboard field, the catalog entry commands and the copy-group dialog against a copy
 * of the demo database. SetUp opens that copy through the menu and builds a CatalogEntryCommands
 * on the application's name dialog and copy form, then a ClipboardField on those commands. Every
 * modal dialog is answered by a whenShown callback registered before the call that opens it, so
 * the scripted clicks run while the dialog is up. Results are read back with plain SQL: members
 * lists a group's SEQPART rows in SEQ order, and count reads one integer.
 */
#include "EditorTestFixture.h"

#include "pictures/PictureGeometry.h"
#include "pictures/Placeholders.h"
#include "pictures/ThumbnailCache.h"
#include "catalog/ui/CatalogEntryCommands.h"
#include "catalog/ui/ClipboardField.h"
#include "catalog/ui/CopyGroupModel.h"
#include "catalog/ui/JobsPage.h"
#include "catalog/ui/TCopyGroupForm.h"
#include "catalog/ui/TNameDialogForm.h"
#include "firebird/FbStatement.h"
#include "firebird/RowSet.h"
#include "jobeditor/ui/TEditForm.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

// The clipboard, the copy commands and the copy dialog on a copy of the demo database.
class ClipboardCopyTest : public EditorTest
{
protected:
    void SetUp() override
    {
        // The fixture is started and the database opened and checked as connected before anything
        // is built on db(). prompt.clear then drops the messages from opening, so each later
        // lastText check sees only what the test itself caused.
        EditorTest::SetUp();
        start();
        openThroughMenu(copyOf(QStringLiteral("demo.fdb")));
        ASSERT_TRUE(db().isConnected());
        prompt.clear();
        // The commands get the same name dialog and copy form that the tests script through
        // names() and copyForm(), so a callback on those dialogs answers the commands' own
        // questions.
        commands = std::make_unique<CatalogEntryCommands>(db(), m_app->nameDialog(), m_app->copyGroupForm());
        clipboard = std::make_unique<ClipboardField>(db(), *commands);
        // The field is given a size and shown so that it has a real width. The menu position check
        // measures from the right end of this field.
        clipboard->resize(400, 30);
        clipboard->show();
    }

    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp. The field goes first because it was built
        // on *commands, and both go before EditorTest::TearDown runs.
        clipboard.reset();
        commands.reset();
        EditorTest::TearDown();
    }

    // Makes `group` the place where references and copies land. For example, enter(200, "Getriebe
    // GT-40") puts level 200 at the front of partsLevels and then reopens the current level.
    void enter(int group, const QString& name)
    {
        db().partsLevels.push_front({group, name});
        db().OpenCurrentLevel();
    }

    // Returns one "PART|SHORT" string for each row of the group, in SEQ order, for example
    // "1005|Lagerbock". Both columns are trimmed so that the strings compare equal to the literals
    // in the tests.
    QStringList members(int root)
    {
        FbStatement st(db().taGraficInterface(),
                       QStringLiteral("select p.PART, p.SHORT from SEQPART s join PART p on p.PART = s.PART "
                                      "where s.ROOT = ? order by s.SEQ"));
        st.setInt(0, root);
        st.execute();
        QStringList out;
        while (st.fetch())
            out << st.text(0).trimmed() + QLatin1Char('|') + st.text(1).trimmed();
        return out;
    }

    int count(const QString& sql)
    {
        FbStatement st(db().taGraficInterface(), sql);
        st.execute();
        // Returns the first column of the first row, or -1 when the query returns no row, so a
        // missing row never matches a real count. Callers also use it to read a single value that
        // is not a count.
        return st.fetch() ? st.integer(0) : -1;
    }

    TNameDialogForm& names() const { return m_app->nameDialog(); }
    TCopyGroupForm& copyForm() const { return m_app->copyGroupForm(); }

    // Both objects are rebuilt for every test in SetUp.
    std::unique_ptr<CatalogEntryCommands> commands;
    std::unique_ptr<ClipboardField> clipboard;
};

TEST_F(ClipboardCopyTest, TheFieldShowsTheRememberedNameAndTheMenuFitsTheKind)
{
    EXPECT_EQ(clipboard->findChild<QLabel*>(QStringLiteral("lblClipboard"))->text(), QStringLiteral("clipboard"));
    EXPECT_EQ(clipboard->field()->toolTip(), QStringLiteral("clipboard"));
    EXPECT_TRUE(clipboard->field()->isReadOnly());

    // Empty: no menu.
    clipboard->showClipboardMenu(false);
    // An empty clipboard opens no menu at all.
    EXPECT_FALSE(clipboard->menu()->isVisible());

    clipboard->CopyToClipboard(1005); // job "Lagerbock"
    EXPECT_EQ(clipboard->field()->text(), QStringLiteral("Lagerbock"));
    EXPECT_EQ(clipboard->catalogClipboard().part, 1005);
    EXPECT_EQ(clipboard->catalogClipboard().isJob, 1);
    // A job shows both the reference action and the copy action, while a group shows only the
    // reference action.
    clipboard->showClipboardMenu(false);
    EXPECT_TRUE(clipboard->addReferenceAction()->isVisible());
    EXPECT_TRUE(clipboard->copyAction()->isVisible());
    const QPoint rightEnd = clipboard->field()->mapToGlobal(QPoint(clipboard->field()->width(), 0));
    // The menu sits 40 px above the field's right end when both actions are visible, and 20 px
    // above it for a group, where only one action is visible.
    EXPECT_EQ(clipboard->menuPosition(), rightEnd - QPoint(0, 40));

    clipboard->CopyToClipboard(200); // group "Getriebe GT-40"
    EXPECT_EQ(clipboard->field()->text(), QStringLiteral("Getriebe GT-40"));
    clipboard->showClipboardMenu(false);
    EXPECT_TRUE(clipboard->addReferenceAction()->isVisible());
    EXPECT_FALSE(clipboard->copyAction()->isVisible());
    EXPECT_EQ(clipboard->menuPosition(), rightEnd - QPoint(0, 20));

    // An entry that cannot be read leaves the clipboard as it was.
    clipboard->CopyToClipboard(999999);
    // Part 999999 does not exist. The error is reported and the clipboard still holds group 200.
    EXPECT_EQ(prompt.lastText(), QStringLiteral("name is missing!"));
    EXPECT_EQ(clipboard->catalogClipboard().part, 200);
}

TEST_F(ClipboardCopyTest, AReferenceAddsAListingAndCuttingOneListingKeepsTheOther)
{
    // Part 1005 starts listed once, in group 100, so one more reference makes CountParents equal
    // 2.
    clipboard->CopyToClipboard(1005); // listed in 100
    enter(200, QStringLiteral("Getriebe GT-40"));
    // The spy counts only reference adds that succeed. The two refused attempts below leave it at
    // 1.
    QSignalSpy changed(clipboard.get(), &ClipboardField::catalogChanged);
    clipboard->addReferenceAction()->trigger();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(db().CountParents(1005), 2);
    EXPECT_TRUE(db().LocatePart(1005));

    clipboard->addReferenceAction()->trigger();
    // A second reference into the same group is refused, and the parent count does not change.
    EXPECT_EQ(prompt.lastText(), QStringLiteral("group/part already exists!"));
    EXPECT_EQ(db().CountParents(1005), 2);

    // A group into its own child: refused by the linking rule.
    clipboard->CopyToClipboard(200);
    // Group 210 is a child of 200, so listing 200 inside 210 would make a loop.
    enter(210, QStringLiteral("Antrieb"));
    clipboard->addReferenceAction()->trigger();
    EXPECT_EQ(prompt.lastText(), QStringLiteral("Recursive definition is not allowed!"));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ClipboardCopyTest, CopyingAJobWithATakenNameKeepsTheDialogOpen)
{
    clipboard->CopyToClipboard(1005);
    enter(200, QStringLiteral("Getriebe GT-40"));
    QString errorShown;
    bool wasVisible = false;
    // The dialog opens with the error already shown, because the proposed name is taken. The
    // callback then tries another taken name before it gives a free one.
    whenShown(&names(), [&] {
        wasVisible = names().isVisible();
        errorShown = names().errorText();
        // Another taken name: the dialog stays open.
        names().nameField()->setText(QStringLiteral("Flansch DN50"));
        QTest::mouseClick(names().acceptButton(), Qt::LeftButton);
        EXPECT_TRUE(names().isVisible());
        EXPECT_EQ(names().errorText(), QStringLiteral("name already exists!"));
        names().nameField()->setText(QStringLiteral("Lagerbock 2"));
        QTest::mouseClick(names().acceptButton(), Qt::LeftButton);
    });
    clipboard->copyAction()->trigger();
    EXPECT_TRUE(wasVisible);
    EXPECT_EQ(errorShown, QStringLiteral("name already exists!"));
    const int copy = db().FindPartByShortName(QStringLiteral("Lagerbock 2"));
    ASSERT_NE(copy, 0);
    EXPECT_NE(copy, 1005);
    // The copy gets a new part number and is listed in the current group 200. It also shares the
    // source's thumbnail.
    EXPECT_TRUE(members(200).contains(QStringLiteral("%1|Lagerbock 2").arg(copy)));
    EXPECT_EQ(db().thumbnailCache().picture(copy), db().thumbnailCache().picture(1005));

    // Cancelling creates nothing.
    const int parts = count(QStringLiteral("select count(*) from PART"));
    whenShown(&names(), [&] { QTest::mouseClick(names().cancelButton(), Qt::LeftButton); });
    EXPECT_EQ(commands->CopyEntry(1005, QStringLiteral("Lagerbock"), 1), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PART")), parts);
}

TEST_F(ClipboardCopyTest, CopyDialogListsMembersAndKeepsTheChosenOnesAsReferences)
{
    // Group 100: 110 Radnaben, 1003 Halter links, 1004 Halter rechts, 1005 Lagerbock.
    CopyGroupModel* model = copyForm().model();
    int group = -1;
    whenShown(&copyForm(), [&] {
        EXPECT_EQ(copyForm().windowTitle(), QStringLiteral("copy Job/Group"));
        EXPECT_EQ(copyForm().findChild<QLineEdit*>(QStringLiteral("edSourceName"))->text(),
                  QStringLiteral("Achsmodul AM-200"));
        EXPECT_EQ(copyForm().findChild<QLineEdit*>(QStringLiteral("edNewName"))->text(), QStringLiteral("AM-300"));
        EXPECT_EQ(copyForm().findChild<QLabel*>(QStringLiteral("lblArrow"))->text(), QStringLiteral(">>>"));
        // Group 100 has four members, and row 0 is the group Radnaben.
        ASSERT_EQ(model->rowCount(), 4);
        EXPECT_EQ(model->index(0, CopyGroupModel::SourceName).data().toString(), QStringLiteral("Radnaben"));
        EXPECT_EQ(model->headerData(CopyGroupModel::SourceName, Qt::Horizontal).toString(),
                  QStringLiteral("Job/Group (source)"));
        EXPECT_EQ(model->headerData(CopyGroupModel::DestName, Qt::Horizontal).toString(),
                  QStringLiteral("Job/Group (dest.)"));
        EXPECT_TRUE(copyForm().grid()->isColumnHidden(CopyGroupModel::SourceId));
        EXPECT_TRUE(copyForm().grid()->isColumnHidden(CopyGroupModel::SourceKind));
        // The group row: no "copy" box, plain white; job rows have one.
        EXPECT_FALSE(model->index(0, CopyGroupModel::Copy).data(Qt::CheckStateRole).isValid());
        EXPECT_EQ(model->index(0, CopyGroupModel::Copy).data(Qt::BackgroundRole).value<QBrush>().color(),
                  QColor(Qt::white));
        EXPECT_FALSE(model->flags(model->index(0, CopyGroupModel::Copy)) & Qt::ItemIsUserCheckable);
        EXPECT_TRUE(model->flags(model->index(1, CopyGroupModel::Copy)) & Qt::ItemIsUserCheckable);

        // Clearing accept hides the destination name and the row's "copy" box.
        model->setData(model->index(2, CopyGroupModel::Accept), Qt::Unchecked, Qt::CheckStateRole);
        EXPECT_EQ(model->index(2, CopyGroupModel::DestName).data().toString(), QString());
        EXPECT_FALSE(model->flags(model->index(2, CopyGroupModel::Copy)) & Qt::ItemIsUserCheckable);
        EXPECT_EQ(model->index(2, CopyGroupModel::Copy).data(Qt::BackgroundRole).value<QBrush>().color(),
                  QColor(Qt::white));

        // Ticking "copy" on row 1 and giving the name of another row in other case: refused.
        whenShown(&names(), [&] {
            names().nameField()->setText(QStringLiteral("LAGERBOCK"));
            QTest::mouseClick(names().acceptButton(), Qt::LeftButton);
            EXPECT_TRUE(names().isVisible());
            EXPECT_EQ(names().errorText(), QStringLiteral("name already exists!"));
            names().nameField()->setText(QStringLiteral("Halter links neu"));
            QTest::mouseClick(names().acceptButton(), Qt::LeftButton);
        });
        // setData returns true only when a name was accepted. The new name then becomes the row's
        // destination name.
        EXPECT_TRUE(model->setData(model->index(1, CopyGroupModel::Copy), Qt::Checked, Qt::CheckStateRole));
        EXPECT_EQ(model->index(1, CopyGroupModel::DestName).data().toString(), QStringLiteral("Halter links neu"));
        EXPECT_EQ(model->index(1, CopyGroupModel::Copy).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

        // Unticking gives the source name back; ticking again, then cancelling, leaves it cleared.
        model->setData(model->index(1, CopyGroupModel::Copy), Qt::Unchecked, Qt::CheckStateRole);
        EXPECT_EQ(model->index(1, CopyGroupModel::DestName).data().toString(), QStringLiteral("Halter links"));
        whenShown(&names(), [&] { QTest::mouseClick(names().cancelButton(), Qt::LeftButton); });
        // With the name dialog cancelled, setData returns false and the box stays unchecked.
        EXPECT_FALSE(model->setData(model->index(1, CopyGroupModel::Copy), Qt::Checked, Qt::CheckStateRole));
        EXPECT_EQ(model->index(1, CopyGroupModel::Copy).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

        whenShown(&names(), [&] {
            names().nameField()->setText(QStringLiteral("Halter links neu"));
            QTest::mouseClick(names().acceptButton(), Qt::LeftButton);
        });
        model->setData(model->index(1, CopyGroupModel::Copy), Qt::Checked, Qt::CheckStateRole);
        QTest::mouseClick(copyForm().createButton(), Qt::LeftButton);
    });
    // The dialog returns the id of the new group, which is greater than 0, or 0 when nothing was
    // made.
    group = copyForm().CopyGroupWithDialog(100, QStringLiteral("Achsmodul AM-200"), QStringLiteral("AM-300"));
    ASSERT_GT(group, 0);
    const int copied = db().FindPartByShortName(QStringLiteral("Halter links neu"));
    ASSERT_NE(copied, 0);
    // Members that were kept keep their own ids (110 and 1005), so they are references to the same
    // parts. Only the ticked row gets a new part.
    EXPECT_EQ(members(group), (QStringList{QStringLiteral("110|Radnaben"),
                                           QStringLiteral("%1|Halter links neu").arg(copied),
                                           QStringLiteral("1005|Lagerbock")}));
    EXPECT_EQ(members(100).size(), 4) << "the source group is unchanged";

    // A kept member is a reference: cutting it from the copy leaves the source's listing.
    FbStatement del(db().taGraficInterface(), QStringLiteral("execute procedure DEL_GROUP ?, ?, 0"));
    del.setInt(0, 1005);
    del.setInt(1, group);
    del.execute();
    EXPECT_TRUE(members(100).contains(QStringLiteral("1005|Lagerbock")));
    // Its picture is the mosaic of its members, stored with state 0.
    EXPECT_EQ(count(QStringLiteral("select IMAGE_CRC from PART where PART = %1").arg(group)), 0);
    EXPECT_EQ(db().thumbnailCache().picture(group).size(), QSize(800, 600));
}

TEST_F(ClipboardCopyTest, CopyDialogWithEveryRowUnacceptedMakesAnEmptyGroup)
{
    CopyGroupModel* model = copyForm().model();
    whenShown(&copyForm(), [&] {
        for (int row = 0; row < model->rowCount(); ++row)
            model->setData(model->index(row, CopyGroupModel::Accept), Qt::Unchecked, Qt::CheckStateRole);
        QTest::mouseClick(copyForm().createButton(), Qt::LeftButton);
    });
    // Every row is unaccepted, so the new group gets no SEQPART rows and its picture is the
    // EMPTYGROUP placeholder.
    const int group = copyForm().CopyGroupWithDialog(200, QStringLiteral("Getriebe GT-40"), QStringLiteral("GT-50"));
    ASSERT_GT(group, 0);
    EXPECT_TRUE(members(group).isEmpty());
    EXPECT_EQ(db().thumbnailCache().picture(group), placeholder("EMPTYGROUP"));

    // "cancel" creates nothing.
    const int parts = count(QStringLiteral("select count(*) from PART"));
    whenShown(&copyForm(), [&] { QTest::mouseClick(copyForm().cancelButton(), Qt::LeftButton); });
    EXPECT_EQ(copyForm().CopyGroupWithDialog(200, QStringLiteral("Getriebe GT-40"), QStringLiteral("GT-60")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PART")), parts);
}

TEST_F(ClipboardCopyTest, CopyingAGroupFromTheClipboardListsTheNewGroupHere)
{
    clipboard->CopyToClipboard(210); // "Antrieb": 1008, 1009
    enter(100, QStringLiteral("Achsmodul AM-200"));
    // Both callbacks are registered first. Copying a group asks for its name and then shows the
    // copy dialog, and both are answered here.
    whenShown(&names(), [&] {
        names().nameField()->setText(QStringLiteral("Antrieb B"));
        QTest::mouseClick(names().acceptButton(), Qt::LeftButton);
    });
    whenShown(&copyForm(), [&] { QTest::mouseClick(copyForm().createButton(), Qt::LeftButton); });
    EXPECT_NE(commands->CopyEntry(210, QStringLiteral("Antrieb"), 0), 0);
    const int group = db().FindPartByShortName(QStringLiteral("Antrieb B"));
    ASSERT_NE(group, 0);
    EXPECT_TRUE(members(100).contains(QStringLiteral("%1|Antrieb B").arg(group)));
    // No row was changed, so the new group lists the same part ids as 210, each of them as a
    // reference.
    EXPECT_EQ(members(group), members(210));
}

// The database refuses a member link while the copy is made (a member deleted meanwhile):
// nothing of the copy stays, the dialog stays open and its result is 0.
TEST_F(ClipboardCopyTest, AFailedCopyRemovesTheHalfMadeGroupAndTheDialogStaysOpen)
{
    // The exception and the trigger make the database refuse any SEQPART insert whose PART row
    // does not exist.
    FbStatement(db().taGraficInterface(), QStringLiteral("create exception E_GONE 'entry is gone'")).execute();
    db().SaveChanges(); // DDL is usable after a commit
    FbStatement(db().taGraficInterface(),
                QStringLiteral("create trigger T_GONE for SEQPART before insert as begin "
                               "if (not exists (select 1 from PART where PART = NEW.PART)) then exception E_GONE; end"))
        .execute();
    // A second commit makes the trigger part of the data that the copy runs against.
    db().SaveChanges();
    enter(200, QStringLiteral("Getriebe GT-40"));
    int parts = 0;
    int links = 0;
    bool openAfterFailure = false;
    QString shownAfterFailure;
    whenShown(&copyForm(), [&] {
        // Group 100 lists Radnaben (110), Halter links, Halter rechts and Lagerbock (1005).
        FbStatement gone(db().taGraficInterface(), QStringLiteral("execute procedure DEL_GROUP 1005, 100, 0"));
        gone.execute();
        FbStatement(db().taGraficInterface(), QStringLiteral("execute procedure DEL_GROUP 1005, -1, 1")).execute();
        // The rows are counted after the deletions, so the equality checks later measure only what
        // the failed copy left behind.
        parts = count(QStringLiteral("select count(*) from PART"));
        links = count(QStringLiteral("select count(*) from SEQPART"));
        QTest::mouseClick(copyForm().createButton(), Qt::LeftButton);
        // After the failure the dialog is still open, and the last prompt holds the database's
        // exception text.
        openAfterFailure = copyForm().isVisible();
        shownAfterFailure = prompt.lastText();
        // Cancelling closes the dialog, so CopyGroupWithDialog returns 0.
        QTest::mouseClick(copyForm().cancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(copyForm().CopyGroupWithDialog(100, QStringLiteral("Achsmodul AM-200"), QStringLiteral("AM-300")), 0);
    EXPECT_TRUE(openAfterFailure);
    EXPECT_TRUE(shownAfterFailure.contains(QStringLiteral("entry is gone"))) << shownAfterFailure.toStdString();
    EXPECT_EQ(db().FindPartByShortName(QStringLiteral("AM-300")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PART")), parts);
    EXPECT_EQ(count(QStringLiteral("select count(*) from SEQPART")), links);
    // Group 100 keeps its three other members in order, and the half-made AM-300 group is gone.
    EXPECT_EQ(members(100), (QStringList{QStringLiteral("110|Radnaben"), QStringLiteral("1003|Halter links"),
                                         QStringLiteral("1004|Halter rechts")}));
    // After the rollback the part query is back in Browse state.
    EXPECT_EQ(db().qryPart().state(), RowSet::State::Browse);
}
