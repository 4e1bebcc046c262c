// Writes the job sheet of a catalog entry of a copy of the demo station to a PDF file, for a
// look at the pages (not part of the test suite; pdftoppm makes pictures of them).
// Usage: jobsheet_shot <out.pdf> <entry id> [de]
#include "base/ui/ClippedStyle.h"
#include "ShotTools.h"

#include "base/MoCatalog.h"
#include "base/PrintingPrompt.h"
#include "base/ProgramSettings.h"
#include "base/Translation.h"
#include "jobeditor/JobSheetReading.h"
#include "jobeditor/JobSheetWriter.h"
#include "station/TDBModule.h"
#include "station/TdmDBExt.h"

#include <QApplication>
#include <QPdfWriter>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ClippedStyle::install(); // the style the editor paints with
    if (argc < 3)
        return 2;
    if (argc > 3 && QByteArray(argv[3]) == "de")
        Translation::setCatalog(MoCatalog::fromFile(QStringLiteral(OGE_PROGRAM_DIR "/tables/templates/operation_guide_de.mo")),
                                QStringLiteral("de"));
    QTemporaryDir dir;
    PrintingPrompt prompt(stdout);
    ProgramSettings settings;
    settings.NACHANZUG = true;
    settings.taskPropertyNames = {{QStringLiteral("schraube"), 1}, {QStringLiteral("anzahl"), 3}};
    settings.actionPropertyNames = {{QStringLiteral("hinweis"), 1}, {QStringLiteral("wiederholungen"), 3}};
    settings.jobPropertyNames = {{QStringLiteral("taktzeit"), 3}, {QStringLiteral("zeichnungsnr"), 1}};
    TdmDBExt pool;
    TDBModule db(settings, QStringLiteral(OGE_PROGRAM_DIR), prompt);
    pool.bind(db);
    db.setDatabaseName(db.serverPrefix() + ShotTools::copyOfDemo(dir));
    db.OpenDatabase();
    if (!db.isConnected())
        return 1;
    const int entry = QByteArray(argv[2]).toInt();
    FbTransaction& transaction = db.taGraficInterface();
    QList<JobSheet> sheets;
    const QList<int> jobs = JobSheetReading::jobsOf(transaction, entry);
    for (int part : jobs)
        sheets << JobSheetReading::readJob(db, settings, part, QDateTime::currentDateTime());
    QPdfWriter writer(QString::fromLocal8Bit(argv[1]));
    writer.setPageLayout(JobSheetWriter::pageLayout(QLocale::system()));
    const bool group = jobs.size() != 1 || jobs.first() != entry;
    const auto result = JobSheetWriter::write(writer, sheets, group ? JobSheetReading::entryName(transaction, entry) : QString());
    std::printf("%d pages\n", result.pageCount);
    db.closeConnection();
    return 0;
}
