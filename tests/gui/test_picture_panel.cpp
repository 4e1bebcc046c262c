/*
 * Drives the Jobs page's picture panel through the JobsPageTest fixture, with the demo database
 * opened before every test. Each test works the panel as a user would: through menu actions,
 * button clicks and drag events sent straight to the panel. Every dialog is answered beforehand by
 * the scripted prompt, so an answer has to be queued before the action that asks for it. The
 * checks then read the panel's two card models, the database's image and thumbnail caches and its
 * recycle-bin query. The helpers below read and focus recycle-bin cards by their shown name and
 * deliver a drop the way the toolkit does.
 */
#include "JobsPageFixture.h"

#include "pictures/ThumbnailCache.h"
#include "catalog/ui/PictureCardDelegate.h"
#include "catalog/ui/CardListView.h"
#include "catalog/ui/CardModel.h"
#include "catalog/ui/CardView.h"
#include "catalog/ui/CatalogDrag.h"
#include "catalog/ui/JobsPage.h"
#include "catalog/ui/PicturePanel.h"
#include "catalog/ui/PropertyCard.h"
#include "firebird/FbStatement.h"
#include "firebird/RowSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <cmath>

namespace {

// Writes a 64 x 48 picture of one colour in the given format. ASSERT_TRUE inside a void helper
// only leaves the helper, so a failed save is recorded but the calling test goes on, with the path
// in the failure message.
void writePicture(const QString& path, QColor colour, const char* format)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, format)) << path.toStdString();
}

} // namespace

// The picture panel of the Jobs tab, on a copy of the demo database at the top level.
class PicturePanelTest : public JobsPageTest
{
protected:
    // The base set-up runs first, and the demo is opened before the panel is looked up by object
    // name. A fatal failure in SetUp stops the test before its body runs, so no test body reaches
    // a null panel.
    void SetUp() override
    {
        JobsPageTest::SetUp();
        openDemo();
        panel = main().findChild<PicturePanel*>(QStringLiteral("picturePanel"));
        ASSERT_NE(panel, nullptr);
    }

    // Collects the display text of column 0 for every row of the recycle-bin model, in model
    // order, so comparing the list checks both content and sort order.
    QStringList recycled() const
    {
        QStringList names;
        QAbstractItemModel* model = panel->recycleView()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    }

    // Makes the row whose text equals the name current in the recycle-bin view. With two equal
    // names the later row wins, and an unknown name leaves the current row as it was.
    void focusRecycled(const QString& name)
    {
        QAbstractItemModel* model = panel->recycleView()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == name)
                panel->recycleView()->setCurrentIndex(model->index(row, 0));
    }

    // A drop as the toolkit delivers it to the panel; false when the panel refused the drag.
    bool drop(const char* kind, const QString& value)
    {
        QMimeData data;
        data.setData(QString::fromLatin1(kind), value.toUtf8());
        const QPoint at(50, 50);
        // The enter event goes first, as in a real drag. A panel that does not accept it makes the
        // helper return false without ever sending the drop.
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &enter);
        if (!enter.isAccepted())
            return false;
        // The drop reuses the same mime data and point; a refusal at drop time is not reported by
        // the return value, only one at enter.
        QDropEvent dropped(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &dropped);
        return true;
    }

    // Finds a button among the panel's descendants by object name; an unknown name gives nullptr.
    QPushButton* button(const char* name) const { return panel->findChild<QPushButton*>(QString::fromLatin1(name)); }

    // Set in SetUp and not owned by the fixture; the panel is a child of the main window.
    PicturePanel* panel = nullptr;
};

