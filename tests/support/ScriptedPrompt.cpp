/*
 * Records what the code under test would show and hands back answers prepared in advance. Answers
 * are queued with the answer methods and taken in order. Messages, errors and warnings are only
 * recorded. Questions and file dialogs are recorded and then take the next answer through take(),
 * which adds a gtest failure when no answer is queued or the queued one is of another kind.
 * Answers still queued when the object goes are reported as a failure too.
 */
#include "ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace {

const char* kindName(ScriptedPrompt::Kind kind)
{
    switch (kind) {
    case ScriptedPrompt::Kind::Message: return "message";
    case ScriptedPrompt::Kind::Error: return "error";
    case ScriptedPrompt::Kind::Warning: return "warning";
    case ScriptedPrompt::Kind::OkCancel: return "OK/Cancel question";
    case ScriptedPrompt::Kind::YesNo: return "Yes/No question";
    case ScriptedPrompt::Kind::YesNoCancel: return "Yes/No/Cancel question";
    case ScriptedPrompt::Kind::OpenFile: return "open-file dialog";
    case ScriptedPrompt::Kind::SaveFile: return "save-file dialog";
    case ScriptedPrompt::Kind::Folder: return "folder dialog";
    }
    return "?";
}

} // namespace

// A failure here means the test prepared more answers than the code asked for.
ScriptedPrompt::~ScriptedPrompt()
{
    if (!m_answers.empty()) {
        ADD_FAILURE() << m_answers.size() << " prepared answer(s) left over, the first for a "
                      << kindName(m_answers.front().kind);
    }
}

// Each answer method appends and returns the object, so answers chain in the order they will be
// taken.
ScriptedPrompt& ScriptedPrompt::answerOk() { m_answers.push_back({Kind::OkCancel, true, {}}); return *this; }
ScriptedPrompt& ScriptedPrompt::answerCancel() { m_answers.push_back({Kind::OkCancel, false, {}}); return *this; }
ScriptedPrompt& ScriptedPrompt::answerYes() { m_answers.push_back({Kind::YesNo, true, {}}); return *this; }
ScriptedPrompt& ScriptedPrompt::answerNo() { m_answers.push_back({Kind::YesNo, false, {}}); return *this; }
ScriptedPrompt& ScriptedPrompt::answerYesNoCancel(Choice choice)
{
    // For this kind only choice is read; yes stays false.
    m_answers.push_back({Kind::YesNoCancel, false, {}, choice});
    return *this;
}
ScriptedPrompt& ScriptedPrompt::answerOpenFile(const QString& path) { m_answers.push_back({Kind::OpenFile, false, path}); return *this; }
ScriptedPrompt& ScriptedPrompt::answerSaveFile(const QString& path) { m_answers.push_back({Kind::SaveFile, false, path}); return *this; }
ScriptedPrompt& ScriptedPrompt::answerFolder(const QString& path) { m_answers.push_back({Kind::Folder, false, path}); return *this; }

QStringList ScriptedPrompt::texts() const
{
    QStringList out;
    for (const Shown& s : m_shown)
        out << s.text;
    return out;
}

QStringList ScriptedPrompt::texts(Kind kind) const
{
    QStringList out;
    for (const Shown& s : m_shown)
        if (s.kind == kind)
            out << s.text;
    return out;
}

QString ScriptedPrompt::lastText() const
{
    return m_shown.isEmpty() ? QString() : m_shown.last().text;
}

// The question is recorded first, so texts() includes it even when no answer was ready. With
// nothing queued, the result is a no of the asked kind with an empty path. An answer of the wrong
// kind is reported but still consumed and returned, so the answers after it stay in step.
ScriptedPrompt::Answer ScriptedPrompt::take(Kind kind, const QString& text)
{
    m_shown.append({kind, text, QString()});
    if (m_answers.empty()) {
        ADD_FAILURE() << "unprepared " << kindName(kind) << ": " << text.toStdString();
        return {kind, false, {}};
    }
    Answer a = m_answers.front();
    m_answers.pop_front();
    if (a.kind != kind) {
        ADD_FAILURE() << "a " << kindName(kind) << " was asked (" << text.toStdString()
                      << ") but the next prepared answer is for a " << kindName(a.kind);
    }
    return a;
}

void ScriptedPrompt::showMessage(const QString& text, const QString& caption)
{
    m_shown.append({Kind::Message, text, caption});
}

void ScriptedPrompt::showError(const QString& text, const QString& caption)
{
    m_shown.append({Kind::Error, text, caption});
}

void ScriptedPrompt::showWarningDetails(const QString& heading, const QString& details, const QString& caption)
{
    // Heading and details are joined with a newline into one recorded text.
    m_shown.append({Kind::Warning, heading + QLatin1Char('\n') + details, caption});
}

bool ScriptedPrompt::confirmOkCancel(const QString& text, const QString& caption)
{
    Answer a = take(Kind::OkCancel, text);
    // take records an empty caption, so the caption is filled in afterwards on the same record.
    m_shown.last().caption = caption;
    return a.yes;
}

bool ScriptedPrompt::confirmYesNo(const QString& text, const QString& caption)
{
    Answer a = take(Kind::YesNo, text);
    m_shown.last().caption = caption;
    return a.yes;
}

Prompt::Choice ScriptedPrompt::askYesNoCancel(const QString& text, const QString& caption)
{
    Answer a = take(Kind::YesNoCancel, text);
    m_shown.last().caption = caption;
    // An answer of another kind gives Cancel instead of its choice, whereas the OK/Cancel and
    // Yes/No questions return such an answer's yes flag.
    return a.kind == Kind::YesNoCancel ? a.choice : Choice::Cancel;
}

QString ScriptedPrompt::chooseOpenFile(const QString& caption, const QString& directory,
                                       const QStringList& filters, int selectedFilter)
{
    // Directory and filters are kept for the test to inspect; chooseFolder updates only the
    // directory and leaves the last filters in place.
    m_lastDirectory = directory;
    m_lastFilters = filters;
    m_lastSelectedFilter = selectedFilter;
    // The caption is recorded as the text; a dialog with no prepared answer returns an empty path.
    return take(Kind::OpenFile, caption).path;
}

QString ScriptedPrompt::chooseSaveFile(const QString& caption, const QString& directory,
                                       const QStringList& filters, int selectedFilter)
{
    m_lastDirectory = directory;
    m_lastFilters = filters;
    m_lastSelectedFilter = selectedFilter;
    return take(Kind::SaveFile, caption).path;
}

QString ScriptedPrompt::chooseFolder(const QString& caption, const QString& directory)
{
    m_lastDirectory = directory;
    return take(Kind::Folder, caption).path;
}
