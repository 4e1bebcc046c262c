/*
 * GUI tests of the editor's SQL browser window. The fixture opens a copy of basic.fdb through the
 * editor's own Open menu. Each test then types statements into the input with key events, clicks
 * Execute or Script, and checks four things: the status and detail texts, the boxes the scripted
 * prompt recorded, the rows of the lazy model, and the grid's column layout. numbersQuery builds
 * results of any size up to 10,000 rows, so batch fetching, filtering and scrolling can be tested.
 * A second connection or the isql tool checks what actually reached the database. Expected boxes
 * must be cleared from the prompt record before expectReady is called again.
 */
#include "EditorTestFixture.h"
#include "TestDatabase.h"

#include "firebird/FbConnection.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "script/LazyQueryModel.h"
#include "script/ui/TfrmBrowser.h"
#include "support/ExternalTool.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Compared with equality against the text of the box shown after a script succeeds, so any change
// of its wording or of the \r between its two sentences fails the script tests.
const QString scriptSuccess =
    QStringLiteral("Script successfully executed(OK)\rPlease reopen current database to accept changes!");

// The numbers 0..count-1 (count at most 10,000) with a text column, from a recursive
// CTE of ten digits joined four times (cast: dialect 1 multiplies integers as doubles).
QString numbersQuery(int count)
{
    // Each of A, B, C and E runs over the digits 0..9, so every N from 0 to 9999 comes out once.
    // For example, A=1, B=2, C=3, E=4 gives 1234. With count 5 only 0..4 pass the filter, with
    // labels "row 0".."row 4". The order by N makes row r hold N = r, which the column checks rely
    // on.
    return QStringLiteral(
               "with recursive D (I) as (select 0 from RDB$DATABASE union all select I + 1 from D where I < 9) "
               "select N, 'row ' || N as LABEL from (select cast(A.I * 1000 + B.I * 100 + C.I * 10 + E.I as "
               "integer) as N from D A cross join D B cross join D C cross join D E) where N < %1 order by N")
        .arg(count);
}

} // namespace

