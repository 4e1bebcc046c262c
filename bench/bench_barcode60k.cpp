// Typing codes into the barcode test of the Families tab on a station of 10,000 models
// and 50,000 entry masks.
//
// The station: 500 families of 20 models each (masks of 16 or 18 characters with a
// family and model prefix and wildcard serial numbers; every 50th family has a catch-all
// model, so its codes are ambiguous), each with a content of one group of 4 jobs and 20
// jobs, whose 25 entries carry 4 masks each.
//
// Measured in one run, code after code, key by key:
// - ours: one key typed into the tester's field (QTest::keyClick) until the list shows the
//   result of the new code (the test runs synchronously on the keystroke);
// - ours painted: the same key and the event loop's next pass, which paints what the key
//   changed (the field, the status line and the list where its rows changed) into the
//   window's backing store, as it does for the planner. Every key must have painted the
//   field, and every key that changed the result must have painted the list: a key that
//   did not is counted as a fault;
// - the reference: a plain loop that tests the same 60,000 masks, held in a vector of
//   strings, against the same code with the same rule, collecting the matches;
// - the floor: the masks grouped by length, the found ones drawn as plain lines in one
//   paint of an image the size of the list.
// The ratios are the sums over every keystroke of 300 codes (a fifth of them match no
// model), each keystroke the fastest of five rounds. Reading the masks (the first keystroke
// after the tab is shown) and painting the whole list are printed apart.
// The last output line is
//   barcode60k time_ratio=<ours/reference> floor_ratio=<ours painted/floor>
// with the targets time_ratio <= 2 and floor_ratio <= 3.
//
//   bench_barcode60k [basic.fdb [station.fdb]]
// A given station.fdb is made when missing and kept, and used as it is when present.

#include "base/ui/ClippedStyle.h"
#include "BenchArguments.h"
#include "StationGenerator.h"

#include "base/PrintingPrompt.h"
#include "base/ProgramSettings.h"
#include "catalog/ui/BarcodeTester.h"
#include "catalog/ui/FamiliesPage.h"
#include "catalog/ui/FamilyListView.h"
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "station/SchemaUpgrade.h"
#include "station/TDBModule.h"
#include "station/TdmDBExt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <unordered_map>
#include <cstdio>
#include <vector>

