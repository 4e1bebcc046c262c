// A database named on the command line: a file opened as the open dialog opens it, or a
// database on a server named with the server's address, used as it stands, also when it
// is chosen again from the recent list.
#include "EditorTestFixture.h"
#include "FirebirdServer.h"

#include "base/ProgramSettings.h"

#include <QAction>

class StartDatabaseTest : public EditorTest
{
protected:
    // The window title without the place of the pending-changes mark.
    QString title() const { return main().windowTitle().remove(QStringLiteral("[*]")); }
    // What was said about a database that could not be opened (the demo's own notice about
    // its identical model barcodes comes with every open).
    QStringList refusals() const { return prompt.texts().filter(QStringLiteral("connection"), Qt::CaseInsensitive); }
};

TEST_F(StartDatabaseTest, ALocalFileNamedOnTheCommandLineIsOpenAtStart)
{
    const QString path = copyOf(QStringLiteral("demo.fdb"));
    start({QStringLiteral("editor"), QStringLiteral("-ferox"), path});
    ASSERT_TRUE(db().isConnected()) << prompt.texts().join('|').toStdString();
    EXPECT_TRUE(main().serviceMode());
    EXPECT_EQ(db().databaseName(), db().serverPrefix() + path);
    EXPECT_EQ(main().recentDatabases(), QStringList{path});
    EXPECT_TRUE(title().endsWith(QStringLiteral(" - ") + path)) << title().toStdString();
    EXPECT_TRUE(refusals().isEmpty()) << refusals().join('|').toStdString();
}

TEST_F(StartDatabaseTest, AServerDatabaseNamedWithItsAddressOpensThroughTheServerAndAgainFromTheRecentList)
{
    FirebirdServer server(ProgramSettings().PASSWORD);
    if (!server.failure().isEmpty())
        GTEST_SKIP() << "Firebird server not available: " << server.failure().toStdString();
    const QString path = copyOf(QStringLiteral("demo.fdb"), QStringLiteral("remote.fdb"));
    ASSERT_TRUE(FirebirdServer::giveToServer(path));
    const QString name = server.databaseName(path); // "127.0.0.1/<port>:<path>"

    start({QStringLiteral("editor"), name});
    ASSERT_TRUE(db().isConnected()) << prompt.texts().join('|').toStdString();
    EXPECT_EQ(db().databaseName(), name);
    EXPECT_EQ(main().recentDatabases(), QStringList{name});
    // The title shows the path on the server.
    EXPECT_TRUE(title().endsWith(QStringLiteral(" - ") + path)) << title().toStdString();

    // Another database, then the server's one again from the recent list.
    openThroughMenu(copyOf(QStringLiteral("basic.fdb")));
    ASSERT_TRUE(db().isConnected());
    ASSERT_EQ(main().recentDatabases().value(1), name);
    main().findChild<QAction*>(QStringLiteral("mnuRecent2"))->trigger();
    ASSERT_TRUE(db().isConnected()) << prompt.texts().join('|').toStdString();
    EXPECT_EQ(db().databaseName(), name);
    EXPECT_TRUE(refusals().isEmpty()) << refusals().join('|').toStdString();
    m_app.reset(); // the connection ends before the server does
}
