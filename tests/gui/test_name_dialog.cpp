/*
 * Checks how entry names are judged, first as a table fed straight to EntryNameRules::check and
 * then through TNameDialogForm. A name is trimmed, then checked for blanks, for the 32-character
 * limit, and for a match in the list of taken names or in the finder callback. For the dialog
 * tests, whileShown starts a zero-delay timer that fires inside the modal loop of AskEntryName.
 * There it reads the error line, types, and clicks or presses keys. AskEntryName returns the
 * trimmed accepted name, or an empty string when the dialog is cancelled.
 */
#include "catalog/EntryNameRules.h"
#include "catalog/ui/TNameDialogForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Names already in the catalog.
const QSet<QString> catalog = {QStringLiteral("Motor"), QStringLiteral("Getriebe"), QStringLiteral("Flansch DN80")};

// Stands in for the catalog lookup: it returns a nonzero value for a name in the set and 0
// otherwise. The QSet match is exact, so "motor" counts as free while "Motor" is taken.
int findInCatalog(const QString& name)
{
    return catalog.contains(name) ? 7 : 0;
}

// Runs `step` once the dialog is shown modally, then closes it if the step did not.
void whileShown(TNameDialogForm& dialog, std::function<void()> step)
{
    // A zero-delay timer fires once an event loop runs, and that loop is the dialog's modal one
    // inside AskEntryName. The dialog is captured by reference, so it must outlive the call.
    QTimer::singleShot(0, &dialog, [&dialog, step] {
        step();
        // Rejecting a dialog that is still open makes AskEntryName return, so a step that never
        // closes the dialog cannot hang the test.
        if (dialog.isVisible())
            dialog.reject();
    });
}

} // namespace

// One row of the rule table: the typed text, the trimmed name expected back, whether Accept is
// enabled, whether the name is accepted, and the error text expected ("" for none).
struct RuleCase
{
    const char* text;
    const char* name;
    bool acceptEnabled;
    bool accepted;
    const char* error;
};

// The case as the test list names it.
inline void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.text);
}

class NameRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(NameRules, TrimLengthAndTakenInThisOrder)
{
    const RuleCase c = GetParam();
    // "Row 2" is taken only through this list, and "Motor" only through the finder, so the table
    // covers both sources.
    const QStringList taken{QStringLiteral("Row 2")};
    const EntryNameRules::Verdict v = EntryNameRules::check(QString::fromUtf8(c.text), &taken, findInCatalog);
    EXPECT_EQ(v.name, QString::fromUtf8(c.name));
    EXPECT_EQ(v.acceptEnabled, c.acceptEnabled);
    EXPECT_EQ(v.accepted, c.accepted);
    EXPECT_EQ(v.error, QString::fromUtf8(c.error));
}

// Examples: 32 digits pass, while 33 keep Accept enabled but are refused with the length error.
// Blank or empty text disables Accept without any error text.
INSTANTIATE_TEST_SUITE_P(Table, NameRules, ::testing::Values(
    RuleCase{"Bracket", "Bracket", true, true, ""},
    RuleCase{"  Bracket  ", "Bracket", true, true, ""},
    RuleCase{"   ", "", false, false, ""},
    RuleCase{"", "", false, false, ""},
    RuleCase{"12345678901234567890123456789012", "12345678901234567890123456789012", true, true, ""},
    RuleCase{"123456789012345678901234567890123", "123456789012345678901234567890123", true, false,
             "File name must be shortened to 32 characters."},
    RuleCase{" Motor ", "Motor", true, false, "name already exists!"},
    RuleCase{"Row 2", "Row 2", true, false, "name already exists!"},
    RuleCase{"motor", "motor", true, true, ""},
    RuleCase{"O'Neill; --\"x\"", "O'Neill; --\"x\"", true, true, ""},
    RuleCase{"Gehäuse ß €", "Gehäuse ß €", true, true, ""}));

class NameDialogTest : public ::testing::Test
{
protected:
    // The finder has to be set before any AskEntryName call, or catalog names would not count as
    // taken.
    void SetUp() override { dialog.setFinder(findInCatalog); }
    TNameDialogForm dialog;
};

