// The Jobs tab: browsing the catalog, creating and cutting entries, renaming, the property
// card and focusing by sequence number.
#include "JobsPageFixture.h"

#include "base/ui/Palette.h"

#include "catalog/ui/CatalogDrag.h"
#include "catalog/ui/JobsPageExtras.h"
#include "catalog/ui/TCopyGroupForm.h"
#include "pictures/PictureGeometry.h"
#include "pictures/Placeholders.h"
#include "pictures/ThumbnailCache.h"
#include "support/DatabaseDump.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QToolButton>

namespace {
// The path line's text at the top level. Each open level appends a backslash and its name.
const QString top = QStringLiteral("all Groups and Jobs");
}

TEST_F(JobsPageTest, DescendsAndAscendsWithTheFocusOnTheGroupLeft)
{
    openDemo();
    EXPECT_EQ(cards(), (QStringList{"Achsmodul AM-200", "Getriebe GT-40", "Pumpenträger PT-7", "Abdeckplatte"}));
    EXPECT_EQ(page->pathLine()->text(), top);
    EXPECT_FALSE(page->upButton()->isEnabled());

    open(QStringLiteral("Getriebe GT-40"));
    EXPECT_EQ(cards(), (QStringList{"Getriebegehäuse", "Getriebedeckel", "Antrieb"}));
    EXPECT_EQ(page->pathLine()->text(), top + QStringLiteral("\\Getriebe GT-40"));
    EXPECT_TRUE(page->upButton()->isEnabled());

    open(QStringLiteral("Antrieb"));
    EXPECT_EQ(cards(), (QStringList{"Motorhalter", "Flansch DN50"}));
    EXPECT_EQ(page->pathLine()->text(), top + QStringLiteral("\\Getriebe GT-40\\Antrieb"));
    // The top level counts as one entry, so two opens give three.
    EXPECT_EQ(db().partsLevels.size(), 3u);

    page->upButton()->click();
    settle();
    EXPECT_EQ(cards(), (QStringList{"Getriebegehäuse", "Getriebedeckel", "Antrieb"}));
    // Going up focuses the group just left: in the view, in the page's focus and in the property
    // card alike.
    EXPECT_EQ(focusedName(), QStringLiteral("Antrieb"));
    EXPECT_EQ(view().currentIndex().row(), rowOf(QStringLiteral("Antrieb")));
    EXPECT_EQ(page->propertyCard()->nameField()->text(), QStringLiteral("Antrieb"));
    EXPECT_TRUE(page->upButton()->isEnabled());

    page->upButton()->click();
    settle();
    EXPECT_EQ(focusedName(), QStringLiteral("Getriebe GT-40"));
    EXPECT_EQ(page->pathLine()->text(), top);
    EXPECT_FALSE(page->upButton()->isEnabled());
    // Already at the top, the level count stays 1, nothing is asked and the catalog stays
    // unchanged.
    page->TopLevelButtonClick(); // at the top nothing happens
    EXPECT_EQ(db().partsLevels.size(), 1u);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
    EXPECT_FALSE(page->catalogChanged());
}

TEST_F(JobsPageTest, OpeningACardWithoutNameSaysSoAndStays)
{
    // Empties the short name of group 200 before the page loads it.
    prepare({QStringLiteral("update PART set SHORT = '' where PART = 200")});
    openDemo();
    const int row = model().rowOfPart(200);
    ASSERT_GE(row, 0);
    // The current index is set in the name column, so the open command acts on that card.
    view().setCurrentIndex(model().index(row, model().nameColumn()));
    page->OpenCatalogEntry();
    EXPECT_EQ(prompt.texts(), QStringList{"name is missing!"});
    EXPECT_EQ(db().partsLevels.size(), 1u);
}

// One row of the depth table.
struct CreateCase {
    const char* path;   // groups to descend into, separated by '/'
    bool isJob;
    // Whether the depth rule refuses the command at that level, in which case its button is
    // disabled too.
    bool refused;
};

// The case as the test list names it.
inline void PrintTo(const CreateCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.path) << (c.isJob ? " job" : " group");
}

