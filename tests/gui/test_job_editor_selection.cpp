// Which bolt a command of the job editor acts on: the one the bolt list focuses, the picture
// draws selected and the task properties show, whatever clicked it there (the list, a
// marker, a row of the sequence), also after a bolt was deleted; and a deletion the
// database refuses changes nothing.
#include "JobEditorFixture.h"
#include "MarkerPixels.h"

#include "firebird/RowSet.h"
#include "jobeditor/ui/BoltList.h"
#include "sequence/ui/StaffelView.h"
#include "sequence/ui/TAblaufForm.h"

#include <QMenu>
#include <QPushButton>

class EditorSelection : public JobEditorTest
{
public:
    BoltList& list() { return *editor->boltList(); }
    RowSet& bolts() { return model().bolts(); }
    int boltAtRow(int row) { return bolts().valueAt(row, QStringLiteral("BOLT")).toInt(); }

    void clickListRow(int row)
    {
        const QRect cell = list().visualRect(list().model()->index(row, 1));
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, cell.center());
    }
    void clickMarker(const tSST& record)
    {
        QTest::mouseClick(&marker(record), Qt::LeftButton, {}, marker(record).rect().center());
    }
    // A plain click on the row of the left sequence column that holds `bolt`'s final torque.
    void clickStepOf(int bolt)
    {
        StaffelView& view = *editor->sequenceForm()->view(0);
        const int row = left().findRecord(bolt, 0);
        ASSERT_GE(row, 0);
        const QRect cell = view.visualRect(view.model()->index(row, tStaffel::BoltColumn));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    }
    void clickDelete() { editor->findChild<QPushButton*>(QStringLiteral("btnDeleteTask"))->click(); }

    // The bolt the list focuses; every other view must agree with it.
    int listedBolt() { return list().currentIndex().isValid() ? boltAtRow(list().currentIndex().row()) : 0; }
    void expectViewsAgree(const char* where)
    {
        SCOPED_TRACE(where);
        const int bolt = listedBolt();
        ASSERT_NE(bolt, 0) << "the list focuses no bolt";
        EXPECT_EQ(bolts().currentRow(), list().currentIndex().row());
        EXPECT_EQ(model().selectedBolt(), bolt) << "the picture draws another bolt selected";
        const tSST* r = model().record(bolt);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(model().taskProperties().value(model().taskRows().name), r->name)
            << "the task properties show another bolt";
        // Exactly one marker is drawn selected, the bolt's: in the view of all steps every
        // spot is green, the selected one the dark green disc.
        for (const auto& [id, record] : model().boltMarkers()) {
            const MarkerPixels::Spot spot = MarkerPixels::spotOf(marker(*record).picture());
            EXPECT_EQ(spot == MarkerPixels::Spot::DarkGreen, id == bolt) << "bolt " << id << ": " << MarkerPixels::name(spot);
        }
    }
    QList<int> boltIds() { return model().boltIds(); }
};

// Deleting from the list, then deleting again: the second "delete" removes the bolt the
// list then shows, whichever row was deleted first.
TEST_F(EditorSelection, ASecondDeleteRemovesTheBoltTheListShows)
{
    const int part = jobByPicture("getriebedeckel"); // six bolts
    for (const int first : {5, 0, 2}) {
        SCOPED_TRACE(first);
        openJob(part);
        ASSERT_EQ(bolts().rowCount(), 6);
        clickListRow(first);
        const int deleted = boltAtRow(first);
        expectViewsAgree("after the click");
        clickDelete();
        EXPECT_EQ(model().record(deleted), nullptr);
        EXPECT_EQ(bolts().rowCount(), 5);
        expectViewsAgree("after the first delete");

        const int shown = listedBolt();
        QList<int> rest = boltIds();
        rest.removeOne(shown);
        clickDelete();
        EXPECT_EQ(model().record(shown), nullptr) << "the bolt the list showed is still there";
        EXPECT_EQ(boltIds(), rest) << "another bolt was removed";
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from BOLT where BOLT = ?"), {shown}), 0);
        expectViewsAgree("after the second delete");
        editor->done(2);
    }
}

// A marker clicked, then a step of another bolt in the sequence: "delete" removes the bolt
// of the step, which the list, the picture and the task properties all show.
TEST_F(EditorSelection, ThePictureTheListAndTheSequenceSelectOneBolt)
{
    openJob(jobByPicture("getriebedeckel"));
    const tSST& a = recordAt(1);
    const tSST& b = recordAt(4);
    const int boltA = a.bolt, boltB = b.bolt;

    clickMarker(a);
    EXPECT_EQ(listedBolt(), boltA);
    expectViewsAgree("after the marker click");

    clickStepOf(boltB);
    EXPECT_EQ(listedBolt(), boltB);
    expectViewsAgree("after the step click");

    clickDelete();
    EXPECT_EQ(model().record(boltB), nullptr) << "the bolt of the focused step stays";
    EXPECT_NE(model().record(boltA), nullptr) << "the marker clicked before was deleted";
    expectViewsAgree("after the delete");

    // The list again, then the marker menu's "delete task" on the marker that was clicked.
    clickListRow(0);
    expectViewsAgree("after the list click");
    const tSST& c = recordAt(2);
    const int boltC = c.bolt;
    QTest::mousePress(&marker(c), Qt::RightButton, {}, marker(c).rect().center());
    panel().markerMenu()->hide();
    expectViewsAgree("after the right click");
    EXPECT_EQ(listedBolt(), boltC);
    panel().markerMenu()->findChild<QAction*>(QStringLiteral("deleteTask"))->trigger();
    EXPECT_EQ(model().record(boltC), nullptr);
    EXPECT_NE(model().record(boltA), nullptr);
    expectViewsAgree("after the menu's delete");
}

// The database refuses the deletion: the bolt keeps its row, record, marker and steps, and
// the job can still be saved as it was.
TEST_F(EditorSelection, ADeleteTheDatabaseRefusesChangesNothing)
{
    exec(QStringLiteral("create exception E_KEEP_BOLT 'bolts stay here'"));
    db->SaveChanges();
    exec(QStringLiteral("create trigger T_KEEP_BOLT for BOLT before delete as begin exception E_KEEP_BOLT; end"));
    db->SaveChanges();
    const int part = jobByPicture("lagerbock"); // pre-torque, final torque and check torque
    openJob(part);
    const int rowsBefore = bolts().rowCount();
    const int stepsBefore = left().recordCount();
    clickListRow(2);
    const int bolt = boltAtRow(2);
    const QRect markerBefore = marker(*model().record(bolt)).geometry();

    clickDelete();
    EXPECT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors().value(0).contains(QStringLiteral("bolts stay here"))) << errors().value(0).toStdString();
    EXPECT_EQ(bolts().rowCount(), rowsBefore);
    ASSERT_NE(model().record(bolt), nullptr) << "the record went while its row stayed";
    EXPECT_EQ(marker(*model().record(bolt)).geometry(), markerBefore);
    EXPECT_EQ(left().recordCount(), stepsBefore) << "the steps went while the row stayed";
    for (int stage : {-1, 0, 1})
        EXPECT_GE(left().findRecord(bolt, stage), 0) << stage;
    expectViewsAgree("after the refusal");

    prompt.clear();
    editor->findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
    EXPECT_FALSE(editor->isVisible()) << prompt.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AKTION where BOLT = ?"), {bolt}), 3);
}
