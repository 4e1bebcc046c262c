/*
 * These tests cover the Families tab of the editor, opened on a copy of the demo database. The tab
 * has a family list, a models grid, a content tree of groups and jobs, a barcode grid for the
 * focused content entry, and a job catalog. Each test drives the page through its slots, key
 * presses, mouse clicks or direct drops. It then checks the views and counts rows in FT_FAMILIES,
 * TOTALTYP, PARTGROUP and PARTCODE through the editor's own transaction. Answers to the page's
 * questions are queued on the scripted prompt before the action that asks them.
 */
#include "EditorTestFixture.h"

#include "catalog/ui/BarcodeGrid.h"
#include "catalog/ui/CatalogDrag.h"
#include "catalog/ui/CatalogListView.h"
#include "catalog/ui/FamiliesPage.h"
#include "catalog/ui/FamilyContentModel.h"
#include "catalog/ui/FamilyContentView.h"
#include "catalog/ui/FamilyListView.h"
#include "catalog/ui/HintTableView.h"
#include "catalog/ui/ModelGrid.h"
#include "firebird/FbStatement.h"
#include "firebird/RowSet.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMimeData>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// The Families tab on a copy of the demo station: families "Achsmodul AM-200" (1; content:
// group Achsmodul AM-200 with Radnaben, Halter links, Halter rechts, Lagerbock, then job
// Abdeckplatte), "Getriebe GT-40" (2), "Pumpenträger PT-7" (3).
class FamiliesPageTest : public EditorTest
{
protected:
    // Each test starts from a fresh copy of the demo database, opened through the menu.
    void SetUp() override
    {
        EditorTest::SetUp();
        start();
        openThroughMenu(copyOf(QStringLiteral("demo.fdb")));
        ASSERT_TRUE(db().isConnected());
        page = main().findChild<FamiliesPage*>(QStringLiteral("tabFamilies"));
        ASSERT_NE(page, nullptr);
        // Shortcuts and the focus need the active window.
        main().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
        // The prompt is cleared so that texts from opening the database do not count in the tests.
        prompt.clear();
    }

