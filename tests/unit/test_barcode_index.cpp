#include "CatalogFixture.h"

#include "catalog/BarcodeIndex.h"

#include <functional>

#include <ostream>

// Readable texts in the messages of failed checks.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// The demo station: family 1 "Achsmodul AM-200" with the models AM-200 Standard
// (AM200-____-S), AM-200 Verstärkt (AM200-____-V) and AM-200 Export (AM200-9___-S), and
// the content 1 group Achsmodul AM-200 (2 Radnaben, 3 Halter links, 4 Halter rechts,
// 5 Lagerbock), 6 Abdeckplatte; family 2 "Getriebe GT-40" (GT40L??????, GT40R??????);
// family 3 "Pumpenträger PT-7".
class BarcodeIndexTest : public CatalogTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp(); // the demo station instead of the empty one
        ASSERT_TRUE(open(copyOf(QStringLiteral("demo.fdb"))));
        prompt.clear();
    }

    void addMask(int family, int part, int seq, const QString& code)
    {
        exec(QStringLiteral("insert into PARTCODE (PART, SEQ, CODE, GENERIC) values (?, ?, ?, ?)"), {part, seq, code, family});
    }

    // The result as lines: "family/model mask" per model, "family #number name mask" per entry.
    QStringList lines(const QString& code)
    {
        index.refresh(*db);
        const BarcodeTestResult result = index.match(code);
        QStringList out;
        for (const BarcodeModelMatch& m : result.models)
            out << QStringLiteral("%1/%2 %3").arg(m.familyName, m.modelName, m.mask);
        for (const BarcodeEntryMatch& e : result.entries)
            out << QStringLiteral("%1 #%2 %3 %4").arg(e.family).arg(e.number).arg(e.name, e.mask);
        return out;
    }

    BarcodeIndex index;
};

