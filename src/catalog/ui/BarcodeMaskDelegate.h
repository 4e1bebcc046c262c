#pragma once

#include <QFont>
#include <QStyledItemDelegate>

// Draws the first column of the barcode test list in a fixed-pitch font, so that every
// mask stands character under character beneath the scanned code; the wildcards of a
// mask are drawn faint, the characters that had to match as they are. Rows that are not
// a code or a mask are drawn as usual.
class BarcodeMaskDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    BarcodeMaskDelegate(const QFont& fixed, QObject* parent = nullptr);

    // The column width that shows `text` whole.
    int widthFor(const QString& text) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool isMaskRow(const QModelIndex& index) const;

    QFont m_fixed;
};
