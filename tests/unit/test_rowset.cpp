/*
 * Exercises RowSet against the FT_FAMILIES catalog table. Each test opens the fixture's
 * parameterised query or builds its own set, drives navigation, editing, posting, hooks, on-demand
 * fetching or signals, and checks both the set's state and the committed rows through stored().
 * The fixture seeds three families with keys 1 to 3 and sets the generator to 10, so the first key
 * a new row draws is 11. A set given no table, as in the read-only test, refuses every change.
 */
#include "CatalogFixture.h"

#include "firebird/FbError.h"

#include <QSignalSpy>

namespace {

// Describes FT_FAMILIES for writing: GENERIC is the key that updates and deletes address rows by,
// GENERIC and NAME may be written, and a new row takes GENERIC from GEN_FT_FAMILIES_ID.
RowSetTable familyTable()
{
    RowSetTable t;
    t.name = QStringLiteral("FT_FAMILIES");
    t.keyColumns = {QStringLiteral("GENERIC")};
    t.updatableColumns = {QStringLiteral("GENERIC"), QStringLiteral("NAME")};
    t.generator = QStringLiteral("GEN_FT_FAMILIES_ID");
    t.generatorColumn = QStringLiteral("GENERIC");
    return t;
}

} // namespace

class RowSetTest : public CatalogTest
{
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        exec(QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (1, 'Alpha')"));
        exec(QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (2, 'Beta')"));
        exec(QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (3, 'Gamma')"));
        // With the generator at 10, an append draws 11, above every seeded key.
        exec(QStringLiteral("set generator GEN_FT_FAMILIES_ID to 10"));
        families = std::make_unique<RowSet>(db->transactionSource(), QStringLiteral("families"));
        // :LOW is the only parameter; bound to 1 it lets all three seeded rows in, in key order.
        families->setSql(QStringLiteral("select GENERIC, NAME from FT_FAMILIES where GENERIC >= :LOW order by GENERIC"));
        families->setTable(familyTable());
        // setParam throws for a name the SQL does not use, so the lower-case name must match :LOW.
        families->setParam(QStringLiteral("low"), 1);
    }
    void TearDown() override
    {
        // The row set is released before the base fixture tears down the database it takes its
        // transactions from.
        families.reset();
        CatalogTest::TearDown();
    }

    // Committed table contents as GENERIC|NAME strings in key order, read by a separate query and
    // not from the row set's buffer.
    QStringList stored() { return rows(QStringLiteral("select GENERIC, NAME from FT_FAMILIES order by GENERIC")); }

    std::unique_ptr<RowSet> families;
};

TEST_F(RowSetTest, ParametersAreBoundAndQuotedColonsAreLeftAlone)
{
    RowSet rs(db->transactionSource(), QStringLiteral("q"));
    rs.setSql(QStringLiteral("select NAME, ':NOT' as T from FT_FAMILIES where NAME = :NAME or GENERIC = :ID -- :X\n"
                             "or NAME = :NAME"));
    // Every occurrence counts, so :NAME appears twice; the colon inside the quoted ':NOT' and the
    // one after the -- comment marker are not parameters.
    EXPECT_EQ(rs.paramNames(), (QStringList{QStringLiteral("NAME"), QStringLiteral("ID"), QStringLiteral("NAME")}));
    // The quotes in the value are bound as data, so NAME matches no row and only GENERIC = 3
    // selects Gamma.
    rs.setParam(QStringLiteral("name"), QStringLiteral("Beta' or ''='"));
    rs.setParam(QStringLiteral("ID"), 3);
    rs.open();
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.text(QStringLiteral("NAME")), QStringLiteral("Gamma"));
    EXPECT_EQ(rs.text(QStringLiteral("T")), QStringLiteral(":NOT"));
    // :X sits in a comment, so it is no parameter and binding it throws.
    EXPECT_THROW(rs.setParam(QStringLiteral("X"), 1), FbError);
}

TEST_F(RowSetTest, EditPostsAnUpdateAddressedByTheOldKey)
{
    families->open();
    ASSERT_TRUE(families->locate(QStringLiteral("GENERIC"), 2));
    families->edit();
    // The key itself changes: the UPDATE must find the row by its old key 2, which oldValue still
    // reports until post.
    families->setValue(QStringLiteral("GENERIC"), 20);
    families->setValue(QStringLiteral("NAME"), QStringLiteral("Beta's"));
    EXPECT_EQ(families->oldValue(QStringLiteral("GENERIC")).toInt(), 2);
    families->post();
    EXPECT_EQ(families->state(), RowSet::State::Browse);
    // Key 20 now sorts after Gamma; the apostrophe in Beta's arrives as data.
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("1|Alpha"), QStringLiteral("3|Gamma"), QStringLiteral("20|Beta's")}));
}

