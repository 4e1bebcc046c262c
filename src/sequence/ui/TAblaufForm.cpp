/*
 * Hosts the tightening frame's panel and acts as the MouseHandler for every column view. A left
 * press on a row goes to StepDrag, and a completed drop runs StepCommands::dropStep. A press with
 * any other button opens the row or selection menu for that column. Menu commands act on the
 * remembered columns through runCommand, which shows thrown errors through the prompt. The form
 * also keeps the panel's height within its own. It also shows display failures from the frame
 * after the current event ends, showing a painting failure only once until the sequence changes.
 */
#include "sequence/ui/TAblaufForm.h"

#include "base/ProgramSettings.h"
#include "base/Prompt.h"
#include "base/Translation.h"
#include "base/ui/Palette.h"
#include "sequence/OperationNumber.h"
#include "sequence/StepNumber.h"
#include "sequence/SequenceHost.h"
#include "sequence/StepCommands.h"
#include "sequence/tStaffel.h"
#include "sequence/tTighteningFrame.h"
#include "sequence/ui/TighteningFramePanel.h"

#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

TAblaufForm::TAblaufForm(SequenceHost& host, Prompt& prompt, const ProgramSettings& settings, QWidget* parent)
    : QWidget(parent),
      m_host(host),
      m_prompt(prompt),
      m_checkTorque(settings.NACHANZUG),
      m_styles{Palette::preTorque(), Palette::finalTorque(), Palette::checkTorque()},
      m_frame(new tTighteningFrame(host, settings.CODEPAGE, this)),
      m_panel(new TighteningFramePanel(*m_frame, m_styles, *this, this)),
      m_frameMenu(new QMenu(this))
{
    setObjectName(QStringLiteral("TAblaufForm"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // The event filter catches right presses on the panel's header for the frame menu.
    m_panel->header()->installEventFilter(this);

    m_frameMenu->setObjectName(QStringLiteral("frameMenu"));
    QAction* create = m_frameMenu->addAction(_("create a parallel sequence"), m_frame,
                                             &tTighteningFrame::createalternativeTool1Click);
    create->setObjectName(QStringLiteral("createalternativeTool1"));
    QAction* remove = m_frameMenu->addAction(_("delete right sequence"), m_frame,
                                             &tTighteningFrame::deletealternativeAblaufClick);
    remove->setObjectName(QStringLiteral("deletealternativeAblauf"));

    // Both menus are built alike; openRowMenu picks one by how many records are selected.
    m_rowMenu = buildRowMenu(QStringLiteral("rowMenu"));
    m_selectionMenu = buildRowMenu(QStringLiteral("selectionMenu"));

    connect(m_frame, &tTighteningFrame::heightChanged, this, &TAblaufForm::applyHeight);
    connect(m_frame, &tTighteningFrame::displayFailed, this, &TAblaufForm::reportFailure);
    connect(m_frame, &tTighteningFrame::sequenceCreated, this, &TAblaufForm::watchChanges);
    // The left column exists from the start; parallel columns are watched when sequenceCreated
    // reports them.
    watchChanges(&m_frame->left());
    applyHeight(m_frame->height());
}

TAblaufForm::~TAblaufForm()
{
    // The views go before the frame's columns they show, the frame before the form's members.
    // The header stops reporting to this form first: its events during the panel's
    // destruction must not reach a half-destroyed panel.
    m_panel->header()->removeEventFilter(this);
    delete m_panel;
    m_panel = nullptr;
    delete m_frame;
    m_frame = nullptr;
}

QFrame* TAblaufForm::header() const
{
    return m_panel->header();
}

StaffelView* TAblaufForm::view(int slot) const
{
    return m_panel->view(slot);
}

TAblaufForm::RowMenu TAblaufForm::buildRowMenu(const QString& name)
{
    RowMenu r;
    r.menu = new QMenu(this);
    r.menu->setObjectName(name);
    r.operations = new QMenu(_("add operation"), r.menu);
    r.operations->setObjectName(QStringLiteral("operations"));
    r.addOperation = r.menu->addMenu(r.operations);
    r.addOperation->setObjectName(QStringLiteral("addOperation"));
    r.addPreTorque = r.menu->addAction(_("add pre-torque"), this, [this] { addStageChosen(Stage::PreTorque); });
    r.addPreTorque->setObjectName(QStringLiteral("addPreTorque"));
    r.addCheckTorque = r.menu->addAction(_("add check torque"), this, [this] { addStageChosen(Stage::CheckTorque); });
    r.addCheckTorque->setObjectName(QStringLiteral("addCheckTorque"));
    r.deleteSteps = r.menu->addAction(_("delete"), this, &TAblaufForm::deleteChosen);
    r.deleteSteps->setObjectName(QStringLiteral("deleteSteps"));
    // The submenu is rebuilt on each opening, so it always lists the host's current operation
    // names. r is captured by value, which copies its pointers.
    connect(r.menu, &QMenu::aboutToShow, this, [this, r] { fillOperations(r); });
    connect(r.operations, &QMenu::triggered, this, &TAblaufForm::addOperationChosen);
    return r;
}

void TAblaufForm::fillOperations(const RowMenu& rowMenu)
{
    rowMenu.operations->clear();
    QStringList names;
    // If the host throws, the error is shown and the submenu stays empty.
    runCommand([&] { names = m_host.operationNames(); });
    for (const QString& name : std::as_const(names)) {
        QString caption = name;
        // Ampersands are doubled so that a name such as "A&B" shows literally instead of marking a
        // shortcut. The item's data keeps the undoubled name for the lookup.
        QAction* item = rowMenu.operations->addAction(caption.replace(u'&', QStringLiteral("&&")));
        item->setData(name);
    }
}

// --- the mouse in a column

void TAblaufForm::columnPressed(StaffelView& view, QMouseEvent* event)
{
    // Remembered for every press, even outside the rows; addOperationChosen acts on this column.
    m_hitSequence = &view.column();
    const QPoint point = view.gridPoint(event);
    const int row = view.rowAtGridPoint(point);
    // A press on the row indicator, the headers or below the last row does nothing here, so no
    // menu opens.
    if (row < 0)
        return;
    if (event->button() == Qt::LeftButton) {
        m_drag.press(view, row, point);
        return;
    }
    m_commandSequence = &view.column();
    openRowMenu(view.column(), event->globalPosition().toPoint());
}

bool TAblaufForm::columnMoved(StaffelView& view, QMouseEvent* event)
{
    return m_drag.move(view, view.gridPoint(event), event->buttons());
}

void TAblaufForm::columnReleased(StaffelView& view, QMouseEvent* event)
{
    // A release without a pending drag, including after a double-click cancel, leaves the
    // selection to the grid alone.
    if (!m_drag.pending())
        return;
    const StepDrag::Drop drop = m_drag.release(view, view.gridPoint(event));
    if (drop.dragged < 0)
        return;
    tStaffel& column = view.column();
    runCommand([&] {
        // The dragged row keeps the focus, also when a swap put its content at the target.
        const int moved = StepCommands::dropStep(column, drop.dragged, drop.target);
        column.focusRecord(moved);
        // Lets the host redraw its markers for the new step order.
        m_host.RedrawMarkers();
    });
}

void TAblaufForm::openRowMenu(tStaffel& column, const QPoint& globalPos)
{
    const int stage = StepCommands::commonStage(column);
    // The base class's press has already updated the selection, so the count reflects the click
    // that opened the menu.
    const RowMenu& r = column.selectedRecords().size() < 2 ? m_rowMenu : m_selectionMenu;
    r.addOperation->setVisible(true);
    // Example: with a final-torque selection the menu offers add operation, add pre-torque, and
    // add check torque where configured, but no delete. Any other common stage offers add
    // operation and delete only.
    r.deleteSteps->setVisible(stage != Stage::FinalTorque);
    r.addPreTorque->setVisible(stage == Stage::FinalTorque);
    r.addCheckTorque->setVisible(stage == Stage::FinalTorque && m_checkTorque);
    r.menu->popup(globalPos);
}

bool TAblaufForm::eventFilter(QObject* watched, QEvent* event)
{
    // m_panel is null once the destructor has deleted the panel.
    if (event->type() == QEvent::MouseButtonPress && m_panel && watched == m_panel->header()) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::RightButton) {
            m_frameMenu->popup(press->globalPosition().toPoint());
            // The event is consumed so the header does nothing else with the right press.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- commands

void TAblaufForm::addOperationChosen(const QAction* item)
{
    runCommand([&] {
        const int operation = m_host.FindOperationByName(item->data().toString());
        // A result of 0 from the lookup adds nothing.
        if (!m_hitSequence || operation == 0)
            return;
        StepCommands::addOperation(*m_hitSequence, operation);
    });
}

void TAblaufForm::addStageChosen(int stage)
{
    if (!m_commandSequence)
        return;
    runCommand([&] { StepCommands::addStage(*m_commandSequence, stage); });
    // Cleared after the command so commandSequence() reports no pending target. The QPointer is
    // already null if the column was deleted while the menu was open.
    m_commandSequence = nullptr;
}

void TAblaufForm::deleteChosen()
{
    if (!m_commandSequence)
        return;
    runCommand([&] { StepCommands::deleteSelected(*m_commandSequence); });
    m_commandSequence = nullptr;
}

void TAblaufForm::runCommand(const std::function<void()>& command)
{
    try {
        command();
    } catch (const OperationNumberError& e) {
        m_prompt.showError(e.text());
    } catch (const StepNumberError& e) {
        m_prompt.showError(e.text());
    } catch (const std::exception& e) {
        m_prompt.showError(QString::fromStdString(e.what()));
    }
}

// --- height

void TAblaufForm::SetFrameHeight(int pixels)
{
    // The frame keeps the height so that resizeEvent can apply it again later.
    m_frame->setHeight(pixels);
    applyHeight(pixels);
}

void TAblaufForm::applyHeight(int pixels)
{
    // The panel spans the form's width, and its height is the requested one clamped to 0 through
    // the form's height. For example, 500 in a 300-pixel form gives 300.
    m_panel->setGeometry(0, 0, width(), std::max(0, std::min(pixels, height())));
}

void TAblaufForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The panel follows the new width and is clamped again to the new height.
    SetFrameHeight(m_frame->height());
}

// --- failures of the views

void TAblaufForm::watchChanges(tStaffel* column)
{
    // Any change to the column's model clears m_reported, so a painting failure can be shown
    // again.
    connect(column, &QAbstractItemModel::dataChanged, this, &TAblaufForm::sequenceChanged);
    connect(column, &QAbstractItemModel::layoutChanged, this, &TAblaufForm::sequenceChanged);
    connect(column, &QAbstractItemModel::rowsInserted, this, &TAblaufForm::sequenceChanged);
    connect(column, &QAbstractItemModel::rowsRemoved, this, &TAblaufForm::sequenceChanged);
    connect(column, &QAbstractItemModel::modelReset, this, &TAblaufForm::sequenceChanged);
}

// Shown after the event that failed has ended, never from inside a paint. A failure while
// painting repeats with every paint: it is shown once until the sequence changes.
void TAblaufForm::reportFailure(int code)
{
    // Codes up to FailedSelectable count as painting failures and are shown once each. Other codes
    // are shown every time they occur.
    const bool painting = code <= tTighteningFrame::FailedSelectable;
    if (painting && m_reported.contains(code))
        return;
    if (painting)
        m_reported.insert(code);
    // Deferred by a zero-delay timer so the message box opens after the current event, never
    // during a paint. Code 7, for instance, shows "Err -7-".
    QTimer::singleShot(0, this, [this, code] { m_prompt.showError(QStringLiteral("Err -%1-").arg(code)); });
}
