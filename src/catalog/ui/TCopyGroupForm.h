#pragma once

#include <QDialog>

// The copy dialog: copies a group member by member.
class TCopyGroupForm : public QDialog
{
    Q_OBJECT
public:
    explicit TCopyGroupForm(QWidget* parent = nullptr);
};
