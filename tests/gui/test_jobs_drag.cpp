// The Jobs tab's cards under the mouse: moving by drag and drop, pictures and recycle-bin
// entries dropped on the view, the 500 ms rule, opening a job and the group mosaic.
#include "JobsPageFixture.h"

#include "pictures/ThumbnailCache.h"
#include "catalog/ui/CatalogDrag.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QToolButton>
#include <QMimeData>
#include <QTest>

namespace {

// Wraps `value` as UTF-8 bytes under the MIME type `kind`. The caller owns the result and must
// keep it alive for the whole drop, so tests either hold it in a local or pass `.get()` of a
// temporary within one full expression. An empty `value` yields a payload with no bytes.
std::unique_ptr<QMimeData> mime(const char* kind, const QString& value)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(kind), value.toUtf8());
    return data;
}

} // namespace

// Adds three things the drag tests need to the Jobs page fixture: a drop delivered through the
// viewport's event path, a point that lies past the cards, and the raw THUMBNAIL bytes of a part.
class JobsDragTest : public JobsPageTest
{
protected:
    // A drop as the toolkit delivers it to the card view at `pos` (viewport coordinates).
    void dropAt(const QMimeData& data, const QPoint& pos)
    {
        // The toolkit hands a drop only to the widget that accepted the drag's entering.
        QDragEnterEvent enter(pos, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view().viewport(), &enter);
        // A fatal assertion here returns only from this helper, not from the test. If the enter is
        // refused, the drop is skipped and the calling test goes on to fail on its own
        // expectations.
        ASSERT_TRUE(enter.isAccepted());
        // Both move and copy are offered, so the view may settle on either action.
        QDropEvent event(QPointF(pos), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view().viewport(), &event);
        // The checks that follow a drop run only after settle() returns, so they see the drop's
        // whole result.
        settle();
    }

    // The bottom-right pixel of the viewport, pulled in by 5 in each direction. For a 400 by 300
    // viewport, rect().bottomRight() is (399, 299) and the result is (394, 294). Tests assert that
    // no card row lies there before they rely on it.
    QPoint freeSpace() const
    {
        const QRect area = view().viewport()->rect();
        return area.bottomRight() - QPoint(5, 5);
    }

    QByteArray thumbnailOf(int part) const
    {
        // Reads the column straight from the database rather than from the thumbnail cache, so a
        // mosaic is seen only once it has been written.
        FbStatement st(db().taGraficInterface(), QStringLiteral("select THUMBNAIL from PART where PART = ?"));
        st.setInt(0, part);
        st.execute();
        // A missing row and a NULL column both give an empty array, which is what the mosaic tests
        // check with isEmpty().
        return st.fetch() && !st.isNull(0) ? st.blob(0) : QByteArray();
    }
};

TEST_F(JobsDragTest, CardsMoveOntoACardOntoFreeSpaceAndNotOntoThemselves)
{
    openDemo();
    open(QStringLiteral("Achsmodul AM-200"));
    // The starting order is asserted rather than expected because every later step of the test is
    // stated relative to it.
    ASSERT_EQ(links(100), (QStringList{"1:Radnaben", "2:Halter links", "3:Halter rechts", "4:Lagerbock"}));

    // onto itself (through the view): nothing
    auto self = mime(CatalogDrag::cardMime, QStringLiteral("1004"));
    dropAt(*self, pictureCentre(QStringLiteral("Halter rechts")));
    EXPECT_EQ(links(100), (QStringList{"1:Radnaben", "2:Halter links", "3:Halter rechts", "4:Lagerbock"}));
    // Dropping a card on itself must not even mark the catalog as changed.
    EXPECT_FALSE(page->catalogChanged());

    // onto the first card: takes its place
    auto lager = mime(CatalogDrag::cardMime, QStringLiteral("1005"));
    dropAt(*lager, pictureCentre(QStringLiteral("Radnaben")));
    EXPECT_EQ(links(100), (QStringList{"1:Lagerbock", "2:Radnaben", "3:Halter links", "4:Halter rechts"}));
    EXPECT_EQ(cards(), (QStringList{"Lagerbock", "Radnaben", "Halter links", "Halter rechts"}));
    EXPECT_EQ(focusedName(), QStringLiteral("Lagerbock"));
    EXPECT_TRUE(page->catalogChanged());

    // onto free space: the last place
    auto naben = mime(CatalogDrag::cardMime, QStringLiteral("110"));
    // Guards the free-space drop: if the cards ever fill the bottom-right corner, the test stops
    // here instead of testing a drop of one card on another.
    ASSERT_LT(view().rowAt(freeSpace()), 0);
    dropAt(*naben, freeSpace());
    EXPECT_EQ(links(100), (QStringList{"1:Lagerbock", "2:Halter links", "3:Halter rechts", "4:Radnaben"}));
    EXPECT_EQ(focusedName(), QStringLiteral("Radnaben"));

    // a card that this level does not list: nothing
    page->MoveCard(1012, 0);
    EXPECT_EQ(links(100), (QStringList{"1:Lagerbock", "2:Halter links", "3:Halter rechts", "4:Radnaben"}));
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
}

