#pragma once

#include <QString>
#include <stdexcept>

// Every error of the database engine (and of this layer's own checks) arrives as this
// exception. `text()` is the engine's full message, `sqlCode()` the SQLCODE and
// `gdsCode()` the first ISC error code (0 when the error is the layer's own).
class FbError : public std::runtime_error
{
public:
    explicit FbError(const QString& text, int sqlCode = 0, long gdsCode = 0)
        : std::runtime_error(text.toStdString()), m_text(text), m_sqlCode(sqlCode), m_gdsCode(gdsCode)
    {
    }
    const QString& text() const { return m_text; }
    int sqlCode() const { return m_sqlCode; }
    long gdsCode() const { return m_gdsCode; }

private:
    QString m_text;
    int m_sqlCode;
    long m_gdsCode;
};
