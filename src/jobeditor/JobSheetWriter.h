#pragma once

#include "jobeditor/JobSheet.h"

#include <QList>
#include <QLocale>
#include <QPageLayout>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;

// Draws job sheets on a paged device (a PDF file or a printer), all text as text: per job
// a header (name, catalog paths, selecting families, save stamp, date printed, job
// properties), the picture with the bolt markers as the job editor draws them and each
// bolt's step numbers beside its marker, the table of steps in sequence order (continued on
// further pages with its header row again), then the task and action properties. Several
// jobs get a table of contents in front. Every page has a footer with its number.
class JobSheetWriter
{
public:
    // Letter where the locale's paper is Letter (the United States, Canada and the other
    // countries that use US measures), A4 everywhere else.
    static QPageSize::PageSizeId pageSizeFor(const QLocale& locale);
    // That page, landscape, with margins of 12 mm.
    static QPageLayout pageLayout(const QLocale& locale);

    // The captions of the table of steps, left to right.
    static QStringList stepColumns();

    struct Result
    {
        QList<int> firstPages; // the page (from 1) each sheet begins on
        int pageCount = 0;
    };
    // Draws the sheets, one after the other; a non-empty `contentsTitle` puts a table of
    // contents under that title in front. The device's page layout is used as it is set.
    static Result write(QPagedPaintDevice& device, const QList<JobSheet>& sheets,
                        const QString& contentsTitle = QString());
};
