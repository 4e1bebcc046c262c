#pragma once

#include "base/Prompt.h"

#include <cstdio>

// A prompt for runs without a person (build tools, benchmarks, helper processes): every
// text goes to a stream, questions get fixed answers, dialogs a fixed choice.
class PrintingPrompt : public Prompt
{
public:
    // Tagged prints "[kind] text"; Plain prints the text alone (and flushes at once).
    enum class Style { Tagged, Plain };

    explicit PrintingPrompt(std::FILE* out = stderr, Style style = Style::Tagged)
        : m_out(out), m_style(style)
    {
    }

    void setAnswers(bool okCancel, bool yesNo)
    {
        m_okCancel = okCancel;
        m_yesNo = yesNo;
    }
    void setFolderAnswer(const QString& folder) { m_folder = folder; }

    int shownCount() const { return m_shown; }  // every text shown, questions included
    int errorCount() const { return m_errors; }

    void showMessage(const QString& text, const QString& caption = QString()) override;
    void showError(const QString& text, const QString& caption = QString()) override;
    void showWarningDetails(const QString& heading, const QString& details,
                            const QString& caption = QString()) override;
    bool confirmOkCancel(const QString& text, const QString& caption = QString()) override;
    bool confirmYesNo(const QString& text, const QString& caption = QString()) override;
    // Yes or No as the Yes/No answer is set; never Cancel.
    Choice askYesNoCancel(const QString& text, const QString& caption = QString()) override;
    QString chooseOpenFile(const QString& caption, const QString& directory,
                           const QStringList& filters, int selectedFilter = 0) override;
    QString chooseSaveFile(const QString& caption, const QString& directory,
                           const QStringList& filters, int selectedFilter = 0) override;
    QString chooseFolder(const QString& caption, const QString& directory) override;

private:
    void print(const char* kind, const QString& text);

    std::FILE* m_out;
    Style m_style;
    bool m_okCancel = false;
    bool m_yesNo = false;
    QString m_folder;
    int m_shown = 0;
    int m_errors = 0;
};