// Every test starts with the editor running, a database connected and an empty prompt record.
class SqlBrowserTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // A copy, so the tests can insert, commit and create tables without touching the shared
        // file; m_path names it for reopening and for second connections.
        m_path = copyOf(QStringLiteral("basic.fdb"));
        start({QStringLiteral("editor"), QStringLiteral("-ferox")});
        // The answer is queued before the menu action, because Open asks for its file through the
        // scripted prompt while it runs.
        prompt.answerOpenFile(m_path);
        action("mnuOpen")->trigger();
        // Without a connection none of the tests can run; the failure shows what the prompt
        // recorded during the open.
        ASSERT_TRUE(db().isConnected()) << prompt.texts().join('|').toStdString();
        // Warnings shown while opening would otherwise make the first expectReady fail.
        prompt.clear();
    }

    // Always the same window object from the application, so its model and grid survive hiding and
    // showing.
    TfrmBrowser& browser() const { return m_app->browser(); }
    // The window as the menu shows it, but without its own event loop.
    TfrmBrowser& openBrowser()
    {
        // Shown without a modal loop, unlike the menu action, so the test keeps control;
        // processEvents lets the layout and visibility settle first.
        browser().show();
        QApplication::processEvents();
        return browser();
    }
    template <class T> T* child(const char* name) const
    {
        // Looked up by object name. A missing name is reported as a failure naming it, and a null
        // pointer is returned.
        T* widget = browser().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QPlainTextEdit* input() const { return child<QPlainTextEdit>("memoSQL"); }
    QTableView* grid() const { return child<QTableView>("gridResult"); }
    LazyQueryModel& model() const { return browser().model(); }

    void type(const QString& text)
    {
        input()->clear();
        // For "a\nb" this types "a", presses Return, then types "b", so line breaks come from key
        // events as a person would make them. Empty text gives one empty line and no keys, which
        // the error test uses.
        const QStringList lines = text.split(u'\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(input(), Qt::Key_Return);
            QTest::keyClicks(input(), lines.at(i));
        }
        // Catches an input that changed what was typed, such as by indenting; as an ASSERT inside
        // a helper, it ends only this helper.
        ASSERT_EQ(input()->toPlainText(), text);
    }
    void execute(const QString& text)
    {
        type(text);
        // The checks after execute run without processing events, so they see the state the click
        // handler left behind.
        QTest::mouseClick(child<QPushButton>("btnExecute"), Qt::LeftButton);
    }
    void runScript(const QString& name, const QByteArray& content)
    {
        // The script is written into the fixture's temporary directory and its path is then given
        // as the answer to the file dialog that btnScript opens. That dialog is itself recorded in
        // prompt.shown().
        const QString path = m_dir.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        prompt.answerOpenFile(path);
        QTest::mouseClick(child<QPushButton>("btnScript"), Qt::LeftButton);
    }
    // Scrolls the grid down until the model has fetched every row (or gives up).
    void scrollToEnd()
    {
        // Each pass scrolls and processes events so the view asks the model for its next batch.
        // The cap of 1000 passes ends the loop when fetching stops making progress, as it does
        // after the connection closes.
        for (int i = 0; i < 1000 && model().canFetchMore(QModelIndex()); ++i) {
            grid()->scrollToBottom();
            QApplication::processEvents();
        }
    }
    // Reads the lazy model itself, not the grid's model, so the filter box never hides rows from
    // it; only rows fetched so far are seen.
    QStringList column(int c) const
    {
        QStringList values;
        for (int r = 0; r < model().rowCount(); ++r)
            values << model().index(r, c).data().toString();
        return values;
    }
    int count(const QString& sql)
    {
        // Runs in the main transaction, so it also sees rows that this transaction has written but
        // not yet committed; it returns -1 when no row comes back.
        FbStatement st(db().taGraficInterface(), sql);
        st.execute();
        return st.fetch() ? st.integer(0) : -1;
    }
    void expectReady()
    {
        // The prompt record collects every box, so after an expected error a test must clear it
        // before calling this.
        EXPECT_EQ(browser().statusText(), QStringLiteral("ready"));
        EXPECT_EQ(browser().detailText(), QString());
        EXPECT_EQ(prompt.texts(), QStringList());
    }

    QString m_path;
};

TEST_F(SqlBrowserTest, OpensModallyFromTheMenuCentredOnTheMainWindow)
{
    main().setGeometry(100, 100, 1000, 800);
    bool modal = false;
    QSize size;
    QPoint offset;
    // The menu action below runs the window's modal loop and returns only after reject, so the
    // window is inspected from inside that loop.
    QTimer::singleShot(0, &main(), [&] {
        modal = QApplication::activeModalWidget() == &browser();
        size = browser().size();
        offset = browser().frameGeometry().center() - main().frameGeometry().center();
        browser().reject();
    });
    action("mnuSqlScript")->trigger();
    EXPECT_TRUE(modal);
    EXPECT_EQ(browser().windowTitle(), QStringLiteral("SQL browser"));
    EXPECT_EQ(size, QSize(700, 472));
    // A distance of up to two pixels allows for rounding when an odd difference in size is halved.
    EXPECT_LE(offset.manhattanLength(), 2);
    EXPECT_FALSE(child<QPushButton>("btnQuery")->isVisible());
    EXPECT_EQ(input()->placeholderText(), QStringLiteral("Enter SQL commands here..."));
}

