/*
 * Modal picker that shows the tools window in its upper area while a pick runs, above a fixed
 * strip with cancel and accept. RunPicker clears the result and lends the tools window into that
 * area through a ToolsWindowLoan that lives only for the exec call. It then places the window,
 * frame and all, on the screen and runs the dialog. acceptClick takes the pick from the loan and
 * reject zeroes the tool; setToolsForm wires the tools window's pickAccepted to acceptClick.
 * hideEvent keeps a size the person set, and openingSize uses it next time.
 */
#include "jobeditor/ui/TToolPrgForm.h"

#include "base/Prompt.h"
#include "base/Translation.h"
#include "base/ui/AppCursors.h"
#include "pictures/Placeholders.h"
#include "tools/ui/TToolsForm.h"
#include "tools/ui/ToolsWindowLoan.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPixmap>
#include <QHideEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cerrno>
#include <stdexcept>

TToolPrgForm::TToolPrgForm(Prompt& prompt, QWidget* parent) : QDialog(parent), m_prompt(prompt)
{
    setObjectName(QStringLiteral("ToolPrgForm"));
    setWindowTitle(_("Tightening tools and programs"));
    // Without the title bar's close button: it closes through its own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint);
    setMinimumSize(leastWidth, leastHeight);
    resize(pickerWidth, pickerHeight);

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
    m_cancel->setToolTip(_("close without choosing a tool"));
    m_accept->setToolTip(_("take the tool (and program) chosen"));
    m_accept->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_accept);
    layout->addWidget(strip);
    connect(m_cancel, &QPushButton::clicked, this, &TToolPrgForm::cancelClick);
    connect(m_accept, &QPushButton::clicked, this, &TToolPrgForm::acceptClick);

    // A null image shows an error with the number ENOENT and leaves the cursor slot as it was;
    // otherwise the cursor's hot spot is at pixel (1, 1).
    const QImage raus = placeholder("RAUS_CURSOR");
    if (raus.isNull())
        m_prompt.showError(QStringLiteral("LoadCursor Error: ") + QString::number(ENOENT)); // no such resource
    else
        AppCursors::set(rausCursorSlot, QCursor(QPixmap::fromImage(raus), 1, 1));
}

TToolPrgForm::~TToolPrgForm() = default;

void TToolPrgForm::setToolsForm(TToolsForm* tools)
{
    // The old window is disconnected first, so a form no longer lent cannot accept this picker,
    // and setting the same form twice does not connect it twice.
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

QSize TToolPrgForm::openingSize() const
{
    if (m_chosenSize.isValid())
        return m_chosenSize;
    // Example: a tools window needing 1100 pixels gives 1100 x 454; one needing 800, or no tools
    // window, gives 930 x 454.
    const int width = m_tools ? m_tools->neededWidth() : 0;
    return QSize(qMax(int(pickerWidth), width), pickerHeight);
}

QRect TToolPrgForm::PickerGeometry(const QRect& cell, const QRect& screen, QSize size)
{
    const int anchorY = cell.y() + cell.height();
    int y = anchorY;
    const int screenBottom = screen.y() + screen.height();
    // Example: a cell at (100, 700) of 80 x 20 on a 1920 x 1080 screen at (0, 0), with size 930 x
    // 454: below would end at 1174, past 1080, and above starts at 246, below the top 0, so y
    // becomes 246.
    if (screenBottom < size.height() + anchorY && anchorY - cell.height() - size.height() > screen.y())
        y = anchorY - cell.height() - size.height();
    return InsideScreen(QRect(QPoint(cell.x(), y), size), screen);
}

QRect TToolPrgForm::InsideScreen(const QRect& place, const QRect& screen)
{
    if (screen.isEmpty())
        return place;
    // The size is bounded first so qBound's upper limit never falls below its lower one. Example:
    // (1500, 900) at 930 x 454 on 1920 x 1080 becomes (990, 626).
    const QSize size = place.size().boundedTo(screen.size());
    const int x = qBound(screen.x(), place.x(), screen.x() + screen.width() - size.width());
    const int y = qBound(screen.y(), place.y(), screen.y() + screen.height() - size.height());
    return QRect(QPoint(x, y), size);
}

tTightOperation TToolPrgForm::RunPicker(int x, int y, int kind, int filter)
{
    m_record = tTightOperation();
    if (!m_tools) {
        place(x, y);
        exec();
        return m_record;
    }
    {
        // lent first: the size it opens with follows what the tools window shows in the pick
        ToolsWindowLoan loan(*m_tools, m_area, kind, filter);
        // m_loan points at the loan in this block, so it is cleared before the block ends;
        // acceptClick reads it only while exec runs.
        m_loan = &loan;
        place(x, y);
        exec();
        m_loan = nullptr;
    }
    return m_record;
}

// The whole window, its frame too, on the screen at (x, y): a picker that reached past the
// screen's edge hid its "accept".
void TToolPrgForm::place(int x, int y)
{
    QRect place(QPoint(x, y), openingSize());
    const QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        create(); // the window's frame is known once the window exists
        // The frame's extra size is added before fitting and taken off after, so the whole window,
        // title bar included, lies inside the available area.
        const QSize frame = frameGeometry().size() - geometry().size();
        place = InsideScreen(QRect(place.topLeft(), place.size() + frame), screen->availableGeometry());
        place.setSize(place.size() - frame);
    }
    // The least size is bounded too, or a screen area smaller than 600 x 320 would force the
    // window past it.
    setMinimumSize(QSize(leastWidth, leastHeight).boundedTo(place.size()));
    resize(place.size());
    move(place.topLeft());
    m_placedSize = place.size();
}

void TToolPrgForm::hideEvent(QHideEvent* event)
{
    // Only a size that differs from the placed one is kept; a picker hidden at its placed size
    // leaves the last chosen size in place.
    QDialog::hideEvent(event);
    // a size the person gave the open picker is the one it opens with next time
    if (m_placedSize.isValid() && size() != m_placedSize)
        m_chosenSize = size();
}

void TToolPrgForm::acceptClick()
{
    // pickAccepted can also arrive while the picker is hidden, and then it must not accept.
    if (!isVisible())
        return;
    try {
        tTightOperation taken;
        if (m_loan && m_loan->Accept(taken))
            m_record = taken;
        else
            m_record = tTightOperation();
    } catch (const std::runtime_error&) { // the database's or the tool list's
        // After a runtime_error the dialog stays open with the record unchanged, so the person can
        // pick again or cancel.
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
    // Esc and the cancel button both end here, so either one answers tool 0 whatever the record
    // held.
    m_record.tool = 0;
    QDialog::reject();
}
