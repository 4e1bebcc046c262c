/*
 * A fixture for job-editor tests without windows. It sets the property names and the check-torque
 * option before the catalog session opens. makeModel builds a JobModel over the open database and
 * a tTighteningFrame on it, and links the frame back with setFrame. Query helpers read the job
 * tables back as sorted text or id lists, so tests can compare state before and after edits.
 */
#pragma once

#include "CatalogFixture.h"

#include "jobeditor/JobModel.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"

#include <algorithm>
#include <memory>

// A session with the job model and its sequence frame, no windows. Property names and the
// check-torque option are configured as the demo content uses them.
class JobTest : public CatalogTest
{
public:
    void SetUp() override
    {
        // These are set before the base SetUp runs.
        settings.NACHANZUG = true;
        settings.taskPropertyNames = {{QStringLiteral("schraube"), 1}, {QStringLiteral("anzahl"), 3}};
        settings.actionPropertyNames = {{QStringLiteral("hinweis"), 1}, {QStringLiteral("wiederholungen"), 3}};
        settings.jobPropertyNames = {{QStringLiteral("taktzeit"), 3}, {QStringLiteral("zeichnungsnr"), 1}};
        CatalogTest::SetUp();
    }

    void TearDown() override
    {
        // The frame goes first because it was built on *model and the model holds a pointer to it.
        frame.reset();
        model.reset();
        CatalogTest::TearDown();
    }

    // The demo database instead of basic.fdb.
    void openDemo()
    {
        ASSERT_TRUE(open(copyOf(QStringLiteral("demo.fdb"))));
        // Messages from opening the demo are dropped, so later prompt checks see only what the
        // test causes.
        prompt.clear();
    }

    void makeModel()
    {
        // The old frame refers to the old model, so it is dropped before the assignment destroys
        // that model.
        frame.reset();
        model = std::make_unique<JobModel>(*db, settings);
        frame = std::make_unique<tTighteningFrame>(*model);
        model->setFrame(frame.get());
    }

    void load(int part)
    {
        // An existing model is reused, so successive loads share one model and frame.
        if (!model)
            makeModel();
        model->LoadJob(part);
    }

    tStaffel& left() { return frame->left(); }

    // The demo jobs that have bolts, ascending.
    QList<int> demoJobs()
    {
        QList<int> jobs;
        // Only parts with NODE = 1 that own at least one BOLT row are listed.
        for (const QVariant& v : column(QStringLiteral("select PART from PART p where NODE = 1 and exists "
                                                       "(select 1 from BOLT b where b.PART = p.PART) order by PART")))
            jobs << v.toInt();
        return jobs;
    }
    int jobByPicture(const char* picture)
    {
        return scalar(QStringLiteral("select PART from PART where NAME = ?"), {QString::fromLatin1(picture)});
    }

    // Every row of the tables a job lives in, sorted, as text.
    QStringList snapshot()
    {
        QStringList all;
        for (const char* table : {"BOLT", "BOLTS_POSITION", "AKTION", "ABLAUF", "AKTION_01", "AKTION_02",
                                  "TT_TASK_PARAMS", "TT_ACTION_PARAMS", "TT_JOB_PARAMS"}) {
            // Sorting makes comparisons independent of the database's row order, and the table
            // prefix keeps equal lines from different tables apart.
            QStringList lines = rows(QStringLiteral("select * from %1").arg(QLatin1String(table)));
            std::sort(lines.begin(), lines.end());
            for (const QString& line : lines)
                all << QLatin1String(table) + QLatin1Char(':') + line;
        }
        return all;
    }

    // The job's saved sequence without action ids: step, bolt, stage, VAR1, VAR2, name, description.
    QStringList sequenceOf(int part)
    {
        // AKTION ids are not selected, so sequences that differ only in their action ids compare
        // equal.
        QStringList lines = rows(QStringLiteral("select L.ABLAUF, A.BOLT, A.STEP, A.VAR1, A.VAR2, A.NAME, A.DESC "
                                                "from ABLAUF L join AKTION A on A.AKTION = L.AKTION "
                                                "join BOLT B on B.BOLT = A.BOLT where B.PART = ?"),
                                 {part});
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    QList<int> actionIdsOf(int part)
    {
        QList<int> ids;
        for (const QVariant& v : column(QStringLiteral("select A.AKTION from AKTION A join BOLT B on B.BOLT = A.BOLT "
                                                       "where B.PART = ? order by 1"),
                                        {part}))
            ids << v.toInt();
        return ids;
    }
    QStringList toolRowsOf(int part)
    {
        // Tool rows are reached through the VAR2 values of the part's actions.
        QStringList lines = rows(QStringLiteral("select T.VAR2, T.TOOL, T.PROGRAM, T.SEQ, T.BIT, T.STATION from AKTION_02 T "
                                                "where T.VAR2 in (select A.VAR2 from AKTION A join BOLT B on "
                                                "B.BOLT = A.BOLT where B.PART = ?)"),
                                 {part});
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    std::unique_ptr<JobModel> model;
    std::unique_ptr<tTighteningFrame> frame;
};