TEST_F(SqlBrowserTest, SelectShowsItsRowsThroughTheQueryPath)
{
    // The tester calls fetchMore() from its own change handlers, so the results here are
    // smaller than one batch.
    QAbstractItemModelTester tester(&model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    openBrowser();
    execute(numbersQuery(5));
    expectReady();
    EXPECT_EQ(model().columnNames(), (QStringList{QStringLiteral("N"), QStringLiteral("LABEL")}));
    EXPECT_EQ(model().headerData(1, Qt::Horizontal).toString(), QStringLiteral("LABEL"));
    EXPECT_EQ(column(0), (QStringList{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(column(1), (QStringList{"row 0", "row 1", "row 2", "row 3", "row 4"}));
    // Five rows are fewer than one batch, so the first fetch already reaches the end of the
    // result.
    EXPECT_TRUE(model().allFetched());
    EXPECT_EQ(grid()->model()->rowCount(), 5);

    // The grid goes on showing the result while the window is closed and shown again.
    browser().hide();
    openBrowser();
    EXPECT_EQ(column(1).size(), 5);

    // A statement without rows closes the query; a failing one too, and the window stays usable.
    execute(QStringLiteral("update FT_FAMILIES set NAME = NAME where GENERIC < 0"));
    expectReady();
    EXPECT_EQ(model().rowCount(), 0);
    execute(QStringLiteral("select * from NO_SUCH_TABLE"));
    EXPECT_EQ(browser().statusText(), QStringLiteral("error"));
    // The failing select recorded an error box; clearing it lets the next expectReady pass.
    prompt.clear();
    execute(numbersQuery(3));
    expectReady();
    EXPECT_EQ(column(0), (QStringList{"0", "1", "2"}));

    // A statement typed with its closing terminator, as in a script, runs as well.
    execute(numbersQuery(2) + QStringLiteral(";\n  "));
    expectReady();
    EXPECT_EQ(column(0), (QStringList{"0", "1"}));
}

TEST_F(SqlBrowserTest, ValuesAreShownReadably)
{
    openBrowser();
    execute(QStringLiteral("select RDB$RELATION_NAME as N, cast(null as integer) as NOTHING, 2.5 as HALF, "
                           "cast('2024-03-01 12:30:00' as timestamp) as STAMP "
                           "from RDB$RELATIONS where RDB$RELATION_NAME = 'FT_FAMILIES'"));
    expectReady();
    ASSERT_EQ(model().rowCount(), 1);
    // CHAR(31) comes padded with blanks.
    EXPECT_EQ(model().index(0, 0).data().toString(), QStringLiteral("FT_FAMILIES"));
    // NULL comes back as an invalid variant, not as an empty string.
    EXPECT_FALSE(model().index(0, 1).data().isValid());
    EXPECT_DOUBLE_EQ(model().index(0, 2).data().toDouble(), 2.5);
    // Numbers are right-aligned, as the large-result test also checks on its last row.
    EXPECT_EQ(model().index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model().index(0, 3).data().toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(12, 30)));
    // The column of the padded names is sized to the name, not to the blanks.
    const QString padded = QStringLiteral("FT_FAMILIES").leftJustified(31);
    // The column's width stays below the width of the name padded to 31 characters.
    EXPECT_LT(grid()->columnWidth(0), grid()->fontMetrics().horizontalAdvance(padded));
}

TEST_F(SqlBrowserTest, SameSelectKeepsTheColumnsOtherTextRebuildsThem)
{
    openBrowser();
    const QString families = QStringLiteral("select GENERIC, NAME from FT_FAMILIES order by GENERIC");
    execute(families);
    expectReady();
    ASSERT_EQ(model().columnCount(), 2);
    // A width and an order set by hand, which a run of the same text must keep.
    grid()->setColumnWidth(1, 177);
    grid()->horizontalHeader()->moveSection(1, 0); // the person drags NAME to the front

    // Run again: the rows are read anew, the columns stay as the person left them.
    FbStatement insert(db().taGraficInterface(),
                       QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (?, ?)"));
    // Inserted in the main transaction by a separate statement, so the rerun must read the rows
    // anew to show it.
    insert.setInt(0, 4711);
    insert.setText(1, QStringLiteral("Added in between"));
    insert.execute();
    // Clicked without retyping, so the text is exactly the same, the case in which the columns are
    // kept.
    QTest::mouseClick(child<QPushButton>("btnExecute"), Qt::LeftButton);
    expectReady();
    EXPECT_TRUE(column(1).contains(QStringLiteral("Added in between")));
    EXPECT_EQ(grid()->columnWidth(1), 177);
    EXPECT_EQ(grid()->horizontalHeader()->visualIndex(1), 0);

    // The same columns from a different text: built anew.
    execute(QStringLiteral("select GENERIC, NAME from FT_FAMILIES order by 1"));
    expectReady();
    EXPECT_EQ(model().columnNames(), (QStringList{QStringLiteral("GENERIC"), QStringLiteral("NAME")}));
    EXPECT_NE(grid()->columnWidth(1), 177);
    EXPECT_EQ(grid()->horizontalHeader()->visualIndex(1), 1);

    // Other columns.
    execute(QStringLiteral("select NAME as FAMILY from FT_FAMILIES"));
    EXPECT_EQ(model().columnNames(), QStringList{QStringLiteral("FAMILY")});
    EXPECT_EQ(grid()->horizontalHeader()->count(), 1);
}

TEST_F(SqlBrowserTest, ErrorsShowTheEngineTextInPanelAndBox)
{
    struct Case
    {
        QString sql;
        QString fragment;
    };
    // Empty and blank input count as errors too, each with the engine's "Unexpected end of
    // command".
    const Case cases[] = {
        {QStringLiteral("selec GENERIC from FT_FAMILIES"), QStringLiteral("Token unknown")},
        {QStringLiteral("select * from NO_SUCH_TABLE"), QStringLiteral("NO_SUCH_TABLE")},
        {QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (1, null)"), QStringLiteral("NAME")},
        {QStringLiteral("select 1 / 0 from RDB$DATABASE"), QStringLiteral("divide by zero")},
        {QString(), QStringLiteral("Unexpected end of command")},
        {QStringLiteral("   \n  "), QStringLiteral("Unexpected end of command")},
    };
    openBrowser();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        prompt.clear();
        execute(c.sql);
        EXPECT_EQ(browser().statusText(), QStringLiteral("error"));
        // One box per failing statement; the prompt record is cleared at the top of each pass.
        ASSERT_EQ(prompt.shown().size(), 1);
        const ScriptedPrompt::Shown& box = prompt.shown().first();
        EXPECT_EQ(box.kind, ScriptedPrompt::Kind::Error);
        EXPECT_EQ(box.caption, QStringLiteral("Exception"));
        EXPECT_TRUE(box.text.contains(c.fragment, Qt::CaseInsensitive)) << box.text.toStdString();
        EXPECT_EQ(browser().detailText(), box.text);
        // The panel shows the text on one line and keeps the window's size.
        EXPECT_FALSE(child<QLabel>("panelDetail")->text().contains(u'\n'));
        EXPECT_EQ(child<QLabel>("panelDetail")->toolTip(), box.text);
        // A long message must not widen the dialog past its opening size.
        EXPECT_EQ(browser().size(), QSize(700, 472));
    }
    // The connection and the transaction stay usable.
    prompt.clear();
    execute(numbersQuery(2));
    expectReady();
    EXPECT_EQ(model().rowCount(), 2);
}

TEST_F(SqlBrowserTest, DmlRunsInTheMainTransactionAndMarksTheDatabaseModified)
{
    openBrowser();
    execute(QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (901, 'From the browser')"));
    expectReady();
    execute(QStringLiteral("update FT_FAMILIES set NAME = 'Changed' where GENERIC = 901"));
    expectReady();
    EXPECT_TRUE(db().databaseModified()) << "the statements wait in the main transaction: closing must ask";

    execute(QStringLiteral("select NAME from FT_FAMILIES where GENERIC = 901"));
    expectReady();
    EXPECT_EQ(column(0), QStringList{QStringLiteral("Changed")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from FT_FAMILIES where GENERIC = 901")), 1);

    // The change ends with the main transaction: a rollback takes it back.
    model().clear();
    db().taGraficInterface().rollbackRetaining();
    // count runs in the main transaction, so after the retaining rollback it no longer sees row
    // 901.
    EXPECT_EQ(count(QStringLiteral("select count(*) from FT_FAMILIES where GENERIC = 901")), 0);
}

TEST_F(SqlBrowserTest, TypedTransactionControlKeepsTheSessionUsable)
{
    // COMMIT and ROLLBACK act on the main transaction and keep it open; SET TRANSACTION is
    // refused. After each, a query, "save changes" and the stamp work as before.
    enum Effect { Commit, Rollback, Refused };
    struct Case
    {
        const char* typed;
        Effect effect;
    };
    const Case cases[] = {
        {"commit", Commit},
        {"COMMIT WORK;", Commit},
        {"commit retain", Commit},
        {"/* saved */ commit", Commit},
        {"commit -- now", Commit},
        {"rollback", Rollback},
        {"Rollback Work", Rollback},
        {"rollback retain", Rollback},
        {"set transaction", Refused},
        {"SET TRANSACTION READ ONLY NO WAIT", Refused},
        {"set /* x */ transaction", Refused},
    };
    openBrowser();
    // A second connection sees only committed rows, so this tells whether the main transaction
    // committed. The statement is closed before that connection's commit.
    auto committed = [this](int generic) {
        auto other = TestDatabase::connect(m_path);
        other->defaultTransaction().start();
        FbStatement st(other->defaultTransaction(),
                       QStringLiteral("select count(*) from FT_FAMILIES where GENERIC = %1").arg(generic));
        st.execute();
        const int n = st.fetch() ? st.integer(0) : -1;
        st.close();
        other->defaultTransaction().commit();
        return n;
    };
    // Each case inserts under a fresh key (901, 902, …), so rows from earlier cases never affect
    // its counts.
    int generic = 900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ++generic;
        prompt.clear();
        execute(QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (%1, 'typed')").arg(generic));
        expectReady();

        execute(QString::fromLatin1(c.typed));
        if (c.effect == Refused) {
            EXPECT_EQ(browser().statusText(), QStringLiteral("error"));
            ASSERT_EQ(prompt.shown().size(), 1);
            EXPECT_EQ(prompt.shown().first().caption, QStringLiteral("Exception"));
            EXPECT_TRUE(prompt.shown().first().text.startsWith(QStringLiteral("SET TRANSACTION is not supported")))
                << prompt.shown().first().text.toStdString();
            prompt.clear();
        } else {
            expectReady();
        }
        ASSERT_TRUE(db().taGraficInterface().isActive());
        // Only COMMIT makes the row visible to the other connection; ROLLBACK and the refused SET
        // TRANSACTION leave it unseen.
        EXPECT_EQ(committed(generic), c.effect == Commit ? 1 : 0);

        execute(QStringLiteral("select count(*) from FT_FAMILIES where GENERIC = %1").arg(generic));
        expectReady();
        // Inside the main transaction, a refused statement leaves the inserted row in place ("1"),
        // while ROLLBACK removes it ("0").
        EXPECT_EQ(column(0), QStringList{c.effect == Rollback ? QStringLiteral("0") : QStringLiteral("1")});

        // Saving commits the main transaction, so afterwards the row is committed in every case
        // but ROLLBACK.
        action("mnuSaveChanges")->trigger();
        EXPECT_EQ(prompt.texts(), QStringList());
        EXPECT_EQ(committed(generic), c.effect == Rollback ? 0 : 1);
    }
    // The closing commit works as well.
    db().closeConnection();
    EXPECT_EQ(prompt.texts(), QStringList());
}

TEST_F(SqlBrowserTest, SaveChangesAfterATypedUpdateOfTheStampRowDoesNotFreeze)
{
    // Opened where GUID.txt cannot be written: the open stamps nothing, so a typed UPDATE of
    // IDENT goes through in the main transaction and holds the row the next stamp needs.
    const QString guid = QFileInfo(m_path).dir().filePath(QStringLiteral("GUID.txt"));
    QFile::remove(guid);
    // A directory under the file's name makes GUID.txt impossible to write. The ASSERT stops the
    // test if the directory could not be made.
    ASSERT_TRUE(QDir().mkdir(guid));
    prompt.answerOpenFile(m_path);
    action("mnuOpen")->trigger();
    ASSERT_TRUE(db().isConnected());
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error), QStringList{QStringLiteral("GUID save:  Error 21")});
    prompt.clear();
    // Removed again, so that the stamp written by a later save can succeed.
    ASSERT_TRUE(QDir().rmdir(guid));

    openBrowser();
    execute(QStringLiteral("update IDENT set GUID = 'typed'"));
    expectReady();
    QElapsedTimer timer;
    timer.start();
    action("mnuSaveChanges")->trigger();
    // Five seconds separates a save that finishes from one that waits on the row held by the typed
    // UPDATE.
    EXPECT_LT(timer.elapsed(), 5000);
    // The stamp could not be written and says so; the typed change is saved.
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error).size(), 1) << prompt.texts().join('|').toStdString();
    prompt.clear();
    auto other = TestDatabase::connect(m_path);
    other->defaultTransaction().start();
    {
        FbStatement st(other->defaultTransaction(), QStringLiteral("select GUID from IDENT"));
        st.execute();
        ASSERT_TRUE(st.fetch());
        EXPECT_EQ(st.text(0), QStringLiteral("typed"));
    }
    other->defaultTransaction().commit();
    // The next save stamps again.
    action("mnuSaveChanges")->trigger();
    EXPECT_EQ(prompt.texts(), QStringList());
}

TEST_F(SqlBrowserTest, ScriptRunsEveryStatementAndReportsSuccess)
{
    openBrowser();
    // A select first, so the script runs while a result is still open in the grid.
    execute(QStringLiteral("select GENERIC from FT_FAMILIES"));
    prompt.clear();
    // The semicolon inside the quotes must not split the first statement, and the last statement
    // has no terminator.
    runScript(QStringLiteral("two.sql"),
              "insert into FT_FAMILIES (GENERIC, NAME) values (901, 'one; with a semicolon');\n"
              "insert into FT_FAMILIES (GENERIC, NAME) values (902, 'two')");
    ASSERT_EQ(prompt.shown().size(), 2);
    EXPECT_EQ(prompt.shown().at(0).kind, ScriptedPrompt::Kind::OpenFile);
    EXPECT_EQ(prompt.shown().at(1).kind, ScriptedPrompt::Kind::Message);
    EXPECT_EQ(prompt.shown().at(1).text, scriptSuccess);
    EXPECT_EQ(browser().statusText(), QStringLiteral("ready"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from FT_FAMILIES where GENERIC in (901, 902)")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from FT_FAMILIES where NAME = 'one; with a semicolon'")), 1);
    EXPECT_TRUE(db().databaseModified()) << "the statements wait in the main transaction: closing must ask";

    // No file chosen: nothing runs, nothing is shown.
    prompt.clear();
    // An empty answer stands for a cancelled file dialog.
    prompt.answerOpenFile(QString());
    QTest::mouseClick(child<QPushButton>("btnScript"), Qt::LeftButton);
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Message), QStringList());
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error), QStringList());
}

