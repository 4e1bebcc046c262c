#include "FirebirdServer.h"
#include "SessionFixture.h"

#include "firebird/FbStatement.h"

#include <QElapsedTimer>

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
