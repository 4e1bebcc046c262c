// The job editor on damaged or unusual stored bolts: bolts without a place on the
// picture, markers with stored values that cannot be drawn as they are, bolt numbers.
#include "JobEditorFixture.h"

#include "base/Translation.h"
#include "jobeditor/ui/BoltList.h"

#include <QPushButton>

// Adds helpers that change stored rows outside the editor, find bolts by their place in a part,
// and reach the bolt list and the buttons by object name.
class EditorDamaged : public JobEditorTest
{
protected:
    // Rows changed behind the editor's back, committed, as another program leaves them.
    void damage(const QStringList& statements)
    {
        // Each statement runs as given, with no check of how many rows it touched.
        for (const QString& sql : statements)
            exec(sql);
        // Commits while keeping the transaction, so an editor opened afterwards reads these rows
        // as committed data.
        db->taGraficInterface().commitRetaining();
    }
    int boltOf(int part, int seq)
    {
        // The bolt id of the bolt with sequence number `seq` in `part`.
        return scalar(QStringLiteral("select BOLT from BOLT where PART = ? and SEQ = ?"), {part, seq});
    }
    QPushButton* button(const char* name) { return editor->findChild<QPushButton*>(QString::fromLatin1(name)); }
    // Clicks the centre of column 1, the column `listText` reads, which selects that row.
    void clickListRow(int row)
    {
        BoltList* list = editor->boltList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 1)).center());
    }
    // Column 1 holds the bolt name plus any "not placed" suffix.
    QString listText(int row) { return editor->boltList()->model()->index(row, 1).data().toString(); }
};