    QTableView* familyView() const { return page->familyList()->view(); }
    QStringList familyNames() const
    {
        QStringList names;
        // The names are read from column 0 in the order the view's model lists them.
        for (int row = 0; row < familyView()->model()->rowCount(); ++row)
            names << familyView()->model()->index(row, 0).data().toString();
        return names;
    }
    // Content as "number name" lines, members indented.
    QStringList content() const
    {
        QStringList lines;
        FamilyContentModel* model = page->contentModel();
        // Members are read from the model through rowCount(index), so they are listed whether the
        // group is expanded or not.
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            // Column 0 holds the running number and column 1 the name, as in "2 Radnaben".
            lines << index.data().toString() + QLatin1Char(' ') + index.siblingAtColumn(1).data().toString();
            for (int m = 0; m < model->rowCount(index); ++m) {
                const QModelIndex member = model->index(m, 0, index);
                lines << QStringLiteral("  ") + member.data().toString() + QLatin1Char(' ')
                             + member.siblingAtColumn(1).data().toString();
            }
        }
        return lines;
    }
    // count binds the parameters by position. It gives the first column of the first row, or -1
    // when no row comes back, so a missing row can be told apart from a count of 0.
    int count(const QString& sql, const QVariantList& params = {})
    {
        // The statement runs in the editor's own transaction, so it sees changes that have not
        // been saved.
        FbStatement st(db().taGraficInterface(), sql);
        for (int i = 0; i < params.size(); ++i)
            st.setValue(i, params.at(i));
        st.execute();
        return st.fetch() ? st.integer(0) : -1;
    }
    void focusCatalogRow(const QString& name)
    {
        QTableView* list = page->catalogList()->view();
        // The row whose column 0 text matches exactly becomes current. With no match, the test
        // fails.
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (list->model()->index(row, 0).data().toString() == name) {
                list->setCurrentIndex(list->model()->index(row, 0));
                return;
            }
        FAIL() << "no catalog row " << name.toStdString();
    }
    void dropOnContent(const char* kind, int part, const QPoint& pos)
    {
        // The part number is carried as decimal text under the given MIME type. dropMime is called
        // directly, so no real drag takes place.
        QMimeData data;
        data.setData(QString::fromLatin1(kind), QByteArray::number(part));
        page->contentView()->dropMime(&data, pos);
    }

    // Types `text` as the name of family `generic` in the family list and ends the edit.
    void typeFamilyName(int generic, const QString& text)
    {
        // focusFamily gives false if the list has no such family, and the edit then never starts.
        ASSERT_TRUE(page->familyList()->focusFamily(generic));
        familyView()->edit(familyView()->currentIndex());
        // The line editor takes the focus as the edit starts, so it is found through the focus
        // widget.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    }

    // The editor commits through a queued call; a refusal is shown one round later.
    static void settle()
    {
        // Three rounds of events cover the queued commit and the refusal shown one round after it.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    FamiliesPage* page = nullptr;
};

// Family 1 is shown first after the open. The list is sorted by name, and both captions name the
// family.
TEST_F(FamiliesPageTest, OpenShowsTheFirstFamilySortedWithModelsContentAndCaptions)
{
    EXPECT_EQ(familyNames(), (QStringList{QStringLiteral("Achsmodul AM-200"), QStringLiteral("Getriebe GT-40"),
                                          QStringLiteral("Pumpenträger PT-7")}));
    EXPECT_EQ(page->currentFamily(), 1);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("modelCaption"))->text(), QStringLiteral("Family: Achsmodul AM-200"));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("contentCaption"))->text(),
              QStringLiteral("Family: Achsmodul AM-200 (content)"));
    // Family 1 has three models, shown under the headers "model" and "barcode mask".
    EXPECT_EQ(page->modelGrid()->view()->model()->rowCount(), 3);
    EXPECT_EQ(page->modelGrid()->view()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("model"));
    EXPECT_EQ(page->modelGrid()->view()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("barcode mask"));
    // running numbers count the members of the group whether it is expanded or not
    EXPECT_EQ(content(), (QStringList{QStringLiteral("1 Achsmodul AM-200"), QStringLiteral("  2 Radnaben"),
                                      QStringLiteral("  3 Halter links"), QStringLiteral("  4 Halter rechts"),
                                      QStringLiteral("  5 Lagerbock"), QStringLiteral("6 Abdeckplatte")}));
    // Expanding and collapsing act on the group in the first content row.
    page->ExpandAll();
    EXPECT_TRUE(page->contentView()->isExpanded(page->contentModel()->index(0, 0)));
    page->CollapseAll();
    EXPECT_FALSE(page->contentView()->isExpanded(page->contentModel()->index(0, 0)));
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
}