TEST_F(JobsDragTest, APictureDroppedCreatesAJobAtThatPlace)
{
    openDemo();
    QImage picture(800, 600, QImage::Format_RGB16);
    picture.fill(Qt::darkCyan);
    // Each picture is put into the image cache under the name its drop carries, so each drop finds
    // a picture.
    db().imageCache().insert(QStringLiteral("winkel_neu"), picture);
    db().imageCache().insert(QStringLiteral("platte_neu"), picture);

    auto onThird = mime(CatalogDrag::pictureMime, QStringLiteral("winkel_neu"));
    // The new entry takes SEQ 3, the place of the card it was dropped on, and "Pumpenträger PT-7"
    // and "Abdeckplatte" move to 4 and 5.
    dropAt(*onThird, pictureCentre(QStringLiteral("Pumpenträger PT-7"))); // SEQ 3
    EXPECT_EQ(links(0), (QStringList{"1:Achsmodul AM-200", "2:Getriebe GT-40", "3:winkel_neu", "4:Pumpenträger PT-7",
                                     "5:Abdeckplatte"}));
    // FindPartByShortName gives 0 when no part has the name, so a failed creation stops the test
    // here.
    const int id = db().FindPartByShortName(QStringLiteral("winkel_neu"));
    ASSERT_NE(id, 0);
    EXPECT_EQ(column(QStringLiteral("select NAME from PART where PART = ?"), {id}).first().toString().trimmed(),
              QStringLiteral("winkel_neu"));
    // NODE 1 is what the creation tests expect of a job, so a dropped picture becomes a job, not a
    // group.
    EXPECT_EQ(scalar(QStringLiteral("select NODE from PART where PART = ?"), {id}), 1);
    // The pixel at the centre of the 800 by 600 picture is compared, so the cached thumbnail must
    // come from the dropped picture.
    EXPECT_EQ(db().thumbnailCache().picture(id).pixelColor(400, 300), picture.pixelColor(400, 300));
    EXPECT_EQ(focusedName(), QStringLiteral("winkel_neu"));

    // Row -1 means that no card is under the drop: the new entry is appended, here as SEQ 6.
    page->dropOnCardView(mime(CatalogDrag::pictureMime, QStringLiteral("platte_neu")).get(), -1);
    EXPECT_EQ(links(0).last(), QStringLiteral("6:platte_neu"));

    // no remembered picture: nothing
    page->dropOnCardView(mime(CatalogDrag::pictureMime, QString()).get(), -1);
    EXPECT_EQ(links(0).size(), 6);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
}

TEST_F(JobsDragTest, RecycleBinEntriesComeBackFirstButNeverIntoThemselves)
{
    openDemo();
    open(QStringLiteral("Getriebe GT-40"));
    // Part 1013 ("Halter alt") comes out of the recycle bin at SEQ 1 although it is dropped on
    // free space, where a moved card would go last. The three existing cards shift down.
    dropAt(*mime(CatalogDrag::recycledMime, QStringLiteral("1013")), freeSpace());
    EXPECT_EQ(links(200), (QStringList{"1:Halter alt", "2:Getriebegehäuse", "3:Getriebedeckel", "4:Antrieb"}));
    EXPECT_TRUE(page->catalogChanged());
    EXPECT_EQ(focusedName(), QStringLiteral("Halter alt"));

    struct Case { const char* level; int part; };
    // An empty level means the drop goes to the level already open. The second case opens
    // "Antrieb" from inside "Getriebe GT-40", which the first iteration left open, so part 200 is
    // its ancestor.
    const Case refused[] = {{"", 200}, {"Antrieb", 200}}; // itself, its own descendant
    for (const Case& c : refused) {
        if (*c.level)
            open(QString::fromUtf8(c.level));
        prompt.clear();
        // Each refusal must leave the links of the level open at that moment exactly as they were.
        const QStringList before = links(page->currentLevel());
        page->dropOnCardView(mime(CatalogDrag::recycledMime, QString::number(c.part)).get(), -1);
        EXPECT_EQ(prompt.texts(), QStringList{"Recursive definition is not allowed!-6-"}) << c.level;
        EXPECT_EQ(links(page->currentLevel()), before);
    }
}

