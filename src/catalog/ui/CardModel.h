#pragma once

#include "firebird/RowSet.h"
#include "firebird/RowSetModel.h"

#include <functional>
#include <QHash>
#include <QTime>

// The cards of one catalog level: the level query (qryPart) as a list for the card view.
// The view shows the name column (SHORT, the only editable one); every index of a row also
// answers the roles below, so a delegate needs no other column.
class CardModel : public RowSetModel
{
    Q_OBJECT
public:
    enum Role {
        PartRole = Qt::UserRole + 1, // PART id
        SeqRole,                     // SEQ of the link
        NodeRole,                    // NODE as stored (null when empty)
        IsJobRole,                   // NODE != 0; an empty NODE counts as a job
        TypRole,                     // "selectable" of the link
        ExtendedRole,                // "total processing"
        SavedRole                    // when the job was last saved in the editor (a QTime, or none)
    };

    explicit CardModel(RowSet* level, QObject* parent = nullptr);

    // The column the card view shows and edits.
    int nameColumn() const { return m_nameColumn; }
    // The row of the card whose SEQ is `seq`, or -1.
    int rowOfSeq(int seq) const;
    int rowOfPart(int part) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // A name entered in a card goes to the rename command when one is set (it answers
    // whether the entry was renamed); without one the level query takes it.
    using Rename = std::function<bool(int part, const QString& name)>;
    void setRename(Rename rename) { m_rename = std::move(rename); }
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // The level reads the rows beyond its first screen by itself (RowSet::openFirstRows):
    // the view never asks for them.
    bool canFetchMore(const QModelIndex&) const override { return false; }

    // The job `part` was saved in the job editor at `at`: its card says so (until another
    // database is opened).
    void markSaved(int part, const QTime& at);
    void forgetSaved() { m_saved.clear(); }

private:
    Rename m_rename;
    QHash<int, QTime> m_saved;
    int m_nameColumn = 0;
};