// Runs the creation test once for each row of the table below.
class CreateByDepth : public JobsPageTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreateByDepth, TheDepthRuleComesFirst)
{
    const CreateCase c = GetParam();
    openDemo();
    // SkipEmptyParts turns the empty path into no opens, so those cases create at the top.
    for (const QString& group : QString::fromUtf8(c.path).split('/', Qt::SkipEmptyParts))
        open(group);
    const int level = page->currentLevel();
    const QStringList before = links(level);
    const int parts = scalar(QStringLiteral("select count(*) from PART"));
    // The button of a command that would be refused here cannot be pressed.
    auto* button = page->findChild<QPushButton*>(QString::fromLatin1(c.isJob ? "btnNewJob" : "btnNewGroup"));
    ASSERT_NE(button, nullptr);
    // A refused command's button is disabled, yet the command is still called directly below, to
    // check that the rule itself refuses.
    EXPECT_EQ(button->isEnabled(), !c.refused);
    // Only accepted cases are given a name to answer the name dialog with.
    if (!c.refused)
        answerNameDialog(QStringLiteral("Neu 1"));
    page->CreateCatalogEntry(-1, c.isJob);
    settle();
    if (c.refused) {
        // A refusal must leave the level's links, the PART count and the changed flag as they
        // were.
        EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error), QStringList{"Too many nested groups"});
        EXPECT_EQ(links(level), before);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from PART")), parts);
        EXPECT_FALSE(page->catalogChanged());
        return;
    }
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
    // The new entry is appended: with three links before, it is listed as "4:Neu 1".
    EXPECT_EQ(links(level), QStringList(before) << QStringLiteral("%1:Neu 1").arg(before.size() + 1));
    EXPECT_EQ(focusedName(), QStringLiteral("Neu 1"));
    const int id = page->focusedPart();
    // Only the first column, NODE, is compared: 1 for a job, 0 for a group.
    EXPECT_EQ(column(QStringLiteral("select NODE, IMAGE_CRC, EXTENDED from PART where PART = ?"), {id}).first().toInt(),
              c.isJob ? 1 : 0);
    EXPECT_EQ(scalar(QStringLiteral("select EXTENDED from PART where PART = ?"), {id}), 1);
    // TYP is 1 for an entry created at the top level and 0 below it.
    EXPECT_EQ(scalar(QStringLiteral("select TYP from SEQPART where PART = ?"), {id}), level == 0 ? 1 : 0);
    // A new entry gets a thumbnail at once.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PART where PART = ? and THUMBNAIL is not null"), {id}), 1);
    EXPECT_TRUE(page->catalogChanged());
    EXPECT_TRUE(db().databaseModified());
}

// At the top, both kinds may be created. One level down, only a job may. Two levels down, inside
// "Antrieb", neither may.
INSTANTIATE_TEST_SUITE_P(Table, CreateByDepth, ::testing::Values(
    CreateCase{"", false, false},
    CreateCase{"", true, false},
    CreateCase{"Getriebe GT-40", true, false},
    CreateCase{"Getriebe GT-40", false, true},
    CreateCase{"Getriebe GT-40/Antrieb", true, true},
    CreateCase{"Getriebe GT-40/Antrieb", false, true}));

TEST_F(JobsPageTest, CancellingTheNameDialogChangesNothing)
{
    openDemo();
    open(QStringLiteral("Achsmodul AM-200"));
    const QStringList before = links(100);
    const int parts = scalar(QStringLiteral("select count(*) from PART"));
    // An empty answer to the name dialog is treated as cancelling it.
    answerNameDialog(QString());
    page->findChild<QPushButton*>(QStringLiteral("btnNewJob"))->click();
    EXPECT_EQ(links(100), before);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PART")), parts);
    EXPECT_FALSE(page->catalogChanged());
    EXPECT_FALSE(db().databaseModified());
    EXPECT_TRUE(prompt.texts().isEmpty());
}