// The empty views say what to do, and only what can be done there now; buttons without
// anything to act on are off; the catalog's up button says what it does.
TEST_F(FamiliesPageTest, HintsAndButtonsFollowWhatCanBeDone)
{
    const QString pressPlusBarcode = QStringLiteral("<press '+' to add new barcode for selected job>");
    const QString selectEntry =
        QStringLiteral("<select a job or group of the family content to see its barcode masks>");
    const QString pressPlusModel = QStringLiteral("<press '+' to add new model/barcode for selected family>");
    const QString dragHere = QStringLiteral(
        "<drag jobs and groups here from the job catalog, or select one there and press \"add to family\">");
    auto* expand = page->findChild<QToolButton*>(QStringLiteral("btnExpandAll"));
    auto* collapse = page->findChild<QToolButton*>(QStringLiteral("btnCollapseAll"));
    auto* addBarcode = page->findChild<QToolButton*>(QStringLiteral("btnBarcodeAppend"));
    HintTableView* codes = page->barcodeGrid()->view();

    // Family 1 holds a group with members.
    EXPECT_TRUE(expand->isEnabled());
    EXPECT_TRUE(collapse->isEnabled());
    // Top-level row 1 is the job Abdeckplatte. With a job focused, '+' is on and the barcode hint
    // invites pressing it.
    page->contentView()->setCurrentIndex(page->contentModel()->index(1, 0));
    EXPECT_TRUE(addBarcode->isEnabled());
    EXPECT_EQ(codes->emptyText(), pressPlusBarcode);
    // With no entry focused, '+' is off and the hint asks for an entry to be selected.
    page->contentView()->setCurrentIndex(QModelIndex());
    EXPECT_FALSE(addBarcode->isEnabled());
    EXPECT_EQ(codes->emptyText(), selectEntry);

    // A new family: nothing to expand, a hint how content comes in, models invited.
    page->familyList()->NewFamily();
    EXPECT_EQ(page->contentModel()->rowCount(), 0);
    EXPECT_FALSE(expand->isEnabled());
    EXPECT_FALSE(collapse->isEnabled());
    EXPECT_EQ(page->contentView()->emptyText(), dragHere);
    EXPECT_EQ(codes->emptyText(), selectEntry);
    EXPECT_EQ(page->modelGrid()->view()->emptyText(), pressPlusModel);

    // Jobs only: still nothing to expand.
    focusCatalogRow(QStringLiteral("Abdeckplatte"));
    // A family holding only a job has no group to expand. Adding the group Getriebe GT-40 enables
    // expanding.
    page->AddToFamily();
    EXPECT_EQ(page->contentModel()->rowCount(), 1);
    EXPECT_FALSE(expand->isEnabled());
    focusCatalogRow(QStringLiteral("Getriebe GT-40"));
    page->AddToFamily();
    EXPECT_TRUE(expand->isEnabled());

    // No family focused: no '+' and no invitation to press it.
    familyView()->setCurrentIndex(QModelIndex());
    EXPECT_FALSE(page->findChild<QToolButton*>(QStringLiteral("btnModelAppend"))->isEnabled());
    EXPECT_NE(page->modelGrid()->view()->emptyText(), pressPlusModel);
    EXPECT_FALSE(page->modelGrid()->view()->emptyText().isEmpty());

    // The catalog's up button shows its text beside the icon and has the same accessible name.
    QToolButton* up = page->catalogList()->upButton();
    EXPECT_EQ(up->text(), QStringLiteral("up"));
    EXPECT_EQ(up->accessibleName(), QStringLiteral("up"));
    EXPECT_EQ(up->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

// The number in a new family's name is the count of families listed before it. The demo has 3, so
// the first new one is "new family 3"; two more later, 5 are listed and the name is "new family
// 5".
TEST_F(FamiliesPageTest, NewFamilyNamesCountTheFamiliesListedBefore)
{
    page->familyList()->NewFamily();
    EXPECT_EQ(page->familyList()->currentName(), QStringLiteral("new family 3"));
    page->familyList()->NewFamily();
    page->familyList()->NewFamily();
    EXPECT_EQ(page->familyList()->currentName(), QStringLiteral("new family 5"));
    // Each new family is a row in the database at once, so three rows exist, and the database
    // counts as modified.
    EXPECT_EQ(count(QStringLiteral("select count(*) from FT_FAMILIES where NAME starting with 'new family'")), 3);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("contentCaption"))->text(),
              QStringLiteral("Family: new family 5 (content)"));
    EXPECT_TRUE(db().databaseModified());
}

TEST_F(FamiliesPageTest, CopyNamesSkipAnExistingCopyAndCarryTheFamilysRows)
{
    // The row is added straight to the table, with a trailing space in its name. It occupies
    // "Copy(1)", so the copy must skip to "Copy(2)".
    FbStatement(db().taGraficInterface(), QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (50, 'Copy(1) Achsmodul AM-200 ')")).execute();
    // Reopening the family query makes the list see the row that was inserted behind its back.
    db().qryFamily().reopen();
    ASSERT_TRUE(page->familyList()->focusFamily(1));
    page->familyList()->CopyFamilyWithName();
    EXPECT_EQ(page->familyList()->currentName(), QStringLiteral("Copy(2) Achsmodul AM-200"));
    const int copy = page->currentFamily();
    EXPECT_NE(copy, 1);
    // The copy carries family 1's rows: 3 models, 3 barcodes and 2 top-level content entries.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TOTALTYP where GENERIC = ?"), {copy}), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PARTCODE where GENERIC = ?"), {copy}), 3);
    EXPECT_EQ(page->contentModel()->rowCount(), 2);
}

TEST_F(FamiliesPageTest, AddingTheSameJobTwiceReportsIt)
{
    // Part 1012 is Abdeckplatte. Family 2 does not hold it at first, so the first add passes
    // silently.
    ASSERT_TRUE(page->familyList()->focusFamily(2));
    focusCatalogRow(QStringLiteral("Abdeckplatte"));
    page->AddToFamily();
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    const QModelIndex focused = page->contentView()->currentIndex();
    EXPECT_EQ(focused.siblingAtColumn(1).data().toString(), QStringLiteral("Abdeckplatte"));
    const int rows = page->contentModel()->rowCount();
    // The second add of the same part shows the message and leaves both the view and PARTGROUP
    // with a single entry.
    page->AddToFamily();
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Message), QStringList{QStringLiteral("group already exists !")});
    EXPECT_EQ(page->contentModel()->rowCount(), rows);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PARTGROUP where GENERIC = 2 and PART = 1012")), 1);
}

