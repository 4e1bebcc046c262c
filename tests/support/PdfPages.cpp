/*
 * Loads a PDF through Poppler and answers each question by fetching a page object per call. An
 * unreadable or locked file leaves no document; only isValid() and count() check for that. The
 * other calls need a valid document and a page index below count().
 */
#include "PdfPages.h"

#include <poppler-qt6.h>

#include <algorithm>

PdfPages::PdfPages(const QString& path) : m_document(Poppler::Document::load(path))
{
    // A locked document is dropped, so isValid() reports it as false, just like a file that failed
    // to load.
    if (m_document && m_document->isLocked())
        m_document.reset();
}

PdfPages::~PdfPages() = default;

int PdfPages::count() const
{
    return m_document ? m_document->numPages() : 0;
}

QSizeF PdfPages::pageSize(int page) const
{
    return m_document->page(page)->pageSizeF();
}

QString PdfPages::text(int page) const
{
    return m_document->page(page)->text(QRectF());
}

QString PdfPages::text(int page, const QRectF& points) const
{
    return m_document->page(page)->text(points);
}

QList<PdfPages::Word> PdfPages::words(int page) const
{
    QList<Word> words;
    for (const auto& box : m_document->page(page)->textList())
        words.append({box->text(), box->boundingBox()});
    return words;
}

QStringList PdfPages::lines(int page) const
{
    QList<Word> all = words(page);
    // Sorting by vertical centre first puts the words of one line next to each other before
    // grouping.
    std::sort(all.begin(), all.end(), [](const Word& a, const Word& b) {
        return a.box.center().y() != b.box.center().y() ? a.box.center().y() < b.box.center().y()
                                                        : a.box.left() < b.box.left();
    });
    QList<QList<Word>> grouped;
    for (const Word& w : all) {
        if (!grouped.isEmpty()) {
            const QRectF& last = grouped.last().first().box;
            // A word joins the current line when its centre lies within 0.4 of the height of the
            // line's first word: for a first word 10 points high, centres less than 4 points apart
            // share a line.
            if (std::abs(last.center().y() - w.box.center().y()) < last.height() * 0.4) {
                grouped.last().append(w);
                continue;
            }
        }
        grouped.append({w});
    }
    QStringList lines;
    for (QList<Word>& line : grouped) {
        // Each line is sorted again by left edge, since small centre differences within a line can
        // spoil the order from the first sort.
        std::sort(line.begin(), line.end(), [](const Word& a, const Word& b) { return a.box.left() < b.box.left(); });
        QStringList texts;
        for (const Word& w : line)
            texts << w.text;
        lines << texts.join(QLatin1Char(' '));
    }
    return lines;
}

QImage PdfPages::render(int page, double dpi) const
{
    auto p = m_document->page(page);
    // The same dpi applies to both axes; at 72 dpi one pixel is one point.
    return p->renderToImage(dpi, dpi);
}