// A missing position row and a position row with a null POS_X both count as no place: the bolt is
// listed with the suffix, its marker is hidden, and no message appears.
TEST_F(EditorDamaged, ABoltWithoutPlaceIsListedAsNotPlacedAndAClickOnThePicturePlacesIt)
{
    const int part = jobByPicture("halter_links"); // S1, S2, S3
    const int second = boltOf(part, 2);
    const int third = boltOf(part, 3);
    damage({QStringLiteral("delete from BOLTS_POSITION where BOLT = %1").arg(second),
            QStringLiteral("update BOLTS_POSITION set POS_X = null where BOLT = %1").arg(third)});
    const QStringList thirdStored = rows(QStringLiteral("select * from BOLTS_POSITION where BOLT = ?"), {third});
    openJob(part);

    ASSERT_EQ(editor->boltList()->model()->rowCount(), 3);
    const QString notPlaced = QStringLiteral("  (") + _("not placed") + QLatin1Char(')');
    EXPECT_EQ(listText(0), QStringLiteral("S1"));
    EXPECT_EQ(listText(1), QStringLiteral("S2") + notPlaced);
    EXPECT_EQ(listText(2), QStringLiteral("S3") + notPlaced);
    EXPECT_TRUE(marker(*model().record(boltOf(part, 1))).isVisible());
    EXPECT_FALSE(marker(*model().record(second)).isVisible());
    EXPECT_FALSE(marker(*model().record(third)).isVisible());
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join(QLatin1Char('\n')).toStdString();

    clickListRow(1);
    // Makes sure the click lands on bare picture and not on another marker.
    ASSERT_EQ(panel().childAt(150, 300), nullptr);
    QTest::mouseClick(&panel(), Qt::LeftButton, {}, QPoint(150, 300));
    tSST& placed = *model().record(second);
    EXPECT_TRUE(placed.placed);
    EXPECT_TRUE(marker(placed).isVisible());
    // The 30 by 30 marker is centred on the click: 150 - 15 = 135 and 300 - 15 = 285.
    EXPECT_EQ(marker(placed).geometry(), QRect(135, 285, 30, 30));
    EXPECT_EQ(listText(1), QStringLiteral("S2"));
    // A second click elsewhere must leave the placed bolt where it is.
    QTest::mouseClick(&panel(), Qt::LeftButton, {}, QPoint(450, 100));
    EXPECT_EQ(marker(placed).geometry(), QRect(135, 285, 30, 30)) << "a placed bolt is moved by dragging only";

    QTest::mouseClick(button("btnSave"), Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    // The stored position is the click point as fractions of the picture, kept here to three
    // digits (0.250 and 0.667), with size 20.
    EXPECT_EQ(rows(QStringLiteral("select cast(POS_X * 1000 as integer), cast(POS_Y * 1000 as integer), RATIO "
                                  "from BOLTS_POSITION where BOLT = ?"),
                   {second}),
              QStringList{QStringLiteral("250|667|20")});
    // S3 was never placed, so the save leaves its damaged row exactly as it was.
    EXPECT_EQ(rows(QStringLiteral("select * from BOLTS_POSITION where BOLT = ?"), {third}), thirdStored);
    // Both bolts keep their actions, one each.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AKTION where BOLT in (?, ?)"), {second, third}), 2);
}

// Six bolts get a value that cannot be drawn as stored; opening shows one message with a line "Sn:
// " for each of them, and every marker is clamped into the picture at a width from 8 to a sixth of
// the picture width.
TEST_F(EditorDamaged, ImpossibleMarkerValuesAreDrawnInsideThePictureAndToldOncePerOpen)
{
    const int part = jobByPicture("getriebegehaeuse"); // S1 ... S10
    damage({QStringLiteral("update BOLTS_POSITION set POS_X = 1e300 where BOLT = %1").arg(boltOf(part, 1)),
            QStringLiteral("update BOLTS_POSITION set POS_Y = -1e300 where BOLT = %1").arg(boltOf(part, 2)),
            QStringLiteral("update BOLTS_POSITION set RATIO = -7 where BOLT = %1").arg(boltOf(part, 3)),
            QStringLiteral("update BOLTS_POSITION set RATIO = 2147483647 where BOLT = %1").arg(boltOf(part, 4)),
            QStringLiteral("update BOLTS_POSITION set RATIO = 1 where BOLT = %1").arg(boltOf(part, 5)),
            QStringLiteral("update BOLTS_POSITION set RATIO = 0 where BOLT = %1").arg(boltOf(part, 6))});
    const QStringList stored = rows(QStringLiteral("select P.* from BOLTS_POSITION P join BOLT B on B.BOLT = P.BOLT "
                                                   "where B.PART = ? order by 1"),
                                    {part});
    openJob(part);

    // Exactly one prompt is shown, so the six values are reported together and not one by one.
    ASSERT_EQ(prompt.shown().size(), 1) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(prompt.shown().first().kind, ScriptedPrompt::Kind::Message);
    const QString notice = prompt.lastText();
    for (int n = 1; n <= 6; ++n)
        EXPECT_TRUE(notice.contains(QStringLiteral("\nS%1: ").arg(n))) << n << notice.toStdString();
    // S7 keeps its stored values, so it must not be named.
    EXPECT_FALSE(notice.contains(QStringLiteral("S7"))) << notice.toStdString();
    const QRect picture = panel().rect();
    for (const auto& [bolt, record] : model().boltMarkers()) {
        const QRect square = marker(*record).geometry();
        EXPECT_TRUE(marker(*record).isVisible()) << record->name.toStdString();
        EXPECT_TRUE(picture.contains(square)) << record->name.toStdString();
        EXPECT_GE(square.width(), 8) << record->name.toStdString();
        EXPECT_LE(square.width(), picture.width() / 6) << record->name.toStdString();
    }

    // Resizing the window draws every marker again without another word.
    editor->resize(editor->width() + 200, editor->height() + 100);
    // Lets the resize be handled before the prompts are counted again.
    QApplication::processEvents();
    EXPECT_EQ(prompt.shown().size(), 1) << prompt.texts().join(QLatin1Char('\n')).toStdString();

    // Resizing one marker replaces its stored size; the others keep what is stored.
    tSST& third = *model().record(boltOf(part, 3));
    // A Ctrl-click on the marker sets a new size, so sizeDivisor changes from the stored -7 to 24.
    QTest::mouseClick(&marker(third), Qt::LeftButton, Qt::ControlModifier, marker(third).rect().center());
    EXPECT_EQ(third.sizeDivisor, 24);
    // The bolt id is copied now, because the records are gone once the save has run.
    const int resized = third.bolt; // the records go with the save
    QTest::mouseClick(button("btnSave"), Qt::LeftButton);
    ASSERT_FALSE(editor->isVisible()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    QStringList expected = stored;
    // Only the resized bolt's row changes: chopped(3) drops the trailing "|-7" and "|24" takes its
    // place, since RATIO is the last column here. The other damaged values are written back
    // unchanged.
    for (QString& line : expected) {
        if (line.startsWith(QString::number(resized) + QLatin1Char('|')) && line.endsWith(QStringLiteral("|-7")))
            line = line.chopped(3) + QStringLiteral("|24");
    }
    EXPECT_EQ(rows(QStringLiteral("select P.* from BOLTS_POSITION P join BOLT B on B.BOLT = P.BOLT "
                                  "where B.PART = ? order by 1"),
                   {part}),
              expected);

    // The next open tells once again.
    prompt.clear();
    openJob(part);
    EXPECT_EQ(prompt.shown().size(), 1) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    // S3 now has a stored size, so only the other five values are reported.
    EXPECT_FALSE(prompt.lastText().contains(QStringLiteral("S3: "))) << "S3 has a size now";
}

// The new bolt takes the number after the highest one left (S3), not the gap left by S1. The query
// runs before any save, so the deletion and the new bolt are already in the table.
TEST_F(EditorDamaged, ANewBoltGetsTheNumberAfterTheHighestAndStoredNumbersStay)
{
    const int part = jobByPicture("halter_links"); // S1, S2, S3
    openJob(part);
    clickListRow(0);
    QTest::mouseClick(button("btnDeleteTask"), Qt::LeftButton);
    ASSERT_EQ(model().boltMarkers().size(), 2u);
    // The double-click must land on empty picture.
    ASSERT_EQ(panel().childAt(300, 225), nullptr);

    QTest::mouseDClick(&panel(), Qt::LeftButton, {}, QPoint(300, 225));

    ASSERT_EQ(model().boltMarkers().size(), 3u);
    // The map's last entry has the highest key, which is the bolt just added.
    const tSST& added = *model().boltMarkers().rbegin()->second;
    EXPECT_EQ(added.name, QStringLiteral("S4"));
    EXPECT_EQ(rows(QStringLiteral("select NAME, SEQ from BOLT where PART = ? order by SEQ"), {part}),
              (QStringList{QStringLiteral("S2|2"), QStringLiteral("S3|3"), QStringLiteral("S4|4")}));
}
