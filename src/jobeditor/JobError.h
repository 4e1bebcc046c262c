#pragma once

#include <QString>
#include <stdexcept>

// A job command or a save that stopped: its text is what the person is told. A save
// that stopped after a database operation had already shown its error carries that fact,
// so the error is not shown twice.
class JobError : public std::runtime_error
{
public:
    explicit JobError(const QString& text, bool alreadyShown = false)
        : std::runtime_error(text.toStdString()), m_text(text), m_alreadyShown(alreadyShown)
    {
    }
    const QString& text() const { return m_text; }
    bool alreadyShown() const { return m_alreadyShown; }

private:
    QString m_text;
    bool m_alreadyShown;
};