TEST_F(JobsDragTest, LinksThatAlreadyFormACycleStillEndTheWalk)
{
    // "Getriebe GT-40" is listed inside its own child "Antrieb".
    prepare({QStringLiteral("insert into SEQPART (PART, ROOT, SEQ, TYP) values (200, 210, 3, 0)")});
    openDemo();
    open(QStringLiteral("Getriebe GT-40"));
    open(QStringLiteral("Antrieb"));
    open(QStringLiteral("Getriebe GT-40"));
    open(QStringLiteral("Antrieb"));
    // The four opens go around the cycle twice, which gives the top level plus four.
    EXPECT_EQ(db().partsLevels.size(), 5u);
    // Dropping on "Antrieb" while the cycle exists must still end the ancestor check and link the
    // entry without a message.
    page->dropOnCardView(mime(CatalogDrag::recycledMime, QStringLiteral("1013")).get(), -1);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
    EXPECT_TRUE(links(210).contains(QStringLiteral("1:Halter alt")));
    // "Achsmodul AM-200" is no ancestor of "Antrieb": linked
    page->dropOnCardView(mime(CatalogDrag::recycledMime, QStringLiteral("100")).get(), -1);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
    EXPECT_TRUE(links(210).contains(QStringLiteral("1:Achsmodul AM-200")));
    // "Pumpenträger PT-7" lists "Antrieb": refused with the message
    page->dropOnCardView(mime(CatalogDrag::recycledMime, QStringLiteral("300")).get(), -1);
    // 300 is not on the path of open levels, so this refusal shows that the check follows stored
    // links and not only the levels that were opened.
    EXPECT_EQ(prompt.texts(), QStringList{"Recursive definition is not allowed!-6-"});
}

TEST_F(JobsDragTest, TwoClicksOnAPictureWithin500msOpenOnlyThen)
{
    openDemo();
    QWidget* viewport = view().viewport();
    // The first click starts the wait. After doubleClickMs plus a 100 ms margin, the second click
    // counts as a new first click, so nothing opens.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pictureCentre(QStringLiteral("Getriebe GT-40")));
    QTest::qWait(int(CardView::doubleClickMs) + 100);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pictureCentre(QStringLiteral("Getriebe GT-40")));
    EXPECT_EQ(db().partsLevels.size(), 1u);
    EXPECT_EQ(focusedName(), QStringLiteral("Getriebe GT-40"));

    // the second click on another card does not count
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pictureCentre(QStringLiteral("Achsmodul AM-200")));
    EXPECT_EQ(db().partsLevels.size(), 1u);

    // a double-click on the name edits it instead of opening
    const QPoint name = view().cardDelegate()->nameRect(view().visualRect(cardIndex(QStringLiteral("Getriebe GT-40")))).center();
    // Press, release, double-click and release is the event order the toolkit produces for a real
    // double-click.
    QTest::mousePress(viewport, Qt::LeftButton, {}, name);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, name);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, name); // the toolkit's second press
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, name);
    EXPECT_EQ(db().partsLevels.size(), 1u);
    EXPECT_TRUE(view().isEditing());
    // a press on the picture of the card being edited only ends the edit
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pictureCentre(QStringLiteral("Getriebe GT-40")));
    EXPECT_FALSE(view().isEditing());
    EXPECT_EQ(db().partsLevels.size(), 1u);

    // Together with the click that ended the edit, this click falls within the window and opens
    // the group: a second level, with its name in the path line.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pictureCentre(QStringLiteral("Getriebe GT-40")));
    EXPECT_EQ(db().partsLevels.size(), 2u);
    EXPECT_EQ(page->pathLine()->text(), QStringLiteral("all Groups and Jobs\\Getriebe GT-40"));
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
}

