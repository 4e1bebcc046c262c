// The rows a job save writes, compared with those the editor wrote before its save was
// batched: every demo job and a large one loaded, edited the same way and saved, then every
// table of the database compared row by row with the rows kept in tests/fixtures/job_save.
#include "DatabaseDump.h"
#include "ExpectedText.h"
#include "JobEdits.h"
#include "JobFixture.h"

#include <QFile>

namespace {

const char* const expectationFile = OGE_SOURCE_DIR "/tests/fixtures/job_save/demo_edited_rows.txt";

QString dumpText(const QMap<QString, QStringList>& dump)
{
    QString text;
    for (auto it = dump.cbegin(); it != dump.cend(); ++it) {
        for (const QString& row : it.value())
            text += it.key() + QLatin1Char(':') + row + QLatin1Char('\n');
    }
    return text;
}

} // namespace

class JobSaveRows : public JobTest
{
protected:
    void SetUp() override
    {
        JobTest::SetUp();
        openDemo();
    }

    QString editAndSave(int part, int index)
    {
        makeModel();
        load(part);
        const QString outcome = editSaveAndClose(*model, *frame, index);
        return QStringLiteral("job %1 %2\n").arg(part).arg(outcome);
    }

    QString editEveryDemoJob()
    {
        // Beside the demo jobs one of 120 bolts (360 steps, more than one batch of each kind).
        QList<int> jobs = demoJobs();
        createLargeJob(db->taGraficInterface(), 7000, 120);
        jobs << 7000;
        QString text;
        int index = 0;
        for (int part : std::as_const(jobs))
            text += editAndSave(part, index++);
        return text + dumpText(dumpTables(db->taGraficInterface()));
    }
};

TEST_F(JobSaveRows, EditedDemoJobsSaveTheSameRowsAsBefore)
{
    const QString text = editEveryDemoJob();
    expectTextAsInFile(text, expectationFile, "OGE_WRITE_JOB_SAVE_ROWS");
}
