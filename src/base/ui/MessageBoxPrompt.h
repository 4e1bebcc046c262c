#pragma once

#include "base/Prompt.h"

#include <QStyle>

class QMessageBox;
class QWidget;

// The real prompt: Qt message boxes and file dialogs, parented to a window.
class MessageBoxPrompt : public Prompt
{
public:
    explicit MessageBoxPrompt(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParentWidget(QWidget* parent) { m_parent = parent; }

    void showMessage(const QString& text, const QString& caption = QString()) override;
    void showError(const QString& text, const QString& caption = QString()) override;
    void showWarningDetails(const QString& heading, const QString& details,
                            const QString& caption = QString()) override;
    void showDetails(const QString& heading, const QString& details, const QString& caption = QString()) override;
    bool confirmOkCancel(const QString& text, const QString& caption = QString()) override;
    bool confirmYesNo(const QString& text, const QString& caption = QString()) override;
    bool confirmDiscard(const QString& text, const QString& caption = QString()) override;
    Choice askYesNoCancel(const QString& text, const QString& caption = QString()) override;
    QString chooseOpenFile(const QString& caption, const QString& directory,
                           const QStringList& filters, int selectedFilter) override;
    QString chooseSaveFile(const QString& caption, const QString& directory,
                           const QStringList& filters, int selectedFilter) override;
    QString chooseFolder(const QString& caption, const QString& directory) override;

    // The caption of boxes that are given none.
    static QString programCaption();

    // Standard button texts from the language's toolkit file, where it has them.
    static void applyToolkitTexts(QMessageBox& box);

private:
    static void showDetailsBox(QWidget* parent, QStyle::StandardPixmap kind, const QString& heading,
                               const QString& details, const QString& caption);
    QWidget* m_parent;
};
