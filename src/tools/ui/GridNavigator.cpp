/*
 * Builds the row of four tool buttons under a grid and forwards each button's click as a signal of
 * its own. The owning panel connects to the navigator, not to the buttons.
 */
#include "tools/ui/GridNavigator.h"

#include "base/Translation.h"

#include <QHBoxLayout>
#include <QToolButton>

GridNavigator::GridNavigator(const QString& namePrefix, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(2);
    // Each object name is the prefix plus the role, so the prefix "gwk" gives "gwkAppend". This
    // keeps the buttons of several grids apart by name.
    const auto button = [&](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(namePrefix + QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setMinimumWidth(28);
        layout->addWidget(b);
        return b;
    };
    m_append = button("Append", QStringLiteral("+"), _("Append record"));
    m_delete = button("Delete", QString(QChar(0x2212)), _("Delete record"));
    m_post = button("Post", QString(QChar(0x2713)), _("Post edit"));
    m_cancel = button("Cancel", QString(QChar(0x2717)), _("Cancel edit"));
    // The stretch after the buttons keeps them packed at the left.
    layout->addStretch();
    connect(m_append, &QToolButton::clicked, this, &GridNavigator::appendClicked);
    connect(m_delete, &QToolButton::clicked, this, &GridNavigator::deleteClicked);
    connect(m_post, &QToolButton::clicked, this, &GridNavigator::postClicked);
    connect(m_cancel, &QToolButton::clicked, this, &GridNavigator::cancelClicked);
}