TEST_F(JobsPageTest, AFailedLinkRemovesTheNewEntryAndSaysMinus4)
{
    // Makes links into group 200 fail, so a creation there fails after its PART row has been made.
    refuseLinksInto(200);
    openDemo();
    open(QStringLiteral("Getriebe GT-40"));
    const int parts = scalar(QStringLiteral("select count(*) from PART"));
    answerNameDialog(QStringLiteral("Halbfertig"));
    page->CreateCatalogEntry(-1, true);
    settle();
    const QStringList errors = prompt.texts(ScriptedPrompt::Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    // The error ends with "-4-" and carries the refusal's text.
    EXPECT_TRUE(errors.first().endsWith(QStringLiteral("-4-"))) << errors.first().toStdString();
    EXPECT_TRUE(errors.first().contains(QStringLiteral("links refused here"))) << errors.first().toStdString();
    // The PART row made for the entry is removed again; both the row count and a search by name
    // show this.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PART")), parts);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PART where SHORT = 'Halbfertig'")), 0);
    EXPECT_EQ(cards(), (QStringList{"Getriebegehäuse", "Getriebedeckel", "Antrieb"}));
    // The link row set is back in browsing state, not left in the middle of an insert.
    EXPECT_EQ(db().qrySEQPart().state(), RowSet::State::Browse);
    EXPECT_FALSE(page->catalogChanged());
}

// A picture dropped on a card makes room at that card's place before the link is written:
// a link that then fails leaves every position as it was, and the level works on.
TEST_F(JobsPageTest, AFailedCreationOnACardLeavesThePositionsAsTheyWere)
{
    refuseLinksInto(200);
    openDemo();
    open(QStringLiteral("Getriebe GT-40"));
    const QStringList before = links(200);
    ASSERT_EQ(before, (QStringList{"1:Getriebegehäuse", "2:Getriebedeckel", "3:Antrieb"}));
    const int parts = scalar(QStringLiteral("select count(*) from PART"));
    QMimeData picture;
    picture.setData(QString::fromLatin1(CatalogDrag::pictureMime), QByteArrayLiteral("bild_neu"));
    // Dropped on SEQ 2 of three. The later cards would move down to make room if the link were
    // written.
    page->dropOnCardView(&picture, rowOf(QStringLiteral("Getriebedeckel")));
    settle();
    const QStringList errors = prompt.texts(ScriptedPrompt::Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().endsWith(QStringLiteral("-4-"))) << errors.first().toStdString();
    // After the failed link, every SEQ is back at 1, 2 and 3.
    EXPECT_EQ(links(200), before);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PART")), parts);
    EXPECT_EQ(cards(), (QStringList{"Getriebegehäuse", "Getriebedeckel", "Antrieb"}));
    EXPECT_FALSE(page->catalogChanged());

    // The next command on the level sees the positions the database holds.
    prompt.clear();
    focus(QStringLiteral("Antrieb"));
    // A flag write on the level needs the positions the view holds to match the database. The
    // links stay the same and no error appears.
    page->propertyCard()->selectableBox()->click();
    EXPECT_EQ(links(200), before);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
}

TEST_F(JobsPageTest, CutButtonRemovesAJobFromTheLevelTheClipboardAndTheFamilies)
{
    openDemo();
    int clipboardSignals = 0;
    // Counts only signals with part 0, that is, the clipboard being emptied.
    QObject::connect(page, &JobsPage::clipboardChanged, [&](int part) { clipboardSignals += part == 0 ? 1 : 0; });
    // Puts 1012 on the clipboard, marked as a job.
    page->setClipboard(1012, 1);
    // 1012 has one PARTGROUP row, which the cut must remove.
    ASSERT_EQ(scalar(QStringLiteral("select count(*) from PARTGROUP where PART = 1012")), 1);
    focus(QStringLiteral("Abdeckplatte"));
    // "Abdeckplatte" is listed in two places, so its record number is 2.
    EXPECT_EQ(page->propertyCard()->recordNumberLabel()->text(), QStringLiteral("2"));

    // A group is not cut by the button: nothing is asked.
    focus(QStringLiteral("Getriebe GT-40"));
    page->findChild<QToolButton*>(QStringLiteral("btnCut"))->click();
    // With a group focused, the cut button asks nothing and removes nothing.
    EXPECT_EQ(prompt.shown().size(), 0);

    focus(QStringLiteral("Abdeckplatte"));
    prompt.answerCancel();
    page->CutButtonClick();
    // Cancelled: there are still four cards.
    EXPECT_EQ(cards().size(), 4);

    prompt.answerOk();
    page->findChild<QToolButton*>(QStringLiteral("btnCut"))->click();
    settle();
    // The first "Delete record?" comes from the cancelled attempt, the second from this one.
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::OkCancel), (QStringList{"Delete record?", "Delete record?"}));
    EXPECT_EQ(cards(), (QStringList{"Achsmodul AM-200", "Getriebe GT-40", "Pumpenträger PT-7"}));
    // The cut card was at SEQ 4. With only three left, the focus goes to the last card.
    EXPECT_EQ(focusedName(), QStringLiteral("Pumpenträger PT-7")); // former SEQ 4 beyond the end: the last card
    // Cutting the clipboard's entry empties the clipboard and emits exactly one signal with part
    // 0.
    EXPECT_EQ(page->catalogClipboard(), 0);
    EXPECT_EQ(clipboardSignals, 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PARTGROUP where PART = 1012")), 0);
    // Only the listing at this level is removed; group 300 still lists four cards.
    EXPECT_EQ(links(300).size(), 4); // the other listing stays
    EXPECT_TRUE(page->catalogChanged());
}

TEST_F(JobsPageTest, CuttingTheLastListingPutsTheEntryIntoTheRecycleBin)
{
    openDemo();
    open(QStringLiteral("Achsmodul AM-200"));
    focus(QStringLiteral("Halter links"));
    // The popup must be prepared for the card's row before its actions are triggered.
    page->prepareCardPopup(rowOf(QStringLiteral("Halter links")));
    prompt.answerOk();
    page->cardPopup()->findChild<QAction*>(QStringLiteral("popCut"))->trigger();
    settle();
    EXPECT_EQ(links(100), (QStringList{"1:Radnaben", "2:Halter rechts", "3:Lagerbock"}));
    // The cut card was at SEQ 2, and the card that moved up to SEQ 2 gets the focus.
    EXPECT_EQ(focusedName(), QStringLiteral("Halter rechts")); // the card now at the former SEQ 2
    RowSet& bin = db().qryPartGarbage();
    bool inBin = false;
    for (int r = 0; r < bin.rowCount(); ++r)
        inBin = inBin || bin.valueAt(r, QStringLiteral("PART")).toInt() == 1003;
    EXPECT_TRUE(inBin);
    // The PART row itself stays; only its last listing was removed.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PART where PART = 1003")), 1);
}

