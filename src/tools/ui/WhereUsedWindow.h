#pragma once

#include "tools/ToolUsage.h"

#include <QDialog>
#include <functional>

class QLabel;
class QTreeWidget;

// "where used": every step that uses a tool or a program, with its job, bolt, operation
// and the families and models that select the job. A double-click on a step asks for the
// job editor on that job and bolt.
class WhereUsedWindow : public QDialog
{
    Q_OBJECT
public:
    explicit WhereUsedWindow(QWidget* parent = nullptr);

    // Shows the uses under the heading `what` (the tool or the program).
    // `programText` gives the program as the job editor's tool rows show it (by default its
    // number).
    void showUses(const QString& what, const QList<ToolUsage::Use>& uses,
                  const std::function<QString(const ToolUsage::Use&)>& programText = {});
    QTreeWidget* list() const { return m_list; }

signals:
    void jobRequested(int part, int bolt);

private:
    QLabel* m_heading = nullptr;
    QTreeWidget* m_list = nullptr;
};
