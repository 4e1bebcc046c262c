#include "jobeditor/ui/TToolPrgForm.h"

#include "base/Prompt.h"
#include "base/Translation.h"
#include "base/ui/AppCursors.h"
#include "pictures/Placeholders.h"
#include "tools/ui/TToolsForm.h"
#include "tools/ui/ToolsWindowLoan.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>
#include <stdexcept>

TToolPrgForm::TToolPrgForm(Prompt& prompt, QWidget* parent) : QDialog(parent), m_prompt(prompt)
{
    setObjectName(QStringLiteral("ToolPrgForm"));
    setWindowTitle(_("Tightening tools and programs"));
    // A fixed window without the title bar's buttons: it closes through its own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(pickerWidth, pickerHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("pickerArea"));
    auto* areaLayout = new QVBoxLayout(m_area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_area, 1);

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("pickerButtons"));
    strip->setFixedHeight(buttonStripHeight);
    auto* buttons = new QHBoxLayout(strip);
    buttons->setContentsMargins(8, 4, 8, 4);
    m_cancel = new QPushButton(_("cancel"), strip);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setAutoDefault(false);
    m_accept = new QPushButton(_("accept"), strip);
    m_accept->setObjectName(QStringLiteral("btnAccept"));
    m_accept->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_accept);
    layout->addWidget(strip);
    connect(m_cancel, &QPushButton::clicked, this, &TToolPrgForm::cancelClick);
    connect(m_accept, &QPushButton::clicked, this, &TToolPrgForm::acceptClick);

    const QImage raus = placeholder("RAUS_CURSOR");
    if (raus.isNull())
        m_prompt.showError(QStringLiteral("LoadCursor Error: ") + QString::number(ENOENT)); // no such resource
    else
        AppCursors::set(rausCursorSlot, QCursor(QPixmap::fromImage(raus), 1, 1));
}

TToolPrgForm::~TToolPrgForm() = default;

void TToolPrgForm::setToolsForm(TToolsForm* tools)
{
    if (m_tools)
        disconnect(m_tools, &TToolsForm::pickAccepted, this, &TToolPrgForm::acceptClick);
    m_tools = tools;
    if (m_tools)
        connect(m_tools, &TToolsForm::pickAccepted, this, &TToolPrgForm::acceptClick);
}

TToolsForm* TToolPrgForm::toolsForm() const
{
    return m_tools;
}

QPoint TToolPrgForm::PickerPosition(const QRect& cell, int screenHeight)
{
    const int anchorY = cell.y() + cell.height();
    int y = anchorY;
    if (screenHeight < pickerHeight + anchorY && anchorY - cell.height() - pickerHeight > 0)
        y = anchorY - cell.height() - pickerHeight;
    return {cell.x(), y};
}

tTightOperation TToolPrgForm::RunPicker(int x, int y, int kind, int filter)
{
    move(x, y);
    m_record = tTightOperation();
    if (!m_tools) {
        exec();
        return m_record;
    }
    {
        ToolsWindowLoan loan(*m_tools, m_area, kind, filter);
        m_loan = &loan;
        exec();
        m_loan = nullptr;
    }
    return m_record;
}

void TToolPrgForm::acceptClick()
{
    if (!isVisible())
        return;
    try {
        tTightOperation taken;
        if (m_loan && m_loan->Accept(taken))
            m_record = taken;
        else
            m_record = tTightOperation();
    } catch (const std::runtime_error&) { // the database's or the tool list's
        m_prompt.showError(QStringLiteral("!!!"));
        return;
    }
    accept();
}

void TToolPrgForm::cancelClick()
{
    reject();
}

void TToolPrgForm::reject()
{
    m_record.tool = 0;
    QDialog::reject();
}
