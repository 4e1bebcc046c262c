#pragma once

#include "firebird/TextCodec.h"
#include "sequence/BoltSteps.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>

class SequenceHost;
class tStaffel;

// The tightening sequence of the job being edited: the left sequence column, which is
// saved, and optionally a parallel one, a working copy that is never saved but receives
// every step added later. The frame also follows which step row has the focus and tells
// the editor about it.
//
// Kept by every operation: a bolt has at most one row per stage in a column; the step
// numbers of a column without groups run from 1 without gaps; `height` follows the rows
// of the left column: 56 pixels for none or one, 18 more for each further row.
class tTighteningFrame : public QObject
{
    Q_OBJECT
public:
    static constexpr int minimumHeight = 56;
    static constexpr int rowHeight = 18;

    // Places where a view's question failed; shown as "Err -n-".
    enum Failure {
        FailedColour = 1,        // the colour of a "Task seq." cell
        FailedBoltLabel = 2,     // the "Task seq." text
        FailedOperationText = 3, // the "Operation" text
        FailedNumber = 4,        // the "N" text
        FailedSelectable = 5,    // whether a row may be selected
        FailedFocusChange = 6,   // handling a focus change
        BoltNotLocated = 8       // the focused row's bolt cannot be positioned in the bolt data
    };

    struct FocusedStep
    {
        int bolt = -1;
        int stage = -1;
    };

    // `codePage` reads descriptions stored without the UTF-8 mark.
    explicit tTighteningFrame(SequenceHost& host, const QString& codePage = QStringLiteral("windows-1252"),
                              QObject* parent = nullptr);
    ~tTighteningFrame() override;

    SequenceHost& host() const { return m_host; }
    // Slot 0 is the left column (always there), slot 1 the parallel one or nullptr.
    tStaffel* sequence(int slot) const;
    tStaffel& left() const { return *m_sequences[0]; }
    int sequenceCount() const { return m_sequences[1] ? 2 : 1; }

    // The height the frame asks for; never below 56.
    int height() const { return m_height; }
    void setHeight(int pixels);
    // 38 + 18 x rows, at least 56.
    static int heightFor(int rows);

    // Adds the bolt's row of that stage at the end of the left column (and of the parallel
    // one) or finds the existing one in the left column; -1 for a stage outside -1..1, and
    // -1 without a change when a column has no step number left above its highest.
    // Answers the row of the parallel column when there is one, else that of the left.
    int AddStep(int bolt, int stage);
    // Whether every column has `count` step numbers left above its highest one.
    bool canAddSteps(int count) const;
    // A step of the stage for every bolt of the job, ascending by bolt id; then the image.
    void addAllClick(int stage);
    // Removes the bolt's row of that stage from every column, Stage::Any: all of its rows.
    void RemoveBoltSteps(int bolt, int stage);
    int GroupLeader(const tStaffel& sequence, int record) const;
    void MoveStep(tStaffel& sequence, int record, int newStep);
    // The bolt's steps and their operations in the left column; a later row of a stage
    // wins over an earlier one.
    BoltSteps BoltStepNumbers(int bolt) const;
    // Every row using the operation gets none (when an operation is deleted); 0 or less
    // does nothing.
    void ClearOperationInSteps(int operation);
    // Every row using the operation shows its text anew (after its name changed).
    void RefreshOperationInSteps(int operation);
    // Focuses the bolt's next row after the focused one, wrapping to the top; the first
    // column with a row of the bolt takes it, the others lose their focus.
    bool FocusBoltStep(int bolt);
    FocusedStep FocusedBoltAndStage() const { return {m_focusedBolt, m_focusedStage}; }
    // Stores the text as the description of the row focused last.
    void SetFocusedDescription(const QString& text);
    // Creates the parallel column as a copy of the left one (not its N and descriptions).
    void createalternativeTool1Click();
    // Removes the parallel column with its rows.
    void deletealternativeAblaufClick();
    // Empties every column (loading a job, deleting all bolts); the height becomes 56.
    void clearSequences();

    // --- the row focused last
    int focusedBolt() const { return m_focusedBolt; }
    int focusedStage() const { return m_focusedStage; }
    tStaffel* focusedSequence() const { return m_focusedSequence; }
    int focusedRecord() const; // -1 when none (also when that row is gone)

    QString decodeDescription(const QByteArray& stored) const;
    // A view's question failed at the place `code`.
    void reportDisplayFailure(int code) { emit displayFailed(code); }

signals:
    void heightChanged(int height);
    void sequenceCreated(tStaffel* sequence);
    void sequenceAboutToBeDeleted(tStaffel* sequence);
    void displayFailed(int code);

private:
    void watchFocus(tStaffel& sequence);
    void focusChanged(tStaffel& sequence, const QModelIndex& current);

    SequenceHost& m_host;
    TextCodec m_codePage;
    tStaffel* m_sequences[2] = {nullptr, nullptr};
    int m_height = minimumHeight;
    int m_focusedBolt = -1;
    int m_focusedStage = -1;
    QPointer<tStaffel> m_focusedSequence;
    QPersistentModelIndex m_focusedRow;
};