TEST_F(NameDialogTest, GoodProposalIsAcceptedWithoutShowingTheDialog)
{
    bool shown = false;
    // If AskEntryName opened the dialog, this fires inside its loop and sees it visible. Otherwise
    // it fires only at the processEvents call below, when the dialog is hidden.
    QTimer::singleShot(0, &dialog, [&] {
        shown = dialog.isVisible();
        dialog.reject();
    });
    EXPECT_EQ(dialog.AskEntryName(QStringLiteral("  Lagerdeckel  ")), QStringLiteral("Lagerdeckel"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
    // The title is set even though the dialog never appears.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Enter new name (max 32 characters)!"));
}

TEST_F(NameDialogTest, LongProposalShowsTheErrorAndAcceptsAShorterName)
{
    QString seen;
    whileShown(dialog, [&] {
        seen = dialog.errorText();
        dialog.nameField()->clear();
        QTest::keyClicks(dialog.nameField(), QStringLiteral("Kurz"));
        QTest::keyClick(dialog.nameField(), Qt::Key_Return);
    });
    // 33 characters is one over the limit, so the dialog opens with the length error shown.
    EXPECT_EQ(dialog.AskEntryName(QString(33, QLatin1Char('x'))), QStringLiteral("Kurz"));
    EXPECT_EQ(seen, QStringLiteral("File name must be shortened to 32 characters."));
}

TEST_F(NameDialogTest, TakenNameStaysOpenUntilAFreeOneIsGiven)
{
    QStringList errors;
    whileShown(dialog, [&] {
        errors << dialog.errorText();
        // Accepting a name that is still taken leaves the dialog open and shows the same error
        // again, giving two equal entries.
        QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton); // still taken: stays open
        errors << dialog.errorText();
        EXPECT_TRUE(dialog.isVisible());
        dialog.nameField()->setText(QStringLiteral("Motor 2"));
        QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.AskEntryName(QStringLiteral("Motor")), QStringLiteral("Motor 2"));
    EXPECT_EQ(errors, (QStringList{QStringLiteral("name already exists!"), QStringLiteral("name already exists!")}));
}

TEST_F(NameDialogTest, BlanksDisableAcceptAndEnterDoesNothing)
{
    bool enabledAfterBlanks = true;
    bool stillShown = false;
    whileShown(dialog, [&] {
        dialog.nameField()->clear();
        QTest::keyClicks(dialog.nameField(), QStringLiteral("   "));
        enabledAfterBlanks = dialog.acceptButton()->isEnabled();
        // With only blanks, Return neither accepts nor closes the dialog.
        QTest::keyClick(dialog.nameField(), Qt::Key_Return);
        stillShown = dialog.isVisible();
        QTest::keyClick(dialog.nameField(), Qt::Key_A); // typing clears the error line
        EXPECT_TRUE(dialog.errorText().isEmpty());
        EXPECT_TRUE(dialog.acceptButton()->isEnabled());
    });
    // No name was accepted, so whileShown's reject closes the dialog and the result is empty.
    EXPECT_EQ(dialog.AskEntryName(QStringLiteral("Motor")), QString()); // closed by cancel
    EXPECT_FALSE(enabledAfterBlanks);
    EXPECT_TRUE(stillShown);
}

TEST_F(NameDialogTest, CancelGivesAnEmptyName)
{
    whileShown(dialog, [&] { QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton); });
    EXPECT_EQ(dialog.AskEntryName(QStringLiteral("Getriebe")), QString());
    // Escape rejects just as the Cancel button does.
    whileShown(dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(dialog.AskEntryName(QStringLiteral("Getriebe")), QString());
}

TEST_F(NameDialogTest, ListOfTakenNamesCountsBesidesTheCatalog)
{
    const QStringList taken{QStringLiteral("Copy A")};
    QString seen;
    whileShown(dialog, [&] {
        seen = dialog.errorText();
        dialog.nameField()->setText(QStringLiteral("Copy B"));
        QTest::mouseClick(dialog.acceptButton(), Qt::LeftButton);
    });
    // Passing the list as the second argument makes its names count as taken alongside the catalog
    // finder.
    EXPECT_EQ(dialog.AskEntryName(QStringLiteral("Copy A"), &taken), QStringLiteral("Copy B"));
    EXPECT_EQ(seen, QStringLiteral("name already exists!"));
}
