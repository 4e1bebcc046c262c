#pragma once

#include "sequence/ui/StaffelView.h"

#include <QFrame>

class tStaffel;
class tTighteningFrame;

// The frame's panel: a 15-pixel header strip (a right click on it opens the frame menu)
// over the sequence columns, each 260 pixels wide and 262 apart, as high as the panel
// leaves below the header. Columns come and go with the frame's sequences.
class TighteningFramePanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int headerHeight = 15;
    static constexpr int columnSpacing = 262;

    TighteningFramePanel(tTighteningFrame& frame, const StageStyles& styles, StaffelView::MouseHandler& handler,
                         QWidget* parent = nullptr);

    QFrame* header() const { return m_header; }
    StaffelView* view(int slot) const;
    StaffelView* viewOf(const tStaffel* column) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void addColumn(tStaffel* column);
    void removeColumn(tStaffel* column);
    void layoutColumns();

    const StageStyles& m_styles;
    StaffelView::MouseHandler& m_handler;
    QFrame* m_header;
    StaffelView* m_views[2] = {nullptr, nullptr};
};