TEST_F(SqlBrowserTest, ScriptErrorNamesTheLineAndKeepsEarlierStatements)
{
    openBrowser();
    runScript(QStringLiteral("broken.sql"),
              "insert into FT_FAMILIES (GENERIC, NAME) values (901, 'first');\n"
              "/* the next one fails */\n"
              "insert into NO_SUCH_TABLE (A)\n"
              "  values (1);\n"
              "insert into FT_FAMILIES (GENERIC, NAME) values (903, 'third');\n");
    const QStringList errors = prompt.texts(ScriptedPrompt::Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("line 3"))) << errors.first().toStdString();
    EXPECT_TRUE(errors.first().contains(QStringLiteral("NO_SUCH_TABLE"))) << errors.first().toStdString();
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Message), QStringList());
    EXPECT_EQ(browser().statusText(), QStringLiteral("error"));
    // The statement before the error stays in the main transaction, and the one after it never
    // runs.
    EXPECT_EQ(count(QStringLiteral("select count(*) from FT_FAMILIES where GENERIC = 901")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from FT_FAMILIES where GENERIC = 903")), 0);
}

TEST_F(SqlBrowserTest, TypingMarksTheInputChanged)
{
    openBrowser();
    execute(numbersQuery(3));
    expectReady();
    // A single typed space clears the status and marks the detail as "changed".
    QTest::keyClicks(input(), QStringLiteral(" "));
    EXPECT_EQ(browser().statusText(), QString());
    EXPECT_EQ(browser().detailText(), QStringLiteral("changed"));
    EXPECT_EQ(model().rowCount(), 3); // the last result stays until the next run
}

TEST_F(SqlBrowserTest, FilterBoxFiltersTheFetchedRows)
{
    openBrowser();
    auto* filter = child<QLineEdit>("edFilter");
    auto* notice = child<QLabel>("lblFilterNotice");
    ASSERT_TRUE(filter->isVisible());

    {
        // (The tester fetches more rows itself while a reset is reported: a result that is
        // fetched whole at once.)
        QAbstractItemModelTester tester(grid()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        execute(numbersQuery(30));
        QTest::keyClicks(filter, QStringLiteral("ROW 2"));
        // Matching ignores case: among rows 0..29, "row 2" and "row 20".."row 29" match, 11 in
        // all, with "row 20" second.
        EXPECT_EQ(grid()->model()->rowCount(), 11); // row 2, row 20..29
        EXPECT_EQ(grid()->model()->index(1, 1).data().toString(), QStringLiteral("row 20"));
        EXPECT_FALSE(notice->isVisible());
        filter->setText(QStringLiteral("no such row"));
        EXPECT_EQ(grid()->model()->rowCount(), 0);
        filter->setText(QStringLiteral("row 2"));
    }

    // Not all rows fetched yet: the filter says it sees only the fetched ones.
    execute(numbersQuery(10000));
    ASSERT_FALSE(model().allFetched());
    // Only part of the 10,000 rows is fetched, so the filter counts matches among fetched rows
    // only.
    filter->setText(QStringLiteral("row 99"));
    int matches = 0;
    for (const QString& label : column(1))
        matches += label.contains(QStringLiteral("row 99")) ? 1 : 0;
    EXPECT_EQ(grid()->model()->rowCount(), matches);
    EXPECT_EQ(notice->text(), QStringLiteral("filtering the rows fetched so far"));
    EXPECT_TRUE(notice->isVisible());

    scrollToEnd();
    EXPECT_TRUE(model().allFetched());
    // "row 99" matches 1 + 10 (990..999) + 100 (9900..9999) = 111 labels.
    EXPECT_EQ(grid()->model()->rowCount(), 111); // row 99, 990..999, 9900..9999
    EXPECT_FALSE(notice->isVisible());
    filter->clear();
    // With the filter empty, all 10,000 fetched rows are shown.
    EXPECT_EQ(grid()->model()->rowCount(), 10000);
}

TEST_F(SqlBrowserTest, LargeResultShowsTheFirstRowsAndFetchesTheRestOnScrolling)
{
    openBrowser();
    execute(numbersQuery(10000));
    expectReady();
    // Lets any fetch that was deferred to the event loop happen before the first batch is counted.
    QApplication::processEvents();
    EXPECT_GT(model().rowCount(), 0);
    EXPECT_LT(model().rowCount(), 10000);
    EXPECT_TRUE(model().canFetchMore(QModelIndex()));

    scrollToEnd();
    EXPECT_EQ(model().rowCount(), 10000);
    EXPECT_FALSE(model().canFetchMore(QModelIndex()));
    EXPECT_EQ(model().index(9999, 1).data().toString(), QStringLiteral("row 9999"));
    EXPECT_EQ(model().index(9999, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(browser().statusText(), QStringLiteral("ready"));
}

TEST_F(SqlBrowserTest, OpenQuerySurvivesSavingChanges)
{
    openBrowser();
    execute(numbersQuery(10000));
    const int first = model().rowCount();
    ASSERT_LT(first, 10000);
    // The retaining commit keeps the browser's cursor open, so scrolling fetches the remaining
    // rows.
    action("mnuSaveChanges")->trigger(); // the main transaction's retaining commit
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error), QStringList());
    scrollToEnd();
    EXPECT_EQ(model().rowCount(), 10000);
    EXPECT_EQ(browser().statusText(), QStringLiteral("ready"));
}

TEST_F(SqlBrowserTest, ClosedConnectionEndsTheQueryWithoutLosingTheFetchedRows)
{
    openBrowser();
    execute(numbersQuery(10000));
    const int fetched = model().rowCount();
    ASSERT_LT(fetched, 10000);
    // Closed while the query is only part fetched.
    db().closeConnection();
    ASSERT_FALSE(db().isConnected());

    scrollToEnd();
    // Rows fetched before the close stay, and no further fetch is offered.
    EXPECT_EQ(model().rowCount(), fetched);
    EXPECT_FALSE(model().canFetchMore(QModelIndex()));
    EXPECT_EQ(model().index(fetched - 1, 1).data().toString(), QStringLiteral("row %1").arg(fetched - 1));
    EXPECT_EQ(browser().statusText(), QStringLiteral("error"));
    EXPECT_FALSE(browser().detailText().isEmpty());
    // The error box is counted only after events are processed.
    QApplication::processEvents();
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_EQ(prompt.shown().first().caption, QStringLiteral("Exception"));
    EXPECT_EQ(prompt.shown().first().text, browser().detailText());

    // Without a connection, Execute says so; after opening again, it works.
    prompt.clear();
    // Execute without a connection reports one error and no rows.
    execute(numbersQuery(2));
    EXPECT_EQ(browser().statusText(), QStringLiteral("error"));
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error).size(), 1);
    prompt.clear();
    prompt.answerOpenFile(m_path);
    action("mnuOpen")->trigger();
    ASSERT_TRUE(db().isConnected());
    prompt.clear();
    execute(numbersQuery(2));
    expectReady();
    EXPECT_EQ(model().rowCount(), 2);
}

