#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

class FbStatement;

// One statement run through the pool: prepared and executed on construction, given back
// when it goes out of scope. Integers and fixed words may be formatted into the text;
// every other value is passed in `params` and bound to the statement's '?' markers.
// A statement that does not begin with SELECT marks the database modified.
//
//   txQuery q(QString::asprintf("select NAME from TOOL where TYP = %d", type));
//   for (; !q.eof(); q.next()) names << q.text(0);
class txQuery
{
public:
    explicit txQuery(const QString& statement, const QVariantList& params = {});
    ~txQuery();
    txQuery(const txQuery&) = delete;
    txQuery& operator=(const txQuery&) = delete;

    bool eof() const { return m_eof; }
    void next();
    int integer(int column) const;
    QString text(int column) const;
    double number(int column) const;
    QVariant value(int column) const;
    bool isNull(int column) const;
    FbStatement& statement() const { return *m_statement; }

    // The text as sent: leading blanks and control characters removed.
    static QString normalised(const QString& statement);
    // Whether running `text` (already normalised) marks the database modified.
    static bool marksModified(const QString& text);

private:
    FbStatement* m_statement = nullptr;
    int m_slot = -1;
    bool m_eof = true;
};
