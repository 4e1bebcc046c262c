#pragma once

#include <QString>
#include <stdexcept>

// A failure of the export or the distribution, with the text the log shows.
class ExportError : public std::runtime_error
{
public:
    explicit ExportError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

    // "<what> <path>: <the system's text> (<code>)"
    static ExportError system(const QString& what, const QString& path, int code);

private:
    QString m_text;
};
