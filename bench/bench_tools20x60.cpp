// Expanding a tool type with 20 tools and 60 parameters (1,200 values) in the tools window
// and painting its tool list (offscreen).
//
// The station is basic.fdb plus tool type 20 with tools 1..20, 60 parameters (text and
// number columns) and a value for every tool and parameter. Measured in one run, 21
// alternating rounds after one warm-up, medians:
// - the reference: the three plain queries that read those rows (all tools, the parameter
//   definitions in their order, all values), every column of every row fetched;
// - ours: ToolTypeList::expand on the type (its tool source attached: the parameter
//   columns built and the tools and values loaded, the columns fitted to their content),
//   the layout done and the tool type list painted as far as the window shows it.
// The last output line is
//   tools20x60 time_ratio=<ours/reference>
// with the target time_ratio <= 2.
//
//   bench_tools20x60 [basic.fdb [station.fdb]]
// A given station.fdb is made when missing and kept, and used as it is when present.

#include "base/PrintingPrompt.h"
#include "base/ProgramSettings.h"
#include "datasource/DataController.h"
#include "datasource/TPolymorphDataSource.h"
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "station/TDBModule.h"
#include "station/TdmDBExt.h"
#include "tools/ToolListModel.h"
#include "tools/ToolsData.h"
#include "tools/ui/TToolsForm.h"
#include "tools/ui/ToolListView.h"
#include "tools/ui/ToolTypeList.h"
#include "tools/ui/ToolTypeRow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLayout>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kType = 20;
constexpr int kTools = 20;
constexpr int kParams = 60;
constexpr int kRounds = 21; // timings of a few milliseconds: many rounds, medians

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void makeStation(const QString& path)
{
    FbConnection connection;
    connection.setDatabaseName(path);
    connection.open();
    FbTransaction& tr = connection.defaultTransaction();
    tr.start();
    FbStatement(tr, QStringLiteral("insert into TT_TOOLTYPE (FID, NAME, DESCRIPTION, SCRIPT) "
                                   "values (20, 'Spindeln', 'bench', 'Type=MANUAL')")).execute();
    FbStatement tool(tr, QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT, PRG) values (?, 20, ?, ?, 0)"));
    for (int t = 1; t <= kTools; ++t) {
        tool.setInt(0, t);
        tool.setText(1, QStringLiteral("Spindel %1").arg(t));
        tool.setText(2, QStringLiteral("Spindel %1").arg(t));
        tool.execute();
    }
    FbStatement param(tr, QStringLiteral("insert into TT_PARAMS (FID, TOOLTYPE_ID, PARAMTYPE, NAME, DESCRIPTION, SEQ, "
                                         "STRLEN, SUBSET) values (?, 20, ?, ?, ?, ?, ?, '1')"));
    for (int p = 1; p <= kParams; ++p) {
        param.setInt(0, 100 + p);
        param.setText(1, p % 3 == 0 ? QStringLiteral("Integer") : QStringLiteral("String"));
        param.setText(2, QStringLiteral("P%1").arg(p));
        param.setText(3, QStringLiteral("Parameter %1").arg(p));
        param.setInt(4, p);
        param.setInt(5, 12);
        param.execute();
    }
    FbStatement value(tr, QStringLiteral("insert into TT_VALUES (PARAMID, TOOL_ID, VAL) values (?, ?, ?)"));
    for (int p = 1; p <= kParams; ++p)
        for (int t = 1; t <= kTools; ++t) {
            value.setInt(0, 100 + p);
            value.setInt(1, t);
            value.setText(2, p % 3 == 0 ? QString::number(p * 100 + t) : QStringLiteral("v%1.%2").arg(p).arg(t));
            value.execute();
        }
    tr.commit();
    connection.close();
}

int readAll(TDBModule& db, const QString& sql)
{
    FbStatement st(db.taGraficInterface(), sql);
    st.execute();
    int rows = 0;
    while (st.fetch()) {
        for (int c = 0; c < st.columnCount(); ++c)
            (void)st.value(c);
        ++rows;
    }
    return rows;
}

double referenceRound(TDBModule& db)
{
    QElapsedTimer timer;
    timer.start();
    const int tools = readAll(db, QStringLiteral("select * from TOOL"));
    const int params = readAll(db, QStringLiteral("select *  from TT_PARAMS order by SEQ"));
    const int values = readAll(db, QStringLiteral("select * from TT_VALUES"));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (tools != kTools || params < kParams || values != kTools * kParams)
        std::fprintf(stderr, "reference read %d tools, %d parameters, %d values\n", tools, params, values);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(OGE_PROGRAM_DIR "/basic.fdb");
    QTemporaryDir dir;
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("tools20x60.fdb"));
    try {
        if (!QFile::exists(path)) {
            if (!QFile::copy(base, path)) {
                std::fprintf(stderr, "cannot copy %s\n", qPrintable(base));
                return 1;
            }
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            makeStation(path);
        }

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
        TToolsForm tools(db, prompt, false);
        tools.resize(1400, 900);
        tools.show();
        tools.InitToolsWindow();
        QCoreApplication::processEvents();
        ToolTypeList& types = *tools.toolTypes();

        std::vector<double> ours, reference, attach;
        int rows = 0, columns = 0;
        for (int round = 0; round <= kRounds; ++round) {
            types.reload(); // a fresh row without a tool source
            const int index = types.indexOfType(kType);
            ToolTypeRow* row = types.row(index);
            QCoreApplication::processEvents();

            QElapsedTimer timer;
            timer.start();
            types.expand(index);
            const double attached = double(timer.nsecsElapsed()) / 1e6;
            types.widget()->layout()->activate();
            const QPixmap painted = types.viewport()->grab(); // what the window shows of it
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            rows = row->model()->rowCount();
            columns = row->model()->columnCount();
            if (painted.isNull())
                std::fprintf(stderr, "nothing painted\n");
            if (round == 0)
                continue; // warms the engine's and the file's caches
            ours.push_back(ms);
            attach.push_back(attached);
            reference.push_back(referenceRound(db));
        }
        std::printf("tool list: %d tools, %d columns (%d parameters)\n", rows, columns, columns - 4);
        {
            // Where the time goes: attaching alone, fitting the columns alone.
            std::vector<double> attachOnly, fitOnly, paintOnly;
            for (int round = 0; round < kRounds; ++round) {
                types.reload();
                const int index = types.indexOfType(kType);
                ToolTypeRow* row = types.row(index);
                QCoreApplication::processEvents();
                QStringList errors;
                QElapsedTimer timer;
                timer.start();
                AttachToolDataSource(row->detail(), kType, db.qryTool(), tools.data().qryParams(),
                                     tools.data().qryValues(), {}, errors);
                attachOnly.push_back(double(timer.nsecsElapsed()) / 1e6);
                row->setExpanded(true);
                types.focusRow(index);
                timer.restart();
                row->view()->fitColumnsToContent();
                fitOnly.push_back(double(timer.nsecsElapsed()) / 1e6);
                types.widget()->layout()->activate();
                timer.restart();
                types.viewport()->grab();
                paintOnly.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            std::printf("breakdown: attaching %.2f ms, fitting the columns %.2f ms, painting %.2f ms\n",
                        median(attachOnly), median(fitOnly), median(paintOnly));
        }
        std::printf("reference (three queries): median %.2f ms\n", median(reference));
        std::printf("ours: median %.2f ms (expanding with attach and fitting %.2f ms, layout and paint the rest)\n",
                    median(ours), median(attach));
        std::printf("tools20x60 time_ratio=%.2f\n", median(ours) / median(reference));
    } catch (const FbError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
    return 0;
}
