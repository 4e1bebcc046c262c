// The job editor's layout: at the standard size (1046 x 712) and at the least size every value column of
// the operations grid is in sight; a splitter shares the height between the picture and
// the grid, and both the grid and the sequence frame grow with the window; the "..." of an
// operation is a button one can see and hit; the sequence frame has a key to its colours.
#include "JobEditorFixture.h"

#include "jobeditor/OperationList.h"
#include "base/Translation.h"
#include "jobeditor/PropertyList.h"
#include "jobeditor/ui/OperationsGrid.h"
#include "jobeditor/ui/PropertyView.h"
#include "sequence/ui/StageLegend.h"
#include "sequence/ui/TAblaufForm.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>

class EditorLayout : public JobEditorTest
{
public:
    // The job shown as the editor lays it out by itself, at `size`.
    void showAt(int part, const QSize& size)
    {
        if (!editor->isVisible()) {
            ASSERT_TRUE(editor->PrepareJob(part, QStringLiteral("job %1").arg(part)));
            editor->show();
        }
        editor->resize(size);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->size() == size; }, 2000));
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    OperationsGrid& grid() { return *editor->operationsGrid(); }
    OperationList& operations() { return grid().operations(); }
};

TEST_F(EditorLayout, EveryValueColumnIsInSightAtTheStandardAndTheLeastSize)
{
    const int part = jobByPicture("lagerbock");
    // the least size leaves the operation names their least room: wider in a language whose
    // value captions are wider
    EXPECT_GE(editor->minimumWidth(), 865);
    EXPECT_EQ(editor->minimumHeight(), 637);
    for (const QSize size : {QSize(1046, 712), editor->minimumSize(), QSize(1280, 1024)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        showAt(part, size);
        ASSERT_GT(operations().count(), 0);
        QHeaderView* header = grid().header();
        const int width = grid().viewport()->width();
        for (int c = OperationList::NameColumn; c <= OperationList::CheckColumn; ++c) {
            const QRect cell = grid().visualRect(operations().index(0, c));
            EXPECT_GE(cell.left(), 0) << "column " << c;
            EXPECT_LE(cell.right(), width - 1) << "column " << c << " ends beyond the grid's " << width << " pixels";
            EXPECT_GE(header->sectionSize(c), 36) << "column " << c;
        }
        EXPECT_EQ(grid().horizontalScrollBar()->maximum(), 0) << "the grid scrolls sideways";
        EXPECT_GE(header->sectionSize(OperationList::NameColumn), 40);
    }
}

TEST_F(EditorLayout, TheGridAndTheSequenceGrowWithTheWindow)
{
    const int part = jobByPicture("lagerbock");
    showAt(part, QSize(1046, 712));
    QSplitter* splitter = editor->centreSplitter();
    ASSERT_NE(splitter, nullptr);
    ASSERT_EQ(splitter->count(), 2);
    EXPECT_TRUE(splitter->widget(1)->isAncestorOf(&grid()));
    const QSize gridBefore = grid().size();
    const QSize sequenceBefore = editor->sequenceForm()->size();
    const QSize pictureBefore = editor->imagePanel()->size();
    EXPECT_GE(gridBefore.height(), 150);

    showAt(part, QSize(1600, 1000));
    EXPECT_GT(grid().height(), gridBefore.height() + 80);
    EXPECT_GT(grid().width(), gridBefore.width());
    EXPECT_GT(editor->sequenceForm()->height(), sequenceBefore.height() + 80);
    EXPECT_GT(editor->imagePanel()->width(), pictureBefore.width());

    // The planner moves the splitter: the grid takes the height the picture gives up.
    const QList<int> sizes = splitter->sizes();
    splitter->setSizes({sizes.at(0) - 100, sizes.at(1) + 100});
    QApplication::processEvents();
    EXPECT_NEAR(splitter->sizes().at(1), sizes.at(1) + 100, 2);
}

// The "..." of an operation row is wide enough to hit, drawn as a button, says what it does,
// and a click on it asks for a stored operation.
TEST_F(EditorLayout, ThePickButtonIsVisibleAndSaysWhatItDoes)
{
    showAt(jobByPicture("lagerbock"), QSize(1046, 712));
    const QModelIndex button = operations().index(0, OperationList::ButtonColumn);
    const QRect cell = grid().visualRect(button);
    EXPECT_GE(cell.width(), 20) << "the button hides behind the expand arrow";
    EXPECT_FALSE(button.data(Qt::ToolTipRole).toString().isEmpty());
    // Drawn: the cell is not the plain background of the row.
    const QImage shot = grid().viewport()->grab(cell).toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 3) << "nothing drawn in the button's cell";

    QSignalSpy asked(&grid(), &OperationsGrid::operationPickRequested);
    // Without a picker the editor does nothing more with the request.
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).at(0).toInt(), 0);
}

// The key to the stage colours: a swatch in each stage's colour, check torque only where it
// is configured.
TEST_F(EditorLayout, TheSequenceFrameShowsItsStageColours)
{
    showAt(jobByPicture("lagerbock"), QSize(1046, 712));
    StageLegend* legend = editor->stageLegend();
    ASSERT_NE(legend, nullptr);
    EXPECT_TRUE(legend->isVisible());
    EXPECT_EQ(legend->stages(), (QList<int>{Stage::PreTorque, Stage::FinalTorque, Stage::CheckTorque}));
    const QImage shot = legend->grab().toImage();
    for (int stage : legend->stages()) {
        const QRect swatch = legend->swatchRect(stage);
        ASSERT_FALSE(swatch.isEmpty());
        EXPECT_LE(swatch.right(), legend->width() - 1) << "stage " << stage;
        const QColor colour = shot.pixelColor(swatch.center() * shot.devicePixelRatio());
        EXPECT_EQ(colour, editor->sequenceForm()->styles().forStage(stage)) << "stage " << stage;
    }
}

// While the renumber mode disables the lists, the titles of the values that cannot be edited
// (drawn on their grey background) stay readable.
TEST_F(EditorLayout, ReadOnlyPropertyTitlesStayReadableWhileTheListIsDisabled)
{
    showAt(jobByPicture("lagerbock"), QSize(1046, 712));
    auto* tasks = editor->findChild<PropertyView*>(QStringLiteral("taskProperties"));
    ASSERT_NE(tasks, nullptr);
    const int row = tasks->list().rowOf(_("final torque seq."));
    ASSERT_GE(row, 0);
    ASSERT_FALSE(tasks->list().rows().at(row).editable);
    const auto darkPixels = [&] {
        const QRect cell = tasks->visualRect(tasks->model()->index(row, PropertyList::PropertyColumn));
        const QImage picture = tasks->viewport()->grab(cell).toImage();
        int dark = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                dark += qGray(picture.pixel(x, y)) < 110 ? 1 : 0;
        return dark;
    };
    const int enabledText = darkPixels();
    ASSERT_GT(enabledText, 10) << "the title is drawn";
    editor->renumberButton()->click();
    QApplication::processEvents();
    ASSERT_FALSE(tasks->isEnabled());
    EXPECT_GT(darkPixels(), enabledText / 2) << "the title fades into its background";
    editor->renumberButton()->click();
}
