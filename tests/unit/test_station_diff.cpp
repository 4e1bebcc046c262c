/*
 * Checks that StationDiff::between finds the six changes between two small JSON station
 * descriptions, and that StationDiff::text reports them either in plain English or in the language
 * of a live ProgramLanguage. Each parameterised case builds the before and after descriptions with
 * the same helper, diffs them with the case's wording and renders the result under the two source
 * names. The heading carries the count, and each change follows on an indented line as a path of
 * named, numbered items. A second test checks the heading for an empty change list in both
 * wordings.
 */
#include "exporter/StationDiff.h"

#include "ProgramLanguage.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Two descriptions of a small station, as an export package holds them: one job whose
// operation's lower torque limit and check flag changed, whose bolt got a marker where it had
// none and whose sequence changed, a bolt added, and a family's model removed.
QJsonObject station(bool after)
{
    // The operation's min torque is 9 before and 9.5 after, and check goes from false to true;
    // these give the two operation lines, while the unchanged target, max and name give none.
    const QJsonObject operation{{QStringLiteral("operation"), 3},
                                {QStringLiteral("name"), QStringLiteral("M6 final")},
                                {QStringLiteral("torque"), QJsonObject{{QStringLiteral("target"), 10},
                                                                       {QStringLiteral("min"), after ? 9.5 : 9},
                                                                       {QStringLiteral("max"), 11}}},
                                {QStringLiteral("check"), after}};
    // Before, the bolt's positionSensor is a null value, which is shown as "empty" in plain words
    // and "(leer)" in German; after, it is 2.
    QJsonArray bolts{QJsonObject{{QStringLiteral("bolt"), 7},
                                 {QStringLiteral("name"), QStringLiteral("B1")},
                                 {QStringLiteral("positionSensor"), after ? QJsonValue(2) : QJsonValue()}}};
    // Bolt 8 exists only in the after description, so it appears as added under its job.
    if (after)
        bolts.append(QJsonObject{{QStringLiteral("bolt"), 8}, {QStringLiteral("name"), QStringLiteral("B2")}});
    // Each sequence step is printed as its four values separated by spaces, for example "1 B1
    // final operation 3".
    const auto step = [](int number, const char* bolt) {
        return QJsonObject{{QStringLiteral("sequenceNumber"), number},
                           {QStringLiteral("boltName"), QLatin1String(bolt)},
                           {QStringLiteral("stage"), QStringLiteral("final")},
                           {QStringLiteral("operation"), 3}};
    };
    // The sequence is compared as a whole list, so one step before and two after give a single
    // sequence line, with the after steps joined by a comma.
    const QJsonArray sequence = after ? QJsonArray{step(1, "B2"), step(2, "B1")} : QJsonArray{step(1, "B1")};
    const QJsonObject job{{QStringLiteral("part"), 1012},
                          {QStringLiteral("name"), QStringLiteral("Abdeckplatte")},
                          {QStringLiteral("operations"), QJsonArray{operation}},
                          {QStringLiteral("bolts"), bolts},
                          {QStringLiteral("sequence"), sequence}};
    QJsonArray models;
    // The family keeps its number and name but loses model 20, which gives the "removed" line
    // under the family.
    if (!after)
        models.append(QJsonObject{{QStringLiteral("model"), 20}, {QStringLiteral("name"), QStringLiteral("GT40")}});
    const QJsonObject family{{QStringLiteral("family"), 5}, {QStringLiteral("name"), QStringLiteral("Line")},
                             {QStringLiteral("models"), models}};
    // Families sort before jobs in the expected text, so the output is not in the order of this
    // object.
    return QJsonObject{{QStringLiteral("jobs"), QJsonArray{job}}, {QStringLiteral("families"), QJsonArray{family}}};
}

