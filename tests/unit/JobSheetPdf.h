#pragma once

#include "PdfPages.h"

#include "jobeditor/JobSheetWriter.h"

#include <QPdfWriter>
#include <QRegularExpression>
#include <algorithm>

// Reading the table of steps back from a job sheet's PDF: the columns are where the header
// row's captions begin, a row begins at a number in the step column and reaches to the next
// one (or to the next other text in that column: a heading, the footer).
namespace JobSheetPdf {

inline QString simplified(const QString& text)
{
    return text.simplified();
}

// Writes the sheets to `path` on an A4 page; answers the writer's result.
inline JobSheetWriter::Result write(const QString& path, const QList<JobSheet>& sheets, const QString& contents = QString())
{
    QPdfWriter writer(path);
    writer.setPageLayout(JobSheetWriter::pageLayout(QLocale(QLocale::German, QLocale::Germany)));
    return JobSheetWriter::write(writer, sheets, contents);
}

struct TableRow
{
    int page = 0;
    QStringList cells;
};

// The left edges of the header row's columns on the page (empty when the page has none).
inline QList<double> columnEdges(const PdfPages& pdf, int page)
{
    const QStringList captions = JobSheetWriter::stepColumns();
    const QList<PdfPages::Word> words = pdf.words(page);
    for (const PdfPages::Word& first : words) {
        if (first.text != captions.first().section(QLatin1Char(' '), 0, 0))
            continue;
        QList<double> edges;
        for (const QString& caption : captions) {
            const QString word = caption.section(QLatin1Char(' '), 0, 0);
            double found = -1;
            for (const PdfPages::Word& w : words)
                if (w.text == word && std::abs(w.box.center().y() - first.box.center().y()) < first.box.height() / 2
                    && w.box.left() >= (edges.isEmpty() ? first.box.left() - 0.1 : edges.last()))
                    if (found < 0 || w.box.left() < found)
                        found = w.box.left();
            if (found < 0)
                break;
            edges << found;
        }
        if (edges.size() == captions.size()) {
            edges << pdf.pageSize(page).width();
            // The header's baseline: rows lie below it.
            edges.prepend(first.box.bottom());
            return edges;
        }
    }
    return {};
}

// Every row of the step tables of the document, page by page. A word belongs to the cell
// its middle lies in; a cell's words are read line by line.
inline QList<TableRow> stepRows(const PdfPages& pdf)
{
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    QList<TableRow> rows;
    for (int page = 0; page < pdf.count(); ++page) {
        QList<double> edges = columnEdges(pdf, page);
        if (edges.isEmpty())
            continue;
        const double headerBottom = edges.takeFirst();
        QList<PdfPages::Word> below;
        for (const PdfPages::Word& w : pdf.words(page))
            if (w.box.top() > headerBottom)
                below << w;
        std::sort(below.begin(), below.end(), [](const PdfPages::Word& a, const PdfPages::Word& b) {
            return a.box.top() != b.box.top() ? a.box.top() < b.box.top() : a.box.left() < b.box.left();
        });
        QList<PdfPages::Word> first;
        for (const PdfPages::Word& w : below)
            if (w.box.left() < edges[1])
                first << w;
        for (int i = 0; i < first.size(); ++i) {
            if (!number.match(first[i].text).hasMatch())
                break; // a heading or the footer: the table ends
            const double top = first[i].box.top() - 0.5;
            const double bottom = i + 1 < first.size() ? first[i + 1].box.top() - 0.5 : pdf.pageSize(page).height();
            TableRow row{page, {}};
            for (int c = 0; c + 1 < edges.size(); ++c) {
                QStringList words;
                for (const PdfPages::Word& w : below) {
                    const QPointF middle = w.box.center();
                    if (middle.y() > top && middle.y() < bottom && middle.x() >= edges[c] - 0.5
                        && middle.x() < edges[c + 1] - 0.5)
                        words << w.text;
                }
                row.cells << words.join(QLatin1Char(' '));
            }
            rows << row;
        }
    }
    return rows;
}

} // namespace JobSheetPdf
