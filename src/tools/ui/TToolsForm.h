#pragma once

// Layer tools: the Tools tab (tools, tool types, parameters, programs, operations overview).

#include <QWidget>

// The tools window: tools, tool types, parameters, programs and the operations overview.
class TToolsForm : public QWidget
{
    Q_OBJECT
public:
    explicit TToolsForm(QWidget* parent = nullptr);
};
