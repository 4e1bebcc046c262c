/*
 * Checks that closing the program or opening another database after work on the Jobs tab goes
 * through the scripted prompt without any error message. The first test drops a picture to create
 * a part, answers Yes or No to the close, and destroys the application. It then reads the file
 * through a fresh connection to see whether the part was committed. The second test focuses a
 * sequence and then opens databases from two different tabs.
 */
#include "JobsPageFixture.h"

#include "catalog/ui/CatalogDrag.h"

#include <QMimeData>

// Closing the program after work on the Jobs tab: the question, the commit, and nothing
// that touches the database once its transaction has ended.
class ClosingEditorTest : public JobsPageTest {};

TEST_F(ClosingEditorTest, NothingReachesTheDatabaseAfterTheClosingCommit)
{
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "Yes" : "No");
        // The previous round's m_app.reset() ended the application, so the second round starts a
        // new one.
        if (!m_app)
            start();
        // Copies demo.fdb again each round, so the No round starts from the demo's data rather
        // than from what the Yes round committed.
        m_path = copyOf(QStringLiteral("demo.fdb"));
        openDemo();
        action("mnuImages")->trigger();
        QImage picture(800, 600, QImage::Format_RGB16);
        picture.fill(Qt::red);
        db().imageCache().insert(QStringLiteral("red"), picture);
        QMimeData data;
        data.setData(QString::fromLatin1(CatalogDrag::pictureMime), QByteArray("red"));
        page->dropOnCardView(&data, -1);
        ASSERT_NE(db().FindPartByShortName(QStringLiteral("red")), 0);
        // The property card's name field holds the focus, as after a click into it.
        page->propertyCard()->setFocus();
        QApplication::processEvents();
        prompt.clear();

        prompt.answerYesNoCancel(save ? Prompt::Choice::Yes : Prompt::Choice::No);
        action("mnuClose")->trigger();
        QApplication::processEvents();
        // Ending the application first means the connection below sees only what the closing
        // commit wrote.
        m_app.reset();
        EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::YesNoCancel), QStringList{QStringLiteral("Save changes?")});
        EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).isEmpty())
            << prompt.texts(ScriptedPrompt::Kind::Error).join('\n').toStdString();

        FbConnection connection;
        connection.setDatabaseName(m_path);
        connection.setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        connection.open();
        FbTransaction& tr = connection.defaultTransaction();
        tr.start();
        FbStatement st(tr, QStringLiteral("select count(*) from PART where SHORT = 'red'"));
        st.execute();
        ASSERT_TRUE(st.fetch());
        // Yes must have committed the dropped part (count 1); No must have discarded it (count 0).
        EXPECT_EQ(st.integer(0), save ? 1 : 0);
        st.close();
        tr.commit();
        connection.close();
        prompt.clear();
    }
}

TEST_F(ClosingEditorTest, OpeningAnotherDatabaseShowsNoErrorOfTheOneClosed)
{
    openDemo();
    page->FocusBySequence(2);
    const QString other = copyOf(QStringLiteral("demo.fdb"), QStringLiteral("other.fdb"));
    for (int tab : {1, 0}) {
        main().findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(tab);
        QApplication::processEvents();
        prompt.clear();
        // From tab 1 the other copy opens, then from tab 0 the first file opens again, so each
        // open closes the database the previous step left.
        prompt.answerOpenFile(tab == 1 ? other : m_path);
        action("mnuOpen")->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(db().isConnected());
        EXPECT_TRUE(prompt.texts(ScriptedPrompt::Kind::Error).isEmpty())
            << prompt.texts(ScriptedPrompt::Kind::Error).join('\n').toStdString();
    }
}