// Row 0 of the catalog is the caption row "all Groups and Jobs". Neither adding it nor dropping
// part 0 changes the family, and no message is shown.
TEST_F(FamiliesPageTest, TheCaptionRowCannotBeAdded)
{
    ASSERT_TRUE(page->familyList()->focusFamily(2));
    const int before = count(QStringLiteral("select count(*) from PARTGROUP where GENERIC = 2"));
    QTableView* list = page->catalogList()->view();
    list->setCurrentIndex(list->model()->index(0, 0));
    page->AddToFamily();
    dropOnContent(CatalogDrag::catalogRowMime, 0, QPoint(10, 10));
    EXPECT_EQ(count(QStringLiteral("select count(*) from PARTGROUP where GENERIC = 2")), before);
    EXPECT_TRUE(prompt.texts().isEmpty());
}

// Part 200 is the group Getriebe GT-40. Family 1 already holds two top-level entries, so the
// dropped one gets SEQ 3 and becomes current.
TEST_F(FamiliesPageTest, ACatalogRowDroppedOnTheContentGoesToTheEnd)
{
    ASSERT_TRUE(page->familyList()->focusFamily(1));
    dropOnContent(CatalogDrag::catalogRowMime, 200, QPoint(10, 10));
    EXPECT_EQ(count(QStringLiteral("select SEQ from PARTGROUP where GENERIC = 1 and PART = 200")), 3);
    EXPECT_EQ(page->contentView()->currentIndex().siblingAtColumn(1).data().toString(), QStringLiteral("Getriebe GT-40"));
}

TEST_F(FamiliesPageTest, AnEmptyGroupLeavesTheFamilyWhenShown)
{
    // A group part is inserted with no members and placed in family 2 at SEQ 1.
    FbStatement(db().taGraficInterface(), QStringLiteral("insert into PART (PART, SHORT, NAME, NODE, IMAGE_CRC, EXTENDED) values (500, 'Leer', '', 0, 0, 1)")).execute();
    FbStatement(db().taGraficInterface(), QStringLiteral("insert into PARTGROUP (GENERIC, PART, SEQ) values (2, 500, 1)")).execute();
    ASSERT_TRUE(page->familyList()->focusFamily(2));
    // Showing family 2 removes the empty group's PARTGROUP row from the database, and the group is
    // not listed in the content.
    EXPECT_EQ(count(QStringLiteral("select count(*) from PARTGROUP where PART = 500")), 0);
    for (const QString& line : content())
        EXPECT_FALSE(line.contains(QStringLiteral("Leer")));
}

