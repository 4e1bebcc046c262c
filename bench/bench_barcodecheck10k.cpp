// The check of overlapping model masks that every open and save runs, on a station of
// 10,000 models.
//
// The station: 500 families of 20 models each, masks of 15 or 17 characters with a family
// and model prefix and wildcard serial numbers ("F001-M01-????-??", odd families with
// "-?" appended); every 50th family has a catch-all model ("F050-M??-????-??") that overlaps
// its 19 siblings, 190 pairs in all.
//
// Measured in one run, each the median of 9 rounds of the processor time of this thread (the
// embedded engine works on it; other programs on a shared machine do not count):
// - ours: the check as a save runs it (reads the models with their families, finds the
//   overlapping pairs and writes the warning's list);
// - the reference: reading the same rows (family, model, mask) into a vector of strings.
// The plain comparison of every mask with every other is timed once for comparison, and
// its pairs must be the check's.
// The last output line is
//   barcodecheck10k time_ratio=<ours/reference>
// with the target time_ratio <= 2.
//
//   bench_barcodecheck10k [basic.fdb [station.fdb]]
// A given station.fdb is made when missing and kept, and used as it is when present.

#include "BenchArguments.h"
#include "BenchTiming.h"
#include "CpuStopwatch.h"
#include "EngineFloor.h"
#include "StationGenerator.h"

#include "base/PrintingPrompt.h"
#include "base/ProgramSettings.h"
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbStatus.h"
#include "firebird/FbTransaction.h"
#include "station/BarcodeOverlaps.h"
#include "station/SchemaUpgrade.h"
#include "station/TDBModule.h"
#include "station/TdmDBExt.h"
#include "station/txQuery.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int families = 500;
constexpr int modelsPerFamily = 20;
constexpr int rounds = 9;

const char* const modelQuery = "select g.name, t.name, t.barcode from totaltyp t, FT_FAMILIES g where g.generic = t.generic";

void generate(const QString& base, const QString& target)
{
    StationGenerator::generateToolsOnly(base, target);
    FbConnection connection;
    StationGenerator::connect(connection, target);
    FbTransaction& tr = connection.defaultTransaction();
    tr.start();
    FbStatement family(tr, QStringLiteral("INSERT INTO FT_FAMILIES (GENERIC, NAME) VALUES (?, ?)"));
    FbStatement model(tr, QStringLiteral("INSERT INTO TOTALTYP (TOTALTYP, GENERIC, NAME, BARCODE) VALUES (?, ?, ?, ?)"));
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
    }
    FbStatement(tr, QStringLiteral("SET GENERATOR GEN_FT_FAMILIES_ID TO %1").arg(families)).execute();
    FbStatement(tr, QStringLiteral("SET GENERATOR GEN_TOTALTYP_ID TO %1").arg(nextModel)).execute();
    tr.commit();
    const QString error = connection.close();
    if (!error.isEmpty())
        throw FbError(error);
}

// The processor time of this thread that `step` takes, in milliseconds.
double cpuTimed(const std::function<bool()>& step)
{
    const CpuStopwatch watch;
    step();
    return watch.cpuMs();
}

struct Row
{
    QString family;
    QString model;
    QString mask;
};

std::vector<Row> readRows()
{
    std::vector<Row> rows;
    rows.reserve(families * modelsPerFamily);
    txQuery q(QString::fromLatin1(modelQuery));
    for (; !q.eof(); q.next())
        rows.push_back({q.text(0), q.text(1), q.text(2)});
    return rows;
}

// The floor of the check: the same rows read raw through the engine's interface (prepared
// once, the values taken from the message), then the check's own comparison (a tree of the
// masks' characters) and its list.
int floorCheck(FloorStatement& rows)
{
    BarcodeOverlaps overlaps;
    int count = 0;
    FbStatus ignored;
    Firebird::IMessageMetadata* meta = rows.outputMetadata();
    unsigned offsets[3];
    for (unsigned c = 0; c < 3; ++c)
        offsets[c] = meta->getOffset(ignored.get(), c);
    const auto varying = [&rows](unsigned offset) {
        const unsigned char* p = rows.row() + offset;
        quint16 length = 0;
        std::memcpy(&length, p, 2);
        return QString::fromLatin1(reinterpret_cast<const char*>(p + 2), length);
    };
    rows.runEach({}, [&] {
        overlaps.add(varying(offsets[0]), varying(offsets[1]), varying(offsets[2]));
        ++count;
    });
    const QString described = BarcodeOverlaps::describe(overlaps.pairs());
    return described.isEmpty() ? 0 : int(overlaps.pairs().size());
}

