#pragma once

#include "tools/tTightOperation.h"

#include <QDialog>
#include <QPointer>

class Prompt;
class QPushButton;
class TToolsForm;
class ToolsWindowLoan;

// The tool program picker: a window that borrows the tools window while the person
// picks a tool (and, for a GWK tool, its program) for a tool row, or a predefined
// tightening operation for an operation row. Made once when the program starts; the tools
// window is lent to it only while it is shown and always given back.
//
// "accept" takes the pick from the tools window, "cancel" (and Esc) picks nothing; a double
// click on a tool (tool pick) or an operation (operation pick) accepts too.
//
// It opens wide enough for the tool list and the grid beside it to show every column (at
// least 930 x 454, at most the screen) and can be made larger or smaller down to its least
// size; the lists grow with it. A size the person gave it is kept for the next opening.
class TToolPrgForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int pickerWidth = 930;
    static constexpr int pickerHeight = 454;
    static constexpr int leastWidth = 600;
    static constexpr int leastHeight = 320;
    static constexpr int buttonStripHeight = 36;
    // The slot of the program's cursors that holds the "drop to remove" cursor.
    static constexpr int rausCursorSlot = 33;

    explicit TToolPrgForm(Prompt& prompt, QWidget* parent = nullptr);
    ~TToolPrgForm() override;

    // The tools window the picker lends (the one of the Tools tab).
    void setToolsForm(TToolsForm* tools);
    TToolsForm* toolsForm() const;

    // Shows the picker modally at the screen point (x, y) - moved as far as needed to lie
    // on the screen there - with the tools window inside it, in pick mode `kind` (1: a tool
    // and program, 2: a predefined operation) with the operation type filter `filter`, and
    // answers what was picked (tool 0: nothing).
    tTightOperation RunPicker(int x, int y, int kind, int filter);
    // The size the picker opens with: the one the person last gave it, else the size at
    // which the tools window shows its columns (not below 930 x 454).
    QSize openingSize() const;
    // Where the picker of `size` opens for a cell, on the screen area `screen` (both in
    // screen coordinates): below the cell at its left edge, or above it when it would not
    // fit below and fits above; then moved into the screen area, and on an area smaller
    // than the picker made as small as the area.
    static QRect PickerGeometry(const QRect& cell, const QRect& screen, QSize size = QSize(pickerWidth, pickerHeight));
    // The rectangle `place` moved, and where it is larger shrunk, to lie inside `screen`.
    static QRect InsideScreen(const QRect& place, const QRect& screen);

    QPushButton* acceptButton() const { return m_accept; }
    QPushButton* cancelButton() const { return m_cancel; }

    void acceptClick();
    void cancelClick();

public slots:
    void reject() override;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void place(int x, int y);

    Prompt& m_prompt;
    QPointer<TToolsForm> m_tools;
    ToolsWindowLoan* m_loan = nullptr;
    tTightOperation m_record;
    QWidget* m_area = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_cancel = nullptr;
    QSize m_chosenSize;   // given by the person; invalid until then
    QSize m_placedSize;   // the size the picker was opened with
};
