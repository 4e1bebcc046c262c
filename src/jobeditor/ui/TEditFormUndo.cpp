// The job editor's undo and redo: the keys, the buttons beside the operation buttons, the
// entries in the picture's menus, and the watch that makes each of the planner's actions
// one step.
#include "jobeditor/ui/TEditForm.h"

#include "base/Prompt.h"
#include "base/Translation.h"
#include "firebird/FbError.h"
#include "jobeditor/JobModel.h"
#include "jobeditor/JobRenumbering.h"
#include "jobeditor/JobUndoHistory.h"
#include "jobeditor/ui/BoltList.h"
#include "jobeditor/ui/ImagePanel.h"
#include "jobeditor/ui/OperationsGrid.h"
#include "jobeditor/ui/TToolPrgForm.h"
#include "tools/ui/TToolsForm.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <functional>

namespace {

// Between two of the planner's actions the job is at rest. A key or mouse button pressed
// begins the next action, so what the last one changed becomes a step first; after a key
// or button is released, or something dropped, the step is taken once the event loop is
// idle. Keys typed into a text (a cell being edited, the description) are one action
// until the text is left; so is renumbering by clicks until it is applied or left.
class ChangeWatch : public QObject
{
public:
    ChangeWatch(QWidget& form, JobUndoHistory& history, std::function<bool()> busy)
        : QObject(&form), m_form(form), m_history(history), m_busy(std::move(busy))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (typing(watched))
                break;
            if (event->type() == QEvent::KeyPress)
                takeStep();
            else
                takeStepSoon();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            takeStep();
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::Drop:
            takeStepSoon();
            break;
        default:
            break;
        }
        return false;
    }

private:
    static bool typing(QObject* watched)
    {
        return qobject_cast<QLineEdit*>(watched) || qobject_cast<QPlainTextEdit*>(watched)
               || qobject_cast<QAbstractSpinBox*>(watched)
               || (watched->parent() && qobject_cast<QPlainTextEdit*>(watched->parent()));
    }
    // Not while another window asks the planner something in the middle of a command.
    bool atRest() const
    {
        const QWidget* modal = QApplication::activeModalWidget();
        return (!modal || modal == &m_form) && !m_busy();
    }
    void takeStep()
    {
        if (atRest())
            m_history.capture();
    }
    void takeStepSoon()
    {
        if (m_pending)
            return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] { takeStepWhenAtRest(); });
    }
    // A command that asks in a window of its own changes the job after that window closed.
    void takeStepWhenAtRest()
    {
        if (!atRest()) {
            QTimer::singleShot(50, this, [this] { takeStepWhenAtRest(); });
            return;
        }
        m_pending = false;
        m_history.capture();
    }

    QWidget& m_form;
    JobUndoHistory& m_history;
    std::function<bool()> m_busy;
    bool m_pending = false;
};

// A small button with the arrow of the command (the row beside the operation buttons has
// no room for two more words); its tooltip says what it would do.
QPushButton* commandButton(const QString& name, QStyle::StandardPixmap arrow, const char* objectName, QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setIcon(parent->style()->standardIcon(arrow));
    b->setAccessibleName(name);
    b->setAutoDefault(false);
    b->setEnabled(false);
    return b;
}

} // namespace

void TEditForm::buildUndo(QHBoxLayout* buttons, QWidget* parent)
{
    m_history = std::make_unique<JobUndoHistory>(*m_model);

    m_undo = new QAction(_("Undo"), this);
    m_undo->setObjectName(QStringLiteral("actUndo"));
    m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(m_undo, &QAction::triggered, this, &TEditForm::undoClick);
    addAction(m_undo);
    m_redo = new QAction(_("Redo"), this);
    m_redo->setObjectName(QStringLiteral("actRedo"));
    m_redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(m_redo, &QAction::triggered, this, &TEditForm::redoClick);
    addAction(m_redo);

    m_undoButton = commandButton(_("Undo"), QStyle::SP_ArrowBack, "btnUndo", parent);
    connect(m_undoButton, &QPushButton::clicked, this, &TEditForm::undoClick);
    m_redoButton = commandButton(_("Redo"), QStyle::SP_ArrowForward, "btnRedo", parent);
    connect(m_redoButton, &QPushButton::clicked, this, &TEditForm::redoClick);
    buttons->addWidget(m_undoButton);
    buttons->addWidget(m_redoButton);

    // The picture's menus name what an undo or redo would do.
    for (QMenu* menu : {m_imagePanel->imageMenu(), m_imagePanel->markerMenu()}) {
        menu->addSeparator();
        menu->addAction(m_undo);
        menu->addAction(m_redo);
        connect(menu, &QMenu::aboutToShow, this, [this] {
            if (!m_renumbering->active())
                m_history->capture();
            showUndoState();
        });
    }

    connect(m_history.get(), &JobUndoHistory::changed, this, &TEditForm::showUndoState);
    connect(m_history.get(), &JobUndoHistory::restored, this, &TEditForm::showRestoredJob);
    connect(m_history.get(), &JobUndoHistory::toolsRestored, this, [this] {
        if (m_picker && m_picker->toolsForm())
            m_picker->toolsForm()->ReadToolsAgain();
    });
    showUndoState();
}

void TEditForm::showUndoState()
{
    const QString undoText = m_history->undoText();
    const QString redoText = m_history->redoText();
    const bool undo = m_open && !undoText.isEmpty();
    const bool redo = m_open && !redoText.isEmpty();
    m_undo->setEnabled(undo);
    m_redo->setEnabled(redo);
    m_undo->setText(undo ? _("Undo %1").arg(undoText) : _("Undo"));
    m_redo->setText(redo ? _("Redo %1").arg(redoText) : _("Redo"));
    m_undoButton->setEnabled(undo);
    m_redoButton->setEnabled(redo);
    const QString undoKey = m_undo->shortcut().toString(QKeySequence::NativeText);
    const QString redoKey = m_redo->shortcut().toString(QKeySequence::NativeText);
    m_undoButton->setToolTip(QStringLiteral("%1 (%2)").arg(undo ? m_undo->text() : _("nothing to undo"), undoKey));
    m_redoButton->setToolTip(QStringLiteral("%1 (%2)").arg(redo ? m_redo->text() : _("nothing to redo"), redoKey));
}

void TEditForm::watchChanges(bool watch)
{
    if (watch && !m_changeWatch) {
        m_changeWatch = new ChangeWatch(*this, *m_history, [this] { return m_renumbering->active(); });
        qApp->installEventFilter(m_changeWatch);
    } else if (!watch && m_changeWatch) {
        qApp->removeEventFilter(m_changeWatch);
        delete m_changeWatch;
        m_changeWatch = nullptr;
    }
}

void TEditForm::undoClick()
{
    if (!m_open || m_renumbering->active())
        return;
    // A cell being edited is taken first: it is the last change, and undone.
    m_operationsGrid->commitEdits();
    try {
        m_history->undo();
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
    }
}

void TEditForm::redoClick()
{
    if (!m_open || m_renumbering->active())
        return;
    m_operationsGrid->commitEdits();
    try {
        m_history->redo();
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
    }
}

void TEditForm::showRestoredJob()
{
    m_imagePanel->setJobImage(m_model->jobImage());
    m_boltList->followDataSet();
    m_operationsGrid->refreshToolTexts();
}
