#pragma once

#include "base/LongRead.h"

#include <QPointer>
#include <QProgressDialog>

class QWidget;

// Shows a long read (see LongRead): a small window over `parent` with the read's text and a
// busy bar, which appears once the read has taken half a second and goes when it ends. While
// it is shown the windows are repainted between the statements and rows of the read; what
// the person types or clicks waits until the read is done. Installs itself as the listener
// for its lifetime.
class ReadProgressDialog : public LongRead::Listener
{
public:
    explicit ReadProgressDialog(QWidget* parent = nullptr);
    ~ReadProgressDialog() override;
    ReadProgressDialog(const ReadProgressDialog&) = delete;
    ReadProgressDialog& operator=(const ReadProgressDialog&) = delete;

    void setParentWidget(QWidget* parent) { m_parent = parent; }

    void started(const QString& text) override;
    void progress(qint64 rows) override;
    void finished() override;

    // The window while a read is shown (for tests); null otherwise.
    QProgressDialog* dialog() const { return m_dialog; }
    // How many reads were shown since this object was made.
    int shownCount() const { return m_shown; }

private:
    void repaint();

    QPointer<QWidget> m_parent;
    QPointer<QProgressDialog> m_dialog;
    int m_shown = 0;
};
