#include "EditorTestFixture.h"

#include "base/VersionText.h"
#include "firebird/FbStatement.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>

namespace {

struct MenuState
{
    const char* name;
    bool enabled;
    bool visible;
};

void expectMenus(const EditorTest& test, std::initializer_list<MenuState> states,
                 QAction* (EditorTest::*find)(const char*) const)
{
    for (const MenuState& s : states) {
        QAction* a = (test.*find)(s.name);
        ASSERT_NE(a, nullptr) << s.name;
        EXPECT_EQ(a->isVisible(), s.visible) << s.name;
        if (s.visible) { // a hidden action is also disabled by Qt while hidden
            EXPECT_EQ(a->isEnabled(), s.enabled) << s.name;
        }
    }
}

int countRows(TDBModule& db, const QString& sql)
{
    FbStatement st(db.taGraficInterface(), sql);
    st.execute();
    return st.fetch() ? st.integer(0) : -1;
}

} // namespace

class MainWindowTest : public EditorTest
{
protected:
    QTabWidget* tabs() const { return main().findChild<QTabWidget*>(QStringLiteral("tabs")); }
    void expect(std::initializer_list<MenuState> states) { expectMenus(*this, states, &EditorTest::action); }
};

TEST_F(MainWindowTest, StartsWithoutDatabase)
{
    start();
    EXPECT_EQ(main().windowTitle(), QStringLiteral("Operator guidance editor V") + GetVersionText());
    EXPECT_FALSE(GetVersionText().isEmpty());
    expect({{"mnuOpen", true, true},
            {"mnuSaveChanges", false, true},
            {"mnuSaveAs", false, true},
            {"mnuClose", true, true},
            {"mnuImages", true, false},
            {"mnuRepository", true, false},
            {"mnuSqlScript", false, false},
            {"mnuExportChanges", false, true},
            {"mnuDistributeJobs", false, true}});
    EXPECT_FALSE(tabs()->isEnabled());
    EXPECT_EQ(tabs()->tabText(0), QStringLiteral("Families"));
    EXPECT_EQ(tabs()->tabText(1), QStringLiteral("Jobs"));
    EXPECT_EQ(tabs()->tabText(2), QStringLiteral("Tools"));
    EXPECT_EQ(main().activeTab(), TMainForm::FamiliesTab);
    for (QAction* a : main().menuBar()->actions())
        EXPECT_FALSE(a->text().contains(QLatin1Char('&'))) << a->text().toStdString();
}

TEST_F(MainWindowTest, ServiceModeFromAnyArgumentInAnyCase)
{
    struct Case { QStringList args; bool service; };
    const Case cases[] = {
        {{QStringLiteral("editor")}, false},
        {{QStringLiteral("editor"), QStringLiteral("-ferox")}, true},
        {{QStringLiteral("editor"), QStringLiteral("/FEROX")}, true},
        {{QStringLiteral("editor"), QStringLiteral("x"), QStringLiteral("aFeRoXb")}, true},
        {{QStringLiteral("editor"), QStringLiteral("-fer0x")}, false},
        {{QStringLiteral("/opt/ferox/editor")}, false}, // the program's own path does not count
    };
    for (const Case& c : cases) {
        start(c.args);
        EXPECT_EQ(main().serviceMode(), c.service) << c.args.join(' ').toStdString();
        EXPECT_EQ(action("mnuSqlScript")->isVisible(), c.service) << c.args.join(' ').toStdString();
        m_app.reset();
    }
}

