#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>

namespace Poppler {
class Document;
}

// A PDF file read back as a reader sees it (Debian's poppler): the words of each page with
// their boxes in points, the page's text, and the page drawn as a picture.
class PdfPages
{
public:
    explicit PdfPages(const QString& path);
    ~PdfPages();

    bool isValid() const { return m_document != nullptr; }
    int count() const;
    QSizeF pageSize(int page) const; // points
    QString text(int page) const;
    QString text(int page, const QRectF& points) const;

    struct Word
    {
        QString text;
        QRectF box; // points
    };
    QList<Word> words(int page) const;
    // The page's lines: its words by their vertical middle, each line left to right.
    QStringList lines(int page) const;
    QImage render(int page, double dpi) const;

private:
    std::unique_ptr<Poppler::Document> m_document;
};
