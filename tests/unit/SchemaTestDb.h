#pragma once

#include "firebird/FbConnection.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// A private copy of a prebuilt station database (basic.fdb or a fixture), attached through
// the client layer with its default transaction started. Helpers run statements and read
// results as integers, so that tests can compare whole row sets.
class SchemaTestDb
{
public:
    using Rows = std::vector<std::vector<int>>;
    using TextRows = std::vector<std::vector<std::string>>;

    // Copies `templatePath` and attaches; check ok() (gtest assertions cannot leave a
    // constructor).
    explicit SchemaTestDb(const QString& templatePath)
    {
        if (!m_dir.isValid())
            return;
        m_path = m_dir.filePath(QStringLiteral("test.fdb"));
        if (!QFile::copy(templatePath, m_path))
            return;
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        m_db.setDatabaseName(m_path);
        m_db.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        m_db.open();
        m_db.defaultTransaction().start();
        m_ok = true;
    }

    ~SchemaTestDb()
    {
        if (m_db.isOpen()) {
            if (m_db.defaultTransaction().isActive())
                m_db.defaultTransaction().rollback();
            m_db.close();
        }
    }

    bool ok() const { return m_ok; }
    FbTransaction& tr() { return m_db.defaultTransaction(); }

    void exec(const QString& sql)
    {
        FbStatement st(tr(), sql);
        st.execute();
    }

    // DDL becomes usable for the following statements once committed.
    void execDdl(const QString& sql)
    {
        exec(sql);
        tr().commitRetaining();
    }

    // All rows of a query, every column read as an integer (NULL reads as 0).
    Rows rows(const QString& sql)
    {
        FbStatement st(tr(), sql);
        st.execute();
        Rows result;
        while (st.fetch()) {
            std::vector<int> row;
            for (int c = 0; c < st.columnCount(); ++c)
                row.push_back(st.integer(c));
            result.push_back(row);
        }
        return result;
    }

    // All rows of a query, every column as its text with blanks trimmed.
    TextRows textRows(const QString& sql)
    {
        FbStatement st(tr(), sql);
        st.execute();
        TextRows result;
        while (st.fetch()) {
            std::vector<std::string> row;
            for (int c = 0; c < st.columnCount(); ++c)
                row.push_back(st.isNull(c) ? std::string("<null>") : st.text(c).trimmed().toStdString());
            result.push_back(row);
        }
        return result;
    }

    // The first column of the first row; -1000 when there is no row.
    int scalar(const QString& sql)
    {
        const Rows r = rows(sql);
        return r.empty() ? -1000 : r.front().front();
    }

    QString text(const QString& sql)
    {
        FbStatement st(tr(), sql);
        st.execute();
        return st.fetch() ? st.text(0) : QString();
    }

    // Brings the base level to what the editor adds when it opens a database: the
    // property tables, AKTION_02.STATION and AKTION.DESC.
    void addEditorUpgrade()
    {
        execDdl(QStringLiteral("CREATE TABLE TT_JOB_PARAMS (JOB INTEGER NOT NULL, NAME ITEM_NAME NOT NULL, "
                               "VAL VARCHAR(256), CONSTRAINT PK_TT_JOB_PARAMS_1 PRIMARY KEY (JOB, NAME))"));
        execDdl(QStringLiteral("CREATE TABLE TT_TASK_PARAMS (TASK INTEGER NOT NULL, NAME ITEM_NAME NOT NULL, "
                               "VAL VARCHAR(256), CONSTRAINT PK_TT_TASK_PARAMS_1 PRIMARY KEY (TASK, NAME))"));
        execDdl(QStringLiteral("CREATE TABLE TT_ACTION_PARAMS (TASK INTEGER NOT NULL, STEP INTEGER NOT NULL, "
                               "NAME ITEM_NAME NOT NULL, VAL VARCHAR(256), "
                               "CONSTRAINT PK_TT_ACTION_PARAMS_1 PRIMARY KEY (TASK, STEP, NAME))"));
        execDdl(QStringLiteral("ALTER TABLE AKTION_02 ADD STATION INTEGER DEFAULT 0 NOT NULL"));
        execDdl(QStringLiteral("ALTER TABLE AKTION ADD DESC VARCHAR(255)"));
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    FbConnection m_db;
    bool m_ok = false;
};
