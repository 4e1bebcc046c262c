#pragma once

#include <QHeaderView>

// The narrow row indicator left of a sequence column's rows: a small mark at the focused row.
class RowIndicator : public QHeaderView
{
    Q_OBJECT
public:
    static constexpr int width = 8;

    explicit RowIndicator(QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sizeHint() const override;
};
