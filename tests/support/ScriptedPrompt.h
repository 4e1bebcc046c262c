#pragma once

#include "base/Prompt.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>

// A prompt for tests: records every text shown and answers questions from a prepared
// queue. An unprepared question, a question answered with the wrong kind of answer, or
// an answer left over when the prompt is destroyed fails the running test.
class ScriptedPrompt : public Prompt
{
public:
    enum class Kind { Message, Error, Warning, OkCancel, YesNo, YesNoCancel, OpenFile, SaveFile, Folder };
    struct Shown
    {
        Kind kind;
        QString text;
        QString caption;
    };
    // A warning with details is recorded as its heading, a line break and its details.

    ~ScriptedPrompt() override;

    // Prepared answers, taken in order.
    ScriptedPrompt& answerOk();
    ScriptedPrompt& answerCancel();
    ScriptedPrompt& answerYes();
    ScriptedPrompt& answerNo();
    ScriptedPrompt& answerYesNoCancel(Choice choice);
    ScriptedPrompt& answerOpenFile(const QString& path); // empty = cancelled
    ScriptedPrompt& answerSaveFile(const QString& path);
    ScriptedPrompt& answerFolder(const QString& path);

    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;                 // every text shown, in order
    QStringList texts(Kind kind) const;
    QString lastText() const;
    int pendingAnswers() const { return int(m_answers.size()); }
    void clear() { m_shown.clear(); }
    // Last file dialog's filters and preselected filter, for checks.
    QStringList lastFilters() const { return m_lastFilters; }
    int lastSelectedFilter() const { return m_lastSelectedFilter; }
    QString lastDirectory() const { return m_lastDirectory; }

    void showMessage(const QString& text, const QString& caption = QString()) override;
    void showError(const QString& text, const QString& caption = QString()) override;
    void showWarningDetails(const QString& heading, const QString& details,
                            const QString& caption = QString()) override;
    bool confirmOkCancel(const QString& text, const QString& caption = QString()) override;
    bool confirmYesNo(const QString& text, const QString& caption = QString()) override;
    Choice askYesNoCancel(const QString& text, const QString& caption = QString()) override;
    QString chooseOpenFile(const QString& caption, const QString& directory,
                           const QStringList& filters, int selectedFilter = 0) override;
    QString chooseSaveFile(const QString& caption, const QString& directory,
                           const QStringList& filters, int selectedFilter = 0) override;
    QString chooseFolder(const QString& caption, const QString& directory) override;

private:
    struct Answer
    {
        Kind kind;
        bool yes = false;
        QString path;
        Choice choice = Choice::Cancel;
    };
    Answer take(Kind kind, const QString& text);

    QList<Shown> m_shown;
    std::deque<Answer> m_answers;
    QStringList m_lastFilters;
    int m_lastSelectedFilter = -1;
    QString m_lastDirectory;
};