TEST_F(BarcodeIndexTest, ACodeSelectsModelsAndTheEntriesOfTheirFamiliesOnly)
{
    addMask(1, 100, 2, QStringLiteral("AM200-???\?-S"));  // the group row itself
    addMask(1, 1003, 1, QStringLiteral("AM200-1___-S")); // a member of the group
    addMask(1, 1012, 3, QStringLiteral("AM200-12?\?-?"));
    addMask(1, 1012, 4, QStringLiteral("AM200-13?\?-?"));
    addMask(1, 1009, 1, QStringLiteral("AM200-1234-S")); // not in the family's content
    addMask(2, 200, 2, QStringLiteral("AM200-1234-S"));  // a family the code does not select
    exec(QStringLiteral("insert into TOTALTYP (TOTALTYP, GENERIC, NAME, BARCODE) values (90, 99, 'ohne Familie', 'AM200-1234-S')"));

    struct Case
    {
        QString code;
        QStringList expected;
    };
    const Case cases[] = {
        {QStringLiteral("AM200-1234-S"),
         {QStringLiteral("Achsmodul AM-200/AM-200 Standard AM200-____-S"),
          QStringLiteral("1 #1 Achsmodul AM-200 AM200-???\?-S"), QStringLiteral("1 #3 Halter links AM200-1___-S"),
          QStringLiteral("1 #6 Abdeckplatte AM200-12?\?-?")}},
        // two models of one family: both named, in the order of their names
        {QStringLiteral("AM200-9000-S"),
         {QStringLiteral("Achsmodul AM-200/AM-200 Export AM200-9___-S"),
          QStringLiteral("Achsmodul AM-200/AM-200 Standard AM200-____-S"),
          QStringLiteral("1 #1 Achsmodul AM-200 AM200-???\?-S")}},
        {QStringLiteral("AM200-1300-V"),
         {QStringLiteral("Achsmodul AM-200/AM-200 Verstärkt AM200-____-V"), QStringLiteral("1 #6 Abdeckplatte AM200-13?\?-?")}},
        {QStringLiteral("GT40L123456"), {QStringLiteral("Getriebe GT-40/GT-40 links GT40L??????")}},
        {QStringLiteral("AM200-1234-"), {}},
        {QStringLiteral("AM200-1234-S "), {}},
        {QStringLiteral("am200-1234-s"), {}},
        {QStringLiteral("AM200-BG-123"), {}}, // an entry mask alone selects nothing
        {QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lines(c.code), c.expected) << c.code.toStdString();
    EXPECT_EQ(index.familyCount(), 3);
    EXPECT_EQ(index.modelCount(), 7);
    EXPECT_TRUE(index.match(QStringLiteral("AM200-9000-S")).ambiguous());
    EXPECT_FALSE(index.match(QStringLiteral("AM200-1234-S")).ambiguous());
    EXPECT_TRUE(prompt.texts().isEmpty());
}

TEST_F(BarcodeIndexTest, OnlyWhatWasMarkedIsReadAgain)
{
    const QString code = QStringLiteral("GT40L123456");
    addMask(2, 1009, 2, QStringLiteral("GT40L1?????"));
    ASSERT_EQ(lines(code), (QStringList{QStringLiteral("Getriebe GT-40/GT-40 links GT40L??????"),
                                        QStringLiteral("2 #5 Flansch DN50 GT40L1?????")}));
    // changed behind the index: a model of family 2 and one of family 3, the entry's mask,
    // its name, and a member taken out of the group before it
    exec(QStringLiteral("update TOTALTYP set BARCODE = 'GT40L1????\?' where TOTALTYP = 20"));
    exec(QStringLiteral("update TOTALTYP set BARCODE = 'GT40L12???\?' where TOTALTYP = 30"));
    exec(QStringLiteral("update PARTCODE set CODE = 'GT40L12???\?' where PART = 1009 and GENERIC = 2 and SEQ = 2"));
    exec(QStringLiteral("update PART set SHORT = 'Flansch DN 50' where PART = 1009"));
    exec(QStringLiteral("delete from SEQPART where ROOT = 200 and PART = 1007"));
    EXPECT_FALSE(index.isStale());

    struct Step
    {
        const char* what;
        std::function<void()> mark;
        QStringList expected;
    };
    const Step steps[] = {
        {"nothing marked: the held masks answer", [] {},
         {QStringLiteral("Getriebe GT-40/GT-40 links GT40L??????"), QStringLiteral("2 #5 Flansch DN50 GT40L1?????")}},
        {"the content of another family", [this] { index.invalidateFamilyContent(1); },
         {QStringLiteral("Getriebe GT-40/GT-40 links GT40L??????"), QStringLiteral("2 #5 Flansch DN50 GT40L1?????")}},
        {"the models of family 2", [this] { index.invalidateModels(2); },
         {QStringLiteral("Getriebe GT-40/GT-40 links GT40L1?????"), QStringLiteral("2 #5 Flansch DN50 GT40L1?????")}},
        {"the content of family 2", [this] { index.invalidateFamilyContent(2); },
         {QStringLiteral("Getriebe GT-40/GT-40 links GT40L1?????"), QStringLiteral("2 #4 Flansch DN 50 GT40L1?????")}},
        {"the masks of another entry", [this] { index.invalidateEntryMasks(2, 200); },
         {QStringLiteral("Getriebe GT-40/GT-40 links GT40L1?????"), QStringLiteral("2 #4 Flansch DN 50 GT40L1?????")}},
        {"the masks of the entry", [this] { index.invalidateEntryMasks(2, 1009); },
         {QStringLiteral("Getriebe GT-40/GT-40 links GT40L1?????"), QStringLiteral("2 #4 Flansch DN 50 GT40L12????")}},
        {"everything", [this] { index.invalidateAll(); },
         {QStringLiteral("Getriebe GT-40/GT-40 links GT40L1?????"), QStringLiteral("Pumpenträger PT-7/PT-7 Serie GT40L12????"),
          QStringLiteral("2 #4 Flansch DN 50 GT40L12????")}},
    };
    for (const Step& step : steps) {
        step.mark();
        EXPECT_EQ(lines(code), step.expected) << step.what;
        EXPECT_FALSE(index.isStale()) << step.what;
    }

    // names: a renamed family, a deleted one (its models stay in the table) and a new one
    // whose rows arrive with it
    exec(QStringLiteral("update FT_FAMILIES set NAME = 'Getriebe GT-41' where GENERIC = 2"));
    exec(QStringLiteral("delete from FT_FAMILIES where GENERIC = 3"));
    exec(QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (7, 'Neu')"));
    exec(QStringLiteral("insert into TOTALTYP (TOTALTYP, GENERIC, NAME, BARCODE) values (70, 7, 'N1', 'GT40L_23456')"));
    index.invalidateFamilyNames();
    EXPECT_EQ(lines(code), (QStringList{QStringLiteral("Getriebe GT-41/GT-40 links GT40L1?????"),
                                        QStringLiteral("Neu/N1 GT40L_23456"),
                                        QStringLiteral("2 #4 Flansch DN 50 GT40L12????")}));
    EXPECT_EQ(index.familyCount(), 3);
}

TEST_F(BarcodeIndexTest, TheContentOfEveryFamilyIsReadAgainWithoutTheMasks)
{
    const QString code = QStringLiteral("GT40L123456");
    addMask(2, 1009, 2, QStringLiteral("GT40L1?????"));
    ASSERT_EQ(lines(code).value(1), QStringLiteral("2 #5 Flansch DN50 GT40L1?????"));
    // elsewhere: the entry renamed, a member taken out of the group before it, its mask changed
    exec(QStringLiteral("update PART set SHORT = 'Flansch DN 50' where PART = 1009"));
    exec(QStringLiteral("delete from SEQPART where ROOT = 200 and PART = 1007"));
    exec(QStringLiteral("update PARTCODE set CODE = 'GT40L9????\?' where PART = 1009 and GENERIC = 2 and SEQ = 2"));
    index.invalidateContent();
    EXPECT_EQ(lines(code).value(1), QStringLiteral("2 #4 Flansch DN 50 GT40L1?????"));
    index.invalidateFamily(2);
    EXPECT_EQ(lines(code).size(), 1);
}

TEST_F(BarcodeIndexTest, EntryNumbersFollowTheContentAndAnEmptyGroupIsNotCounted)
{
    // an empty group first in family 2: the content leaves it out when shown, so do the numbers
    exec(QStringLiteral("insert into PART (PART, SHORT, NAME, NODE, IMAGE_CRC, EXTENDED) values (500, 'Leer', '', 0, 0, 1)"));
    exec(QStringLiteral("update PARTGROUP set SEQ = SEQ + 1 where GENERIC = 2"));
    exec(QStringLiteral("insert into PARTGROUP (GENERIC, PART, SEQ) values (2, 500, 1)"));
    addMask(2, 500, 1, QStringLiteral("GT40L??????"));
    addMask(2, 1009, 2, QStringLiteral("GT40L1?????"));
    const QStringList found = lines(QStringLiteral("GT40L123456"));
    ASSERT_EQ(found.size(), 2);
    // the numbers the Families tab shows (reading it takes the empty group out)
    QString expected;
    for (const FamilyContentRow& row : FamilyContent::Read(*db, 2)) {
        if (row.part == 1009)
            expected = QStringLiteral("2 #%1 %2 GT40L1?????").arg(row.number).arg(row.name);
        for (const FamilyMember& member : row.members)
            if (member.part == 1009)
                expected = QStringLiteral("2 #%1 %2 GT40L1?????").arg(member.number).arg(member.name);
    }
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(found.at(1), expected);
    EXPECT_EQ(found.at(1), QStringLiteral("2 #5 Flansch DN50 GT40L1?????"));
}

TEST_F(BarcodeIndexTest, WithoutADatabaseNothingMatchesAndTheNextOneIsReadWhole)
{
    ASSERT_EQ(lines(QStringLiteral("PT7-2025-SX")).size(), 1);
    db->closeConnection();
    index.refresh(*db);
    EXPECT_TRUE(index.match(QStringLiteral("PT7-2025-SX")).models.isEmpty());
    ASSERT_TRUE(open(copyOf(QStringLiteral("basic.fdb"))));
    EXPECT_TRUE(lines(QStringLiteral("PT7-2025-SX")).isEmpty());
    EXPECT_EQ(index.familyCount(), 0);
}
