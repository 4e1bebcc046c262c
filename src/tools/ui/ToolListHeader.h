#pragma once

#include <QHeaderView>

// The header of a tool list: one line of captions. The header asks every section for its
// size whenever a width changed; a tool type can have many parameter columns, so the size
// of a section is its width and the height of a caption line, measured once.
class ToolListHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit ToolListHeader(QWidget* parent = nullptr) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void changeEvent(QEvent* event) override;

private:
    mutable int m_lineHeight = -1;
};