TEST_F(FamiliesPageTest, BarcodeGridFollowsTheFocusedEntryInBothLevels)
{
    FamilyContentView* view = page->contentView();
    FamilyContentModel* model = page->contentModel();
    QAbstractItemModel* codes = page->barcodeGrid()->view()->model();
    QLabel* caption = page->barcodeGrid()->caption();
    // Abdeckplatte has two masks, the first being ADP-12__. The group at row 0 has one.
    view->setCurrentIndex(model->index(1, 0)); // Abdeckplatte
    EXPECT_EQ(caption->text(), QStringLiteral("barcode: Abdeckplatte"));
    ASSERT_EQ(codes->rowCount(), 2);
    EXPECT_EQ(codes->index(0, 0).data().toString(), QStringLiteral("ADP-12__"));
    view->setCurrentIndex(model->index(0, 0)); // the group
    EXPECT_EQ(caption->text(), QStringLiteral("barcode: Achsmodul AM-200"));
    EXPECT_EQ(codes->rowCount(), 1);
    page->ExpandAll();
    // Row 1 under the group is Halter links, part 1003, and it has no masks. It becomes the owner
    // of any new barcode.
    view->setCurrentIndex(model->index(1, 0, model->index(0, 0))); // member Halter links
    EXPECT_EQ(caption->text(), QStringLiteral("barcode: Halter links"));
    EXPECT_EQ(codes->rowCount(), 0);
    EXPECT_EQ(db().barcodeOwnerPart(), 1003);
    // numbering on post, renumbering after a delete
    page->barcodeGrid()->AddBarcode();
    page->barcodeGrid()->AddBarcode();
    page->barcodeGrid()->AddBarcode();
    EXPECT_EQ(count(QStringLiteral("select max(SEQ) from PARTCODE where PART = 1003 and GENERIC = 1")), 3);
    page->barcodeGrid()->view()->setCurrentIndex(codes->index(1, 0));
    prompt.answerOk();
    page->barcodeGrid()->DeleteBarcode();
    EXPECT_EQ(count(QStringLiteral("select count(*) from PARTCODE where PART = 1003 and GENERIC = 1 and SEQ in (1, 2)")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PARTCODE where PART = 1003 and GENERIC = 1")), 2);
    // the focus leaving every row empties the grid
    view->setCurrentIndex(QModelIndex());
    EXPECT_EQ(caption->text(), QString());
    // With no entry focused there is no owner, shown as part 0.
    EXPECT_EQ(db().barcodeOwnerPart(), 0);
}

TEST_F(FamiliesPageTest, ShortcutsWorkInTheListAndWhileANameIsEdited)
{
    QTableView* list = familyView();
    list->setFocus();
    // Ctrl+Insert creates a new family. The demo's three families make it "new family 3".
    QTest::keyClick(list, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(page->familyList()->currentName(), QStringLiteral("new family 3"));
    // Ctrl+C while the name is being edited copies the family, not the text
    list->edit(list->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Zylinder"));
    // Ctrl+C first commits the typed name, so one family is called Zylinder. It then copies that
    // family as "Copy(1) Zylinder".
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(count(QStringLiteral("select count(*) from FT_FAMILIES where NAME = 'Zylinder'")), 1);
    EXPECT_EQ(page->familyList()->currentName(), QStringLiteral("Copy(1) Zylinder"));
    const int families = count(QStringLiteral("select count(*) from FT_FAMILIES"));
    list->setFocus();
    prompt.answerOk();
    // Ctrl+Delete asks first and, with OK, deletes the focused family, which is the copy.
    QTest::keyClick(list, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::OkCancel), QStringList{QStringLiteral("delete family?")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from FT_FAMILIES")), families - 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from FT_FAMILIES where NAME = 'Copy(1) Zylinder'")), 0);
}

TEST_F(FamiliesPageTest, DeletingAFamilyTakesItsModelsContentAndBarcodesWithIt)
{
    // rowsOf gives the counts of models, content entries and barcodes of one family, for example
    // "3/2/3" for family 1.
    auto rowsOf = [this](int family) {
        QStringList counts;
        for (const char* table : {"TOTALTYP", "PARTGROUP", "PARTCODE"})
            counts << QString::number(
                count(QStringLiteral("select count(*) from %1 where GENERIC = ?").arg(QLatin1String(table)), {family}));
        return counts.join(QLatin1Char('/'));
    };
    const QString others = rowsOf(2) + QLatin1Char(' ') + rowsOf(3);
    ASSERT_TRUE(page->familyList()->focusFamily(1));
    prompt.answerCancel();
    // Cancel keeps the family and all of its rows.
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("btnDeleteFamily")), Qt::LeftButton);
    EXPECT_EQ(rowsOf(1), QStringLiteral("3/2/3"));
    prompt.answerOk();
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("btnDeleteFamily")), Qt::LeftButton);
    // One question per click, so two in all. OK removes the family with all of its rows and leaves
    // families 2 and 3 untouched.
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::OkCancel).size(), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from FT_FAMILIES where GENERIC = 1")), 0);
    EXPECT_EQ(rowsOf(1), QStringLiteral("0/0/0"));
    EXPECT_EQ(rowsOf(2) + QLatin1Char(' ') + rowsOf(3), others);
    EXPECT_NE(page->currentFamily(), 1);
    EXPECT_TRUE(db().databaseModified());
}

