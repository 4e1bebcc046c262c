#pragma once

#include "unit/CatalogFixture.h"

#include "jobeditor/JobModel.h"
#include "jobeditor/ui/ImagePanel.h"
#include "jobeditor/ui/MarkerControl.h"
#include "jobeditor/ui/TEditForm.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"

#include <QApplication>
#include <QTest>
#include <memory>

// The job editor window on a copy of the demo database, shown without its modal loop:
// a job is prepared as OpenJob does and the window shown; closing it ends the job.
class JobEditorTest : public CatalogTest
{
public:
    void SetUp() override
    {
        settings.NACHANZUG = true;
        settings.taskPropertyNames = {{QStringLiteral("schraube"), 1}};
        settings.actionPropertyNames = {{QStringLiteral("hinweis"), 1}};
        settings.jobPropertyNames = {{QStringLiteral("taktzeit"), 3}, {QStringLiteral("zeichnungsnr"), 1}};
        CatalogTest::SetUp();
        ASSERT_TRUE(open(copyOf(QStringLiteral("demo.fdb"))));
        prompt.clear();
        editor = std::make_unique<TEditForm>(*db, prompt, settings);
    }

    void TearDown() override
    {
        if (editor && editor->isVisible())
            editor->done(2);
        editor.reset();
        CatalogTest::TearDown();
    }

    // Prepares and shows the job; the picture panel is then made exactly `box` large.
    void openJob(int part, const QSize& box = QSize(600, 450))
    {
        ASSERT_TRUE(editor->PrepareJob(part, QStringLiteral("job %1").arg(part)));
        editor->show();
        QApplication::processEvents();
        panel().setGeometry(QRect(QPoint(0, 0), box));
        model().RedrawMarkers();
    }
    int jobByPicture(const char* picture)
    {
        return scalar(QStringLiteral("select PART from PART where NAME = ?"), {QString::fromLatin1(picture)});
    }

    JobModel& model() { return editor->model(); }
    ImagePanel& panel() { return *editor->imagePanel(); }
    tStaffel& left() { return model().frame().left(); }
    tSST& recordAt(int index)
    {
        auto it = model().boltMarkers().begin();
        std::advance(it, index);
        return *it->second;
    }
    MarkerControl& marker(const tSST& record) { return *qobject_cast<MarkerControl*>(record.image.get()); }
    QPoint centreOf(const tSST& record) { return marker(record).geometry().center(); }

    std::unique_ptr<TEditForm> editor;
};
