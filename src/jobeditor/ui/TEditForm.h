#pragma once

#include <QDialog>

// The job editor: picture with bolt markers, sequence, operations, tools and properties of one job.
class TEditForm : public QDialog
{
    Q_OBJECT
public:
    explicit TEditForm(QWidget* parent = nullptr);
};
