// The job editor's renumbering by clicks: a button starts it, the planner clicks the
// markers in tightening order, Backspace takes the last click back, Esc leaves without
// change, Enter (or the button again) applies; the last bolt clicked applies too. Meanwhile
// the rest of the window waits and a line over the picture says what to do.
#include "jobeditor/ui/TEditForm.h"

#include "base/Translation.h"
#include "jobeditor/JobModel.h"
#include "jobeditor/ui/ImagePanel.h"
#include "jobeditor/ui/OperationsGrid.h"
#include "jobeditor/JobRenumbering.h"
#include "sequence/ClickRenumbering.h"
#include "sequence/ui/TAblaufForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>

// Renumbering by clicks lives in a JobRenumbering built on the model; the form only forwards the
// button and the Backspace, Esc and Enter keys to its Start, Back, Cancel and Finish, and redraws
// itself in showRenumbering each time it emits changed. buildRenumbering needs m_model,
// m_imagePanel and m_imageArea to exist already, since it hands the renumbering to the image panel
// and lays the hint over the image area. While renumbering is active, the waiting widgets are
// disabled, the form filters application events, and heldBackWhileRenumbering keeps mouse presses
// and keys from the sequence form.
QPushButton* TEditForm::buildRenumbering(QWidget* parent)
{
    m_renumberButton = new QPushButton(_("renumber by clicking"), parent);
    m_renumberButton->setObjectName(QStringLiteral("btnRenumber"));
    m_renumberButton->setAutoDefault(false);
    // The checked state mirrors whether renumbering is active; showRenumbering sets it, and a
    // click while active finishes instead of starting.
    m_renumberButton->setCheckable(true);
    m_renumberButton->setToolTip(
        _("Click the markers in the order the operator tightens the bolts: the final-torque steps take "
          "that order, pre-torque and check-torque steps move with their bolt. Backspace takes the last "
          "click back, Esc leaves without change, Enter or this button applies."));
    connect(m_renumberButton, &QPushButton::clicked, this, &TEditForm::renumberClick);

    m_renumberHint = new QLabel(m_imageArea);
    m_renumberHint->setObjectName(QStringLiteral("renumberHint"));
    m_renumberHint->setWordWrap(true);
    m_renumberHint->setAutoFillBackground(true);
    m_renumberHint->setStyleSheet(
        QStringLiteral("QLabel { background: #ffffe1; color: black; border: 1px solid #808080; padding: 3px; }"));
    m_renumberHint->hide();

    // Each key action starts disabled and is kept in m_renumberKeys, so Backspace, Esc and Enter
    // act as renumbering keys only while showRenumbering enables them.
    const auto key = [this](const char* name, const QList<QKeySequence>& keys, void (TEditForm::*slot)()) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        action->setEnabled(false);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
        m_renumberKeys.append(action);
    };
    key("actRenumberBack", {QKeySequence(Qt::Key_Backspace)}, &TEditForm::renumberBackPressed);
    key("actRenumberCancel", {QKeySequence(Qt::Key_Escape)}, &TEditForm::renumberCancelPressed);
    key("actRenumberFinish", {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, &TEditForm::renumberFinishPressed);

    m_renumbering = new JobRenumbering(*m_model, this);
    m_imagePanel->setRenumbering(m_renumbering);
    connect(m_renumbering, &JobRenumbering::changed, this, &TEditForm::showRenumbering);
    return m_renumberButton;
}

void TEditForm::renumberClick()
{
    // A click toggled the checkable button even with no job open, so it is unchecked again and
    // nothing starts.
    if (!m_open) {
        m_renumberButton->setChecked(false);
        return;
    }
    if (m_renumbering->active()) {
        m_renumbering->Finish();
        return;
    }
    // A cell still being edited is committed first, so its text belongs to the job that is
    // renumbered.
    m_operationsGrid->commitEdits();
    m_renumbering->Start();
}

void TEditForm::renumberBackPressed()
{
    m_renumbering->Back();
}

void TEditForm::renumberCancelPressed()
{
    m_renumbering->Cancel();
}

void TEditForm::renumberFinishPressed()
{
    m_renumbering->Finish();
}

void TEditForm::showRenumbering()
{
    const ClickRenumbering* state = m_renumbering->state();
    const bool on = state != nullptr;
    m_renumberButton->setChecked(on);
    for (QAction* action : std::as_const(m_renumberKeys))
        action->setEnabled(on);
    // Everything but the picture, the button and the sequence (which shows the order as
    // it grows, its mouse held back) waits.
    for (QWidget* widget : std::as_const(m_waitWhileRenumbering))
        widget->setEnabled(!on);
    // The filter on qApp is installed only while renumbering is on and removed when it ends, so
    // application-wide events are watched only during renumbering.
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    // The selector follows the model's stage view: the entry whose data equals stageView() becomes
    // current, for example -2 after a job is opened; with no match the selection stays as it was.
    for (int index = 0; index < m_stageSelector->count(); ++index) {
        if (m_stageSelector->itemData(index).toInt() == m_model->stageView())
            m_stageSelector->setCurrentIndex(index);
    }
    if (!on) {
        m_renumberHint->hide();
        return;
    }
    m_renumberHint->setText(_("Click the bolts in the order they are tightened (%1 of %2 placed). "
                              "Backspace: one back, Esc: leave without change, Enter: apply.")
                                .arg(state->placed())
                                .arg(state->total()));
    // The hint spans the full width of the image area from its top edge, with the height that
    // heightForWidth gives for the wrapped text; it is laid out again on each change because the
    // placed count changes the text.
    m_renumberHint->setGeometry(0, 0, m_imageArea->width(), m_renumberHint->heightForWidth(m_imageArea->width()));
    m_renumberHint->raise();
    m_renumberHint->show();
    // The focus goes to the button, away from the widgets that were just disabled.
    m_renumberButton->setFocus(Qt::OtherFocusReason);
}

// While renumbering, the sequence columns take no mouse presses or keys.
bool TEditForm::heldBackWhileRenumbering(QObject* watched, QEvent* event) const
{
    // Outside renumbering, every event passes.
    if (!m_renumbering || !m_renumbering->active())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
        break;
    default:
        return false;
    }
    const QWidget* widget = qobject_cast<const QWidget*>(watched);
    // Only the sequence form and its children are held back, so a click on the picture still
    // reaches the image panel.
    return widget && (widget == m_sequenceForm || m_sequenceForm->isAncestorOf(widget));
}
