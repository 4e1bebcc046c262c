/*
 * Installs the clipped style at construction and catches exceptions that escape event delivery,
 * showing them in the prompt's error box before the event loop ends.
 */
#include "app/ui/EditorApplication.h"

#include "base/Prompt.h"
#include "base/ui/ClippedStyle.h"

#include <exception>

EditorApplication::EditorApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    ClippedStyle::install();
}

bool EditorApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        fail(QString::fromUtf8(error.what()));
    } catch (...) {
        fail(QString());
    }
    return false;
}

void EditorApplication::fail(const QString& text)
{
    if (m_prompt)
        m_prompt->showError(text);
    // Ends the event loop with code 0, also when no prompt has been set and no box was shown.
    QCoreApplication::exit(0);
}