TEST_F(FamiliesPageTest, CopyAndDeleteNeedAFocusedFamily)
{
    // With no family focused, currentFamily gives 0, and copy and delete are disabled.
    familyView()->setCurrentIndex(QModelIndex());
    EXPECT_EQ(page->currentFamily(), 0);
    EXPECT_FALSE(page->findChild<QAction*>(QStringLiteral("actCopyFamily"))->isEnabled());
    EXPECT_FALSE(page->findChild<QAction*>(QStringLiteral("actDeleteFamily"))->isEnabled());
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("btnDeleteFamily"))->isEnabled());
    prompt.answerOk();
    // Even called directly with OK queued, DeleteFamily removes nothing without a focused family.
    // The demo's 3 families remain.
    page->familyList()->DeleteFamily();
    EXPECT_EQ(count(QStringLiteral("select count(*) from FT_FAMILIES")), 3);
    page->modelGrid()->NewModel(); // nothing without a family
    // NewModel adds nothing either; the demo's 7 models remain.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TOTALTYP")), 7);
}

TEST_F(FamiliesPageTest, TooLongTextsAreRefusedWithAMessageAndNonAsciiRoundTrips)
{
    struct Case
    {
        QString text;
        bool stored;
    };
    // A family name holds at most 32 characters. The refused case runs first, so "Achsmodul
    // AM-200" is still the name it must leave in place.
    const Case cases[] = {
        {QString(33, QLatin1Char('F')), false},
        {QStringLiteral("Träger d'Ölwanne ÄÖÜß"), true},
        {QString(32, QLatin1Char('G')), true},
    };
    for (const Case& c : cases) {
        prompt.clear();
        typeFamilyName(1, c.text);
        FbStatement stored(db().taGraficInterface(), QStringLiteral("select NAME from FT_FAMILIES where GENERIC = 1"));
        stored.execute();
        ASSERT_TRUE(stored.fetch());
        EXPECT_EQ(stored.text(0), c.stored ? c.text : QStringLiteral("Achsmodul AM-200"));
        EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error),
                  c.stored ? QStringList()
                           : QStringList{QStringLiteral("family name: The text is too long: at most 32 characters "
                                                        "fit, 33 were entered.")})
            << c.text.toStdString();
    }
    // a model mask of 65 characters is refused too; 64 fit
    page->modelGrid()->NewModel();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Modell 'Süd'"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    HintTableView* models = page->modelGrid()->view();
    // Column 1 of the new model's row holds the barcode mask.
    const QModelIndex mask = models->model()->index(models->currentIndex().row(), 1);
    for (int length : {65, 64}) {
        prompt.clear();
        models->edit(mask);
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->setText(QString(length, QLatin1Char('?')));
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error),
                  length > 64 ? QStringList{QStringLiteral("barcode mask: The text is too long: at most 64 "
                                                           "characters fit, 65 were entered.")}
                              : QStringList());
    }
    // Exactly one model has that name and a 64-character mask. The 65-character entry changed
    // nothing, the 64-character one was stored, and the quote in the name is matched as a
    // parameter.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TOTALTYP where NAME = ? and char_length(BARCODE) = 64"),
                    {QStringLiteral("Modell 'Süd'")}),
              1);
}

