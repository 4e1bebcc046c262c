// The tightening sequence of a large job: 200 bolts with a pre-torque, a final-torque and a
// check-torque step each, 600 rows.
//
// time_ratio: 1,000 random commands on the sequence model, three in four a MoveStep of a
// random row to a random step number, one in four a RemoveBoltSteps of a random bolt and
// stage followed by the AddStep that puts the row back, against the same commands done as
// plain renumbering of a std::vector of the same rows (the reference). 21 alternating
// rounds; each round's ratio of processor time (this thread's: other programs on a shared
// machine do not count), the median of them. Target: at most 3.
//
// paint_ratio: opening the frame on the 600 rows (host form created, rows loaded, height
// set, shown and painted) against filling a plain QTableView with the same texts and
// painting it. Seven alternating rounds, processor time, the median of the rounds' ratios.
// Target: at most 2.
//
// Besides, single commands on the shown frame (views attached, focus and selection set,
// each with the events it causes processed): the median and the slowest MoveStep and
// RemoveBoltSteps, and of a full redraw of the column.
//
// The last output line is
//   sequence600 time_ratio=<x> paint_ratio=<y>

#include "base/ui/ClippedStyle.h"
#include "BenchArguments.h"
#include "base/PrintingPrompt.h"
#include "base/ProgramSettings.h"
#include "sequence/SequenceHost.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"
#include "sequence/ui/StaffelView.h"
#include "sequence/ui/TAblaufForm.h"

#include <QApplication>
#include <QHeaderView>
#include <QMap>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int bolts = 200;
constexpr int commands = 1000;
constexpr int rounds = 21;

class BenchHost : public SequenceHost
{
public:
    BenchHost()
    {
        for (int b = 0; b < bolts; ++b)
            m_names.insert(firstBolt + b, QStringLiteral("S%1").arg(b + 1));
    }
    static constexpr int firstBolt = 1000;

    int BoltNumber(int bolt) const override { return m_names.contains(bolt) ? bolt - firstBolt + 1 : 0; }
    std::optional<QString> boltName(int bolt) const override
    {
        const auto it = m_names.constFind(bolt);
        if (it == m_names.constEnd())
            return std::nullopt;
        return *it;
    }
    QList<int> boltIds() const override { return m_names.keys(); }
    bool LocateBolt(int) override { return true; }
    QString OperationText(int operation) const override
    {
        return operation > 0 ? QStringLiteral("M%1 tightening").arg(operation) : QString();
    }
    int FindOperationByName(const QString&) const override { return 0; }
    QStringList operationNames() const override { return {}; }
    void boltFocused(int) override {}
    void showActionDescription(const QString&) override {}
    void ShowActionProperties(int, int) override {}
    void RedrawMarkers() override {}

private:
    QMap<int, QString> m_names;
};

struct Row
{
    int step;
    int n;
    int bolt;
    qint16 operation;
    int stage;
    QByteArray description;
};

// The job: every bolt's three stages, the steps in a shuffled order.
std::vector<Row> jobRows()
{
    std::vector<Row> rows;
    for (int b = 0; b < bolts; ++b) {
        for (int stage = -1; stage <= 1; ++stage)
            rows.push_back({0, b + 1, BenchHost::firstBolt + b, qint16(1 + b % 40), stage, QByteArray()});
    }
    std::vector<int> steps(rows.size());
    for (size_t i = 0; i < steps.size(); ++i)
        steps[i] = int(i) + 1;
    std::mt19937 random(600);
    std::shuffle(steps.begin(), steps.end(), random);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].step = steps[i];
    return rows;
}

struct Command
{
    bool move;
    int row;   // MoveStep: the record; removal: unused
    int step;  // MoveStep: the new step number
    int bolt;  // removal: bolt and stage
    int stage;
};

std::vector<Command> randomCommands()
{
    std::mt19937 random(1000);
    std::uniform_int_distribution<int> kind(0, 3), row(0, 3 * bolts - 1), step(1, 3 * bolts),
        bolt(0, bolts - 1), stage(-1, 1);
    std::vector<Command> list;
    for (int i = 0; i < commands; ++i)
        list.push_back({kind(random) != 0, row(random), step(random), BenchHost::firstBolt + bolt(random), stage(random)});
    return list;
}

