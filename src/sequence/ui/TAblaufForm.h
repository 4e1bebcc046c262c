#pragma once

#include "sequence/tStaffel.h" // QPointer<tStaffel> needs the complete type
#include "sequence/ui/StageStyles.h"
#include "sequence/ui/StaffelView.h"
#include "sequence/ui/StepDrag.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>

class Prompt;
class QAction;
class QFrame;
class QMenu;
class SequenceHost;
class TighteningFramePanel;
class tTighteningFrame;
struct ProgramSettings;

// The borderless form that hosts the sequence frame inside the job editor's sequence
// panel: the frame panel at its top, as high as the frame asks (never higher than the
// form), the stage colours, the menus and what the mouse does in the columns.
//
// Menus: a right click on the frame's header opens the frame menu ("create a parallel
// sequence", "delete right sequence"); another button than the left one on a row opens the
// row menu, or the selection menu when two or more rows are selected, both with "add
// operation", "add pre-torque", "add check torque" (only where check torque is configured)
// and "delete", each shown where the stage of the selection allows it.
class TAblaufForm : public QWidget, private StaffelView::MouseHandler
{
    Q_OBJECT
public:
    TAblaufForm(SequenceHost& host, Prompt& prompt, const ProgramSettings& settings, QWidget* parent = nullptr);
    ~TAblaufForm() override;

    tTighteningFrame& frame() const { return *m_frame; }
    // Applies a height: the frame asks for at least 56 pixels, the panel gets at most the
    // form's height, the columns what the panel leaves below its header.
    void SetFrameHeight(int pixels);

    const StageStyles& styles() const { return m_styles; }
    TighteningFramePanel* panel() const { return m_panel; }
    QFrame* header() const;
    StaffelView* view(int slot) const;
    QMenu* frameMenu() const { return m_frameMenu; }
    QMenu* rowMenu() const { return m_rowMenu.menu; }
    QMenu* selectionMenu() const { return m_selectionMenu.menu; }
    // The column the open row menu acts on (none once its command has run).
    tStaffel* commandSequence() const { return m_commandSequence; }
    bool dragPending() const { return m_drag.pending(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RowMenu
    {
        QMenu* menu = nullptr;
        QMenu* operations = nullptr;
        QAction* addOperation = nullptr;
        QAction* addPreTorque = nullptr;
        QAction* addCheckTorque = nullptr;
        QAction* deleteSteps = nullptr;
    };

    void columnPressed(StaffelView& view, QMouseEvent* event) override;
    bool columnMoved(StaffelView& view, QMouseEvent* event) override;
    void columnReleased(StaffelView& view, QMouseEvent* event) override;

    RowMenu buildRowMenu(const QString& name);
    void fillOperations(const RowMenu& rowMenu);
    void openRowMenu(tStaffel& column, const QPoint& globalPos);
    void addOperationChosen(const QAction* item);
    void addStageChosen(int stage);
    void deleteChosen();
    // Runs a command; what it throws is shown.
    void runCommand(const std::function<void()>& command);
    void applyHeight(int pixels);
    void reportFailure(int code);
    void sequenceChanged() { m_reported.clear(); }
    void watchChanges(tStaffel* column);

    SequenceHost& m_host;
    Prompt& m_prompt;
    bool m_checkTorque;
    StageStyles m_styles;
    tTighteningFrame* m_frame;
    TighteningFramePanel* m_panel;
    QMenu* m_frameMenu;
    RowMenu m_rowMenu;
    RowMenu m_selectionMenu;
    QPointer<tStaffel> m_hitSequence;
    QPointer<tStaffel> m_commandSequence;
    StepDrag m_drag;
    // Failures of painting a cell are shown once until the sequence changes.
    QSet<int> m_reported;
};