// Two families of one name could not be told apart: a rename to another family's name
// (compared after trimming) is refused and the old name stays; its own name is kept.
TEST_F(FamiliesPageTest, ARenameToAnotherFamilysNameIsRefused)
{
    struct Case
    {
        QString text;
        QString stored; // the name afterwards
        bool refused;
    };
    // The cases run in order on family 1. The two refusals leave "Achsmodul AM-200". Its own name
    // is accepted without an error, and only then is it renamed to AM-210.
    const Case cases[] = {
        {QStringLiteral("Getriebe GT-40"), QStringLiteral("Achsmodul AM-200"), true},
        {QStringLiteral(" Pumpenträger PT-7  "), QStringLiteral("Achsmodul AM-200"), true},
        {QStringLiteral("Achsmodul AM-200"), QStringLiteral("Achsmodul AM-200"), false},
        {QStringLiteral("Achsmodul AM-210"), QStringLiteral("Achsmodul AM-210"), false},
    };
    for (const Case& c : cases) {
        prompt.clear();
        typeFamilyName(1, c.text);
        EXPECT_EQ(count(QStringLiteral("select count(*) from FT_FAMILIES where GENERIC = 1 and NAME = ?"), {c.stored}), 1)
            << c.text.toStdString();
        const QStringList errors = prompt.texts(ScriptedPrompt::Kind::Error);
        if (c.refused) {
            ASSERT_EQ(errors.size(), 1) << c.text.toStdString();
            // The error names the other family's name as trimmed, without the surrounding spaces.
            EXPECT_TRUE(errors.first().contains(c.text.trimmed())) << errors.first().toStdString();
            EXPECT_EQ(page->familyList()->currentName(), c.stored);
        } else {
            EXPECT_TRUE(errors.isEmpty()) << c.text.toStdString();
        }
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from FT_FAMILIES where NAME = 'Getriebe GT-40'")), 1);
}

TEST_F(FamiliesPageTest, ContentRowsMoveByDropAndNotOntoThemselves)
{
    // Family 2 holds one more content entry than its starting content.
    ASSERT_TRUE(page->familyList()->focusFamily(2));
    const QStringList before = content();
    FamilyContentView* view = page->contentView();
    const QRect first = view->visualRect(page->contentModel()->index(0, 1));
    const int firstPart = page->contentModel()->index(0, 0).data(FamilyContentModel::PartRole).toInt();
    // A row dropped onto its own position changes nothing.
    dropOnContent(FamilyContentView::contentRowMime, firstPart, first.center()); // onto itself
    EXPECT_EQ(content(), before);
    const int lastRow = page->contentModel()->rowCount() - 1;
    const int lastPart = page->contentModel()->index(lastRow, 0).data(FamilyContentModel::PartRole).toInt();
    // The last row dropped onto the first row's place takes SEQ 1 and becomes current.
    dropOnContent(FamilyContentView::contentRowMime, lastPart, first.center());
    EXPECT_EQ(count(QStringLiteral("select SEQ from PARTGROUP where GENERIC = 2 and PART = ?"), {lastPart}), 1);
    EXPECT_EQ(page->contentView()->currentIndex().data(FamilyContentModel::PartRole).toInt(), lastPart);
}

TEST_F(FamiliesPageTest, RemoveAndClearAskFirst)
{
    // Top-level row 0 of family 1 is the group. Cancel keeps it, so two rows remain.
    page->contentView()->setCurrentIndex(page->contentModel()->index(0, 0));
    prompt.answerCancel();
    page->RemoveFromFamily();
    EXPECT_EQ(page->contentModel()->rowCount(), 2);
    prompt.answerOk();
    // OK removes the group, and Abdeckplatte moves up to running number 1 and SEQ 1.
    page->RemoveFromFamily();
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::OkCancel).last(), QStringLiteral("Delete item?"));
    EXPECT_EQ(content(), QStringList{QStringLiteral("1 Abdeckplatte")});
    EXPECT_EQ(count(QStringLiteral("select SEQ from PARTGROUP where GENERIC = 1 and PART = 1012")), 1);
    prompt.answerOk();
    // Clearing asks its own question and removes every content row of family 1.
    page->ClearFamily();
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::OkCancel).last(), QStringLiteral("delete all?"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from PARTGROUP where GENERIC = 1")), 0);
    EXPECT_EQ(page->contentModel()->rowCount(), 0);
}