TEST_F(RowSetTest, AppendDrawsTheKeyFromTheGeneratorAtOnceAndPostInserts)
{
    families->open();
    int keyAtInsert = 0;
    families->on(RowSet::Event::AfterInsert,
                 [&](RowSet& rs) { keyAtInsert = rs.integer(QStringLiteral("GENERIC")); });
    // append draws the generator's next value, 11, at once, so the AfterInsert hook already sees
    // the key.
    families->append();
    EXPECT_EQ(keyAtInsert, 11);
    // The new row follows the three read rows, at index 3.
    EXPECT_EQ(families->currentRow(), 3);
    EXPECT_EQ(families->rowCount(), 4);
    EXPECT_EQ(families->recordCount(), 3); // the new row is not a record until posted
    families->setValue(QStringLiteral("NAME"), QStringLiteral("Delta"));
    families->post();
    EXPECT_EQ(families->recordCount(), 4);
    EXPECT_EQ(stored().last(), QStringLiteral("11|Delta"));
}

TEST_F(RowSetTest, InsertGoesBeforeTheCurrentRow)
{
    families->open();
    families->setCurrentRow(1);
    // insert places the new row at the current index 1 and pushes Beta from index 1 to 2.
    families->insert();
    EXPECT_EQ(families->currentRow(), 1);
    EXPECT_EQ(families->valueAt(2, QStringLiteral("NAME")).toString(), QStringLiteral("Beta"));
    families->setValue(QStringLiteral("NAME"), QStringLiteral("Between"));
    families->post();
    EXPECT_EQ(stored().size(), 4);
}

TEST_F(RowSetTest, CancelRestoresAnEditAndDropsANewRow)
{
    families->open();
    families->first();
    families->edit();
    families->setValue(QStringLiteral("NAME"), QStringLiteral("Changed"));
    // cancel on an edit puts back the values the row had before edit.
    families->cancel();
    EXPECT_EQ(families->text(QStringLiteral("NAME")), QStringLiteral("Alpha"));
    families->append();
    families->setValue(QStringLiteral("NAME"), QStringLiteral("Never"));
    // cancel on an appended row drops it from the buffer and writes nothing.
    families->cancel();
    EXPECT_EQ(families->rowCount(), 3);
    EXPECT_EQ(families->state(), RowSet::State::Browse);
    EXPECT_EQ(stored().size(), 3);
    EXPECT_EQ(stored().first(), QStringLiteral("1|Alpha"));
}

TEST_F(RowSetTest, RemoveDeletesTheCurrentRowByItsKey)
{
    families->open();
    ASSERT_TRUE(families->locate(QStringLiteral("NAME"), QStringLiteral("Beta")));
    families->remove();
    EXPECT_EQ(families->rowCount(), 2);
    // The row that followed, Gamma, takes Beta's index and becomes current.
    EXPECT_EQ(families->text(QStringLiteral("NAME")), QStringLiteral("Gamma"));
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("1|Alpha"), QStringLiteral("3|Gamma")}));
}

