// Looks at the sequence frame: a job of eight bolts with pre-torque, final-torque and
// check-torque steps, a group, operations, the parallel sequence and a selection, in the
// host form as wide as two columns. Not a test.
//   sequence_shot <out.png> [seconds to stay open]
#include "base/ui/ClippedStyle.h"
#include "base/PrintingPrompt.h"
#include "base/ProgramSettings.h"
#include "sequence/SequenceHost.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"
#include "sequence/ui/StaffelView.h"
#include "sequence/ui/TAblaufForm.h"

#include <QApplication>
#include <QMap>
#include <QMenu>
#include <QTimer>
#include <cstdio>

namespace {

// Fixed host for the sequence form: bolt ids 101 to 108 read as numbers 1 to 8 and names S1 to S8,
// and any other id reads as 0 and no name.
class ShotHost : public SequenceHost
{
public:
    // For example, 103 gives 3, while 100 and 109 both give 0.
    int BoltNumber(int bolt) const override { return bolt > 100 && bolt <= 108 ? bolt - 100 : 0; }
    std::optional<QString> boltName(int bolt) const override
    {
        if (bolt > 100 && bolt <= 108)
            return QStringLiteral("S%1").arg(bolt - 100);
        return std::nullopt;
    }
    // Bolt 109, which is used in the rows below, is not in this list.
    QList<int> boltIds() const override { return {101, 102, 103, 104, 105, 106, 107, 108}; }
    // Every locate succeeds, and the notifications below do nothing, so no form callback changes
    // state here.
    bool LocateBolt(int) override { return true; }
    QString OperationText(int operation) const override
    {
        static const QMap<int, QString> names{{1, QStringLiteral("M8 pre 5 Nm")}, {2, QStringLiteral("M8 25 Nm / 30°")},
                                              {3, QStringLiteral("M8 check 27 Nm")}, {4, QStringLiteral("M6 12 Nm")}};
        // QMap::value returns an empty QString for an unknown id, so operation 0 shows no text.
        return names.value(operation);
    }
    int FindOperationByName(const QString&) const override { return 0; }
    // Only two of the four operation texts are listed as choosable names.
    QStringList operationNames() const override { return {QStringLiteral("M8 pre 5 Nm"), QStringLiteral("M6 12 Nm")}; }
    void boltFocused(int) override {}
    void showActionDescription(const QString&) override {}
    void ShowActionProperties(int, int) override {}
    void RedrawMarkers() override {}
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ClippedStyle::install(); // the style the editor paints with
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("sequence.png");
    const int seconds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;
    PrintingPrompt prompt(stdout);
    ProgramSettings settings;
    settings.NACHANZUG = true;
    ShotHost host;
    TAblaufForm form(host, prompt, settings);
    tStaffel& left = form.frame().left();
    // Each row holds step, bolt, operation and stage. Operation 1 is on stage -1, operations 2 and
    // 4 are on stage 0, and operation 3 is on stage 1. Step 5 holds two bolts (103 and 104), and
    // the last two rows use operation 0.
    struct { int step, bolt, operation, stage; } rows[] = {
        {1, 101, 1, -1}, {2, 102, 1, -1}, {3, 101, 2, 0}, {4, 102, 2, 0}, {5, 103, 4, 0}, {5, 104, 4, 0},
        {6, 105, 2, 0}, {7, 106, 2, 0}, {8, 107, 4, 0}, {9, 108, 4, 0}, {10, 101, 3, 1}, {11, 102, 3, 1},
        {12, 109, 0, 0}, {107, 104, 0, 1},
    };
    for (const auto& r : rows)
        left.append(r.step, 0, r.bolt, r.operation, r.stage, {});
    form.resize(540, 300);
    // The height is computed after all rows have been appended, so it fits the record count the
    // sequence then holds.
    form.SetFrameHeight(tTighteningFrame::heightFor(left.recordCount()));
    form.frame().createalternativeTool1Click();
    form.frame().MoveStep(*form.frame().sequence(1), 9, 1);
    form.show();
    // Focus and selection are set after show, and the selection spans records 6 to 8.
    left.focusRecord(6);
    left.selectRecords({6, 7, 8});
    // Pending layout and paint events run before grab, so the picture shows the current layout.
    app.processEvents();
    form.grab().save(out);
    std::printf("saved %s\n", qPrintable(out));
    // With seconds > 0 the window stays open, for example 5 gives a 5000 ms timer before quit;
    // otherwise the program ends right after saving.
    if (seconds > 0) {
        QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
        return app.exec();
    }
    return 0;
}
