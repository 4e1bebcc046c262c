#pragma once

#include <QPoint>
#include <QWidget>

class NodeColourModel;
class Prompt;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;
class TDBModule;

// The "Job catalog" list of the Families tab: the entries of the front level of
// catalogLevels (qryOberGruppe) under a caption row, names in the group or job colour.
// A double-click on a group row or the caption row descends, the up button ascends; a
// press on an entry row (never the caption row) starts a drag towards the family content.
class CatalogListView : public QWidget
{
    Q_OBJECT
public:
    CatalogListView(TDBModule& db, Prompt& prompt, QWidget* parent = nullptr);

    // Lists the front level of catalogLevels again.
    void reload();
    void descend();
    void ascend();
    // The focused entry row as (PART, NODE, SHORT); false for the caption row or no row.
    bool focusedEntry(int& part, QString& name) const;
    bool focusPart(int part);
    QTableView* view() const { return m_view; }
    QToolButton* upButton() const { return m_up; }

signals:
    void addRequested();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void currentChanged();

    TDBModule& m_db;
    Prompt& m_prompt;
    NodeColourModel* m_model = nullptr;
    QTableView* m_view = nullptr;
    QToolButton* m_up = nullptr;
    QPushButton* m_add = nullptr;
    QMenu* m_popup = nullptr;
    int m_focusedPart = 0;
    bool m_dragPending = false;
    QPoint m_pressPoint;
    int m_pressPart = 0;
};
