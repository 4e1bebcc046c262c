#pragma once

#include <QString>
#include <stdexcept>

// A job command, load or save that stopped; its text is what the person is told.
class JobError : public std::runtime_error
{
public:
    explicit JobError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};