TEST_F(RowSetTest, HooksRunInOrderAndARefusingRuleStopsThePost)
{
    families->open();
    QStringList calls;
    // Each hook appends its own name to calls, so the list shows the order in which append, post
    // and remove fire them.
    for (auto [event, name] : {std::pair{RowSet::Event::BeforeInsert, "beforeInsert"},
                               std::pair{RowSet::Event::AfterInsert, "afterInsert"},
                               std::pair{RowSet::Event::BeforePost, "beforePost"},
                               std::pair{RowSet::Event::AfterPost, "afterPost"},
                               std::pair{RowSet::Event::BeforeDelete, "beforeDelete"},
                               std::pair{RowSet::Event::AfterDelete, "afterDelete"}})
        families->on(event, [&calls, name = QString::fromLatin1(name)](RowSet&) { calls << name; });
    families->append();
    families->setValue(QStringLiteral("NAME"), QStringLiteral("Delta"));
    families->post();
    families->remove();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("beforeInsert"), QStringLiteral("afterInsert"),
                                  QStringLiteral("beforePost"), QStringLiteral("afterPost"),
                                  QStringLiteral("beforeDelete"), QStringLiteral("afterDelete")}));

    // A BeforePost hook that throws stops the post before any write; the set stays in Edit so the
    // change can be corrected or cancelled.
    families->on(RowSet::Event::BeforePost, [](RowSet&) { throw FbError(QStringLiteral("refused")); });
    families->first();
    families->edit();
    families->setValue(QStringLiteral("NAME"), QStringLiteral("X"));
    EXPECT_THROW(families->post(), FbError);
    EXPECT_EQ(families->state(), RowSet::State::Edit);
    families->cancel();
    // Nothing reached the table: Alpha is unchanged after cancel.
    EXPECT_EQ(stored().first(), QStringLiteral("1|Alpha"));
}

TEST_F(RowSetTest, AFailingWriteKeepsThePendingChange)
{
    families->open();
    families->first();
    families->edit();
    families->setValue(QStringLiteral("GENERIC"), 2); // the key of Beta
    // The write itself fails on the duplicate key; the set keeps the Edit state and the pending
    // values instead of dropping them.
    EXPECT_THROW(families->post(), FbError);
    EXPECT_EQ(families->state(), RowSet::State::Edit);
    families->cancel();
    EXPECT_EQ(stored().size(), 3);
}

TEST_F(RowSetTest, ReadOnlySetsRefuseEveryChange)
{
    RowSet rs(db->transactionSource(), QStringLiteral("ro"));
    // No setTable call, so the set has no table to write to.
    rs.setSql(QStringLiteral("select * from FT_FAMILIES"));
    rs.open();
    EXPECT_TRUE(rs.isReadOnly());
    EXPECT_THROW(rs.edit(), FbError);
    EXPECT_THROW(rs.append(), FbError);
    EXPECT_THROW(rs.insert(), FbError);
    EXPECT_THROW(rs.remove(), FbError);
    // Even setValue throws, not only the calls that start a change.
    EXPECT_THROW(rs.setValue(QStringLiteral("NAME"), QStringLiteral("x")), FbError);
    EXPECT_EQ(stored().size(), 3);
}

TEST_F(RowSetTest, MovingPostsAPendingEdit)
{
    families->open();
    families->first();
    families->edit();
    families->setValue(QStringLiteral("NAME"), QStringLiteral("Alpha2"));
    // next() posts the pending edit before moving, so the table shows Alpha2 at once.
    EXPECT_TRUE(families->next());
    EXPECT_EQ(stored().first(), QStringLiteral("1|Alpha2"));
}

TEST_F(RowSetTest, NavigationLocateAndBookmarks)
{
    families->open();
    EXPECT_EQ(families->currentRow(), 0);
    EXPECT_TRUE(families->next());
    EXPECT_TRUE(families->next());
    // From the last row next() fails and sets eof; the bookmark taken here still leads back to
    // Gamma.
    EXPECT_FALSE(families->next());
    EXPECT_TRUE(families->eof());
    const RowSet::Bookmark gamma = families->bookmark();
    EXPECT_TRUE(families->first());
    EXPECT_FALSE(families->eof());
    // A qlonglong 2 finds the integer key.
    EXPECT_TRUE(families->locate(QStringLiteral("GENERIC"), qlonglong(2)));
    // locate compares exactly: 'beta' misses Beta, and the string '2' misses the number 2, each
    // leaving the current row at 1.
    EXPECT_FALSE(families->locate(QStringLiteral("NAME"), QStringLiteral("beta")));
    EXPECT_FALSE(families->locate(QStringLiteral("GENERIC"), QStringLiteral("2")));
    EXPECT_EQ(families->currentRow(), 1);
    families->append(); // a row before the bookmark's row does not move the bookmark
    families->cancel();
    EXPECT_TRUE(families->gotoBookmark(gamma));
    EXPECT_EQ(families->text(QStringLiteral("NAME")), QStringLiteral("Gamma"));
    // An unknown column is an error, not a miss.
    EXPECT_THROW(families->locate(QStringLiteral("NOPE"), 1), FbError);
}