TEST_F(PicturePanelTest, ClosedAtStartOpensFromTheMenuOnEitherPageAndCloses)
{
    EXPECT_FALSE(panel->isOpen());
    EXPECT_FALSE(panel->isVisible());
    // The Repository item opens the panel on the recycle-bin page; Images then switches the page
    // while the panel stays open.
    action("mnuRepository")->trigger();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->showsRecycleBin());
    action("mnuImages")->trigger();
    EXPECT_TRUE(panel->isOpen());
    EXPECT_FALSE(panel->showsRecycleBin());
    QTest::mouseClick(button("btnClosePanel"), Qt::LeftButton);
    EXPECT_FALSE(panel->isOpen());
    EXPECT_FALSE(panel->isVisible());
    auto* pages = panel->findChild<QTabWidget*>(QStringLiteral("picturePages"));
    EXPECT_EQ(pages->tabText(0), QStringLiteral("Images"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("Repository"));

    // Entering the Jobs tab closes it.
    action("mnuRepository")->trigger();
    // Index 1 is treated as the Jobs tab. Going to index 0 first makes the switch back a real
    // change, because setting the index that is already current emits no change.
    QTabWidget* tabs = main().findChild<QTabWidget*>(QStringLiteral("tabs"));
    tabs->setCurrentIndex(0);
    tabs->setCurrentIndex(1);
    EXPECT_FALSE(panel->isOpen());
}

TEST_F(PicturePanelTest, LoadingAFolderShowsOneCardPerBaseNameInKeyOrder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Two files share the base name achse, so five files on disk give three cards: the broken file
    // is skipped and the two achse files make one.
    writePicture(folder.filePath(QStringLiteral("zahnrad.png")), Qt::red, "PNG");
    writePicture(folder.filePath(QStringLiteral("achse.bmp")), Qt::green, "BMP");
    writePicture(folder.filePath(QStringLiteral("achse.jpg")), Qt::blue, "JPEG");
    writePicture(folder.filePath(QString::fromUtf8("Mutter M8 ä.jpg")), Qt::yellow, "JPEG");
    QFile broken(folder.filePath(QStringLiteral("kaputt.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no picture");
    broken.close();

    action("mnuImages")->trigger();
    QApplication::processEvents();
    prompt.answerFolder(folder.path());
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("btnLoadImages")), Qt::LeftButton);

    QAbstractItemModel* model = panel->imageView()->model();
    QStringList keys;
    for (int row = 0; row < model->rowCount(); ++row)
        keys << model->index(row, 0).data().toString();
    // Capital M comes before lowercase a, as in an ordering by code point, so 'Mutter M8 ä' leads.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("Mutter M8 ä"), QStringLiteral("achse"), QStringLiteral("zahnrad")}));
    // The green pixel shows that the achse entry holds the BMP's picture, not the blue JPEG.
    // Reading (400, 300) from a 64 x 48 source only gives a valid colour if the cache holds a copy
    // enlarged to at least 401 x 301.
    EXPECT_EQ(db().imageCache().value(QStringLiteral("achse")).pixelColor(400, 300), QColor(Qt::green));
    EXPECT_EQ(panel->imageFolder(), folder.path());
    EXPECT_FALSE(panel->imageFileList().contains(QStringLiteral("kaputt.png")));
    EXPECT_FALSE(panel->findChild<QProgressBar*>(QStringLiteral("pbLoading"))->isVisible());
    // The unreadable file yields exactly one error, and its text starts with the file's full path.
    ASSERT_EQ(prompt.texts(ScriptedPrompt::Kind::Error).size(), 1);
    EXPECT_TRUE(prompt.lastText().startsWith(folder.filePath(QStringLiteral("kaputt.png"))));

    // Card width: trunc(sqrt(0.8 x W x H / n)) of the card view's client area.
    const QSize client = panel->imageView()->viewport()->size();
    EXPECT_EQ(panel->imageView()->cardDelegate()->cardWidth(),
              int(std::trunc(std::sqrt(0.8 * client.width() * client.height() / 3))));

    // The next folder dialog starts at the folder shown; cancelling keeps everything.
    prompt.answerFolder(QString());
    panel->LoadImageDirectory();
    EXPECT_EQ(model->rowCount(), 3);

    // "empty" on the "Images" page clears the picture list, not the recycle bin.
    db().RefreshRecycleBin();
    const int binBefore = db().qryPartGarbage().rowCount();
    QTest::mouseClick(button("btnEmpty"), Qt::LeftButton);
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_TRUE(db().imageCache().isEmpty());
    EXPECT_TRUE(panel->imageFileList().isEmpty());
    EXPECT_EQ(db().qryPartGarbage().rowCount(), binBefore);
}