TEST_F(JobsPageTest, CardPopupOffersChangeImageOnlyForJobs)
{
    openDemo();
    QMenu* menu = page->prepareCardPopup(rowOf(QStringLiteral("Getriebe GT-40")));
    ASSERT_NE(menu, nullptr);
    QStringList visible;
    for (QAction* a : menu->actions())
        if (a->isVisible())
            visible << a->text();
    // For a group, "change image" is hidden. The empty text is the separator.
    EXPECT_EQ(visible, (QStringList{"copy to clipboard", "copy", "cut", "", "job sheet…"}));
    // Preparing for another row reuses the same menu object, so the earlier pointer now shows the
    // job's actions.
    page->prepareCardPopup(rowOf(QStringLiteral("Abdeckplatte")));
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("popChangeImage"))->isVisible());

    // The menu was last prepared for "Abdeckplatte", so 1012 goes to the clipboard as a job.
    menu->findChild<QAction*>(QStringLiteral("popCopyToClipboard"))->trigger();
    EXPECT_EQ(page->catalogClipboard(), 1012);
    EXPECT_EQ(page->clipboardIsJob(), 1);
}

// "change image" from the button (on the focused card) and from the card popup (on the
// card it was opened for): for jobs only; the entry changed stays focused.
TEST_F(JobsPageTest, ChangeImageReplacesAJobsPictureAndKeepsItFocused)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage picture(400, 400, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The base names have 32 and 33 characters, one on either side of the length limit.
    const QString name32 = folder.filePath(QString(32, QLatin1Char('n')) + QStringLiteral(".png"));
    const QString name33 = folder.filePath(QString(33, QLatin1Char('n')) + QStringLiteral(".png"));
    const QString blue = folder.filePath(QStringLiteral("blau.jpg"));
    ASSERT_TRUE(picture.save(name32));
    ASSERT_TRUE(picture.save(name33));
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(blue));
    openDemo();
    open(QStringLiteral("Achsmodul AM-200")); // Radnaben (group), Halter links, Halter rechts, Lagerbock
    auto* button = main().findChild<QPushButton*>(QStringLiteral("btnChangeImage"));
    ASSERT_NE(button, nullptr);
    // Reads IMAGE_CRC of a part. Here it is 0 before a change, -1 after a picture is replaced, and
    // 1 once the job has been opened.
    auto crc = [this](int part) { return scalar(QStringLiteral("select IMAGE_CRC from PART where PART = ?"), {part}); };

    // A group's picture is its mosaic: the button is off, and the command asks for no file.
    focus(QStringLiteral("Radnaben"));
    EXPECT_FALSE(button->isEnabled());
    // Called directly on the group, it asks for no file, shows nothing and leaves IMAGE_CRC at 0.
    main().findChild<JobsPageExtras*>()->changeImage(110);
    EXPECT_EQ(crc(110), 0);
    EXPECT_TRUE(prompt.texts().isEmpty());

    focus(QStringLiteral("Lagerbock"));
    ASSERT_TRUE(button->isEnabled());
    prompt.answerOpenFile(name33);
    QTest::mouseClick(button, Qt::LeftButton);
    // The 33-character name is refused with this message, and IMAGE_CRC stays 0.
    EXPECT_EQ(prompt.lastText(), QStringLiteral("File name must be shortened to 32 characters."));
    EXPECT_EQ(prompt.lastFilters(), (QStringList{QStringLiteral("Bitmaps (*.bmp)"),
                                                 QStringLiteral("All Images (*.bmp *.jpg *.png)")}));
    // Of the two filters offered, the second one, all images, is preselected.
    EXPECT_EQ(prompt.lastSelectedFilter(), 1);
    EXPECT_EQ(crc(1005), 0);

    prompt.answerOpenFile(name32);
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    // The picture is replaced: the state becomes -1 and the cache holds the picture as loaded from
    // the file.
    EXPECT_EQ(crc(1005), -1);
    EXPECT_EQ(db().thumbnailCache().picture(1005), LoadPictureFile(name32, nullptr));
    // NAME still holds the old picture name; only the picture changed.
    EXPECT_EQ(column(QStringLiteral("select NAME from PART where PART = 1005")).first().toString().trimmed(),
              QStringLiteral("lagerbock"))
        << "the picture name stays";
    EXPECT_EQ(focusedName(), QStringLiteral("Lagerbock"));

    // The popup acts on the card it was opened for, which then has the focus.
    QMenu* menu = page->prepareCardPopup(rowOf(QStringLiteral("Halter links")));
    ASSERT_NE(menu, nullptr);
    prompt.answerOpenFile(blue);
    // The popup's action works on "Halter links", the card it was prepared for, not on the focused
    // "Lagerbock", and it moves the focus there.
    menu->findChild<QAction*>(QStringLiteral("popChangeImage"))->trigger();
    settle();
    EXPECT_EQ(crc(1003), -1);
    EXPECT_EQ(db().thumbnailCache().picture(1003).pixelColor(400, 300), QColor(Qt::blue));
    EXPECT_EQ(focusedName(), QStringLiteral("Halter links"));

    // The next open of the job warns once about its bolts; afterwards the state is 1.
    const QString warning = QStringLiteral("The image has changed. Please check bolt positions!");
    // The same rule as with the clicks on the picture: the first open warns, and both opens leave
    // the state at 1.
    for (int round = 1; round <= 2; ++round) {
        prompt.clear();
        closeEditorWhenShown();
        page->EditJob(1005);
        EXPECT_EQ(prompt.texts().count(warning), round == 1 ? 1 : 0) << round;
        EXPECT_EQ(crc(1005), 1);
    }

    // Cancelled or unreadable: nothing changes.
    focus(QStringLiteral("Halter rechts"));
    // An empty answer cancels the file dialog.
    prompt.answerOpenFile(QString());
    QTest::mouseClick(button, Qt::LeftButton);
    // A file named .png that holds text, so loading it fails.
    QFile text(folder.filePath(QStringLiteral("text.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("words");
    text.close();
    prompt.answerOpenFile(text.fileName());
    QTest::mouseClick(button, Qt::LeftButton);
    // The error message starts with the file's path, and neither attempt touched IMAGE_CRC of
    // 1004.
    EXPECT_TRUE(prompt.lastText().startsWith(text.fileName()));
    EXPECT_EQ(crc(1004), 0);
}

// "copy" from the button (the focused job) and from the card popup (a group, through the
// copy dialog): the copy is listed first at the current level and focused.
TEST_F(JobsPageTest, CopyFromTheButtonAndThePopupListsTheCopyHere)
{
    openDemo();
    open(QStringLiteral("Getriebe GT-40")); // Getriebegehäuse, Getriebedeckel, Antrieb (1008, 1009)
    focus(QStringLiteral("Getriebedeckel"));
    answerNameDialog(QStringLiteral("Getriebedeckel B"));
    // The button copies the focused job after asking for a name. The copy is listed at SEQ 1 and
    // the other cards move down.
    QTest::mouseClick(main().findChild<QPushButton*>(QStringLiteral("btnCopy")), Qt::LeftButton);
    settle();
    const int job = db().FindPartByShortName(QStringLiteral("Getriebedeckel B"));
    ASSERT_NE(job, 0);
    EXPECT_EQ(links(200), (QStringList{"1:Getriebedeckel B", "2:Getriebegehäuse", "3:Getriebedeckel", "4:Antrieb"}));
    EXPECT_EQ(focusedName(), QStringLiteral("Getriebedeckel B"));
    // The copy shows the same picture as its source.
    EXPECT_EQ(db().thumbnailCache().picture(job), db().thumbnailCache().picture(1007));

    QMenu* menu = page->prepareCardPopup(rowOf(QStringLiteral("Antrieb")));
    ASSERT_NE(menu, nullptr);
    answerNameDialog(QStringLiteral("Antrieb B"));
    TCopyGroupForm* copyForm = &m_app->copyGroupForm();
    // As soon as the copy-group form is shown, its create button is clicked.
    whenShown(copyForm, [copyForm] { QTest::mouseClick(copyForm->createButton(), Qt::LeftButton); });
    menu->findChild<QAction*>(QStringLiteral("popCopy"))->trigger();
    settle();
    const int group = db().FindPartByShortName(QStringLiteral("Antrieb B"));
    ASSERT_NE(group, 0);
    EXPECT_EQ(links(200).first(), QStringLiteral("1:Antrieb B"));
    // The copied group lists the same entries as "Antrieb" (210).
    EXPECT_EQ(links(group), links(210));
    EXPECT_EQ(focusedName(), QStringLiteral("Antrieb B"));
    EXPECT_TRUE(page->catalogChanged());
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
}

// Entries whose stored picture is no picture: the planner is told once per open, in one
// message naming them, not once per card or per repaint.
TEST_F(JobsPageTest, UnreadablePicturesAreToldOncePerOpenInOneMessage)
{
    prepare({QStringLiteral("update PART set THUMBNAIL = cast('no picture' as blob) where PART in (1003, 1004)")});
    // Forces a synchronous repaint of the cards, then lets queued work and events run, so any
    // message a repaint causes has been shown.
    auto paint = [this] {
        view().viewport()->repaint();
        settle();
        QCoreApplication::processEvents();
    };
    // One message names both cards, each with its reason on its own line.
    const QStringList expected{QStringLiteral("These pictures could not be read from the database; their cards show a "
                                              "placeholder:\nHalter links: not a picture\nHalter rechts: not a picture")};
    openDemo();
    open(QStringLiteral("Achsmodul AM-200"));
    paint();
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error), expected);
    // The unreadable card's picture is the "EMPTYPART" placeholder.
    EXPECT_EQ(db().thumbnailCache().picture(1003), placeholder("EMPTYPART"));

    // Painted again, the level left and entered again: told already.
    prompt.clear();
    paint();
    page->upButton()->click();
    open(QStringLiteral("Achsmodul AM-200"));
    paint();
    // Within the same open, no second message appears, however often the cards are painted or the
    // level is entered.
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();

    // The next open tells again.
    openDemo();
    open(QStringLiteral("Achsmodul AM-200"));
    paint();
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error), expected);
}

