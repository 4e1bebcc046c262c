/*
 * Test base that gives each test its own copy of basic.fdb and small SQL helpers. SetUp opens the
 * copy, so every helper needs SetUp to have run first. exec runs a statement, column and scalar
 * read the first column, and rows reads whole rows as text. addPart and addLink insert PART and
 * SEQPART rows. Each helper binds its parameters by position on the session's taGraficInterface
 * transaction.
 */
#pragma once

#include "SessionFixture.h"

#include "firebird/FbStatement.h"
#include "firebird/RowSet.h"

#include <QVariantList>

// A session on a fresh copy of basic.fdb with helpers to put rows in and look at them.
class CatalogTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // A failed ASSERT in SetUp ends the setup, and googletest then does not run the test body.
        ASSERT_TRUE(open(copyOf(QStringLiteral("basic.fdb"))));
        // Messages raised while opening are cleared, so errors() reports only what the test itself
        // causes.
        prompt.clear();
    }

    void exec(const QString& sql, const QVariantList& params = {})
    {
        FbStatement st(db->taGraficInterface(), sql);
        for (int i = 0; i < params.size(); ++i)
            st.setValue(i, params.at(i));
        st.execute();
    }

    // The first column of every row.
    QVariantList column(const QString& sql, const QVariantList& params = {})
    {
        FbStatement st(db->taGraficInterface(), sql);
        for (int i = 0; i < params.size(); ++i)
            st.setValue(i, params.at(i));
        st.execute();
        QVariantList out;
        while (st.fetch())
            out << st.value(0);
        return out;
    }

    int scalar(const QString& sql, const QVariantList& params = {})
    {
        const QVariantList v = column(sql, params);
        // No rows give -999; a value that is not numeric converts to 0.
        return v.isEmpty() ? -999 : v.first().toInt();
    }

    // Rows as "a|b|c" texts, for compact comparisons.
    QStringList rows(const QString& sql, const QVariantList& params = {})
    {
        FbStatement st(db->taGraficInterface(), sql);
        for (int i = 0; i < params.size(); ++i)
            st.setValue(i, params.at(i));
        st.execute();
        QStringList out;
        while (st.fetch()) {
            QStringList cells;
            for (int c = 0; c < st.columnCount(); ++c)
                cells << (st.isNull(c) ? QStringLiteral("<null>") : st.text(c).trimmed());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    void addPart(int part, const QString& name, int node = 1)
    {
        // NAME is empty, IMAGE_CRC is 0 and EXTENDED is 1 on every added part.
        exec(QStringLiteral("insert into PART (PART, SHORT, NAME, NODE, IMAGE_CRC, EXTENDED) values (?, ?, '', ?, 0, 1)"),
             {part, name, node});
    }

    void addLink(int root, int part, int seq, int typ = 0)
    {
        // The parameters follow the SQL column order (part, root, seq, typ), not the argument
        // order.
        exec(QStringLiteral("insert into SEQPART (PART, ROOT, SEQ, TYP) values (?, ?, ?, ?)"), {part, root, seq, typ});
    }

    QStringList errors() const { return prompt.texts(ScriptedPrompt::Kind::Error); }
};
