#pragma once

#include "base/NumberEntry.h"
#include "jobeditor/OperationRow.h"

#include <QAbstractItemModel>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class RowSet;
class TextCodec;
struct tTightOperation;

// The operations of the open job, as the operations grid shows them: one row per
// operation with the columns below, and under each a detail row that stands for its
// level of tool rows. Also the list of operation names offered wherever an operation is
// chosen by name (an entry is found by its exact spelling first, then without regard to
// letter case).
//
// The commands change AKTION_01 at once through the target-values data set; what they
// must tell the person comes back as text, questions are asked by the caller.
class OperationList : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column {
        ButtonColumn,
        NameColumn,
        TMinColumn,
        TColumn,
        TMaxColumn,
        AMinColumn,
        AColumn,
        AMaxColumn,
        CheckColumn,
        NumberColumn,
        ColumnCount
    };

    explicit OperationList(QObject* parent = nullptr);
    ~OperationList() override;

    // The target-values data set (AKTION_01) new operations are appended to.
    void setTargetValues(RowSet* targetValues) { m_targetValues = targetValues; }
    // The station's code page, which names must fit.
    void setCodec(const TextCodec* codec) { m_codec = codec; }
    // The operation numbers the open job's steps use (a new operation never takes one).
    void setStepOperations(std::function<QSet<int>()> stepOperations) { m_stepOperations = std::move(stepOperations); }
    // Operation numbers that other jobs use: deleting such an operation removes it from
    // this job only, its stored row stays.
    void setSharedNumbers(const QSet<int>& numbers) { m_shared = numbers; }

    // --- rows
    int count() const { return int(m_rows.size()); }
    OperationRow& row(int index) const { return *m_rows.at(index); }
    // The first row with that number, -1 when none.
    int rowOfNumber(int number) const;
    // Appends a row as loading reads it (the name is not added to the names).
    OperationRow& appendRow(int number, const QString& name);
    void removeRow(int index);
    void clear();
    int focusedRow() const { return m_focused; }
    void setFocusedRow(int row);
    // Shows the tool level of `row` (and hides every other one when `only`).
    void setExpanded(int row, bool expanded);
    void collapseAll();
    // The detail row of an operation row, and the operation row of a detail row.
    QModelIndex detailIndex(int row) const;
    static bool isDetail(const QModelIndex& index);

    // --- names
    const QStringList& operationNames() const { return m_names; }
    void clearNames() { m_names.clear(); }
    void appendName(const QString& name) { m_names.append(name); }
    // Removes the entry of `name` (spelled so, else equal without regard to letter case).
    void removeName(const QString& name);
    // The old name's entry (found as removeName finds it) becomes the new one, or the new
    // one is appended; then namesChanged().
    void UpdateOperationName(const QString& newName, const QString& oldName);
    // The name of the first row with that number (the editor's text while it is edited
    // there); "" for 0 or less, an unknown number or an empty name.
    QString OperationText(int operation) const;
    // The number of the first row whose trimmed name equals `name` exactly; 0 when none.
    int FindOperationByName(const QString& name) const;
    // The text the name editor of `row` holds while it is open (the view tells).
    void setEditedName(int row, const QString& text);
    void clearEditedName() { m_editedRow = -1; }

    // --- commands
    // "new operation": a row named "Operation " and its position, an AKTION_01 row posted
    // at once, its first tool row; answers its index. Throws FbError, JobError.
    // The number comes from the database's generator; once that has passed the highest
    // number an operation can have, from the lowest number no operation, action or tool
    // row uses (numbers of stored rows never change).
    int newOperation();

    // What "delete operation" would do with the focused operation: the question to ask, or
    // the refusal to show, or nothing at all (no question and no refusal: stop).
    struct DeleteCheck
    {
        int row = -1;
        int toolRow = -1;
        QString question;
        QString refusal;
    };
    DeleteCheck checkDeleteOperation();
    // Deletes the checked tool row; the operation goes with its last one (AKTION_01 row,
    // grid row, name, and every step that used it). Throws FbError.
    void deleteOperation(const DeleteCheck& check);

    // "add rework" on the focused operation: answers the refusal, or "" when a second tool
    // row was appended.
    QString addRework();

    // An operation name entered in `row`: "" when taken, else the refusal's message.
    QString renameOperation(int row, const QString& text);

    // --- picks from the tools window (nothing happens for a pick of tool 0)
    // A tool picked for tool row `toolRow` of `row`: the row takes the tool, and the program
    // too when `withProgram` (a tool of a GWK type).
    void applyToolPick(int row, int toolRow, const tTightOperation& pick, bool withProgram);
    // A predefined operation picked for `row`. Its name is compared with the other rows'
    // names from top to bottom; at each one equal to it, `clash` is told the name and "_"
    // and the next value of the process-wide pick counter are appended, and the walk goes
    // on with the longer name. The row takes the name, targets, limits and check flag, its
    // first tool row the tool, program and socket; the steps of the operation show it anew
    // and the name list follows. Answers the name given. A name that the suffixes would make
    // longer than an operation name can be is refused: nothing changes, and `refusal` (when
    // given) tells why.
    QString applyOperationPick(int row, const tTightOperation& pick, const std::function<void(const QString&)>& clash,
                               QString* refusal = nullptr);
    // The last suffix the pick counter gave (0 before the first clash of the process).
    static int pickCounter() { return s_pickCounter; }

    // --- item model
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // An operation's name changed: its steps show it anew.
    void operationRenamed(int number);
    // An operation was deleted: its steps have none any more.
    void operationRemoved(int number);
    // The names changed: the task properties are shown anew.
    void namesChanged();
    void focusedRowChanged(int row);
    void expansionChanged(int row, bool expanded);
    // An entry in a cell was refused with this message.
    void entryRefused(const QString& message);

private:
    // The target or limit a column shows; none for other columns.
    static const double* targetOf(const OperationRow& op, int column);
    // How a target or limit typed into `column` is read.
    NumberEntry::Field targetField(int column) const;

    // The lowest operation number in use nowhere; throws JobError when there is none.
    int unusedNumber() const;

    std::vector<std::unique_ptr<OperationRow>> m_rows;
    QStringList m_names;
    RowSet* m_targetValues = nullptr;
    const TextCodec* m_codec = nullptr;
    std::function<QSet<int>()> m_stepOperations;
    QSet<int> m_shared;
    int m_focused = -1;
    int m_editedRow = -1;
    QString m_editedText;

    static int s_pickCounter;
};
