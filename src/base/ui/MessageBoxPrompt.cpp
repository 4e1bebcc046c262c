#include "base/ui/MessageBoxPrompt.h"

#include "base/ToolkitTexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// A message box whose standard buttons carry the language file's texts where it has them
// (otherwise Qt's own translation stands).
QMessageBox::StandardButton ask(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                const QString& text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    MessageBoxPrompt::applyToolkitTexts(box);
    return QMessageBox::StandardButton(box.exec());
}

// Boxes without a caption of their own carry the program's name. (Not the application's
// display name: once that is set, the window system would append it to every title.)
QString captionOr(const QString& caption)
{
    return caption.isEmpty() ? MessageBoxPrompt::programCaption() : caption;
}

QString joinFilters(const QStringList& filters)
{
    return filters.join(QStringLiteral(";;"));
}

} // namespace

QString MessageBoxPrompt::programCaption()
{
    return QStringLiteral("Operator guidance editor");
}

void MessageBoxPrompt::applyToolkitTexts(QMessageBox& box)
{
    static const struct
    {
        QMessageBox::StandardButton button;
        const char* key;
    } keys[] = {{QMessageBox::Ok, "ButtonOK"},
                {QMessageBox::Cancel, "ButtonCancel"},
                {QMessageBox::Yes, "ButtonYes"},
                {QMessageBox::No, "ButtonNo"}};
    for (const auto& k : keys) {
        QAbstractButton* button = box.button(k.button);
        const QString text = toolkitText(QString::fromLatin1(k.key), QString());
        if (button && !text.isEmpty())
            button->setText(text);
    }
}

void MessageBoxPrompt::showMessage(const QString& text, const QString& caption)
{
    ask(m_parent, QMessageBox::Information, captionOr(caption), text, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBoxPrompt::showError(const QString& text, const QString& caption)
{
    ask(m_parent, QMessageBox::Critical, captionOr(caption), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool MessageBoxPrompt::confirmOkCancel(const QString& text, const QString& caption)
{
    return ask(m_parent, QMessageBox::Question, captionOr(caption), text,
               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        == QMessageBox::Ok;
}

bool MessageBoxPrompt::confirmYesNo(const QString& text, const QString& caption)
{
    return ask(m_parent, QMessageBox::Question, captionOr(caption), text,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

Prompt::Choice MessageBoxPrompt::askYesNoCancel(const QString& text, const QString& caption)
{
    switch (ask(m_parent, QMessageBox::Question, captionOr(caption), text,
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes: return Choice::Yes;
    case QMessageBox::No: return Choice::No;
    default: return Choice::Cancel;
    }
}

QString MessageBoxPrompt::chooseOpenFile(const QString& caption, const QString& directory,
                                         const QStringList& filters, int selectedFilter)
{
    QString selected = filters.value(selectedFilter);
    return QFileDialog::getOpenFileName(m_parent, caption, directory, joinFilters(filters), &selected);
}

QString MessageBoxPrompt::chooseSaveFile(const QString& caption, const QString& directory,
                                         const QStringList& filters, int selectedFilter)
{
    QString selected = filters.value(selectedFilter);
    return QFileDialog::getSaveFileName(m_parent, caption, directory, joinFilters(filters), &selected);
}

QString MessageBoxPrompt::chooseFolder(const QString& caption, const QString& directory)
{
    return QFileDialog::getExistingDirectory(m_parent, caption, directory);
}
