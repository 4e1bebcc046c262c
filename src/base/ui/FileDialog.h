#pragma once

#include <QString>

class QWidget;

// The program's file dialogs. Where the desktop offers its own dialog, that one is shown;
// where it offers none, Qt's dialog is given room for this locale's sizes and dates (it
// opens narrow, with columns sized from sample texts shorter than ours).
namespace FileDialog {

enum class Kind { Open, Save, Folder };

// The chosen path, or an empty text when the planner cancels. `filters` are joined with ";;".
QString choose(QWidget* parent, Kind kind, const QString& caption, const QString& directory,
               const QString& filters = QString(), const QString& selectedFilter = QString());

} // namespace FileDialog