// "new group" and "new job" wear the colours of their kinds, but not while they cannot be
// used: without a database they look like every other disabled button.
TEST_F(JobsPageTest, ColouredButtonsLoseTheirColourWhileDisabled)
{
    // The Jobs page is shown at index 1 before any database is open.
    main().findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(1);
    auto* jobs = main().findChild<JobsPage*>();
    ASSERT_NE(jobs, nullptr);
    struct Case
    {
        const char* button;
        QColor colour;
    };
    const Case cases[] = {{"btnNewGroup", Palette::group()}, {"btnNewJob", Palette::job()}};
    // Samples the pixel 4 in from the left edge, at half the height, of the button's own
    // rendering.
    auto face = [jobs](const char* name) {
        auto* button = jobs->findChild<QPushButton*>(QString::fromLatin1(name));
        const QImage shot = button->grab().toImage();
        return shot.pixelColor(4, shot.height() / 2); // inside the border, left of the text
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(jobs->findChild<QPushButton*>(QString::fromLatin1(c.button))->isEnabled()) << c.button;
        // While disabled, the face must not show the kind's colour.
        EXPECT_NE(face(c.button), c.colour) << c.button;
    }
    openDemo();
    for (const Case& c : cases) {
        EXPECT_TRUE(page->findChild<QPushButton*>(QString::fromLatin1(c.button))->isEnabled()) << c.button;
        // Once enabled, it must show it.
        EXPECT_EQ(face(c.button), c.colour) << c.button;
    }
    // The up button carries an accessible name.
    EXPECT_EQ(page->upButton()->accessibleName(), QStringLiteral("up"));
}

