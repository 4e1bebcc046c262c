#pragma once

#include <QWidget>

class CellEditDelegate;
class Prompt;
class QAction;
class QMenu;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class RowSetModel;
class TDBModule;

// The family list of the Families tab: every family sorted by name in one editable
// column, the buttons "new family", "copy family", "delete family" and the family popup
// with the same commands (Ctrl+Insert, Ctrl+C, Ctrl+Delete, also while a name is edited).
// The family row focused here is the current row of qryFamily.
class FamilyListView : public QWidget
{
    Q_OBJECT
public:
    FamilyListView(TDBModule& db, Prompt& prompt, QWidget* parent = nullptr);

    int currentFamily() const;     // GENERIC of the focused family, 0 when none
    QString currentName() const;
    bool focusFamily(int generic); // false when it is not listed
    void focusFirst();
    void postPendingEdits();
    QTableView* view() const { return m_view; }

    void NewFamily();
    void CopyFamilyWithName();
    void DeleteFamily();

signals:
    // The focused family changed (0 and an empty name when none is focused).
    void familyChanged(int generic, const QString& name);
    // The focused family was renamed.
    void familyRenamed(const QString& name);

private:
    int sourceRow(int generic) const;
    void currentChanged();
    void updateCommands();

    TDBModule& m_db;
    Prompt& m_prompt;
    RowSetModel* m_model = nullptr;
    QSortFilterProxyModel* m_sorted = nullptr;
    QTableView* m_view = nullptr;
    CellEditDelegate* m_delegate = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_newAction = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QPushButton* m_newButton = nullptr;
    QPushButton* m_copyButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    int m_shownFamily = -1;
};
