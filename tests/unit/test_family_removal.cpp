// A deleted family takes its models (with their barcode masks), its content and its
// entries' barcode masks with it, in the same transaction; rows that earlier versions left
// behind are removed when the database is opened, and the rows of other families stay.
#include "SessionFixture.h"
#include "TestDatabase.h"

#include "firebird/FbConnection.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "firebird/RowSet.h"

namespace {

// "models/content/barcodes" of one family.
QString rowsOf(FbTransaction& tr, int family)
{
    QStringList counts;
    for (const char* table : {"TOTALTYP", "PARTGROUP", "PARTCODE"}) {
        FbStatement st(tr, QStringLiteral("select count(*) from %1 where GENERIC = ?").arg(QLatin1String(table)));
        st.setInt(0, family);
        st.execute();
        counts << QString::number(st.fetch() ? st.integer(0) : -1);
    }
    return counts.join(QLatin1Char('/'));
}

int triggers(FbTransaction& tr)
{
    FbStatement st(tr, QStringLiteral("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'FT_FAMILIES_AD'"));
    st.execute();
    return st.fetch() ? st.integer(0) : -1;
}

} // namespace

class FamilyRemovalTest : public SessionTest
{
protected:
    FbTransaction& tr() { return db->taGraficInterface(); }
};

TEST_F(FamilyRemovalTest, TheOpenRemovesRowsOfDeletedFamiliesAndKeepsTheOthers)
{
    // The demo station is of an older level: no trigger, and rows of a deleted family 4.
    const QString path = copyOf(QStringLiteral("demo.fdb"));
    {
        const std::unique_ptr<FbConnection> raw = TestDatabase::connect(path);
        FbTransaction& t = raw->defaultTransaction();
        t.start();
        EXPECT_EQ(triggers(t), 0);
        EXPECT_EQ(rowsOf(t, 4), QStringLiteral("1/1/1"));
        EXPECT_EQ(rowsOf(t, 1), QStringLiteral("3/2/3"));
        EXPECT_EQ(rowsOf(t, 3), QStringLiteral("2/3/2"));
        t.commit();
    }
    ASSERT_TRUE(open(path));
    EXPECT_EQ(triggers(tr()), 1);
    EXPECT_EQ(rowsOf(tr(), 4), QStringLiteral("0/0/0"));
    EXPECT_EQ(rowsOf(tr(), 1), QStringLiteral("3/2/3"));
    EXPECT_EQ(rowsOf(tr(), 2), QStringLiteral("2/2/2")); // its vanished member went, as before
    EXPECT_EQ(rowsOf(tr(), 3), QStringLiteral("2/2/1")); // its member and barcode of no entry went
    EXPECT_FALSE(db->databaseModified()) << "the clean-up was saved with the open";
}

TEST_F(FamilyRemovalTest, DeletingAFamilyTakesItsRowsAlongInTheSameTransaction)
{
    ASSERT_TRUE(open(copyOf(QStringLiteral("demo.fdb"))));
    RowSet& families = db->qryFamily();
    ASSERT_TRUE(families.locate(QStringLiteral("GENERIC"), 2));
    families.remove();
    EXPECT_EQ(rowsOf(tr(), 2), QStringLiteral("0/0/0"));
    EXPECT_EQ(rowsOf(tr(), 1), QStringLiteral("3/2/3"));
    EXPECT_EQ(rowsOf(tr(), 3), QStringLiteral("2/2/1"));
    EXPECT_TRUE(db->databaseModified());

    // Not saved: rolling back brings the family and its rows back together.
    tr().rollbackRetaining();
    EXPECT_EQ(rowsOf(tr(), 2), QStringLiteral("2/2/2"));

    // A family deleted with a statement of its own (the SQL window) goes the same way.
    FbStatement(tr(), QStringLiteral("delete from FT_FAMILIES where GENERIC = 3")).execute();
    EXPECT_EQ(rowsOf(tr(), 3), QStringLiteral("0/0/0"));
    EXPECT_EQ(rowsOf(tr(), 2), QStringLiteral("2/2/2"));
}