namespace {

constexpr int families = 500;
constexpr int modelsPerFamily = 20;
constexpr int contentJobs = 20;
constexpr int groupMembers = 4;
constexpr int masksPerEntry = 4;

// Families with an odd number use the longer scheme.
QString modelPrefix(int family, int model)
{
    return QStringLiteral("F%1-M%2-").arg(family, 3, 10, QLatin1Char('0')).arg(model, 2, 10, QLatin1Char('0'));
}

QString serialMask(int family, const QString& serial)
{
    return family % 2 ? serial + QStringLiteral("-?") : serial;
}

void generate(const QString& base, const QString& target)
{
    // the base station with its tools, no catalog
    StationGenerator::generateToolsOnly(base, target);
    FbConnection connection;
    StationGenerator::connect(connection, target);
    FbTransaction& tr = connection.defaultTransaction();
    tr.start();
    FbStatement part(tr, QStringLiteral("INSERT INTO PART (PART, SHORT, NAME, NODE, IMAGE, IMAGE_CRC, EXTENDED) "
                                         "VALUES (?, ?, '', ?, NULL, 0, 1)"));
    FbStatement link(tr, QStringLiteral("INSERT INTO SEQPART (PART, ROOT, SEQ, TYP) VALUES (?, ?, ?, ?)"));
    FbStatement family(tr, QStringLiteral("INSERT INTO FT_FAMILIES (GENERIC, NAME) VALUES (?, ?)"));
    FbStatement model(tr, QStringLiteral("INSERT INTO TOTALTYP (TOTALTYP, GENERIC, NAME, BARCODE) VALUES (?, ?, ?, ?)"));
    FbStatement content(tr, QStringLiteral("INSERT INTO PARTGROUP (GENERIC, PART, SEQ) VALUES (?, ?, ?)"));
    FbStatement mask(tr, QStringLiteral("INSERT INTO PARTCODE (PART, SEQ, CODE, GENERIC) VALUES (?, ?, ?, ?)"));
    const auto addPart = [&](int id, const QString& name, int node, int root, int seq) {
        part.setInt(0, id);
        part.setText(1, name);
        part.setInt(2, node);
        part.execute();
        link.setInt(0, id);
        link.setInt(1, root);
        link.setInt(2, seq);
        link.setInt(3, root == 0 ? 1 : 0);
        link.execute();
    };
    // 2,000 jobs at the top level, shared by the families; a group of 4 own jobs per family.
    constexpr int sharedJobs = 2000;
    for (int j = 1; j <= sharedJobs; ++j)
        addPart(j, QStringLiteral("Bauteil %1").arg(j, 4, 10, QLatin1Char('0')), 1, 0, j);
    int nextPart = sharedJobs;
    int nextModel = 0;
    for (int f = 1; f <= families; ++f) {
        family.setInt(0, f);
        family.setText(1, QStringLiteral("Baureihe %1").arg(f, 3, 10, QLatin1Char('0')));
        family.execute();
        for (int m = 1; m <= modelsPerFamily; ++m) {
            model.setInt(0, ++nextModel);
            model.setInt(1, f);
            model.setText(2, QStringLiteral("Modell %1.%2").arg(f).arg(m));
            model.setText(3, StationGenerator::overlappingModelMask(f, m, modelsPerFamily));
            model.execute();
        }
        // the content: the group, then the shared jobs
        const int group = ++nextPart;
        addPart(group, QStringLiteral("Baugruppe %1").arg(f), 0, 0, sharedJobs + f);
        QVector<int> entries{group};
        for (int g = 1; g <= groupMembers; ++g) {
            addPart(++nextPart, QStringLiteral("Teil %1.%2").arg(f).arg(g), 1, group, g);
            entries << nextPart;
        }
        content.setInt(0, f);
        content.setInt(1, group);
        content.setInt(2, 1);
        content.execute();
        for (int j = 0; j < contentJobs; ++j) {
            const int job = 1 + (f * 37 + j * 101) % sharedJobs;
            content.setInt(0, f);
            content.setInt(1, job);
            content.setInt(2, j + 2);
            content.execute();
            entries << job;
        }
        // each entry: masks for a few models and serial ranges
        for (int e = 0; e < entries.size(); ++e) {
            for (int k = 1; k <= masksPerEntry; ++k) {
                const int m = 1 + (e + k * 5) % modelsPerFamily;
                mask.setInt(0, entries.at(e));
                mask.setInt(1, k);
                mask.setText(2, modelPrefix(f, m) + serialMask(f, QStringLiteral("%1??\?-??").arg((e + k) % 10)));
                mask.setInt(3, f);
                mask.execute();
            }
        }
    }
    FbStatement(tr, QStringLiteral("SET GENERATOR GEN_PART_ID TO %1").arg(nextPart)).execute();
    FbStatement(tr, QStringLiteral("SET GENERATOR GEN_FT_FAMILIES_ID TO %1").arg(families)).execute();
    FbStatement(tr, QStringLiteral("SET GENERATOR GEN_TOTALTYP_ID TO %1").arg(nextModel)).execute();
    tr.commit();
    const QString error = connection.close();
    if (!error.isEmpty())
        throw FbError(error);
}

// Codes as a scanner reads them: a fifth from no family's scheme.
QStringList codes(int count)
{
    QRandomGenerator random(4711);
    QStringList out;
    for (int i = 0; i < count; ++i) {
        const int f = 1 + int(random.bounded(families));
        const int m = 1 + int(random.bounded(modelsPerFamily));
        QString code = modelPrefix(f, m) + QStringLiteral("%1-%2").arg(random.bounded(10000), 4, 10, QLatin1Char('0'))
                           .arg(random.bounded(100), 2, 10, QLatin1Char('0'));
        if (f % 2)
            code += QStringLiteral("-%1").arg(random.bounded(10));
        if (i % 5 == 4)
            code[0] = QLatin1Char('X');
        out << code;
    }
    return out;
}

// Every model mask and every entry mask, as the plain loop holds them.
std::vector<QString> allMasks(TDBModule& db)
{
    std::vector<QString> masks;
    for (const char* sql : {"select BARCODE from TOTALTYP", "select CODE from PARTCODE"}) {
        FbStatement st(db.taGraficInterface(), QString::fromLatin1(sql));
        st.execute();
        while (st.fetch())
            masks.push_back(st.text(0));
    }
    return masks;
}

} // namespace

