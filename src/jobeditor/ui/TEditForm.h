#pragma once

// Layer jobeditor: the modal job editor and its tool program picker. Sits below catalog,
// which opens jobs through it.

#include <QDialog>

// The job editor: picture with bolt markers, sequence, operations, tools and properties of one job.
class TEditForm : public QDialog
{
    Q_OBJECT
public:
    explicit TEditForm(QWidget* parent = nullptr);

    // Shows the editor modally for the job `part` named `name`. Answers 1 when the user
    // saved the job; the editor without content answers 2 (closed without saving).
    int OpenJob(int part, const QString& name);

    int openedPart() const { return m_part; }

private:
    int m_part = 0;
};