struct RenameCase {
    const char* name;
    const char* refusal; // empty: stored
};

// The case as the test list names it.
inline void PrintTo(const RenameCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.name);
}

// Runs the rename test once for each row of the table below.
class Renaming : public JobsPageTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(Renaming, BothPlacesApplyTheSameRules)
{
    const RenameCase c = GetParam();
    const QString name = QString::fromUtf8(c.name);
    openDemo();
    open(QStringLiteral("Achsmodul AM-200"));
    // Pass 0 renames through the property card's name field, pass 1 through the editor on the card
    // itself. Both must apply the same rules.
    for (int place = 0; place < 2; ++place) {
        SCOPED_TRACE(place == 0 ? "property card" : "card");
        const QString old = place == 0 ? QStringLiteral("Halter links") : QStringLiteral("Halter rechts");
        const int id = place == 0 ? 1003 : 1004;
        // An accepted name is taken by the first place; the card then gets one of its own.
        const QString attempt = place == 1 && !*c.refusal ? name + QStringLiteral(" 2") : name;
        prompt.clear();
        focus(old);
        if (place == 0) {
            QLineEdit* field = page->propertyCard()->nameField();
            field->setText(attempt);
            // editingFinished is emitted directly, as the field emits it when editing ends.
            emit field->editingFinished();
        } else {
            view().edit(cardIndex(old));
            auto* editor = view().viewport()->findChild<QLineEdit*>(QStringLiteral("cardNameEditor"));
            ASSERT_NE(editor, nullptr);
            editor->setText(attempt);
            // endEdit commits the editor's text as a real edit would.
            view().endEdit();
        }
        settle();
        const QString stored = column(QStringLiteral("select SHORT from PART where PART = ?"), {id}).first().toString();
        if (*c.refusal) {
            EXPECT_EQ(prompt.texts(), QStringList{QString::fromUtf8(c.refusal)});
            // A refused name leaves both the stored name and the field at the old name.
            EXPECT_EQ(stored.trimmed(), old);
            EXPECT_EQ(page->propertyCard()->nameField()->text(), old);
        } else {
            EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
            // Leading and trailing spaces are dropped before storing.
            EXPECT_EQ(stored, attempt.trimmed());
            EXPECT_EQ(cards().at(model().rowOfPart(id)), attempt.trimmed());
            // Looking up the untrimmed attempt still finds the part.
            EXPECT_EQ(db().FindPartByShortName(attempt), id);
        }
    }
}

// Blank names count as missing. Names that match after trimming are duplicates, even one found
// only in the recycle bin. Quotes, semicolons and non-ASCII letters are stored as typed.
INSTANTIATE_TEST_SUITE_P(Table, Renaming, ::testing::Values(
    RenameCase{"", "name is missing!"},
    RenameCase{"     ", "name is missing!"},
    RenameCase{"Getriebedeckel", "name already exists"},
    RenameCase{"Halter alt", "name already exists"}, // only in the recycle bin
    RenameCase{"  Lagerbock ", "name already exists"},
    RenameCase{"O'Neill; --\"x\" drop", ""},
    RenameCase{"Mutter äöü ß €", ""},
    RenameCase{"  Halter vorn  ", ""}));

TEST_F(JobsPageTest, NamesLongerThan32CharactersAreRefused)
{
    openDemo();
    // 33 characters are refused with the same message as a picture file name that is too long; 32
    // are accepted.
    EXPECT_FALSE(page->acceptNewName(QString(33, QLatin1Char('x'))));
    EXPECT_EQ(prompt.texts(), QStringList{"File name must be shortened to 32 characters."});
    EXPECT_TRUE(page->acceptNewName(QString(32, QLatin1Char('x'))));
    // The field itself also stops at 32 characters.
    EXPECT_EQ(page->propertyCard()->nameField()->maxLength(), 32);
}

