#pragma once

#include "jobeditor/StationCheck.h"

#include <QDialog>

class QLabel;
class QTreeWidget;

// The result of the station check: one list grouped by kind. A double-click on a finding
// asks for its place: the job editor on its job (and bolt or operation), the family, or the
// tool.
class StationCheckWindow : public QDialog
{
    Q_OBJECT
public:
    explicit StationCheckWindow(QWidget* parent = nullptr);

    void showItems(const QList<StationCheck::Item>& items);
    const QList<StationCheck::Item>& items() const { return m_items; }
    QTreeWidget* list() const { return m_list; }

signals:
    void placeRequested(const StationCheck::Item& item);

private:
    QLabel* m_summary = nullptr;
    QTreeWidget* m_list = nullptr;
    QList<StationCheck::Item> m_items;
};