// Every mask against every distinct one read before it.
int plainPairs(const std::vector<Row>& rows)
{
    QMap<QString, int> seen;
    int pairs = 0;
    for (const Row& row : rows) {
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            pairs += SchemaUpgrade::BarcodeMasksOverlap(row.mask, it.key()) ? 1 : 0;
        seen.insert(row.mask, 0);
    }
    return pairs;
}

} // namespace

int main(int argc, char** argv)
{
    const EngineEnd engineEnd; // the engine ends after everything below
    useOffscreenPlatformByDefault();
    QGuiApplication app(argc, argv);
    StationArguments arguments(argc, argv, QStringLiteral("barcodecheck10k.fdb"));
    try {
        // raise the number with every change to generate()
        if (!arguments.prepare(QStringLiteral("barcodecheck10k-1"), generate))
            return 1;

        // The warnings of the open are not wanted on the terminal.
        std::FILE* quiet = std::fopen("/dev/null", "w");
        PrintingPrompt prompt(quiet ? quiet : stderr);
        ProgramSettings settings;
        TdmDBExt pool;
        TDBModule db(settings, QCoreApplication::applicationDirPath(), prompt);
        pool.bind(db);
        db.setDatabaseName(arguments.path);
        db.OpenDatabase();
        if (!db.isConnected()) {
            std::fprintf(stderr, "the open failed\n");
            return 1;
        }

        std::vector<double> ours, reference, floors;
        QString described;
        size_t rowCount = 0;
        int floorPairs = 0;
        FloorStatement floorRows(db.taGraficInterface(), modelQuery);
        for (int round = 0; round < rounds; ++round) {
            floors.push_back(cpuTimed([&] {
                floorPairs = floorCheck(floorRows);
                return true;
            }));
            reference.push_back(cpuTimed([&] {
                rowCount = readRows().size();
                return true;
            }));
            ours.push_back(cpuTimed([&] {
                described = SchemaUpgrade(db).CheckIdenticalBarcodes();
                return true;
            }));
        }
        const int pairs = described.isEmpty() ? 0 : int(described.count(QStringLiteral("\n\n"))) + 1;

        const std::vector<Row> rows = readRows();
        QElapsedTimer timer;
        timer.start();
        const int plain = plainPairs(rows);
        const double plainMs = timer.nsecsElapsed() / 1e6;

        const double oursMs = BenchTiming::median(ours);
        const double referenceMs = BenchTiming::median(reference);
        std::printf("%zu models, %d overlapping pairs (the plain comparison finds %d)\n", rowCount, pairs, plain);
        std::printf("reading the masks alone:               %.1f ms (median of %d)\n", referenceMs, rounds);
        std::printf("the check (read, compare, list):       %.1f ms (median of %d)\n", oursMs, rounds);
        std::printf("floor (rows read raw, the same comparison): %.1f ms (median of %d), %d pairs\n",
                    BenchTiming::median(floors), rounds, floorPairs);
        std::printf("every mask against every other, once:  %.1f ms (comparisons alone, rows already read)\n", plainMs);
        db.closeConnection();
        if (quiet)
            std::fclose(quiet);
        if (pairs != plain) {
            std::fprintf(stderr, "the check found %d pairs, the plain comparison %d\n", pairs, plain);
            return 2;
        }
        std::printf("barcodecheck10k time_ratio=%.3f floor_ratio=%.3f\n", oursMs / referenceMs,
                    oursMs / BenchTiming::median(floors));
        return 0;
    } catch (const FbError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
}