TEST_F(RowSetTest, RowsCanBeReadOnDemand)
{
    // Keys 4 to 300 join the three seeded rows, 300 rows in all.
    for (int i = 4; i <= 300; ++i)
        exec(QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (?, ?)"), {i, QStringLiteral("F%1").arg(i)});
    families->setFetchAll(false);
    families->open();
    // With fetchAll off, open reads only the first row.
    EXPECT_EQ(families->rowCount(), 1);
    EXPECT_TRUE(families->canFetchMore());
    // fetchMore(10) reads ten more and returns that count: 1 + 10 = 11 rows held.
    EXPECT_EQ(families->fetchMore(10), 10);
    EXPECT_EQ(families->rowCount(), 11);
    // recordCount gives the full 300 and leaves nothing to fetch, so row 299 already holds key
    // 300.
    EXPECT_EQ(families->recordCount(), 300);
    EXPECT_FALSE(families->canFetchMore());
    EXPECT_EQ(families->valueAt(299, QStringLiteral("GENERIC")).toInt(), 300);
}

TEST_F(RowSetTest, AnEditWhileRowsAreStillUnreadDoesNotReadItsOwnWrite)
{
    families->setSql(QStringLiteral("select GENERIC, NAME from FT_FAMILIES"));
    families->setFetchAll(false);
    families->open();
    ASSERT_EQ(families->rowCount(), 1);
    families->edit();
    // Without ORDER BY the open cursor still has unread rows when the first row's key moves to
    // 500.
    families->setValue(QStringLiteral("GENERIC"), 500);
    families->post();
    EXPECT_EQ(families->recordCount(), 3); // the moved row is not read a second time
}

TEST_F(RowSetTest, SignalsFollowChangesAndSuspendedViewsGetOneReset)
{
    families->open();
    QSignalSpy reset(families.get(), &RowSet::rowsReset);
    QSignalSpy inserted(families.get(), &RowSet::rowsInserted);
    QSignalSpy changed(families.get(), &RowSet::rowChanged);
    // append announces the new row through one rowsInserted.
    families->append();
    EXPECT_EQ(inserted.count(), 1);
    families->setValue(QStringLiteral("NAME"), QStringLiteral("Delta"));
    EXPECT_GE(changed.count(), 1);
    families->post();

    // disableControls nests: two calls need two enableControls before views hear of changes.
    families->disableControls();
    families->disableControls();
    const int changedBefore = int(changed.count());
    families->first();
    families->edit();
    families->setValue(QStringLiteral("NAME"), QStringLiteral("Quiet"));
    families->post();
    // The first enable only unwinds one level, so no reset yet.
    families->enableControls();
    EXPECT_EQ(reset.count(), 0);
    families->enableControls();
    // The outermost enable sends a single rowsReset for everything done while disabled, and no
    // rowChanged went out meanwhile.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(changed.count(), changedBefore);
    EXPECT_FALSE(families->controlsDisabled());
}

TEST_F(RowSetTest, ExecSqlRunsAStatementWithBoundValues)
{
    RowSet rs(db->transactionSource(), QStringLiteral("exec"));
    rs.setSql(QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (:ID, :NAME)"));
    rs.setParam(QStringLiteral("ID"), 7);
    rs.setParam(QStringLiteral("NAME"), QStringLiteral("O'Neil"));
    // execSql runs the statement with its bound values and leaves no result set open.
    rs.execSql();
    EXPECT_FALSE(rs.isOpen());
    // The apostrophe in O'Neil arrives as data.
    EXPECT_EQ(stored().last(), QStringLiteral("7|O'Neil"));
}
