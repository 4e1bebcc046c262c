/*
 * Creates, copies, opens and queries embedded Firebird databases for tests, all under one
 * temporary directory. Every connection is prepared by the same helper with fixed credentials and
 * code page. runEach commits each statement on its own, so a later statement sees the tables made
 * by an earlier one. create() and freshCopy() name their files through nextName() and remember the
 * last path, while the static helpers work on any path they are given.
 */
#include "support/TestDatabase.h"

#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

void prepareConnection(FbConnection& conn, const QString& path)
{
    conn.setDatabaseName(path);
    conn.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    conn.setCodePage(QStringLiteral("windows-1252"));
}

void runEach(FbConnection& conn, const QStringList& statements)
{
    // The connection's default transaction is started anew for each statement. On failure it is
    // rolled back and the error is rethrown, so the statements after the failing one are never
    // run.
    FbTransaction& tr = conn.defaultTransaction();
    for (const QString& sql : statements) {
        tr.start();
        try {
            FbStatement st(tr, sql);
            st.execute();
            st.close();
            tr.commit();
        } catch (...) {
            tr.rollback();
            throw;
        }
    }
}

} // namespace

TestDatabase::TestDatabase()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary directory");
}

QString TestDatabase::nextName(const QString& base)
{
    // The counter keeps names unique within the directory. For example, base "line.fdb" gives
    // line_1.fdb and then line_2.fdb, and a base without a suffix such as "x" gets "fdb" and
    // becomes x_3.fdb.
    ++m_counter;
    const QFileInfo info(base);
    return m_dir.filePath(QStringLiteral("%1_%2.%3")
                              .arg(info.completeBaseName())
                              .arg(m_counter)
                              .arg(info.suffix().isEmpty() ? QStringLiteral("fdb") : info.suffix()));
}

QString TestDatabase::create(const QStringList& ddl, const QString& fileName)
{
    const QString path = nextName(fileName.isEmpty() ? QStringLiteral("test.fdb") : fileName);
    FbConnection conn;
    prepareConnection(conn, path);
    conn.create();
    runEach(conn, ddl);
    // close() reports a failure as a returned text rather than by throwing, so it is turned into
    // FbError here.
    const QString error = conn.close();
    if (!error.isEmpty())
        throw FbError(error);
    m_path = path;
    return path;
}

QString TestDatabase::freshCopy(const QString& sourcePath)
{
    const QString path = nextName(QFileInfo(sourcePath).fileName());
    if (!QFile::copy(sourcePath, path))
        throw std::runtime_error(("cannot copy " + sourcePath + " to " + path).toStdString());
    // Owner read and write are added to whatever permissions the copy took from its source, so the
    // engine can open the copy for writing.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner | QFile::ReadOwner);
    m_path = path;
    return path;
}

void TestDatabase::execute(const QString& path, const QStringList& statements)
{
    FbConnection conn;
    prepareConnection(conn, path);
    conn.open();
    runEach(conn, statements);
    const QString error = conn.close();
    if (!error.isEmpty())
        throw FbError(error);
}

std::unique_ptr<FbConnection> TestDatabase::connect(const QString& path)
{
    auto conn = std::make_unique<FbConnection>();
    prepareConnection(*conn, path);
    conn->open();
    return conn;
}

QStringList TestDatabase::queryRows(FbTransaction& transaction, const QString& sql)
{
    FbStatement st(transaction, sql);
    st.execute();
    QStringList result;
    while (st.fetch()) {
        QStringList fields;
        for (int i = 0; i < st.columnCount(); ++i)
            fields << st.text(i).trimmed();
        result << fields.join(u'|');
    }
    return result;
}
