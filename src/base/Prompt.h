#pragma once

// Layer base (bottom of the stack): the Prompt interface, settings (INI files, program and
// station settings), languages and translation, the version text. Uses nothing of ours.

#include <QString>
#include <QStringList>

// Everything a person is asked or told goes through this interface: message boxes,
// confirmations and the choice of files and folders. Windows receive it; the real
// one shows Qt dialogs, tests answer from a prepared script.
class Prompt
{
public:
    virtual ~Prompt() = default;

    // A plain information box with an OK button. An empty caption means the program's title.
    virtual void showMessage(const QString& text, const QString& caption = QString()) = 0;
    // An error box with an OK button.
    virtual void showError(const QString& text, const QString& caption = QString()) = 0;
    // A warning with an OK button whose details may run to many lines: the heading above,
    // the details in a scrollable text the person can select and copy.
    virtual void showWarningDetails(const QString& heading, const QString& details,
                                    const QString& caption = QString()) = 0;
    // The same box for what only informs (an information icon instead of the warning's).
    virtual void showDetails(const QString& heading, const QString& details, const QString& caption = QString())
    {
        showWarningDetails(heading, details, caption);
    }
    // OK/Cancel question; true for OK.
    virtual bool confirmOkCancel(const QString& text, const QString& caption = QString()) = 0;
    // Yes/No question; true for Yes.
    virtual bool confirmYesNo(const QString& text, const QString& caption = QString()) = 0;
    // Yes/No question whose Yes throws work away: No is the button Enter presses, so a
    // hurried Enter keeps the work. True for Yes.
    virtual bool confirmDiscard(const QString& text, const QString& caption = QString())
    {
        return confirmYesNo(text, caption);
    }
    // Yes/No/Cancel question (closing the box is Cancel).
    enum class Choice { Yes, No, Cancel };
    virtual Choice askYesNoCancel(const QString& text, const QString& caption = QString()) = 0;

    // File open dialog. `filters` are Qt name filters ("Database (*.fdb)"), `selectedFilter`
    // the index preselected. Returns the chosen path or an empty text when cancelled.
    virtual QString chooseOpenFile(const QString& caption, const QString& directory,
                                   const QStringList& filters, int selectedFilter = 0) = 0;
    // File save dialog, same rules.
    virtual QString chooseSaveFile(const QString& caption, const QString& directory,
                                   const QStringList& filters, int selectedFilter = 0) = 0;
    // Folder dialog; empty when cancelled.
    virtual QString chooseFolder(const QString& caption, const QString& directory) = 0;
};