int main(int argc, char** argv)
{
    const EngineEnd engineEnd; // the engine ends after everything below
    useOffscreenPlatformByDefault();
    QApplication app(argc, argv);
    ClippedStyle::install(); // the style the editor paints with
    StationArguments arguments(argc, argv, QStringLiteral("barcode60k.fdb"));
    const QString& path = arguments.path;
    try {
        // raise the number with every change to generate()
        if (!arguments.prepare(QStringLiteral("barcode60k-1"), generate))
            return 1;
        std::printf("%d families, %d models, %d entry masks\n", families, families * modelsPerFamily,
                    families * (1 + groupMembers + contentJobs) * masksPerEntry);

        PrintingPrompt prompt;
        ProgramSettings settings;
        TdmDBExt pool;
        TDBModule db(settings, QCoreApplication::applicationDirPath(), prompt);
        pool.bind(db);
        db.setDatabaseName(path);
        db.OpenDatabase();
        if (!db.isConnected()) {
            std::fprintf(stderr, "the open failed\n");
            return 1;
        }
        FamiliesPage page(db, prompt);
        page.resize(1400, 800);
        page.show();
        page.databaseOpened();
        QCoreApplication::processEvents();
        auto* tester = page.findChild<BarcodeTester*>(QStringLiteral("barcodeTester"));
        QLineEdit* field = tester->codeField();
        QTreeWidget* list = tester->resultList();
        field->setFocus();

        const std::vector<QString> masks = allMasks(db);
        std::printf("masks in the reference vector: %zu\n", masks.size());

        // The first keystroke reads every mask of the station.
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(field, Qt::Key_F);
        std::printf("first keystroke (reads the station's masks): %.1f ms\n", timer.nsecsElapsed() / 1e6);
        field->clear();

        const QStringList typed = codes(300);
        // Per keystroke the fastest of the rounds, for both: a shared machine's pauses
        // fall on single rounds.
        std::vector<double> ours, reference, painted, floors;
        std::vector<bool> last;
        // The floor: the masks grouped by length (a code matches only masks of its own
        // length), the found ones drawn as plain lines in one paint of an image the size of
        // the list.
        std::unordered_map<qsizetype, std::vector<int>> byLength;
        for (int m = 0; m < int(masks.size()); ++m)
            byLength[masks[size_t(m)].size()].push_back(m);
        QImage floorImage(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        const int visibleLines = std::max(1, list->viewport()->height() / std::max(1, list->fontMetrics().height()));
        std::vector<int> floorFound;
        floorFound.reserve(1024);
        int floorMismatches = 0;
        int ambiguous = 0, selected = 0, mismatches = 0;
        std::vector<int> found;
        found.reserve(1024);
        // Paints of the field and of the list during a keystroke.
        struct PaintCounter : QObject
        {
            QObject* fieldWidget = nullptr;
            QObject* listViewport = nullptr;
            int field = 0;
            int list = 0;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    ++(watched == fieldWidget ? field : list);
                return false;
            }
        } paints;
        paints.fieldWidget = field;
        paints.listViewport = list->viewport();
        field->installEventFilter(&paints);
        list->viewport()->installEventFilter(&paints);
        QCoreApplication::processEvents();
        int unpainted = 0;
        constexpr int rounds = 5;
        for (int round = 0; round < rounds; ++round) {
            size_t k = 0;
            for (const QString& code : typed) {
                field->clear();
                for (int i = 0; i < code.size(); ++i, ++k) {
                    const BarcodeTestResult before = tester->result();
                    paints.field = paints.list = 0;
                    timer.restart();
                    QTest::keyClick(field, code.at(i).toLatin1());
                    const double key = timer.nsecsElapsed() / 1e3;
                    // What the planner waits for: the event loop's next pass paints the key's changes.
                    // The loop also deletes what was left for deletion (the clear button's
                    // animations), which processEvents() outside a running loop leaves queued.
                    QCoreApplication::processEvents();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    const double keyPainted = timer.nsecsElapsed() / 1e3;
                    if (paints.field == 0 || (!(tester->result() == before) && paints.list == 0))
                        ++unpainted;

                    const QString prefix = code.left(i + 1);
                    timer.restart();
                    found.clear();
                    for (int m = 0; m < int(masks.size()); ++m)
                        if (SchemaUpgrade::BarcodeMaskMatches(masks[size_t(m)], prefix))
                            found.push_back(m);
                    const double plain = timer.nsecsElapsed() / 1e3;

                    timer.restart();
                    floorFound.clear();
                    const auto group = byLength.find(prefix.size());
                    if (group != byLength.end())
                        for (int m : group->second)
                            if (SchemaUpgrade::BarcodeMaskMatches(masks[size_t(m)], prefix))
                                floorFound.push_back(m);
                    {
                        floorImage.fill(Qt::white);
                        QPainter painter(&floorImage);
                        const int line = painter.fontMetrics().height();
                        for (int f = 0; f < int(floorFound.size()) && f < visibleLines; ++f)
                            painter.drawText(2, (f + 1) * line, masks[size_t(floorFound[size_t(f)])]);
                    }
                    const double least = timer.nsecsElapsed() / 1e3;
                    if (floorFound.size() != found.size())
                        ++floorMismatches;

                    if (round == 0) {
                        ours.push_back(key);
                        reference.push_back(plain);
                        painted.push_back(keyPainted);
                        floors.push_back(least);
                        last.push_back(i + 1 == code.size());
                    } else {
                        ours[k] = std::min(ours[k], key);
                        reference[k] = std::min(reference[k], plain);
                        painted[k] = std::min(painted[k], keyPainted);
                        floors[k] = std::min(floors[k], least);
                    }
                    if (i + 1 < code.size())
                        continue;
                    // what the list shows, against the plain loop's models
                    const BarcodeTestResult& result = tester->result();
                    const int models = int(std::count_if(found.begin(), found.end(), [](int m) {
                        return m < families * modelsPerFamily;
                    }));
                    if (round == 0) {
                        selected += result.models.isEmpty() ? 0 : 1;
                        ambiguous += result.ambiguous() ? 1 : 0;
                    }
                    if (models != int(result.models.size()) || field->text() != code
                        || (models > 0 && list->topLevelItemCount() == 0))
                        ++mismatches;
                }
            }
        }
        const auto sum = [&last](const std::vector<double>& times, bool lastOnly) {
            double total = 0;
            for (size_t k = 0; k < times.size(); ++k)
                if (!lastOnly || last[k])
                    total += times[k];
            return total;
        };
        const auto median = [](std::vector<double> times) {
            std::sort(times.begin(), times.end());
            return times[times.size() / 2];
        };
        const double keystrokes = double(ours.size());
        const double codesTyped = double(typed.size());
        std::printf("%.0f keystrokes over %d codes, fastest of %d rounds each (%d codes select a model, %d of them "
                    "ambiguous)\n",
                    keystrokes, int(typed.size()), rounds, selected, ambiguous);
        std::printf("reference (plain loop over %zu masks): mean %.1f us, median %.1f us per keystroke, %.1f us on "
                    "the last one\n",
                    masks.size(), sum(reference, false) / keystrokes, median(reference),
                    sum(reference, true) / codesTyped);
        std::printf("barcode test (keystroke to list):      mean %.1f us, median %.1f us per keystroke, %.1f us on "
                    "the last one, slowest %.1f us\n",
                    sum(ours, false) / keystrokes, median(ours), sum(ours, true) / codesTyped,
                    *std::max_element(ours.begin(), ours.end()));
        std::printf("last keystroke alone: ratio %.3f\n", sum(ours, true) / sum(reference, true));
        std::printf("floor (masks grouped by length, found ones drawn once): mean %.1f us per keystroke; keystroke "
                    "with its changes painted: mean %.1f us\n",
                    sum(floors, false) / keystrokes, sum(painted, false) / keystrokes);
        if (floorMismatches)
            std::fprintf(stderr, "%d floor results differ from the plain loop\n", floorMismatches);
        field->removeEventFilter(&paints);
        list->viewport()->removeEventFilter(&paints);
        if (unpainted)
            std::fprintf(stderr, "%d keystrokes did not paint the field, or the list whose result they changed\n",
                         unpainted);

        // Painting: the list of each full code drawn once (not part of the ratio).
        double painting = 0;
        for (const QString& code : typed) {
            field->setText(code);
            timer.restart();
            list->viewport()->repaint();
            painting += timer.nsecsElapsed() / 1e3;
        }
        std::printf("painting the list of a full code: %.1f us\n", painting / typed.size());
        // Another family focused with a code in the field: its rows are read again.
        {
            field->setText(typed.first());
            std::vector<double> switches;
            for (int f = 2; f <= 40; ++f) {
                timer.restart();
                page.familyList()->focusFamily(f);
                QCoreApplication::processEvents();
                switches.push_back(timer.nsecsElapsed() / 1e6);
            }
            field->clear();
            std::vector<double> plain;
            for (int f = 41; f <= 80; ++f) {
                timer.restart();
                page.familyList()->focusFamily(f);
                QCoreApplication::processEvents();
                plain.push_back(timer.nsecsElapsed() / 1e6);
            }
            std::sort(switches.begin(), switches.end());
            std::sort(plain.begin(), plain.end());
            std::printf("another family focused: %.1f ms with a code in the field, %.1f ms without\n",
                        switches[switches.size() / 2], plain[plain.size() / 2]);
        }

        // Back on the tab with a code in the field: the families' content is read again.
        {
            field->setText(typed.first());
            std::vector<double> returns;
            for (int i = 0; i < 3; ++i) {
                page.hide();
                timer.restart();
                page.show();
                returns.push_back(timer.nsecsElapsed() / 1e6);
            }
            std::sort(returns.begin(), returns.end());
            std::printf("back on the tab with a code (reads the content again): %.1f ms\n", returns[1]);
        }

        if (mismatches)
            std::fprintf(stderr, "%d results differ from the plain loop\n", mismatches);
        page.hide();
        db.closeConnection();
        std::printf("barcode60k time_ratio=%.3f floor_ratio=%.3f\n", sum(ours, false) / sum(reference, false),
                    sum(painted, false) / sum(floors, false));
        return mismatches == 0 && unpainted == 0 ? 0 : 2;
    } catch (const FbError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
