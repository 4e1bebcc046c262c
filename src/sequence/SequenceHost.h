#pragma once

// Layer sequence: the tightening sequence of a job, its model (here) and its frame (ui/).
// Sits on station beside tools; the job editor above lends itself to the frame through
// SequenceHost.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What the sequence frame needs from the job editor that hosts it. The editor implements
// it; every call comes on the user-interface thread. A call may throw: the frame catches
// it where a view asks and reports the place with a short code (Err -n-).
class SequenceHost
{
public:
    virtual ~SequenceHost() = default;

    // --- the bolts of the open job
    // The bolt's number in the editor's bolt list (its SEQ); 0 when the list has no such bolt.
    virtual int BoltNumber(int bolt) const = 0;
    // The name in the bolt's record (the editor's bolt markers); nothing when the bolt has
    // no record.
    virtual std::optional<QString> boltName(int bolt) const = 0;
    // The ids of all bolt records, ascending.
    virtual QList<int> boltIds() const = 0;
    // Positions the editor's bolt data on the bolt; false when it cannot.
    virtual bool LocateBolt(int bolt) = 0;

    // --- the operations of the open job
    // The text of an operation in the "Operation" column ("" for 0 or an unknown number).
    virtual QString OperationText(int operation) const = 0;
    // The number of the operation with that name (letter case counts); 0 when none.
    virtual int FindOperationByName(const QString& name) const = 0;
    // The names offered when an operation is chosen by name, in list order.
    virtual QStringList operationNames() const = 0;

    // --- what the frame tells the editor
    // A step row of `bolt` took the focus from another row: the image shows the bolt selected.
    virtual void boltFocused(int bolt) = 0;
    // The description of the step row that took the focus, for the description memo.
    virtual void showActionDescription(const QString& text) = 0;
    // The bolt and stage of the step row that took the focus, for the action properties.
    virtual void ShowActionProperties(int bolt, int stage) = 0;
    // A command of the frame changed the sequence: the image shows step numbers anew.
    virtual void RedrawMarkers() = 0;
};
