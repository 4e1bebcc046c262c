/*
 * Asks for the name of a catalog entry and leaves every check to EntryNameRules::check, whose
 * verdict also supplies the normalised text, the error message and whether accept stays enabled.
 * AskEntryName first runs the check on the proposal without showing anything; only a refused
 * proposal opens the modal dialog, centred on the primary screen. The pointer to the taken list is
 * borrowed for one call and reset before returning. Return or Enter in the field and the accept
 * button both go through runAcceptanceTest, which closes the dialog only on an accepted verdict.
 */
#include "catalog/ui/TNameDialogForm.h"

#include "catalog/EntryNameRules.h"
#include "base/Translation.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TNameDialogForm::TNameDialogForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NameDialogForm"));
    setWindowTitle(_("Enter new name (max 32 characters)!"));
    // A dialog without buttons in its title bar: it closes with "accept" or "cancel".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("lblError"));
    m_error->setStyleSheet(QStringLiteral("color: #C00000;"));
    m_error->setMinimumHeight(m_error->fontMetrics().height());

    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("edName"));
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_name->setFont(fixed);
    // The field is at least as wide as 34 'W' glyphs in the fixed font.
    m_name->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(34, QLatin1Char('W'))));
    m_name->installEventFilter(this);

    m_cancel = new QPushButton(_("cancel"));
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setAutoDefault(false);
    m_accept = new QPushButton(_("accept"));
    m_accept->setObjectName(QStringLiteral("btnAccept"));
    m_cancel->setToolTip(_("close without a name"));
    m_accept->setToolTip(_("take the name"));
    m_accept->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_error);
    layout->addWidget(m_name);
    layout->addLayout(buttons);
    // SetFixedSize makes the dialog follow the layout's size hint, so it resizes as the error text
    // changes.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_accept, &QPushButton::clicked, this, [this] { runAcceptanceTest(); });
}

QString TNameDialogForm::errorText() const
{
    return m_error->text();
}

bool TNameDialogForm::runAcceptanceTest()
{
    m_error->clear();
    const EntryNameRules::Verdict v = EntryNameRules::check(m_name->text(), m_taken, m_finder);
    // The field is rewritten with the verdict's name, so the text that AskEntryName returns is the
    // normalised one.
    m_name->setText(v.name);
    m_accept->setEnabled(v.acceptEnabled);
    m_error->setText(v.error);
    if (v.accepted)
        accept();
    return v.accepted;
}

QString TNameDialogForm::AskEntryName(const QString& proposal, const QStringList* taken)
{
    m_taken = taken;
    m_name->setText(proposal);
    setResult(0);
    // A passing proposal returns at once; the accept() inside the test acts on a dialog that was
    // never shown.
    if (runAcceptanceTest()) {
        m_taken = nullptr;
        return m_name->text();
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        adjustSize();
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    m_name->setFocus();
    const int result = exec();
    m_taken = nullptr;
    return result == QDialog::Accepted ? m_name->text() : QString();
}

bool TNameDialogForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_name) {
        if (event->type() == QEvent::KeyPress) {
            m_error->clear();
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Return with an empty field runs no check. The key is consumed either way, so it
                // never reaches the dialog's default-button handling.
                if (!m_name->text().trimmed().isEmpty())
                    runAcceptanceTest();
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease) {
            // After each key the accept button depends only on whether the field is non-empty; the
            // full rules run only when the user accepts.
            m_accept->setEnabled(!m_name->text().trimmed().isEmpty());
        }
    }
    return QDialog::eventFilter(watched, event);
}
