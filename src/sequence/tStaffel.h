#pragma once

#include "sequence/SequenceStep.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVector>

class QItemSelectionModel;
class tTighteningFrame;

// One sequence column of the frame. It keeps its step rows in record order (the order in
// which they were loaded or added; saving walks them so) and shows them sorted by step
// number, rows of one number in record order. As an item model it presents the rows in
// that displayed order. The focused and selected rows live in its selection model, which
// the column's view shares: the commands act on exactly what the person sees.
//
// Rows with one step number form a group; a grouped row cannot be selected.
class tStaffel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { StepColumn, NColumn, BoltColumn, OperationColumn, StageColumn, DescriptionColumn, ColumnCount };
    // Every cell also answers these, so a delegate needs no other column.
    enum Role { StageRole = Qt::UserRole + 1, BoltRole, RecordRole };

    tStaffel(tTighteningFrame& owner, int slot);
    ~tStaffel() override;

    tTighteningFrame& owner() const { return m_owner; }
    // 0 for the left column, 1 for the parallel one.
    int slot() const { return m_slot; }

    // --- rows in record order
    int recordCount() const { return int(m_steps.size()); }
    const SequenceStep& record(int record) const;
    const QVector<SequenceStep>& records() const;
    // The record's step number (what record(record).step says, without the row).
    int stepOf(int record) const { return m_steps.at(record); }
    // Appends the row as it stands and answers its record index (loading a job uses it).
    // Throws OperationNumberError when the row's operation number does not fit.
    int append(const SequenceStep& row);
    int append(int step, int n, int bolt, int operation, int stage, const QByteArray& description);
    // Appends a row whose step number is above every other (it is displayed last).
    int appendLast(const SequenceStep& row);
    void remove(int record);
    void clear();
    void setOperation(int record, int operation); // throws OperationNumberError
    void setDescription(int record, const QByteArray& description);
    void setStepNumber(int record, int step);
    // Exchanges everything but the step number of two rows: they swap places in their step.
    void swapContents(int a, int b);
    // The row's "Operation" cell is shown anew (its operation's name changed).
    void refreshOperation(int record) { rowChanged(record, OperationColumn); }

    // --- step numbers
    int highestStep() const; // 0 for an empty column
    // The first row in record order of the bolt at the stage (Stage::Any: at any stage); -1.
    int findRecord(int bolt, int stage) const;
    bool hasPartner(int record) const;
    // The row of the record's group displayed highest (the record itself when it stands
    // highest); -1 when the record has no partner.
    int GroupLeader(int record) const;
    // Moves the record's whole step (its group too) to `newStep`; the steps in between
    // shift by one towards the old place.
    void MoveStep(int record, int newStep);
    // Every step number at or above `step` rises by one.
    void raiseStepsFrom(int step);
    // Every step number above `step` falls by one.
    void lowerStepsAbove(int step);

    // --- displayed order
    int positionOf(int record) const;
    int recordAt(int position) const;

    // --- focus and selection, shared with the view
    QItemSelectionModel* selectionModel() const { return m_selection; }
    int focusedRecord() const; // -1 when no row is focused
    QList<int> selectedRecords() const; // in displayed order, top to bottom
    // Clears the selection, focuses the record and selects it when it may be selected.
    void focusRecord(int record);
    // Exactly these records are selected (those that may be); the focus stays.
    void selectRecords(const QList<int>& records);
    // No row focused, none selected.
    void removeFocus();

    // --- item model
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Remembered
    {
        QModelIndexList indexes;
        QList<int> records;
        QList<int> columns;
    };
    // Step numbers change order: the views and the focus and selection follow the rows.
    Remembered beginStepChange();
    void endStepChange(const Remembered& remembered);
    void ensureOrder() const;
    int insertPosition(int step) const;
    int insertAt(int position, const SequenceStep& row);
    bool partnerAtPosition(int position) const;
    QVariant text(const SequenceStep& row, int column) const;
    void rowChanged(int record, int column);
    void stepColumnChanged();

    void removeRecordAt(int record);

    tTighteningFrame& m_owner;
    int m_slot;
    // The rows in record order. Step numbers, bolts and stages are also kept packed, each in
    // an array of its own, for the commands that walk every row; the step numbers live
    // there, and a row's `step` is brought up to date when the row is asked for.
    mutable QVector<SequenceStep> m_rows;
    QVector<int> m_steps;
    QVector<int> m_bolts;
    QVector<int> m_stages;
    mutable bool m_rowStepsStale = false;
    QItemSelectionModel* m_selection;
    // Displayed order, rebuilt when asked after a change: position -> record, record -> position.
    mutable QVector<int> m_order;
    mutable QVector<int> m_position;
    mutable bool m_orderValid = true;
};