// The changes between the two, in the plain words.
const char* const plainText =
    "changes from a.zip to b.zip: 6\n"
    "  family \"Line\" (5) / model \"GT40\" (20): removed\n"
    "  job \"Abdeckplatte\" (1012) / bolt \"B1\" (7) / positionSensor: empty -> 2\n"
    "  job \"Abdeckplatte\" (1012) / bolt \"B2\" (8): added\n"
    "  job \"Abdeckplatte\" (1012) / operation \"M6 final\" (3) / check: no -> yes\n"
    "  job \"Abdeckplatte\" (1012) / operation \"M6 final\" (3) / torque / min: 9 -> 9.5\n"
    "  job \"Abdeckplatte\" (1012) / sequence: 1 B1 final operation 3 -> 1 B2 final operation 3, "
    "2 B1 final operation 3\n";

// One parameterised case: the language to switch to, the wording passed to both between and text,
// and the exact expected output.
struct Case
{
    const char* language;
    StationDiff::Wording wording;
    const char* text;
};

class StationDiffWording : public ::testing::TestWithParam<Case>
{
};

// The export's log and the import program write the plain words; the window of what changed
// says them in the planner's language. The same changes, line for line, in both.
TEST_P(StationDiffWording, SaysTheSameChangesInItsWords)
{
    const Case& c = GetParam();
    // Kept alive for the whole test so that the translated wording is produced in this language.
    const ProgramLanguage language(QString::fromLatin1(c.language));
    // a.zip and b.zip serve only as the names in the heading; the descriptions come from the
    // helper.
    const QString text = StationDiff::text(StationDiff::between(station(false), station(true), c.wording),
                                           QStringLiteral("a.zip"), QStringLiteral("b.zip"), c.wording);
    EXPECT_EQ(text, QString::fromUtf8(c.text));
}

// The en and de Plain cases share one expected text, so any German leaking into the plain wording
// fails the de case.
INSTANTIATE_TEST_SUITE_P(
    PlainAndTranslated, StationDiffWording,
    ::testing::Values(
        Case{"en", StationDiff::Wording::Plain, plainText},
        // The plain words stay plain whatever the program's language.
        Case{"de", StationDiff::Wording::Plain, plainText},
        Case{"de", StationDiff::Wording::Translated,
             "Änderungen zwischen a.zip und b.zip: 6\n"
             "  Familie \"Line\" (5) / Modell \"GT40\" (20): entfernt\n"
             "  Job \"Abdeckplatte\" (1012) / Schraube \"B1\" (7) / Positionssensor: (leer) -> 2\n"
             "  Job \"Abdeckplatte\" (1012) / Schraube \"B2\" (8): hinzugefügt\n"
             "  Job \"Abdeckplatte\" (1012) / Operation \"M6 final\" (3) / Prüfung: nein -> ja\n"
             "  Job \"Abdeckplatte\" (1012) / Operation \"M6 final\" (3) / Moment / Minimum: 9 -> 9.5\n"
             "  Job \"Abdeckplatte\" (1012) / Ablauf: 1 B1 final Operation 3 -> 1 B2 final Operation 3, "
             "2 B1 final Operation 3\n"}));

// With no changes, the heading ends in "no changes" or "keine Änderungen" instead of a count, and
// no change lines follow.
TEST(StationDiffWording, NoChangesIsSaidInThePlannersLanguage)
{
    const ProgramLanguage language(QStringLiteral("de"));
    EXPECT_EQ(StationDiff::text({}, QStringLiteral("a.zip"), QStringLiteral("der Datenbank"),
                                StationDiff::Wording::Translated),
              QStringLiteral("Änderungen zwischen a.zip und der Datenbank: keine Änderungen\n"));
    // Without a wording argument, the plain English words come out even though a German
    // ProgramLanguage is alive.
    EXPECT_EQ(StationDiff::text({}, QStringLiteral("a.zip"), QStringLiteral("the database")),
              QStringLiteral("changes from a.zip to the database: no changes\n"));
}

} // namespace