// The reference: the same commands as plain renumbering of a vector.
int plainCommands(std::vector<Row> rows, const std::vector<Command>& list)
{
    for (const Command& c : list) {
        if (c.move) {
            const int from = rows[size_t(c.row)].step;
            if (from == c.step)
                continue;
            for (Row& r : rows) {
                if (r.step == from)
                    r.step = c.step;
                else if (c.step < from) {
                    if (r.step >= c.step && r.step < from)
                        ++r.step;
                } else if (r.step > from && r.step <= c.step) {
                    --r.step;
                }
            }
        } else {
            auto it = std::find_if(rows.begin(), rows.end(),
                                   [&](const Row& r) { return r.bolt == c.bolt && r.stage == c.stage; });
            const int step = it->step;
            bool grouped = false;
            for (const Row& r : rows)
                grouped = grouped || (&r != &*it && r.step == step);
            rows.erase(it);
            if (!grouped) {
                for (Row& r : rows) {
                    if (r.step > step)
                        --r.step;
                }
            }
            int highest = 0;
            for (const Row& r : rows)
                highest = std::max(highest, r.step);
            rows.push_back({highest + 1, 0, c.bolt, 0, c.stage, QByteArray()});
        }
    }
    return rows.front().step;
}

// The floor: the same commands on packed integer arrays (step, bolt and stage of each row
// in arrays of their own, nothing else copied).
int packedCommands(const std::vector<Row>& rows, const std::vector<Command>& list)
{
    std::vector<int> steps, boltsOf, stages;
    steps.reserve(rows.size() + 1);
    boltsOf.reserve(rows.size() + 1);
    stages.reserve(rows.size() + 1);
    for (const Row& r : rows) {
        steps.push_back(r.step);
        boltsOf.push_back(r.bolt);
        stages.push_back(r.stage);
    }
    const auto count = [&] { return int(steps.size()); };
    for (const Command& c : list) {
        int* step = steps.data();
        if (c.move) {
            const int from = step[c.row];
            const int to = c.step;
            if (from == to)
                continue;
            for (int i = 0; i < count(); ++i) {
                const int s = step[i];
                if (s == from)
                    step[i] = to;
                else if (to < from)
                    step[i] = s + (s >= to && s < from);
                else
                    step[i] = s - (s > from && s <= to);
            }
        } else {
            int at = 0;
            while (boltsOf[size_t(at)] != c.bolt || stages[size_t(at)] != c.stage)
                ++at;
            const int removed = step[at];
            int sharing = 0;
            for (int i = 0; i < count(); ++i)
                sharing += step[i] == removed;
            steps.erase(steps.begin() + at);
            boltsOf.erase(boltsOf.begin() + at);
            stages.erase(stages.begin() + at);
            step = steps.data();
            int highest = 0;
            for (int i = 0; i < count(); ++i) {
                if (sharing == 1 && step[i] > removed)
                    --step[i];
                highest = std::max(highest, step[i]);
            }
            steps.push_back(highest + 1);
            boltsOf.push_back(c.bolt);
            stages.push_back(c.stage);
        }
    }
    return steps.front();
}

void load(tStaffel& column, const std::vector<Row>& rows)
{
    for (const Row& r : rows)
        column.append(r.step, r.n, r.bolt, r.operation, r.stage, r.description);
}

int modelCommands(tTighteningFrame& frame, const std::vector<Command>& list)
{
    tStaffel& column = frame.left();
    for (const Command& c : list) {
        if (c.move) {
            frame.MoveStep(column, c.row, c.step);
        } else {
            frame.RemoveBoltSteps(c.bolt, c.stage);
            frame.AddStep(c.bolt, c.stage);
        }
    }
    return column.record(0).step;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The processor time of this thread: other programs on a shared machine do not count.
class CpuTimer
{
public:
    void start() { m_start = now(); }
    double milliseconds() const { return (now() - m_start) * 1e3; }

private:
    static double now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }
    double m_start = 0;
};

double ratioOfRounds(const std::vector<double>& ours, const std::vector<double>& reference)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size(); ++i)
        ratios.push_back(ours[i] / reference[i]);
    return median(ratios);
}

// What the window system asks after a change (layout, exposure, the updates), then the
// visible part of the view painted whole.
void paint(QAbstractItemView& view)
{
    QCoreApplication::processEvents();
    const QPixmap picture = view.viewport()->grab();
    if (picture.isNull())
        std::fprintf(stderr, "nothing painted\n");
}

constexpr int formWidth = 300;
constexpr int formHeight = 700;

double openFrame(BenchHost& host, Prompt& prompt, const ProgramSettings& settings, const std::vector<Row>& rows)
{
    CpuTimer timer;
    timer.start();
    TAblaufForm form(host, prompt, settings);
    form.resize(formWidth, formHeight);
    load(form.frame().left(), rows);
    form.SetFrameHeight(tTighteningFrame::heightFor(int(rows.size())));
    form.show();
    paint(*form.view(0));
    return timer.milliseconds();
}

