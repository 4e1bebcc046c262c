#include "jobeditor/ui/TEditForm.h"

TEditForm::TEditForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditForm"));
}

int TEditForm::OpenJob(int part, const QString& name)
{
    m_part = part;
    setWindowTitle(name);
    exec();
    return 2;
}
