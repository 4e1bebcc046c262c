// A copy of a database taken while it is in use ("save as"): a consistent image of the
// committed state that the engine's validation accepts, and failures that leave the target
// and the database as they were.
#include "firebird/DatabaseCopy.h"
#include "firebird/FbConnection.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "support/DatabaseDump.h"
#include "support/ExternalTool.h"
#include "support/TestDatabase.h"
#include "support/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

const QString user = QStringLiteral("SYSDBA");
const QString password = QStringLiteral("masterkey");

QString demoDatabase()
{
    return QDir(QStringLiteral(OGE_PROGRAM_DIR)).filePath(QStringLiteral("demo.fdb"));
}

void execute(FbTransaction& tr, const QString& sql)
{
    FbStatement st(tr, sql);
    st.execute();
}

int scalar(FbTransaction& tr, const QString& sql)
{
    FbStatement st(tr, sql);
    st.execute();
    return st.fetch() ? st.integer(0) : -1;
}

// The engine's own check of every page and record: gfix -v -full.
ToolResult validate(const QString& path)
{
    return runTool(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"), path});
}

// 0 when the database is in normal state, not being backed up.
int backupState(const QString& path)
{
    auto connection = TestDatabase::connect(path);
    FbTransaction& tr = connection->defaultTransaction();
    tr.start();
    const int state = scalar(tr, QStringLiteral("select MON$BACKUP_STATE from MON$DATABASE"));
    tr.commit();
    return state;
}

class DatabaseCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_targets.isValid());
        m_source = m_databases.freshCopy(demoDatabase());
    }

    QString target(const QString& name) const { return m_targets.filePath(name); }

    // The files of a folder apart from those expected, e.g. temporary files left behind.
    static QStringList filesIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    TestDatabase m_databases;
    QTemporaryDir m_targets;
    QString m_source;
};

TEST_F(DatabaseCopyTest, CopyOfADatabaseInUseHoldsItsCommittedStateAndPassesValidation)
{
    // The editor's session: an open transaction with changes not yet saved, spread over
    // many pages.
    auto editor = TestDatabase::connect(m_source);
    FbTransaction& pending = editor->defaultTransaction();
    pending.start();
    execute(pending, QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (9001, 'pending family')"));
    execute(pending, QStringLiteral("update PART set SHORT = 'pending ' || PART"));
    for (int i = 0; i < 300; ++i)
        execute(pending, QStringLiteral("insert into TOTALTYP (TOTALTYP, GENERIC, NAME, BARCODE) "
                                        "values (%1, 9001, 'model %1', 'X%1')").arg(20000 + i));
    // Another program has committed work of its own meanwhile.
    TestDatabase::execute(m_source, {QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (9002, 'committed family')")});
    const QMap<QString, QStringList> committed = dumpDatabase(m_source);

    const QString copy = target(QStringLiteral("copy.fdb"));
    const DatabaseCopy::Result result = DatabaseCopy::copy(m_source, user, password, copy);
    ASSERT_TRUE(result.ok()) << result.errorCode << " " << result.detail.toStdString();

    const ToolResult validation = validate(copy);
    EXPECT_EQ(validation.exitCode, 0) << validation.said();
    EXPECT_TRUE((validation.output + validation.errors).trimmed().isEmpty()) << validation.said();

    // Exactly the committed state: the other program's family, none of the pending work.
    const QMap<QString, QStringList> copied = dumpDatabase(copy);
    EXPECT_EQ(copied, committed);
    EXPECT_TRUE(copied.value(QStringLiteral("FT_FAMILIES")).filter(QStringLiteral("committed family")).size() == 1);
    EXPECT_TRUE(copied.value(QStringLiteral("FT_FAMILIES")).filter(QStringLiteral("pending family")).isEmpty());
    EXPECT_TRUE(copied.value(QStringLiteral("PART")).filter(QStringLiteral("pending ")).isEmpty());

    // Neither file is left in the "being backed up" state, and the session goes on as before.
    EXPECT_EQ(backupState(copy), 0);
    EXPECT_EQ(backupState(m_source), 0);
    EXPECT_FALSE(QFileInfo::exists(m_source + QStringLiteral(".delta")));
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral(".delta")));
    EXPECT_EQ(filesIn(m_targets.path()), QStringList{QStringLiteral("copy.fdb")});
    pending.commit();
    EXPECT_EQ(dumpDatabase(m_source).value(QStringLiteral("FT_FAMILIES")).filter(QStringLiteral("pending family")).size(), 1);
}

TEST_F(DatabaseCopyTest, ACopyTakenWhileAnotherProgramWritesHoldsWholeTransactionsOnly)
{
    // Another program commits batches of 200 rows, one after the other, while the copy is made.
    TestDatabase::execute(m_source, {QStringLiteral("create table WRITER_ROWS (BATCH integer, I integer, FILLER varchar(1000))")});
    QByteArray script = "set term ^;\n";
    for (int batch = 1; batch <= 400; ++batch)
        script += "execute block as declare i integer = 0; begin while (i < 200) do begin "
                  "insert into WRITER_ROWS values (" + QByteArray::number(batch) + ", :i, rpad('', 1000, 'w')); "
                  "i = i + 1; end end^\ncommit^\n";
    QProcess writer;
    writer.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), m_source});
    ASSERT_TRUE(writer.waitForStarted());
    writer.write(script);
    writer.closeWriteChannel();
    auto reader = TestDatabase::connect(m_source);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        FbTransaction& tr = reader->defaultTransaction();
        tr.start();
        const int rows = scalar(tr, QStringLiteral("select count(*) from WRITER_ROWS"));
        tr.commit();
        return rows >= 400;
    }, 30000));
    reader->close();

    const QString copy = target(QStringLiteral("copy.fdb"));
    const DatabaseCopy::Result result = DatabaseCopy::copy(m_source, user, password, copy);
    const bool writing = writer.state() == QProcess::Running;
    writer.kill();
    writer.waitForFinished();
    ASSERT_TRUE(result.ok()) << result.errorCode << " " << result.detail.toStdString();
    EXPECT_TRUE(writing) << "the writer ended before the copy; the test needs more batches";

    const ToolResult validation = validate(copy);
    EXPECT_EQ(validation.exitCode, 0) << validation.said();
    EXPECT_TRUE((validation.output + validation.errors).trimmed().isEmpty()) << validation.said();
    auto copied = TestDatabase::connect(copy);
    FbTransaction& tr = copied->defaultTransaction();
    tr.start();
    FbStatement batches(tr, QStringLiteral("select BATCH, count(*) from WRITER_ROWS group by BATCH order by BATCH"));
    batches.execute();
    int expected = 1;
    while (batches.fetch()) {
        EXPECT_EQ(batches.integer(0), expected);
        EXPECT_EQ(batches.integer(1), 200) << "batch " << batches.integer(0);
        ++expected;
    }
    EXPECT_GT(expected, 2);
}

