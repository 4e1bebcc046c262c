#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class FbConnection;
class FbTransaction;

// Databases for tests, all inside one temporary directory that lives as long as this
// object. create() makes a fresh empty station-style database (dialect 1, embedded engine);
// freshCopy() copies a prepared template, which is much faster than creating one.
//
//   TestDatabase db;
//   const QString path = db.create({"create table T (ID integer not null primary key)"});
//   auto conn = TestDatabase::connect(path);
class TestDatabase
{
public:
    TestDatabase();

    // Creates a new empty database and runs each statement in `ddl` in its own committed
    // transaction (so later statements see the objects of earlier ones). Returns its path.
    // Throws FbError when a statement fails.
    QString create(const QStringList& ddl = {}, const QString& fileName = QString());
    // Copies `sourcePath` into the temporary directory (writable) and returns the copy's path.
    // Throws std::runtime_error when the copy fails.
    QString freshCopy(const QString& sourcePath);

    // Runs each statement in its own committed transaction on the database at `path`.
    static void execute(const QString& path, const QStringList& statements);
    // An open connection (user SYSDBA, code page windows-1252) to `path`.
    static std::unique_ptr<FbConnection> connect(const QString& path);
    // The rows of a query in `transaction`, each as its fields' texts, trimmed and joined
    // with '|'.
    static QStringList queryRows(FbTransaction& transaction, const QString& sql);

    QString directory() const { return m_dir.path(); }
    // The path of the last database made by create() or freshCopy().
    const QString& path() const { return m_path; }

private:
    QString nextName(const QString& base);

    QTemporaryDir m_dir;
    QString m_path;
    int m_counter = 0;
};
