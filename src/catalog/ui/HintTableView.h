#pragma once

#include <QTableView>

// A grid that shows a hint text in place of its rows while it has none.
class HintTableView : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;
    void setEmptyText(const QString& text);
    const QString& emptyText() const { return m_emptyText; }
    // Paints `text` over the empty viewport of any item view (also trees).
    static void paintEmptyText(QAbstractItemView& view, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_emptyText;
};
