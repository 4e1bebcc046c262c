/*
 * Implements the prompt with Qt's static message boxes and file dialogs, all parented to m_parent,
 * which may be null. An empty caption falls back to the application display name. Filter lists are
 * joined with ";;" as QFileDialog expects, and the given index picks the filter that is selected
 * first.
 */
#include "app/ui/MessageBoxPrompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QString captionOr(const QString& caption)
{
    return caption.isEmpty() ? QApplication::applicationDisplayName() : caption;
}

QString joinFilters(const QStringList& filters)
{
    return filters.join(QStringLiteral(";;"));
}

} // namespace

void MessageBoxPrompt::showMessage(const QString& text, const QString& caption)
{
    QMessageBox::information(m_parent, captionOr(caption), text);
}

void MessageBoxPrompt::showError(const QString& text, const QString& caption)
{
    QMessageBox::critical(m_parent, captionOr(caption), text);
}

bool MessageBoxPrompt::confirmOkCancel(const QString& text, const QString& caption)
{
    // Cancel is the default button, so Enter answers false; any result other than Ok also counts
    // as false.
    return QMessageBox::question(m_parent, captionOr(caption), text,
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        == QMessageBox::Ok;
}

bool MessageBoxPrompt::confirmYesNo(const QString& text, const QString& caption)
{
    // Yes is the default button, so Enter confirms; any result other than Yes answers false.
    return QMessageBox::question(m_parent, captionOr(caption), text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

QString MessageBoxPrompt::chooseOpenFile(const QString& caption, const QString& directory,
                                         const QStringList& filters, int selectedFilter)
{
    // QStringList::value gives an empty string for an index out of range, such as -1 or 2 with two
    // filters, so such an index passes an empty selection and does not fail.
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
    // Like the file choosers, it returns an empty string when the dialog is cancelled.
    return QFileDialog::getExistingDirectory(m_parent, caption, directory);
}