double openPlainTable(BenchHost& host, const std::vector<Row>& rows)
{
    CpuTimer timer;
    timer.start();
    QStandardItemModel model(int(rows.size()), 4);
    std::vector<const Row*> sorted;
    for (const Row& r : rows)
        sorted.push_back(&r);
    std::stable_sort(sorted.begin(), sorted.end(), [](const Row* a, const Row* b) { return a->step < b->step; });
    int line = 0;
    for (const Row* r : sorted) {
        model.setItem(line, 0, new QStandardItem(QString::number(r->step)));
        model.setItem(line, 1, new QStandardItem(QString::number(host.BoltNumber(r->bolt))));
        model.setItem(line, 2, new QStandardItem(*host.boltName(r->bolt)));
        model.setItem(line, 3, new QStandardItem(host.OperationText(r->operation)));
        ++line;
    }
    QTableView view;
    view.setModel(&model);
    view.resize(formWidth, formHeight);
    view.verticalHeader()->setDefaultSectionSize(18);
    view.show();
    paint(view);
    return timer.milliseconds();
}

} // namespace

int main(int argc, char** argv)
{
    const EngineEnd engineEnd; // the engine ends after everything below
    useOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    ClippedStyle::install(); // the style the editor paints with
    PrintingPrompt prompt(stderr);
    ProgramSettings settings;
    BenchHost host;
    const std::vector<Row> rows = jobRows();
    const std::vector<Command> list = randomCommands();

    // --- the model against plain renumbering
    std::vector<double> plain, model, packed;
    int checksum = 0;
    for (int round = 0; round < rounds; ++round) {
        CpuTimer timer;
        timer.start();
        const int plainFirst = plainCommands(rows, list);
        checksum += plainFirst;
        plain.push_back(timer.milliseconds());

        timer.start();
        const int packedFirst = packedCommands(rows, list);
        packed.push_back(timer.milliseconds());
        if (packedFirst != plainFirst)
            std::fprintf(stderr, "the packed arrays end with step %d, the vector with %d\n", packedFirst, plainFirst);

        tTighteningFrame frame(host);
        load(frame.left(), rows);
        timer.start();
        checksum += modelCommands(frame, list);
        model.push_back(timer.milliseconds());
    }
    const double timeRatio = ratioOfRounds(model, plain);
    const double floorRatio = ratioOfRounds(model, packed);
    std::printf("1,000 commands on 600 rows (processor time): plain vector median %.3f ms, sequence model median "
                "%.3f ms, ratio per round median %.3f\n",
                median(plain), median(model), timeRatio);
    std::printf("floor (the same commands on packed integer arrays): median %.3f ms, model / floor per round median "
                "%.3f\n", median(packed), floorRatio);

    // --- opening and painting
    std::vector<double> plainPaint, framePaint;
    openFrame(host, prompt, settings, rows); // warm up fonts and styles
    openPlainTable(host, rows);
    for (int round = 0; round < 7; ++round) {
        plainPaint.push_back(openPlainTable(host, rows));
        framePaint.push_back(openFrame(host, prompt, settings, rows));
    }
    const double paintRatio = ratioOfRounds(framePaint, plainPaint);
    std::printf("opening 600 rows (processor time): plain QTableView median %.2f ms, sequence frame median %.2f ms, "
                "ratio per round median %.3f\n",
                median(plainPaint), median(framePaint), paintRatio);

    // --- single commands on the shown frame
    {
        TAblaufForm form(host, prompt, settings);
        form.resize(formWidth, formHeight);
        load(form.frame().left(), rows);
        form.SetFrameHeight(tTighteningFrame::heightFor(int(rows.size())));
        form.show();
        StaffelView& view = *form.view(0);
        tStaffel& column = form.frame().left();
        column.focusRecord(17);
        column.selectRecords({17, 100, 301});
        paint(view);
        std::vector<double> moves, removals, redraws;
        for (size_t i = 0; i < 200; ++i) {
            const Command& c = list[i];
            CpuTimer timer;
            timer.start();
            if (c.move) {
                form.frame().MoveStep(column, c.row, c.step);
                QCoreApplication::processEvents();
                moves.push_back(timer.milliseconds());
            } else {
                form.frame().RemoveBoltSteps(c.bolt, c.stage);
                QCoreApplication::processEvents();
                removals.push_back(timer.milliseconds());
                form.frame().AddStep(c.bolt, c.stage);
                QCoreApplication::processEvents();
            }
            timer.start();
            paint(view);
            redraws.push_back(timer.milliseconds());
        }
        auto slowest = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
        std::printf("on the shown frame (processor time, each with the events it causes): MoveStep median %.3f ms, slowest %.3f ms; "
                    "RemoveBoltSteps median %.3f ms, slowest %.3f ms; full redraw median %.3f ms, slowest %.3f ms\n",
                    median(moves), slowest(moves), median(removals), slowest(removals), median(redraws),
                    slowest(redraws));
    }
    std::printf("(checksum %d)\n", checksum);
    std::printf("sequence600 time_ratio=%.3f paint_ratio=%.3f floor_ratio=%.3f\n", timeRatio, paintRatio, floorRatio);
    return 0;
}