TEST_F(MainWindowTest, OpenFromTheMenuEnablesCommandsAndShowsTheName)
{
    const QString path = copyOf(QStringLiteral("basic.fdb"));
    start({QStringLiteral("editor"), QStringLiteral("-ferox")});
    prompt.answerOpenFile(path);
    action("mnuOpen")->trigger();

    ASSERT_TRUE(db().isConnected()) << prompt.texts().join('|').toStdString();
    EXPECT_EQ(prompt.lastFilters(), QStringList{QStringLiteral("Database (*.fdb)")});
    EXPECT_EQ(main().windowTitle(), main().baseTitle() + QStringLiteral(" - ") + path + QStringLiteral("[*]"));
    expect({{"mnuSaveChanges", true, true},
            {"mnuSaveAs", true, true},
            {"mnuSqlScript", true, true},
            {"mnuExportChanges", false, true},
            {"mnuDistributeJobs", false, true}});
    EXPECT_TRUE(tabs()->isEnabled());
    EXPECT_EQ(tabs()->currentIndex(), 0);
    EXPECT_EQ(main().activeTab(), TMainForm::FamiliesTab);
    EXPECT_EQ(main().recentDatabases(), QStringList{path});
    EXPECT_NE(main().findChild<QAction*>(QStringLiteral("mnuRecent1")), nullptr);

    action("mnuSaveChanges")->trigger();
    expect({{"mnuExportChanges", true, true}, {"mnuDistributeJobs", true, true}});

    // The next dialog starts in that database's folder; cancelling changes nothing.
    prompt.answerOpenFile(QString());
    action("mnuOpen")->trigger();
    EXPECT_EQ(prompt.lastDirectory(), QFileInfo(path).absolutePath());
    EXPECT_TRUE(db().isConnected());
}

TEST_F(MainWindowTest, FailedOpenDisablesCommandsAndKeepsTheList)
{
    const QString good = copyOf(QStringLiteral("basic.fdb"));
    const QString bad = m_dir.filePath(QStringLiteral("not-a-database.fdb"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    start({QStringLiteral("editor"), QStringLiteral("-ferox")});
    prompt.answerOpenFile(good);
    action("mnuOpen")->trigger();
    action("mnuSaveChanges")->trigger();
    ASSERT_TRUE(action("mnuExportChanges")->isEnabled());

    prompt.answerOpenFile(bad);
    action("mnuOpen")->trigger();
    EXPECT_FALSE(db().isConnected());
    ASSERT_FALSE(prompt.texts(ScriptedPrompt::Kind::Error).isEmpty());
    EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).last().startsWith(QStringLiteral("No connection to the database!\n")));
    EXPECT_GT(prompt.texts(ScriptedPrompt::Kind::Error).last().size(), 31); // the engine's text follows
    EXPECT_EQ(main().windowTitle(), main().baseTitle());
    expect({{"mnuSaveChanges", false, true},
            {"mnuSaveAs", false, true},
            {"mnuSqlScript", false, true},
            {"mnuExportChanges", false, true},
            {"mnuDistributeJobs", false, true}});
    EXPECT_FALSE(tabs()->isEnabled());
    EXPECT_EQ(main().recentDatabases(), QStringList{good});
}

TEST_F(MainWindowTest, RecentItemOpensAndMovesToTheTop)
{
    const QString a = copyOf(QStringLiteral("basic.fdb"), QStringLiteral("a.fdb"));
    const QString b = copyOf(QStringLiteral("basic.fdb"), QStringLiteral("b.fdb"));
    start();
    prompt.answerOpenFile(a).answerOpenFile(b).answerOpenFile(a);
    action("mnuOpen")->trigger();
    action("mnuOpen")->trigger();
    action("mnuOpen")->trigger(); // the same path again: no new item, no move
    EXPECT_EQ(main().recentDatabases(), (QStringList{b, a}));
    EXPECT_EQ(main().findChild<QAction*>(QStringLiteral("mnuRecent1"))->text(), b);

    main().findChild<QAction*>(QStringLiteral("mnuRecent2"))->trigger();
    EXPECT_EQ(db().databaseName(), a);
    EXPECT_EQ(main().recentDatabases(), (QStringList{a, b}));

    // A recent database that no longer exists: the message, the list as it is.
    QFile::remove(b);
    main().findChild<QAction*>(QStringLiteral("mnuRecent2"))->trigger();
    EXPECT_FALSE(db().isConnected());
    EXPECT_TRUE(prompt.lastText().startsWith(QStringLiteral("No connection to the database!\n")));
    EXPECT_EQ(main().recentDatabases(), (QStringList{a, b}));

    // The list outlives the program.
    main().close();
    m_app.reset();
    start();
    EXPECT_EQ(main().recentDatabases(), (QStringList{a, b}));
}

