#pragma once

// Layer jobeditor: the modal job editor and its tool program picker. Sits below catalog,
// which opens jobs through it.

#include "jobeditor/JobError.h"
#include "jobeditor/JobView.h"

#include <QDialog>
#include <memory>

class BoltList;
class DescriptionMemo;
class ImagePanel;
class JobModel;
class JobRenumbering;
class JobUndoHistory;
class OperationsGrid;
class Prompt;
class PropertyView;
class QAction;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class StageLegend;
struct tTightOperation;
class TAblaufForm;
class TDBModule;
class TToolPrgForm;
struct JobProblem;
struct ProgramSettings;

// The job editor: the bolt list with the task properties on the left, the job's picture
// with a marker per bolt and the operations grid in the centre, the sequence frame with
// the action properties and description on the right. Modal; "save" validates and writes
// the job, "cancel" (and Esc, and the close box) rolls back everything the editor changed,
// after asking when anything was changed. Esc in a cell being edited only leaves the cell.
class TEditForm : public QDialog, private JobView
{
    Q_OBJECT
public:
    TEditForm(TDBModule& db, Prompt& prompt, const ProgramSettings& settings, QWidget* parent = nullptr);
    ~TEditForm() override;

    // Shows the editor modally for the job `part` named `name`. Answers 1 when the job
    // was saved, 2 when the editor was closed without saving, 7 when the job could not be
    // read (the error has been shown).
    int OpenJob(int part, const QString& name);
    // What OpenJob does before it shows the window: reads the job and readies every view.
    // On failure the error is shown, whatever the reading changed is rolled back, and the
    // answer is false.
    bool PrepareJob(int part, const QString& name);
    int openedPart() const { return m_part; }
    // The next job opened shows this bolt, or this row of its operations grid, focused (as
    // a refused save does); once.
    void setPlaceOnOpen(int bolt, int operationRow) { m_placeOnOpen = {QString(), operationRow, bolt}; }

    JobModel& model() const { return *m_model; }
    ImagePanel* imagePanel() const { return m_imagePanel; }
    BoltList* boltList() const { return m_boltList; }
    OperationsGrid* operationsGrid() const { return m_operationsGrid; }
    TAblaufForm* sequenceForm() const { return m_sequenceForm; }
    StageLegend* stageLegend() const { return m_stageLegend; }
    QComboBox* stageSelector() const { return m_stageSelector; }
    QPushButton* renumberButton() const { return m_renumberButton; }
    QLabel* renumberHint() const { return m_renumberHint; }
    JobRenumbering& renumbering() const { return *m_renumbering; }
    QFrame* jobPropertyPanel() const { return m_jobPanel; }
    QSplitter* centreSplitter() const { return m_centreSplitter; }

    // The window's commands, as its buttons run them.
    void saveClick();
    // "cancel": closes without saving, after asking when the job was changed.
    void cancelClick();
    void changeImageClick();
    void deleteTaskClick();
    void deleteAllClick();
    void newOperationClick();
    void deleteOperationClick();
    void addReworkClick();
    void editJobPropertiesClick();
    // Ctrl+S: as a click on "save" (the cell being edited is ended first).
    void saveKeyPressed();
    // The Delete key: the selected bolt goes, after asking. Not inside a cell being edited,
    // the operations grid or the sequence frame, which have rows of their own.
    void deleteKeyPressed();

    // The picker the "..." buttons of the operations grid open, whose tools window names
    // the tools and programs of the tool rows.
    void setToolPicker(TToolPrgForm* picker);
    TToolPrgForm* toolPicker() const { return m_picker; }
    // The "..." button of tool row `toolRow` of operation `row`: a tool (and, for a GWK tool,
    // its program) from the picker. `toolCell` is the row's "Tool" cell on the screen.
    void pickToolClick(int row, int toolRow, const QRect& toolCell);
    // The "..." button of operation `row`: a predefined operation from the picker.
    // `nameCell` is the row's "Operation" cell on the screen.
    void pickOperationClick(int row, const QRect& nameCell);
    // Runs the picker at `at` as one action of the planner's (TEditFormPicks.cpp).
    tTightOperation runPicker(const QPoint& at, int mode, int toolKind);

    // Undo and redo of the planner's changes to the job (TEditFormUndo.cpp): Ctrl+Z, Ctrl+Y.
    JobUndoHistory& history() const { return *m_history; }
    void undoClick();
    void redoClick();

    // Places the picture panel in the centre area (4:3, as large as fits) and redraws.
    void layoutImagePanel();

    // Whether anything of the job differs from what was opened.
    bool jobChanged();

public slots:
    void done(int result) override;
    // Esc outside a cell being edited, and the close box: as "cancel".
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<QObject> createMarker(tSST& record) override;
    void paintMarker(tSST& record, bool selected) override;

    QWidget* buildLeftColumn();
    QWidget* buildCentre();
    QWidget* buildRightColumn();
    void fillStageSelector();
    // Renumbering by clicks (TEditFormRenumber.cpp).
    QPushButton* buildRenumbering(QWidget* parent);
    void renumberClick();
    void renumberBackPressed();
    void renumberCancelPressed();
    void renumberFinishPressed();
    void showRenumbering();
    bool heldBackWhileRenumbering(QObject* watched, QEvent* event) const;
    void fitColumns();
    void buildShortcuts();
    void buildUndo(QHBoxLayout* buttons, QWidget* parent);
    void showUndoState();
    void showRestoredJob();
    void watchChanges(bool watch);
    // The bolt or operation a refused save's problem is about gets the focus.
    void focusProblem(const JobProblem& problem);
    // Asks before changed work is thrown away; true when the editor may close unsaved.
    bool discardConfirmed();

    TDBModule& m_db;
    Prompt& m_prompt;
    const ProgramSettings& m_settings;
    std::unique_ptr<JobModel> m_model;
    JobProblem m_placeOnOpen;
    int m_part = 0;
    bool m_open = false;
    QByteArray m_openedContent; // the job as it was opened (jobFingerprint)
    TToolPrgForm* m_picker = nullptr;
    bool m_toolsWrittenInJob = false; // the picker wrote tools while this job is open

    BoltList* m_boltList = nullptr;
    PropertyView* m_taskView = nullptr;
    QComboBox* m_stageSelector = nullptr;
    QWidget* m_leftColumn = nullptr;
    QWidget* m_centre = nullptr;
    QSplitter* m_centreSplitter = nullptr;
    QWidget* m_strip = nullptr;
    QWidget* m_imageArea = nullptr;
    ImagePanel* m_imagePanel = nullptr;
    QFrame* m_jobPanel = nullptr;
    OperationsGrid* m_operationsGrid = nullptr;
    QLineEdit* m_taskPrefix = nullptr;
    QHBoxLayout* m_prefixRow = nullptr;
    QHBoxLayout* m_renumberRow = nullptr;
    TAblaufForm* m_sequenceForm = nullptr;
    StageLegend* m_stageLegend = nullptr;
    PropertyView* m_actionView = nullptr;
    DescriptionMemo* m_description = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_deleteTaskButton = nullptr;
    JobRenumbering* m_renumbering = nullptr;
    QPushButton* m_renumberButton = nullptr;
    QLabel* m_renumberHint = nullptr;
    QList<QAction*> m_renumberKeys;
    std::unique_ptr<JobUndoHistory> m_history;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    QPushButton* m_undoButton = nullptr;
    QPushButton* m_redoButton = nullptr;
    QObject* m_changeWatch = nullptr;
    QList<QWidget*> m_waitWhileRenumbering;
};
