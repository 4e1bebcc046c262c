#pragma once

#include "catalog/ui/CopyGroupModel.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;
class QTableView;
class TDBModule;
class TNameDialogForm;

// The copy dialog: copies a group member by member. For each direct member of the source
// the user decides whether the new group lists it ("accept") and, for a job, whether the
// new group gets a copy under a new name ("copy") instead of the job itself.
class TCopyGroupForm : public QDialog
{
    Q_OBJECT
public:
    explicit TCopyGroupForm(QWidget* parent = nullptr);

    // The session and the name dialog the copy works with.
    void setContext(TDBModule* db, TNameDialogForm* names);

    // Shows the dialog for `source` and answers the new group's id, or 0 when nothing was
    // created (cancelled, or the members could not be read).
    int CopyGroupWithDialog(int source, const QString& sourceName, const QString& newName);

    // What the last copy made by the dialog was made of: the new group's name and the rows
    // as they were chosen. A redo makes the same copy again without the dialog.
    struct Plan
    {
        QString name;
        QList<CopyGroupModel::Row> rows;
    };
    const Plan& lastPlan() const { return m_plan; }
    // Makes the copy of a plan: the new group with its members (copies where chosen) and
    // its picture; answers the new group's id. Throws FbError (the half-made group goes).
    static int CreateGroupCopy(TDBModule& db, const Plan& plan);

    CopyGroupModel* model() const { return m_model; }
    QTableView* grid() const { return m_grid; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void createCopyClick();
    bool fillGrid(int source);

    TDBModule* m_db = nullptr;
    TNameDialogForm* m_names = nullptr;
    CopyGroupModel* m_model = nullptr;
    QLineEdit* m_sourceName = nullptr;
    QLineEdit* m_newName = nullptr;
    QTableView* m_grid = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_cancel = nullptr;
    int m_result = 0;
    Plan m_plan;
};
