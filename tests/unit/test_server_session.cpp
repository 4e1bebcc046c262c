#include "FirebirdServer.h"
#include "SessionFixture.h"

#include "firebird/FbConnection.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "firebird/RowSet.h"
#include "firebird/RowSetModel.h"

#include <QElapsedTimer>
#include <QSignalSpy>

// The session through a Firebird server on 127.0.0.1 (one the test starts on a port of its
// own) rather than the embedded engine.
class ServerSessionTest : public SessionTest {};

TEST_F(ServerSessionTest, OpenChangeSaveAndReopenThroughTheServer)
{
    FirebirdServer server(settings.PASSWORD);
    if (!server.failure().isEmpty())
        GTEST_SKIP() << "Firebird server not available: " << server.failure().toStdString();

    const QString path = copyOf(QStringLiteral("basic.fdb"));
    ASSERT_TRUE(FirebirdServer::giveToServer(path));
    const QString name = server.databaseName(path);

    db->setDatabaseName(name);
    db->OpenDatabase();
    ASSERT_TRUE(db->isConnected()) << prompt.texts().join('|').toStdString();
    {
        FbStatement st(db->taGraficInterface(), QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (77, ?)"));
        st.setText(0, QStringLiteral("Getriebe O'Neill äöüß€"));
        st.execute();
    }
    db->setDatabaseModified(true);
    EXPECT_TRUE(db->SaveChanges());
    db->closeConnection();

    db->setDatabaseName(name);
    db->OpenDatabase();
    ASSERT_TRUE(db->isConnected());
    FbStatement st(db->taGraficInterface(), QStringLiteral("select NAME from FT_FAMILIES where GENERIC = 77"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.text(0), QStringLiteral("Getriebe O'Neill äöüß€"));
    db->closeConnection();

    // A wrong password: the message with the engine's text.
    ProgramSettings wrong = settings;
    wrong.PASSWORD = QStringLiteral("not-the-password");
    TDBModule other(wrong, QStringLiteral(OGE_PROGRAM_DIR), prompt);
    other.setDatabaseName(name);
    prompt.clear();
    other.OpenDatabase();
    EXPECT_FALSE(other.isConnected());
    ASSERT_EQ(prompt.texts(ScriptedPrompt::Kind::Error).size(), 1);
    const QString text = prompt.texts(ScriptedPrompt::Kind::Error).first();
    EXPECT_TRUE(text.startsWith(QStringLiteral("No connection to the database!\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("password"), Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("not-the-password")));
}

TEST(ServerUnreachable, NoConnectionMessageWithinSeconds)
{
    ScriptedPrompt prompt;
    ProgramSettings settings;
    TdmDBExt pool;
    TDBModule db(settings, QStringLiteral(OGE_PROGRAM_DIR), prompt);
    pool.bind(db);
    // A loopback port where nothing listens.
    const int port = FirebirdServer::freePort();
    ASSERT_GT(port, 0);
    db.setDatabaseName(QStringLiteral("127.0.0.1/%1:/nowhere/line1.fdb").arg(port));
    QElapsedTimer timer;
    timer.start();
    db.OpenDatabase();
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_FALSE(db.isConnected());
    ASSERT_EQ(prompt.texts(ScriptedPrompt::Kind::Error).size(), 1);
    EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).first().startsWith(QStringLiteral("No connection to the database!\n")));
}

// Two planners on one database. The other planner holds a connection of its own, as a
// second editor on another machine would, and has changed a family without saving.
enum class DatabasePath { Embedded, Server };

// The case as the test list names it.
inline void PrintTo(DatabasePath path, std::ostream* os)
{
    *os << (path == DatabasePath::Embedded ? "Embedded" : "Server");
}

class TwoPlannersTest : public SessionTest, public ::testing::WithParamInterface<DatabasePath>
{
protected:
    std::unique_ptr<FbConnection> connectOther(const QString& name)
    {
        auto conn = std::make_unique<FbConnection>();
        conn->setDatabaseName(name);
        conn->setCredentials(settings.USER, settings.PASSWORD);
        conn->open();
        conn->defaultTransaction().setLockTimeout(settings.LOCK_TIMEOUT);
        conn->defaultTransaction().start();
        return conn;
    }
    QString familyName(const QString& name, int generic)
    {
        auto conn = connectOther(name);
        FbStatement st(conn->defaultTransaction(), QStringLiteral("select NAME from FT_FAMILIES where GENERIC = ?"));
        st.setInt(0, generic);
        st.execute();
        const QString text = st.fetch() ? st.text(0) : QStringLiteral("<none>");
        st.close();
        conn->defaultTransaction().commit();
        return text;
    }
    int countOf(const QString& sql)
    {
        FbStatement st(db->taGraficInterface(), sql);
        st.execute();
        return st.fetch() ? st.integer(0) : -1;
    }
};

TEST_P(TwoPlannersTest, ChangeOfDataAnotherPlannerIsChangingIsRefusedInSecondsAndNothingIsLost)
{
    std::unique_ptr<FirebirdServer> server;
    const QString path = copyOf(QStringLiteral("basic.fdb"));
    QString name = path;
    if (GetParam() == DatabasePath::Server) {
        server = std::make_unique<FirebirdServer>(settings.PASSWORD);
        if (!server->failure().isEmpty())
            GTEST_SKIP() << "Firebird server not available: " << server->failure().toStdString();
        ASSERT_TRUE(FirebirdServer::giveToServer(path));
        name = server->databaseName(path);
    }
    settings.LOCK_TIMEOUT = 1;
    db->setDatabaseName(name);
    db->OpenDatabase();
    ASSERT_TRUE(db->isConnected()) << prompt.texts().join('|').toStdString();
    for (const char* sql : {"insert into FT_FAMILIES (GENERIC, NAME) values (1, 'Gear')",
                            "insert into FT_FAMILIES (GENERIC, NAME) values (2, 'Axle')"})
        FbStatement(db->taGraficInterface(), QString::fromLatin1(sql)).execute();
    ASSERT_TRUE(db->SaveChanges());
    db->qryFamily().reopen();

    auto other = connectOther(name);
    FbStatement(other->defaultTransaction(), QStringLiteral("update FT_FAMILIES set NAME = 'Gearbox' where GENERIC = 1"))
        .execute();

    // This planner has a change of its own pending, then renames the same family in the grid.
    FbStatement(db->taGraficInterface(),
                QStringLiteral("insert into TOTALTYP (TOTALTYP, GENERIC, NAME, BARCODE) "
                               "values (gen_id(GEN_TOTALTYP_ID, 1), 2, 'Axle model', '12??')"))
        .execute();
    RowSetModel grid(&db->qryFamily(), {{QStringLiteral("NAME"), QStringLiteral("Name")}});
    QSignalSpy refused(&grid, &RowSetModel::editRefused);
    ASSERT_TRUE(db->qryFamily().locate(QStringLiteral("GENERIC"), 1));
    const QModelIndex cell = grid.index(db->qryFamily().currentRow(), 0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(grid.setData(cell, QStringLiteral("Gear set")));
    EXPECT_LT(timer.elapsed(), 5000);
    ASSERT_EQ(refused.count(), 1);
    const QString text = refused.first().first().toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Another user is changing the same data"))) << text.toStdString();
    // The edit is cancelled: the grid shows the name as it was.
    EXPECT_EQ(grid.data(cell).toString(), QStringLiteral("Gear"));
    EXPECT_EQ(db->qryFamily().state(), RowSet::State::Browse);

    // Nothing else is lost: this planner's other change stays and is saved, and so is the
    // other planner's.
    EXPECT_EQ(countOf(QStringLiteral("select count(*) from TOTALTYP where NAME = 'Axle model'")), 1);
    EXPECT_TRUE(db->SaveChanges());
    other->defaultTransaction().commit();
    other->close();
    EXPECT_EQ(familyName(name, 1), QStringLiteral("Gearbox"));
    {
        auto check = connectOther(name);
        FbStatement st(check->defaultTransaction(), QStringLiteral("select count(*) from TOTALTYP where NAME = 'Axle model'"));
        st.execute();
        ASSERT_TRUE(st.fetch());
        EXPECT_EQ(st.integer(0), 1);
        st.close();
        check->defaultTransaction().commit();
    }

    // As the message says: after the other planner saved and this one opened the database
    // again, the change goes through.
    db->closeConnection();
    db->setDatabaseName(name);
    db->OpenDatabase();
    ASSERT_TRUE(db->isConnected());
    RowSetModel again(&db->qryFamily(), {{QStringLiteral("NAME"), QStringLiteral("Name")}});
    ASSERT_TRUE(db->qryFamily().locate(QStringLiteral("GENERIC"), 1));
    EXPECT_TRUE(again.setData(again.index(db->qryFamily().currentRow(), 0), QStringLiteral("Gear set")));
    EXPECT_TRUE(db->SaveChanges());
    EXPECT_EQ(familyName(name, 1), QStringLiteral("Gear set"));
    db->closeConnection();
}

INSTANTIATE_TEST_SUITE_P(Paths, TwoPlannersTest, ::testing::Values(DatabasePath::Embedded, DatabasePath::Server),
                         [](const auto& info) {
                             return std::string(info.param == DatabasePath::Embedded ? "Embedded" : "Server");
                         });