struct SeqCase {
    const char* text;
    const char* message; // empty: moved
    const char* links;   // the links of group 100 afterwards
};

// The case as the test list names it.
inline void PrintTo(const SeqCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.text);
}

// Runs the sequence edit once for each row of the table below.
class SeqEdit : public JobsPageTest, public ::testing::WithParamInterface<SeqCase> {};

TEST_P(SeqEdit, RefusesWithTheRangeOrMoves)
{
    const SeqCase c = GetParam();
    openDemo();
    open(QStringLiteral("Achsmodul AM-200"));
    focus(QStringLiteral("Halter rechts")); // SEQ 3 of 4
    const bool wasModified = db().databaseModified();
    QLineEdit* seq = page->propertyCard()->seqField();
    // The starting value is 3 of 4, so the range is 1 to 4.
    ASSERT_EQ(seq->text(), QStringLiteral("3"));
    seq->setText(QString::fromUtf8(c.text));
    emit seq->editingFinished();
    settle();
    if (*c.message) {
        EXPECT_EQ(prompt.texts(), QStringList{QString::fromUtf8(c.message)});
    } else {
        EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
    }
    EXPECT_EQ(links(100).join(','), QString::fromUtf8(c.links));
    EXPECT_EQ(focusedName(), QStringLiteral("Halter rechts"));
    // Whatever happened, the field afterwards shows the focused card's actual SEQ.
    EXPECT_EQ(seq->text(), QString::number(model().index(page->focusedRow(), 0).data(CardModel::SeqRole).toInt()));
    // A refusal, or the unchanged value 3 after trimming, must neither mark the catalog changed
    // nor alter the database's modified state.
    if (*c.message || QString::fromUtf8(c.text).trimmed() == QStringLiteral("3")) {
        EXPECT_FALSE(page->catalogChanged());
        EXPECT_EQ(db().databaseModified(), wasModified);
    } else {
        EXPECT_TRUE(page->catalogChanged());
    }
}

const char* const unmoved = "1:Radnaben,2:Halter links,3:Halter rechts,4:Lagerbock";

// Values outside 1..4 are out of bounds, even one too large for a 64-bit integer. Blank and
// non-numeric text is invalid. "1" puts the card first and the others move down; " 4 " trims to 4
// and puts it last.
INSTANTIATE_TEST_SUITE_P(Table, SeqEdit, ::testing::Values(
    SeqCase{"0", "sequence number out of bounds[1..4]", unmoved},
    SeqCase{"5", "sequence number out of bounds[1..4]", unmoved},
    SeqCase{"-1", "sequence number out of bounds[1..4]", unmoved},
    SeqCase{"99999999999999999999999", "sequence number out of bounds[1..4]", unmoved},
    SeqCase{"", "invalid sequence number", unmoved},
    SeqCase{"  ", "invalid sequence number", unmoved},
    SeqCase{"zwei", "invalid sequence number", unmoved},
    SeqCase{"3", "", unmoved},
    SeqCase{"1", "", "1:Halter rechts,2:Radnaben,3:Halter links,4:Lagerbock"},
    SeqCase{" 4 ", "", "1:Radnaben,2:Halter links,3:Lagerbock,4:Halter rechts"}));

TEST_F(JobsPageTest, PropertyCardShowsTheFocusedCardAndWritesItsFlags)
{
    openDemo();
    PropertyCard* card = page->propertyCard();
    focus(QStringLiteral("Getriebe GT-40"));
    // "Getriebe GT-40" is a group at SEQ 2, listed once, selectable and showing total processing.
    EXPECT_EQ(card->typeLabel()->text(), QStringLiteral("Group"));
    EXPECT_EQ(card->seqField()->text(), QStringLiteral("2"));
    EXPECT_EQ(card->recordNumberLabel()->text(), QStringLiteral("1"));
    EXPECT_TRUE(card->selectableBox()->isChecked());
    EXPECT_TRUE(card->totalProcessingShown());

    // Unticking total processing sets EXTENDED of 200 to 0 and keeps the focus.
    card->totalProcessingBox()->click();
    EXPECT_EQ(scalar(QStringLiteral("select EXTENDED from PART where PART = 200")), 0);
    EXPECT_EQ(focusedName(), QStringLiteral("Getriebe GT-40"));
    EXPECT_FALSE(card->totalProcessingBox()->isChecked());

    // Selectable is the TYP of the top-level link (ROOT 0), both in the database and in the
    // model's TypRole.
    card->selectableBox()->click();
    EXPECT_EQ(scalar(QStringLiteral("select TYP from SEQPART where ROOT = 0 and PART = 200")), 0);
    EXPECT_EQ(model().index(rowOf(QStringLiteral("Getriebe GT-40")), 0).data(CardModel::TypRole).toInt(), 0);
    EXPECT_FALSE(card->selectableBox()->isChecked());

    focus(QStringLiteral("Abdeckplatte"));
    EXPECT_EQ(card->typeLabel()->text(), QStringLiteral("Job"));
    // The total processing box is shown for groups only.
    EXPECT_FALSE(card->totalProcessingShown());

    open(QStringLiteral("Getriebe GT-40"));
    focus(QStringLiteral("Antrieb"));
    EXPECT_EQ(card->recordNumberLabel()->text(), QStringLiteral("2")); // listed in 200 and 300
    // "Antrieb" is not selectable in its link under 200.
    EXPECT_FALSE(card->selectableBox()->isChecked());
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
}

