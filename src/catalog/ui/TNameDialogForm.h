#pragma once

#include <QDialog>

// The name dialog: asks for the name of a new or copied catalog entry.
class TNameDialogForm : public QDialog
{
    Q_OBJECT
public:
    explicit TNameDialogForm(QWidget* parent = nullptr);
};