// Opening a recent database rebuilds the recent list from the handler of the item that
// was chosen: that item lives until its handler has returned, and leaves the menu at once.
TEST_F(MainWindowTest, ARecentItemOutlivesItsOwnHandler)
{
    const QString a = copyOf(QStringLiteral("basic.fdb"), QStringLiteral("a.fdb"));
    const QString b = copyOf(QStringLiteral("basic.fdb"), QStringLiteral("b.fdb"));
    start();
    prompt.answerOpenFile(a).answerOpenFile(b);
    action("mnuOpen")->trigger();
    action("mnuOpen")->trigger();
    ASSERT_EQ(main().recentDatabases(), (QStringList{b, a}));

    QPointer<QAction> chosen = main().findChild<QAction*>(QStringLiteral("mnuRecent2"));
    ASSERT_FALSE(chosen.isNull());
    bool reachedAfterTheOpen = false; // a later receiver of the same signal still runs
    QObject::connect(chosen.data(), &QAction::triggered, [&reachedAfterTheOpen] { reachedAfterTheOpen = true; });
    chosen->trigger();
    EXPECT_EQ(db().databaseName(), a);
    EXPECT_FALSE(chosen.isNull()) << "the item was deleted inside its own handler";
    EXPECT_TRUE(reachedAfterTheOpen);
    QMenu* menu = main().findChild<QMenu*>(QStringLiteral("mnuDatabase"));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->actions().contains(chosen.data())) << "the old item is still in the menu";

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(chosen.isNull());
    EXPECT_EQ(main().recentDatabases(), (QStringList{a, b}));
    EXPECT_EQ(main().findChild<QAction*>(QStringLiteral("mnuRecent1"))->text(), a);
    EXPECT_EQ(main().findChild<QAction*>(QStringLiteral("mnuRecent2"))->text(), b);
}

TEST_F(MainWindowTest, ClosingAsksAboutPendingChanges)
{
    struct Case { bool save; int expectedRows; };
    for (const Case c : {Case{false, 0}, Case{true, 2}}) {
        const QString path = copyOf(QStringLiteral("basic.fdb"));
        start();
        prompt.answerOpenFile(path);
        action("mnuOpen")->trigger();
        ASSERT_TRUE(db().isConnected());
        {
            // Two tools whose names differ only in case: a plain commit at closing does
            // not run the tool-name check of "save changes".
            FbStatement st(db().taGraficInterface(),
                           QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT) values (?, 9, ?, ?)"));
            st.setInt(0, 901); st.setText(1, QStringLiteral("Press A")); st.setText(2, QStringLiteral("Press A"));
            st.execute();
            st.setInt(0, 902); st.setText(1, QStringLiteral("press a ")); st.setText(2, QStringLiteral("press a"));
            st.execute();
        }
        db().setDatabaseModified(true);
        prompt.answerYesNoCancel(c.save ? Prompt::Choice::Yes : Prompt::Choice::No);
        action("mnuClose")->trigger();
        EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::YesNoCancel), QStringList{QStringLiteral("Save changes?")});
        EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).isEmpty());
        m_app.reset();

        start();
        prompt.answerOpenFile(path);
        action("mnuOpen")->trigger();
        ASSERT_TRUE(db().isConnected());
        EXPECT_EQ(countRows(db(), QStringLiteral("select count(*) from TOOL where TOOL in (901, 902)")),
                      c.expectedRows);
        m_app.reset();
        prompt.clear();
    }
}
