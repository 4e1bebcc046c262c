#include "tools/ui/TToolsForm.h"

TToolsForm::TToolsForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ToolsForm"));
}
