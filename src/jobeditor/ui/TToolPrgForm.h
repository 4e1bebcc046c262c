#pragma once

#include <QDialog>

// The tool program picker: lends the tools window to choose a tool and program for an operation.
class TToolPrgForm : public QDialog
{
    Q_OBJECT
public:
    explicit TToolPrgForm(QWidget* parent = nullptr);
};