TEST_F(PicturePanelTest, AFolderThatCannotBeFoundIsReported)
{
    // A picture is cached first so the test can show that a failed load still clears the cache.
    db().imageCache().insert(QStringLiteral("old"), QImage(8, 6, QImage::Format_RGB32));
    prompt.answerFolder(QStringLiteral("/nonexistent/folder/with/pictures"));
    panel->LoadImageDirectory();
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error), QStringList{QStringLiteral("cannot find directory with images")});
    EXPECT_TRUE(db().imageCache().isEmpty());
}

TEST_F(PicturePanelTest, RecycleBinCardsAreSortedByPictureNameAndPutBackByTheirPopup)
{
    action("mnuRepository")->trigger();
    // NAME '' (Baugruppe alt) sorts before 'halter_alt'.
    EXPECT_EQ(recycled(), (QStringList{QStringLiteral("Baugruppe alt"), QStringLiteral("Halter alt")}));

    // The level is opened first so the restored entry goes into it. Halter alt returns at position
    // 1, and the entries already there follow at 2 to 5.
    open(QStringLiteral("Achsmodul AM-200"));
    focusRecycled(QStringLiteral("Halter alt"));
    panel->recyclePopup()->findChild<QAction*>(QStringLiteral("mnuRestore"))->trigger();
    EXPECT_EQ(recycled(), QStringList{QStringLiteral("Baugruppe alt")});
    EXPECT_EQ(links(100), (QStringList{"1:Halter alt", "2:Radnaben", "3:Halter links", "4:Halter rechts", "5:Lagerbock"}));
    // 1013 is the id carried by the recycle card of Halter alt, as the last test shows; after the
    // restore it has exactly one parent.
    EXPECT_EQ(db().CountParents(1013), 1);
    EXPECT_EQ(focusedName(), QStringLiteral("Halter alt")) << "the entry put back has the focus";
    EXPECT_TRUE(page->catalogChanged());

    // The next edit of a listing keeps every position: 1..n, none twice.
    focus(QStringLiteral("Halter rechts"));
    // Clicking the selectable box on another card rewrites the listing. Every position must stay
    // as it was, and the query shows the change reached the stored row of part 1004 under root
    // 100.
    page->propertyCard()->selectableBox()->click();
    EXPECT_EQ(links(100), (QStringList{"1:Halter alt", "2:Radnaben", "3:Halter links", "4:Halter rechts", "5:Lagerbock"}));
    EXPECT_EQ(scalar(QStringLiteral("select TYP from SEQPART where ROOT = 100 and PART = 1004")), 1);

    // "delete" removes the focused entry for good, without a question.
    focusRecycled(QStringLiteral("Baugruppe alt"));
    // The deletion is checked through FindPartByShortName returning 0, and no prompt may have been
    // shown.
    panel->recyclePopup()->findChild<QAction*>(QStringLiteral("mnuDeleteForGood"))->trigger();
    EXPECT_TRUE(recycled().isEmpty());
    EXPECT_EQ(db().FindPartByShortName(QStringLiteral("Baugruppe alt")), 0);
    EXPECT_TRUE(prompt.shown().isEmpty());
}

TEST_F(PicturePanelTest, EmptyOnTheRepositoryPageAsksThenDeletesEveryEntry)
{
    action("mnuRepository")->trigger();
    // A cached picture is added so the final check can show that emptying the bin leaves the
    // picture list alone.
    db().imageCache().insert(QStringLiteral("kept"), QImage(8, 6, QImage::Format_RGB32));
    ASSERT_EQ(recycled().size(), 2);
    const QStringList before = recycled();

    prompt.answerCancel();
    QTest::mouseClick(button("btnEmpty"), Qt::LeftButton);
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::OkCancel), QStringList{QStringLiteral("delete all?")});
    EXPECT_EQ(recycled(), before) << "Cancel deleted entries";
    EXPECT_NE(db().FindPartByShortName(QStringLiteral("Halter alt")), 0);

    // Clearing the prompt's record makes the next check see only the question asked by this click.
    prompt.clear();
    prompt.answerOk();
    QTest::mouseClick(button("btnEmpty"), Qt::LeftButton);
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::OkCancel), QStringList{QStringLiteral("delete all?")});
    EXPECT_TRUE(recycled().isEmpty());
    EXPECT_EQ(db().FindPartByShortName(QStringLiteral("Halter alt")), 0);
    EXPECT_EQ(db().FindPartByShortName(QStringLiteral("Baugruppe alt")), 0);
    EXPECT_EQ(db().imageCache().size(), 1) << "the picture list stays";

    // Nothing left to delete: nothing to ask.
    prompt.clear();
    QTest::mouseClick(button("btnEmpty"), Qt::LeftButton);
    EXPECT_TRUE(prompt.shown().isEmpty());
}

