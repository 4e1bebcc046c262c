#include "base/PrintingPrompt.h"

void PrintingPrompt::print(const char* kind, const QString& text)
{
    ++m_shown;
    const QByteArray bytes = text.toUtf8();
    if (m_style == Style::Plain)
        std::fprintf(m_out, "%s\n", bytes.constData());
    else
        std::fprintf(m_out, "[%s] %s\n", kind, bytes.constData());
    std::fflush(m_out);
}

void PrintingPrompt::showMessage(const QString& text, const QString&)
{
    print("message", text);
}

void PrintingPrompt::showError(const QString& text, const QString&)
{
    ++m_errors;
    print("error", text);
}

void PrintingPrompt::showWarningDetails(const QString& heading, const QString& details, const QString&)
{
    print("warning", heading + QLatin1Char('\n') + details);
}

bool PrintingPrompt::confirmOkCancel(const QString& text, const QString&)
{
    print("question", text);
    return m_okCancel;
}

bool PrintingPrompt::confirmYesNo(const QString& text, const QString&)
{
    print("question", text);
    return m_yesNo;
}

Prompt::Choice PrintingPrompt::askYesNoCancel(const QString& text, const QString&)
{
    print("question", text);
    return m_yesNo ? Choice::Yes : Choice::No;
}

QString PrintingPrompt::chooseOpenFile(const QString&, const QString&, const QStringList&, int)
{
    return QString();
}

QString PrintingPrompt::chooseSaveFile(const QString&, const QString&, const QStringList&, int)
{
    return QString();
}

QString PrintingPrompt::chooseFolder(const QString&, const QString&)
{
    return m_folder;
}
