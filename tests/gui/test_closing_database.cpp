// Every command that closes a database with unsaved changes asks "Save changes?" with Yes,
// No and Cancel: Yes saves them into that database, No throws them away, Cancel leaves the
// program and the database as they were.
#include "EditorTestFixture.h"

#include "support/DatabaseDump.h"

#include "firebird/FbStatement.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <functional>
#include <vector>

class ClosingDatabaseTest : public EditorTest
{
protected:
    using Choice = Prompt::Choice;

    void SetUp() override
    {
        EditorTest::SetUp();
        start();
        m_other = copyOf(QStringLiteral("basic.fdb"), QStringLiteral("other.fdb"));
        m_path = copyOf(QStringLiteral("basic.fdb"));
        // The recent list: the database worked on first, the other one second.
        prompt.answerOpenFile(m_other).answerOpenFile(m_path);
        action("mnuOpen")->trigger();
        action("mnuOpen")->trigger();
        ASSERT_EQ(main().recentDatabases(), (QStringList{m_path, m_other}));
        ASSERT_TRUE(db().runShowingErrors(
            QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (9001, 'pending family')")));
        ASSERT_TRUE(db().databaseModified());
        prompt.clear();
    }

    // The commands that close the database, each run with the answers it needs: its dialog's
    // first, then `choice` for the question.
    struct Path
    {
        const char* name;
        std::function<void(ClosingDatabaseTest&, Choice)> run;
    };
    static const std::vector<Path>& paths()
    {
        static const std::vector<Path> all = {
            {"close box",
             [](ClosingDatabaseTest& t, Choice choice) {
                 t.prompt.answerYesNoCancel(choice);
                 t.main().close();
             }},
            {"close",
             [](ClosingDatabaseTest& t, Choice choice) {
                 t.prompt.answerYesNoCancel(choice);
                 t.action("mnuClose")->trigger();
             }},
            {"open",
             [](ClosingDatabaseTest& t, Choice choice) {
                 t.prompt.answerOpenFile(t.m_other).answerYesNoCancel(choice);
                 t.action("mnuOpen")->trigger();
             }},
            {"recent",
             [](ClosingDatabaseTest& t, Choice choice) {
                 t.prompt.answerYesNoCancel(choice);
                 t.recentItem(t.m_other)->trigger();
             }},
            {"save as",
             [](ClosingDatabaseTest& t, Choice choice) {
                 t.prompt.answerSaveFile(t.m_dir.filePath(QStringLiteral("copy.fdb"))).answerYesNoCancel(choice);
                 t.action("mnuSaveAs")->trigger();
             }},
        };
        return all;
    }

    // The recent list's item that opens `path`.
    QAction* recentItem(const QString& path)
    {
        for (int i = 1; i <= 10; ++i) {
            QAction* item = main().findChild<QAction*>(QStringLiteral("mnuRecent%1").arg(i));
            if (item && item->text() == path)
                return item;
        }
        ADD_FAILURE() << "no recent item for " << path.toStdString();
        return new QAction(&main());
    }

    bool pendingInSession()
    {
        FbStatement st(db().taGraficInterface(), QStringLiteral("select count(*) from FT_FAMILIES where GENERIC = 9001"));
        st.execute();
        return st.fetch() && st.integer(0) == 1;
    }
    static bool holdsChange(const QString& path)
    {
        return !dumpDatabase(path).value(QStringLiteral("FT_FAMILIES")).filter(QStringLiteral("pending family")).isEmpty();
    }

    QString m_path;
    QString m_other;
};

TEST_F(ClosingDatabaseTest, CancelKeepsTheProgramAndTheDatabaseAsTheyWere)
{
    const QString title = main().windowTitle();
    for (const Path& path : paths()) {
        SCOPED_TRACE(path.name);
        prompt.clear();
        path.run(*this, Choice::Cancel);
        QCoreApplication::processEvents();
        EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::YesNoCancel), QStringList{QStringLiteral("Save changes?")});
        EXPECT_TRUE(main().isVisible());
        ASSERT_TRUE(db().isConnected());
        EXPECT_EQ(db().databaseName(), m_path);
        EXPECT_EQ(main().windowTitle(), title);
        EXPECT_EQ(main().recentDatabases(), (QStringList{m_path, m_other}));
        EXPECT_TRUE(db().databaseModified());
        EXPECT_TRUE(pendingInSession()) << "the change is gone";
        EXPECT_FALSE(holdsChange(m_path)) << "the change was saved";
        EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("copy.fdb"))));
    }
    // The change is still there to be saved.
    action("mnuSaveChanges")->trigger();
    EXPECT_TRUE(holdsChange(m_path));
}

// Opening another database, from the dialog or the recent list, and "save as": Yes saves the
// change into the database being left, No throws it away; either way the next one opens.
// ("save as" copies what was saved: the copy holds the change only after Yes.)
TEST_F(ClosingDatabaseTest, YesSavesAndNoDiscardsBeforeAnotherDatabaseOpens)
{
    const QString copy = m_dir.filePath(QStringLiteral("copy.fdb"));
    prompt.answerYesNoCancel(Choice::No);
    main().OpenChosenDatabase(m_other, false);
    for (const Path& path : paths()) {
        if (std::string(path.name).rfind("close", 0) == 0)
            continue; // the closing commands are the program's end
        for (const Choice choice : {Choice::Yes, Choice::No}) {
            SCOPED_TRACE(std::string(path.name) + (choice == Choice::Yes ? " Yes" : " No"));
            QFile::remove(copy);
            copyOf(QStringLiteral("basic.fdb"));
            main().OpenChosenDatabase(m_path, false);
            ASSERT_TRUE(db().isConnected());
            ASSERT_TRUE(db().runShowingErrors(
                QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (9001, 'pending family')")));
            prompt.clear();
            path.run(*this, choice);
            EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::YesNoCancel), QStringList{QStringLiteral("Save changes?")});
            ASSERT_TRUE(db().isConnected());
            EXPECT_NE(db().databaseName(), m_path);
            EXPECT_FALSE(db().databaseModified());
            EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).isEmpty())
                << prompt.texts(ScriptedPrompt::Kind::Error).join(QLatin1Char('\n')).toStdString();
            const QString left = db().databaseName();
            main().OpenChosenDatabase(m_other, false); // lets go of the copy
            EXPECT_EQ(holdsChange(m_path), choice == Choice::Yes);
            if (left == copy) {
                EXPECT_EQ(holdsChange(copy), choice == Choice::Yes);
            }
        }
    }
}
