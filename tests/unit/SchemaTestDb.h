#pragma once

#include "ScriptedPrompt.h"
#include "base/ProgramSettings.h"
#include "firebird/FbConnection.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "station/TDBModule.h"
#include "station/TdmDBExt.h"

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

    // Copies `templatePath` and attaches; with `upgraded`, the copy is first opened and
    // closed once through a session as the editor opens a database, so that the editor's own
    // upgrade and clean-up have run on it. Check ok() (gtest assertions cannot leave a
    // constructor) and, after an upgrade, openMessages().
    explicit SchemaTestDb(const QString& templatePath, bool upgraded = false)
    {
        if (!m_dir.isValid())
            return;
        m_path = m_dir.filePath(QStringLiteral("test.fdb"));
        if (!QFile::copy(templatePath, m_path))
            return;
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        if (upgraded && !openWithTheEditor())
            return;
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
    // What the session showed while it upgraded the copy (nothing when all went well).
    const QStringList& openMessages() const { return m_openMessages; }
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

private:
    bool openWithTheEditor()
    {
        ScriptedPrompt prompt;
        ProgramSettings settings;
        TdmDBExt pool;
        TDBModule session(settings, QStringLiteral(OGE_PROGRAM_DIR), prompt);
        pool.bind(session);
        session.setDatabaseName(session.serverPrefix() + m_path);
        session.OpenDatabase();
        const bool opened = session.isConnected();
        session.closeConnection();
        m_openMessages = prompt.texts();
        return opened;
    }

    QStringList m_openMessages;
    QTemporaryDir m_dir;
    QString m_path;
    FbConnection m_db;
    bool m_ok = false;
};
