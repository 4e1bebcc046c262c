#include "base/ui/ReadProgressDialog.h"

#include "base/Translation.h"

#include <QApplication>
#include <QProgressDialog>

ReadProgressDialog::ReadProgressDialog(QWidget* parent) : m_parent(parent)
{
    LongRead::setListener(this);
}

ReadProgressDialog::~ReadProgressDialog()
{
    if (LongRead::listener() == this)
        LongRead::setListener(nullptr);
    delete m_dialog;
}

void ReadProgressDialog::started(const QString& text)
{
    delete m_dialog;
    m_dialog = new QProgressDialog(m_parent);
    m_dialog->setObjectName(QStringLiteral("dlgReadProgress"));
    m_dialog->setWindowTitle(_("Please wait"));
    m_dialog->setLabelText(text);
    m_dialog->setCancelButton(nullptr);
    m_dialog->setRange(0, 0); // a busy bar: how long the read takes is not known
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->show();
    ++m_shown;
    repaint();
}

void ReadProgressDialog::progress(qint64)
{
    // The busy bar moves by itself; the events let it and the windows paint.
    repaint();
}

void ReadProgressDialog::finished()
{
    if (m_dialog) {
        m_dialog->hide();
        m_dialog->deleteLater();
        m_dialog = nullptr;
    }
}

void ReadProgressDialog::repaint()
{
    // Paint and window events: keys, clicks and timers wait until the read is done, so that
    // no command starts in the middle of it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers
                                    | QEventLoop::X11ExcludeTimers);
}