TEST_F(DatabaseCopyTest, ReplacesAnExistingTarget)
{
    const QString copy = target(QStringLiteral("existing.fdb"));
    {
        QFile old(copy);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older file of that name");
    }
    const DatabaseCopy::Result result = DatabaseCopy::copy(m_source, user, password, copy);
    ASSERT_TRUE(result.ok()) << result.errorCode << " " << result.detail.toStdString();
    EXPECT_EQ(dumpDatabase(copy), dumpDatabase(m_source));
    EXPECT_EQ(filesIn(m_targets.path()), QStringList{QStringLiteral("existing.fdb")});
}

TEST_F(DatabaseCopyTest, RefusesToCopyADatabaseOntoItself)
{
    const QMap<QString, QStringList> before = dumpDatabase(m_source);
    const QString link = target(QStringLiteral("link.fdb"));
    ASSERT_TRUE(QFile::link(m_source, link));
    for (const QString& onto : {m_source, link}) {
        EXPECT_TRUE(DatabaseCopy::sameFile(m_source, onto));
        const DatabaseCopy::Result result = DatabaseCopy::copy(m_source, user, password, onto);
        EXPECT_FALSE(result.ok()) << onto.toStdString();
    }
    EXPECT_EQ(dumpDatabase(m_source), before);
    EXPECT_EQ(backupState(m_source), 0);
    EXPECT_FALSE(DatabaseCopy::sameFile(m_source, target(QStringLiteral("missing.fdb"))));
}

TEST_F(DatabaseCopyTest, AFailedCopyLeavesTheTargetAndTheDatabaseAsTheyWere)
{
    const qint64 databaseSize = QFileInfo(m_source).size();
    ASSERT_GT(databaseSize, 512 * 1024);
    struct Case {
        const char* what;
        int kilobytes;              // 0: no file system of its own
        TmpfsMount::Mode mode;
        int expectedError;
    };
    const Case cases[] = {
        {"missing folder", 0, TmpfsMount::Writable, ENOENT},
        {"full disk", 256, TmpfsMount::Writable, ENOSPC},
        {"read-only disk", 1024, TmpfsMount::ReadOnly, EROFS},
    };
    const QMap<QString, QStringList> before = dumpDatabase(m_source);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = target(QString::fromUtf8(c.what).replace(QLatin1Char(' '), QLatin1Char('-')));
        std::unique_ptr<TmpfsMount> disk;
        QString onto = QDir(folder).filePath(QStringLiteral("copy.fdb"));
        if (c.kilobytes > 0) {
            disk = std::make_unique<TmpfsMount>(folder, c.kilobytes, c.mode);
            if (!disk->isMounted())
                GTEST_SKIP() << disk->failure().toStdString();
            if (c.mode == TmpfsMount::Writable) {
                QFile old(onto);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write("kept");
            }
        }
        const QStringList filesBefore = filesIn(folder);

        const DatabaseCopy::Result result = DatabaseCopy::copy(m_source, user, password, onto);
        EXPECT_EQ(result.errorCode, c.expectedError) << result.detail.toStdString();
        EXPECT_EQ(filesIn(folder), filesBefore);
        if (!filesBefore.isEmpty()) {
            QFile kept(onto);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), QByteArray("kept"));
        }
        EXPECT_EQ(backupState(m_source), 0);
        EXPECT_FALSE(QFileInfo::exists(m_source + QStringLiteral(".delta")));
    }
    EXPECT_EQ(dumpDatabase(m_source), before);
}

} // namespace