TEST_F(JobsPageTest, FocusBySequence)
{
    openDemo();
    open(QStringLiteral("Achsmodul AM-200"));
    struct Case { int seq; const char* focused; };
    // -1 focuses the first card, a number past the end focuses the last, and 0 leaves the focus
    // where it was.
    const Case cases[] = {{-1, "Radnaben"}, {4, "Lagerbock"}, {9, "Lagerbock"}, {2, "Halter links"},
                          {0, "Halter links"} /* no card 0: the focus stays */, {3, "Halter rechts"}};
    for (const Case& c : cases) {
        page->FocusBySequence(c.seq);
        EXPECT_EQ(focusedName(), QString::fromUtf8(c.focused)) << c.seq;
        // The view's current row follows the page's focused row each time.
        EXPECT_EQ(view().currentIndex().row(), page->focusedRow()) << c.seq;
    }
}

TEST_F(JobsPageTest, CardModelPassesTheModelTester)
{
    openDemo();
    // Fatal mode aborts on the first inconsistency the tester finds while the page changes levels
    // and rows.
    QAbstractItemModelTester tester(&model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    open(QStringLiteral("Achsmodul AM-200"));
    answerNameDialog(QStringLiteral("Geprüft"));
    // A creation and a level change both run under the tester.
    page->CreateCatalogEntry(-1, true);
    page->upButton()->click();
    EXPECT_EQ(model().rowCount(), 4);
    const QModelIndex first = model().index(0, model().nameColumn());
    EXPECT_EQ(first.data(CardModel::PartRole).toInt(), 100);
    EXPECT_EQ(first.data(CardModel::SeqRole).toInt(), 1);
    EXPECT_FALSE(first.data(CardModel::IsJobRole).toBool());
    EXPECT_TRUE(model().index(3, 0).data(CardModel::IsJobRole).toBool());
    // The name column can be edited; the SEQ column cannot.
    EXPECT_TRUE(model().flags(first) & Qt::ItemIsEditable);
    EXPECT_FALSE(model().flags(model().index(0, model().columnOf(QStringLiteral("SEQ")))) & Qt::ItemIsEditable);
}

TEST_F(JobsPageTest, AnEntryOfUnknownKindIsShownAsSuchAndNotOpened)
{
    // "Abdeckplatte" (1012) is a job with bolts, "Pumpenträger PT-7" (300) a group.
    prepare({QStringLiteral("update PART set NODE = 7 where PART = 1012"),
             QStringLiteral("update PART set NODE = null where PART = 300")});
    openDemo();
    // A dump of the whole database taken before anything is clicked, to compare against at the
    // end.
    const QMap<QString, QStringList> before = dumpDatabase(m_path);
    // Were it opened as a job, the editor would show: it is closed again and counted.
    int editorShown = 0;
    TEditForm* editor = &m_app->editForm();
    // Checked every 20 ms while the cases run.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, editor, [editor, &editorShown] {
        if (editor->isVisible()) {
            ++editorShown;
            editor->reject();
        }
    });
    watch.start(20);

    const struct {
        const char* name;
        const char* type;
        const char* message;
    } cases[] = {
        {"Abdeckplatte", "unknown kind (NODE 7)", "\"Abdeckplatte\" is neither a group nor a job (its kind NODE is 7): it cannot be edited."},
        {"Pumpenträger PT-7", "unknown kind (NODE empty)",
         "\"Pumpenträger PT-7\" is neither a group nor a job (its kind NODE is empty): it cannot be edited."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        focus(QString::fromUtf8(c.name));
        // The property card names the unknown kind, with NODE's value or "empty", and hides total
        // processing.
        EXPECT_EQ(page->propertyCard()->typeLabel()->text(), QString::fromUtf8(c.type));
        EXPECT_FALSE(page->propertyCard()->totalProcessingShown());
        // Two clicks on the card's picture, as the planner opens it.
        const QPoint centre = pictureCentre(QString::fromUtf8(c.name));
        QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, centre);
        settle();
        // Exactly one message names the entry and its NODE, and no level is opened.
        EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Message), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(db().partsLevels.size(), 1u);
    }
    // The editor never appeared.
    EXPECT_EQ(editorShown, 0);
    // Nothing of the entries was touched.
    const QMap<QString, QStringList> after = dumpDatabase(m_path);
    // Each listed table must be unchanged.
    for (const char* table : {"PART", "BOLT", "BOLTS_POSITION", "AKTION", "ABLAUF"})
        EXPECT_EQ(after.value(QLatin1String(table)), before.value(QLatin1String(table))) << table;
}