TEST_F(JobsDragTest, AReplacedPictureIsWarnedAboutOnceThenItsStateIsOne)
{
    openDemo();
    open(QStringLiteral("Achsmodul AM-200"));
    // Part 1003 must have bolts for the warning to be expected.
    ASSERT_GT(scalar(QStringLiteral("select count(*) from BOLT where PART = 1003")), 0);
    answerNameDialog(QStringLiteral("Ohne Schrauben"));
    // Creates a job with no bolts at the current level, to compare against.
    page->CreateCatalogEntry(-1, true);
    const int unbolted = db().FindPartByShortName(QStringLiteral("Ohne Schrauben"));
    ASSERT_NE(unbolted, 0);
    // IMAGE_CRC -1 is the value the change-image test expects after a picture is replaced. Both
    // jobs are put into that state.
    exec(QStringLiteral("update PART set IMAGE_CRC = -1 where PART in (1003, ?)"), {unbolted});
    const QString warning = QStringLiteral("The image has changed. Please check bolt positions!");

    // Two rounds. The first open warns once and sets the state to 1; the second finds 1 and does
    // not warn again.
    for (int round = 1; round <= 2; ++round) {
        prompt.clear();
        // Armed before the clicks, since the two clicks on the picture open the editor.
        closeEditorWhenShown();
        QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, pictureCentre(QStringLiteral("Halter links")));
        QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, pictureCentre(QStringLiteral("Halter links")));
        EXPECT_EQ(m_app->editForm().openedPart(), 1003);
        EXPECT_EQ(editorCaption, QStringLiteral("bolting configuration:  Halter links"));
        EXPECT_EQ(prompt.texts().count(warning), round == 1 ? 1 : 0) << round;
        EXPECT_EQ(scalar(QStringLiteral("select IMAGE_CRC from PART where PART = 1003")), 1);
        EXPECT_FALSE(prompt.texts().contains(QStringLiteral("Commit Error!")));
        // Neither the check on open nor the editor leaves unsaved changes behind.
        EXPECT_FALSE(db().databaseModified()); // saved before and after the editor
    }
    // without bolts no warning, but the state is confirmed all the same
    prompt.clear();
    closeEditorWhenShown();
    // The job without bolts is opened directly. It gets no warning, yet its state also moves from
    // -1 to 1.
    page->EditJob(unbolted);
    EXPECT_FALSE(prompt.texts().contains(warning));
    EXPECT_EQ(scalar(QStringLiteral("select IMAGE_CRC from PART where PART = ?"), {unbolted}), 1);
    // a later edit of the card does not write the old state back
    focus(QStringLiteral("Halter links"));
    // Writing a flag of the card afterwards must not write back the -1 that was read before the
    // editor ran.
    page->propertyCard()->totalProcessingBox()->click();
    EXPECT_EQ(scalar(QStringLiteral("select IMAGE_CRC from PART where PART = 1003")), 1);
}

TEST_F(JobsDragTest, AChangedGroupGetsItsMosaicWhenItIsLeft)
{
    // All three groups start without a stored mosaic, so any THUMBNAIL found later was built
    // during this test.
    prepare({QStringLiteral("update PART set THUMBNAIL = null where PART in (100, 200, 300)")});
    openDemo();

    // unchanged: leaving builds nothing
    open(QStringLiteral("Pumpenträger PT-7"));
    // Leaving a group that was only viewed must not build its mosaic.
    page->upButton()->click();
    EXPECT_TRUE(thumbnailOf(300).isEmpty());

    // changed, then ascending
    open(QStringLiteral("Achsmodul AM-200"));
    // Moving 1005 to position 0 is the change that marks the level.
    page->MoveCard(1005, 0);
    ASSERT_TRUE(page->catalogChanged());
    page->upButton()->click();
    EXPECT_FALSE(thumbnailOf(100).isEmpty());
    // The rebuilt mosaic is stored with IMAGE_CRC 0, and the cache hands it back at 800 by 600.
    EXPECT_EQ(scalar(QStringLiteral("select IMAGE_CRC from PART where PART = 100")), 0);
    EXPECT_EQ(db().thumbnailCache().picture(100).size(), QSize(800, 600));

    // changed, then the tab is left
    open(QStringLiteral("Getriebe GT-40"));
    // Switching to the first tab counts as leaving: the mosaic is written, although the page keeps
    // "Getriebe GT-40" open.
    main().findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(0);
    EXPECT_FALSE(thumbnailOf(200).isEmpty());
    EXPECT_EQ(db().partsLevels.size(), 2u); // the tab keeps its level
    main().findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(1);
    EXPECT_EQ(page->pathLine()->text(), QStringLiteral("all Groups and Jobs\\Getriebe GT-40"));
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
}

TEST_F(JobsDragTest, ClosingWithChangesBuildsTheMosaicFirst)
{
    prepare({QStringLiteral("update PART set THUMBNAIL = null where PART = 300")});
    openDemo();
    open(QStringLiteral("Pumpenträger PT-7"));
    // A change in group 300 that is still unsaved when the window is closed.
    page->MoveCard(1010, -1);
    // Yes is scripted for the save question before close() raises it.
    prompt.answerYesNoCancel(Prompt::Choice::Yes); // "Save changes?"
    main().close();
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::YesNoCancel), QStringList{"Save changes?"});
    // The application's connection is closed first, so the check reads, through a connection of
    // its own, what was committed to the file.
    db().closeConnection();
    FbConnection connection;
    connection.setDatabaseName(m_path);
    connection.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    connection.open();
    FbTransaction& tr = connection.defaultTransaction();
    tr.start();
    FbStatement st(tr, QStringLiteral("select octet_length(THUMBNAIL) from PART where PART = 300"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    // A non-NULL octet length means the mosaic was written and committed before the window
    // finished closing.
    EXPECT_FALSE(st.isNull(0));
    st.close();
    tr.commit();
    connection.close();
}