// The programs share the database from the engine folder beside them; the system's tools reach
// a database the editor holds through that folder, character sets included.
TEST_F(SqlBrowserTest, AWin1252ColumnOfAScriptIsReadByIsqlThroughTheEngineFolder)
{
    openBrowser();
    runScript(QStringLiteral("win1252.sql"),
              "create table W1252 (C varchar(10) character set WIN1252);\n"
              "commit;\n"
              "insert into W1252 (C) values ('Gr\xC3\xB6\xC3\x9F" "e');\n"
              "commit;\n");
    EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error), QStringList());
    ASSERT_EQ(prompt.texts(ScriptedPrompt::Kind::Message), QStringList{scriptSuccess});

    // isql as the README tells it, while the editor keeps the database open.
    const QString engine = QDir(QStringLiteral(OGE_PROGRAM_DIR)).filePath(QStringLiteral("firebird"));
    ASSERT_EQ(qEnvironmentVariable("FIREBIRD"), engine);
    const QString query = m_dir.filePath(QStringLiteral("read.sql"));
    {
        QFile file(query);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("select C, octet_length(C) as N from W1252;\n");
    }
    // isql runs quietly, with UTF8 as its client character set, the SYSDBA user and the written
    // query file as input.
    const ToolResult read = runTool(QStringLiteral(ISQL_FB), {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                                                            QStringLiteral("-user"), QStringLiteral("SYSDBA"), m_path,
                                                            QStringLiteral("-i"), query});
    EXPECT_EQ(read.exitCode, 0) << read.said();
    EXPECT_TRUE(read.output.contains(QStringLiteral("Größe"))) << read.said();
    // One byte a character in WIN1252.
    EXPECT_TRUE(read.output.contains(QRegularExpression(QStringLiteral("Größe\\s+5\\b")))) << read.said();
    EXPECT_TRUE(read.errors.isEmpty()) << read.said();
}
