/*
 * A sunken frame holds a raised header strip and one StaffelView per sequence slot, slot 0 and
 * slot 1. It follows the tTighteningFrame's signals to create a view when a sequence is created
 * and delete it before the sequence goes. layoutColumns places the header at the top of the
 * contents and the columns side by side below it, and it runs again on each resize or added
 * column.
 */
#include "sequence/ui/TighteningFramePanel.h"

#include "base/ui/Palette.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"

#include <QPainter>

TighteningFramePanel::TighteningFramePanel(tTighteningFrame& frame, const StageStyles& styles,
                                           StaffelView::MouseHandler& handler, QWidget* parent)
    : QFrame(parent), m_styles(styles), m_handler(handler), m_header(new QFrame(this))
{
    setObjectName(QStringLiteral("sequencePanel"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);

    m_header->setObjectName(QStringLiteral("sequenceHeader"));
    m_header->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_header->setLineWidth(1);
    m_header->setAutoFillBackground(true);

    addColumn(&frame.left());
    connect(&frame, &tTighteningFrame::sequenceCreated, this, &TighteningFramePanel::addColumn);
    connect(&frame, &tTighteningFrame::sequenceAboutToBeDeleted, this, &TighteningFramePanel::removeColumn);
}

StaffelView* TighteningFramePanel::view(int slot) const
{
    // Any slot other than 0 or 1 gives null without touching the array.
    return slot == 0 || slot == 1 ? m_views[slot] : nullptr;
}

StaffelView* TighteningFramePanel::viewOf(const tStaffel* column) const
{
    for (StaffelView* view : m_views) {
        if (view && &view->column() == column)
            return view;
    }
    return nullptr;
}

void TighteningFramePanel::addColumn(tStaffel* column)
{
    auto* view = new StaffelView(*column, m_styles, m_handler, this);
    // The column's slot is the array index; the new view is laid out before it is shown.
    m_views[column->slot()] = view;
    layoutColumns();
    view->show();
}

void TighteningFramePanel::removeColumn(tStaffel* column)
{
    StaffelView* view = viewOf(column);
    if (!view)
        return;
    m_views[column->slot()] = nullptr;
    // Runs on sequenceAboutToBeDeleted, so the view is gone before the model it shows.
    delete view;
}

// The panel's own colour shows between and beside the columns; the children keep the
// ordinary palette.
void TighteningFramePanel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::sequenceFrame());
    // The painter ends before QFrame paints, so the border is drawn over the fill.
    painter.end();
    QFrame::paintEvent(event);
}

void TighteningFramePanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    layoutColumns();
}

// Every column is as high as the panel leaves below the header; the parallel column thus
// starts with the left one's height.
void TighteningFramePanel::layoutColumns()
{
    const QRect inside = contentsRect();
    m_header->setGeometry(inside.left(), inside.top(), inside.width(), headerHeight);
    // Example: with a 1-pixel frame line, a 200-pixel panel has 198 pixels of contents, and each
    // column gets 198 minus headerHeight, never below 0.
    const int height = std::max(0, inside.height() - headerHeight);
    for (int slot = 0; slot < 2; ++slot) {
        if (m_views[slot])
            m_views[slot]->setGeometry(inside.left() + slot * columnSpacing, inside.top() + headerHeight,
                                       StaffelView::gridWidth, height);
    }
}