TEST_F(FamiliesPageTest, QuickSecondPressOnAJobOpensIt)
{
    QList<int> opened;
    // The callback records each part the page asks to open.
    page->setEditJob([&opened](int part) { opened << part; });
    FamilyContentView* view = page->contentView();
    const QPoint job = view->visualRect(page->contentModel()->index(1, 1)).center();
    const QPoint group = view->visualRect(page->contentModel()->index(0, 1)).center();
    // A click followed by a double-click counts as a quick second press. On the group it opens
    // nothing, and on the job it opens part 1012, Abdeckplatte.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, group);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, group);
    EXPECT_TRUE(opened.isEmpty()); // a group is not opened
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, job);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, job);
    EXPECT_EQ(opened, QList<int>{1012});
}

TEST_F(FamiliesPageTest, CatalogListDescendsThroughGroupsAndTheCaptionRowAndAscends)
{
    CatalogListView* catalog = page->catalogList();
    QTableView* list = catalog->view();
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Group/Job"));
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("all Groups and Jobs"));
    EXPECT_FALSE(catalog->upButton()->isEnabled());
    focusCatalogRow(QStringLiteral("Getriebe GT-40"));
    // A double-click on a group descends into it. catalogLevels then holds two levels, with the
    // group's part 200 at the front.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(list->currentIndex()).center());
    ASSERT_EQ(db().catalogLevels.size(), 2u);
    EXPECT_EQ(db().catalogLevels.front().part, 200);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("Getriebe GT-40"));
    EXPECT_TRUE(catalog->upButton()->isEnabled());
    // a job row does not descend
    focusCatalogRow(QStringLiteral("Getriebedeckel"));
    catalog->descend();
    EXPECT_EQ(db().catalogLevels.size(), 2u);
    // the caption row lists the level again under its own text, with id 0
    list->setCurrentIndex(list->model()->index(0, 0));
    catalog->descend();
    ASSERT_EQ(db().catalogLevels.size(), 3u);
    EXPECT_EQ(db().catalogLevels.front().part, 0);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("Getriebe GT-40"));
    // Two ups go back to the top level. The current row is then the group that was left.
    catalog->upButton()->click();
    catalog->upButton()->click();
    EXPECT_EQ(db().catalogLevels.size(), 1u);
    EXPECT_FALSE(catalog->upButton()->isEnabled());
    EXPECT_EQ(list->currentIndex().data().toString(), QStringLiteral("Getriebe GT-40")); // the level left
    // leaving and entering the tab lists the front level again
    focusCatalogRow(QStringLiteral("Achsmodul AM-200"));
    catalog->descend();
    QTabWidget* tabs = main().findChild<QTabWidget*>(QStringLiteral("tabs"));
    // Switching to tab 2 and back lists the front level again, even though OpenGroupList listed
    // another level in the meantime.
    tabs->setCurrentIndex(2);
    db().OpenGroupList(0, QString()); // someone else lists another level meanwhile
    tabs->setCurrentIndex(0);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("Achsmodul AM-200"));
}

TEST_F(FamiliesPageTest, EveryItemModelPassesTheTester)
{
    page->ExpandAll();
    // The testers are created before any change, and Fatal mode aborts the test on the first rule
    // a model breaks.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    for (QAbstractItemModel* model : {familyView()->model(), page->modelGrid()->view()->model(),
                                      static_cast<QAbstractItemModel*>(page->contentModel()),
                                      page->barcodeGrid()->view()->model(), page->catalogList()->view()->model()})
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Fatal));
    // drive every model through its changes while the testers watch
    page->familyList()->NewFamily();
    ASSERT_TRUE(page->familyList()->focusFamily(1));
    page->modelGrid()->NewModel();
    page->contentView()->setCurrentIndex(page->contentModel()->index(1, 0));
    page->barcodeGrid()->AddBarcode();
    focusCatalogRow(QStringLiteral("Pumpenträger PT-7"));
    page->AddToFamily();
    page->catalogList()->descend();
    page->catalogList()->ascend();
    page->ExpandAll();
    // Family 1 had two top-level entries, and adding Pumpenträger PT-7 makes three.
    EXPECT_EQ(page->contentModel()->rowCount(), 3);
}
