#pragma once

#include <QApplication>

class Prompt;

// The program's application object. Errors that escape an event handler end here: they
// are shown in the error box (once a prompt is given) and the program ends.
//
// It sets no application display name: on X11 the platform would append that name to the
// title of every window, and each window's title is exactly its own text.
class EditorApplication : public QApplication
{
public:
    EditorApplication(int& argc, char** argv);

    void setPrompt(Prompt* prompt) { m_prompt = prompt; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    void fail(const QString& text);

    Prompt* m_prompt = nullptr;
};