// A card of the current level dropped on the open recycle bin is cut from the level after
// the question; cancelled, nothing changes. Elsewhere in the panel it is not taken.
TEST_F(PicturePanelTest, ACardDroppedOnTheOpenRecycleBinIsCutAfterTheQuestion)
{
    open(QStringLiteral("Achsmodul AM-200"));
    const QStringList before = links(100);
    action("mnuImages")->trigger();
    // The Images page refuses a card, and the Repository page below refuses a picture, each at the
    // enter event.
    EXPECT_FALSE(drop(CatalogDrag::cardMime, QStringLiteral("1005"))) << "the images page takes no cards";
    action("mnuRepository")->trigger();
    EXPECT_FALSE(drop(CatalogDrag::pictureMime, QStringLiteral("achse")));

    // On Cancel the drop is still accepted, since acceptance is decided at enter, but the question
    // ends it and the level keeps its links.
    prompt.answerCancel();
    EXPECT_TRUE(drop(CatalogDrag::cardMime, QStringLiteral("1005")));
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::OkCancel), QStringList{QStringLiteral("Delete record?")});
    EXPECT_EQ(links(100), before);

    prompt.answerOk();
    EXPECT_TRUE(drop(CatalogDrag::cardMime, QStringLiteral("1005")));
    // Card 1005 (Lagerbock) leaves the level, the remaining three close up to positions 1 to 3,
    // and the card shows up in the recycle bin.
    EXPECT_EQ(links(100), (QStringList{"1:Radnaben", "2:Halter links", "3:Halter rechts"}));
    EXPECT_TRUE(recycled().contains(QStringLiteral("Lagerbock")));
    EXPECT_EQ(focusedName(), QStringLiteral("Halter rechts")); // the card now at the last place

    QTest::mouseClick(button("btnClosePanel"), Qt::LeftButton);
    // With the panel closed the enter is refused, so card 1004 stays on the level.
    EXPECT_FALSE(drop(CatalogDrag::cardMime, QStringLiteral("1004")));
    EXPECT_EQ(links(100).size(), 3);
}

// Opening another database removes the picture cards, the file list and the folder: no
// picture of the other station is left to be dragged onto this one.
TEST_F(PicturePanelTest, OpeningAnotherDatabaseRemovesThePictureCards)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    writePicture(folder.filePath(QStringLiteral("achse.png")), Qt::red, "PNG");
    writePicture(folder.filePath(QStringLiteral("welle.png")), Qt::blue, "PNG");
    action("mnuImages")->trigger();
    prompt.answerFolder(folder.path());
    panel->LoadImageDirectory();
    ASSERT_EQ(panel->imageView()->model()->rowCount(), 2);

    // The file answer is queued before the Open action asks for it.
    prompt.answerOpenFile(copyOf(QStringLiteral("basic.fdb")));
    action("mnuOpen")->trigger();
    ASSERT_TRUE(db().isConnected());
    EXPECT_EQ(panel->imageView()->model()->rowCount(), 0);
    EXPECT_TRUE(panel->imageFileList().isEmpty());
    EXPECT_TRUE(panel->imageFolder().isEmpty());
    EXPECT_TRUE(db().imageCache().isEmpty());
    EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).isEmpty());
}

TEST_F(PicturePanelTest, RecycleBinCardsCarryTheirIdAndPicture)
{
    action("mnuRepository")->trigger();
    QAbstractItemModel* model = panel->recycleView()->model();
    // Row 1 is Halter alt, second in the name order checked above.
    const QModelIndex halter = model->index(1, 0);
    EXPECT_EQ(halter.data(Qt::UserRole).toString(), QStringLiteral("1013"));
    const QImage picture = halter.data(Qt::DecorationRole).value<QImage>();
    EXPECT_EQ(picture, db().thumbnailCache().picture(1013));
    // Checking for a non-null picture keeps the equality from passing on two null images.
    EXPECT_FALSE(picture.isNull());
}
