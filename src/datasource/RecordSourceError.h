#pragma once

// Layer datasource: in-memory record sources behind grids whose rows do not come from one
// query, the columns a grid view shows from them, and the Qt model over both.

#include <QString>
#include <stdexcept>

// An error a record source raises to the grid (an index out of range, a missing view).
class RecordSourceError : public std::runtime_error
{
public:
    explicit RecordSourceError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};
