#include "catalog/FamilyContent.h"
#include "catalog/FamilyNames.h"
#include "firebird/TextCodec.h"

#include <gtest/gtest.h>

using namespace FamilyNames;

TEST(FamilyNames, NewFamilyTakesTheNumberOfFamiliesListedBefore)
{
    EXPECT_EQ(NewFamilyName(0), QStringLiteral("new family 0"));
    EXPECT_EQ(NewFamilyName(3), QStringLiteral("new family 3"));
    EXPECT_EQ(NewFamilyName(5), QStringLiteral("new family 5"));
}

TEST(FamilyNames, CopyNameTakesTheFirstFreeNumberComparingTrimmedNames)
{
    const QString base32 = QStringLiteral("Achsmodul AM-200 Sonderausführg.");
    ASSERT_EQ(base32.size(), 32);
    struct Case
    {
        QString base;
        QStringList taken;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("A"), {QStringLiteral("A")}, QStringLiteral("Copy(1) A")},
        {QStringLiteral("A"), {QStringLiteral("A"), QStringLiteral("Copy(1) A")}, QStringLiteral("Copy(2) A")},
        // trimmed on both sides: a stored name with blanks still takes the number
        {QStringLiteral("A"), {QStringLiteral("  Copy(1) A  "), QStringLiteral("Copy(2) A ")}, QStringLiteral("Copy(3) A")},
        // a name that merely contains the candidate does not count
        {QStringLiteral("A"), {QStringLiteral("Copy(1) AB")}, QStringLiteral("Copy(1) A")},
        {QString(), {}, QStringLiteral("Copy(1) ")},
        {QStringLiteral("O'Brien Müller"), {}, QStringLiteral("Copy(1) O'Brien Müller")},
        // a 32-character base is shortened so that the prefix stays whole and the name fits
        {base32, {base32}, QStringLiteral("Copy(1) ") + base32.left(24)},
        {base32, {base32, QStringLiteral("Copy(1) ") + base32.left(24)}, QStringLiteral("Copy(2) ") + base32.left(24)},
    };
    for (const Case& c : cases) {
        const QString name = CopyFamilyName(c.base, c.taken);
        EXPECT_EQ(name, c.expected) << c.base.toStdString();
        EXPECT_LE(name.size(), familyNameLength);
    }
}

TEST(FamilyNames, CopyNameBeyondNineStillFits)
{
    const QString base = QString(32, QLatin1Char('x'));
    QStringList taken{base};
    for (int n = 1; n <= 9; ++n)
        taken << CopyFamilyName(base, taken);
    const QString tenth = CopyFamilyName(base, taken);
    EXPECT_EQ(tenth, QStringLiteral("Copy(10) ") + QString(23, QLatin1Char('x')));
    EXPECT_EQ(tenth.size(), 32);
}

TEST(FamilyNames, ARenameToTheNameOfAnotherFamilyIsRefusedComparedAsCopiesAre)
{
    const QStringList others{QStringLiteral("Getriebe GT-40"), QStringLiteral(" Pumpe  ")};
    struct Case
    {
        QString name;
        bool refused;
    };
    const Case cases[] = {
        {QStringLiteral("Getriebe GT-40"), true},
        {QStringLiteral("  Getriebe GT-40 "), true}, // trimmed on both sides
        {QStringLiteral("Pumpe"), true},
        {QStringLiteral("getriebe gt-40"), false},   // as the copy: letter case counts
        {QStringLiteral("Getriebe GT-4"), false},
        {QStringLiteral("Achsmodul"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!TakenNameProblem(c.name, others).isEmpty(), c.refused) << c.name.toStdString();
    EXPECT_EQ(TakenNameProblem(QStringLiteral(" Pumpe "), others),
              QStringLiteral("Another family is already named \"Pumpe\". Family names must differ."));
    EXPECT_TRUE(TakenNameProblem(QStringLiteral("Pumpe"), {}).isEmpty());
}

TEST(FamilyNames, FieldTextProblemRefusesTooLongTextsAndLettersTheCodePageLacks)
{
    const TextCodec codec;
    struct Case
    {
        QString text;
        int maxLength;
        bool withCodec;
        bool refused;
    };
    const Case cases[] = {
        {QString(32, QLatin1Char('a')), 32, true, false},
        {QString(33, QLatin1Char('a')), 32, true, true},
        {QString(64, QLatin1Char('?')), 64, true, false},
        {QString(65, QLatin1Char('_')), 64, false, true},
        {QStringLiteral("Müller's Träger"), 32, true, false},
        {QStringLiteral("Привод"), 32, true, true}, // would be stored as wildcards
        {QStringLiteral("Привод"), 32, false, false},
        {QString(), 32, true, false},
    };
    for (const Case& c : cases) {
        const QString problem = FieldTextProblem(c.text, c.maxLength, c.withCodec ? &codec : nullptr);
        EXPECT_EQ(!problem.isEmpty(), c.refused) << c.text.toStdString();
    }
    EXPECT_TRUE(FieldTextProblem(QString(33, QLatin1Char('a')), 32).contains(QStringLiteral("32")));
}

TEST(FamilyContentNumbers, GroupMembersTakeTheNumbersAfterTheirGroup)
{
    auto row = [](int part, int members) {
        FamilyContentRow r;
        r.part = part;
        r.isJob = members < 0;
        for (int i = 0; i < members; ++i)
            r.members.append(FamilyMember{part * 10 + i, QString(), true, 0});
        return r;
    };
    QVector<FamilyContentRow> rows{row(1, -1), row(2, 2), row(3, -1), row(4, 3), row(5, -1)};
    FamilyContent::Number(rows);
    QList<int> numbers;
    for (const FamilyContentRow& r : rows) {
        numbers << r.number;
        for (const FamilyMember& m : r.members)
            numbers << m.number;
    }
    EXPECT_EQ(numbers, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(rows[2].number, 5);
    EXPECT_EQ(rows[4].number, 10);
}
