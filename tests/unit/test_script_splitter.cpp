/*
 * Checks how ScriptSplitter::split cuts a script into the statements isql would run, and how
 * ScriptCommand::classify sorts one statement into a kind. The split cases form a table of
 * scripts, each with the statements expected in order, their texts and their starting lines. One
 * parameterized test runs every row, comparing the statements and also whether the split stopped
 * with an error and at which line. Single tests cover columns and offsets, error texts and a
 * fixture script. The command cases pair a statement with its kind, and a refusal text must be
 * present exactly for refused kinds.
 */
#include "script/ScriptCommand.h"
#include "script/ScriptSplitter.h"

#include <QFile>
#include <gtest/gtest.h>

#include <vector>

namespace {

// One statement a split must yield. The text is as it is cut out: no terminator, no leading blanks
// or comments, and inner comments and line ends kept. The line is 1-based and is where the first
// character of the statement stands.
struct Expected
{
    const char* text;
    int line;
};

// With errorLine set, statements lists only what comes before the error, which is what the script
// still runs; the failing statement itself is never among them.
struct SplitCase
{
    const char* name;
    const char* script;
    std::vector<Expected> statements;
    int errorLine = 0; // > 0: the split must end with an error starting at this line
};

// gtest finds this overload by argument-dependent lookup, so a failing parameter prints as its
// case name rather than as raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

const SplitCase splitCases[] = {
    {"Empty", "", {}},
    {"OnlyBlanksAndComments", "  \n-- nothing ; here\n/* ; */\n\t", {}},
    {"EmptyStatementsDropped", ";;\n ; select 1 from T;;", {{"select 1 from T", 2}}},
    {"TwoStatements", "insert into T values (1);\ninsert into T values (2);",
     {{"insert into T values (1)", 1}, {"insert into T values (2)", 2}}},
    {"TrailingStatementWithoutTerminatorRuns", "delete from T;\nupdate T set A = 1\n",
     {{"delete from T", 1}, {"update T set A = 1", 2}}},
    {"TerminatorInString", "insert into T values ('it''s; fine');\nselect 1 from T;",
     {{"insert into T values ('it''s; fine')", 1}, {"select 1 from T", 2}}},
    {"TerminatorInQuotedIdentifier", "select \"odd;name\" from T;", {{"select \"odd;name\" from T", 1}}},
    {"DoubledDoubleQuote", "select \"a\"\";b\" from T; x;", {{"select \"a\"\";b\" from T", 1}, {"x", 1}}},
    {"TerminatorInLineComment", "select 1 -- a ; comment\nfrom T;", {{"select 1 -- a ; comment\nfrom T", 1}}},
    {"TerminatorInBlockComment", "select /* ; */ 1 from T;", {{"select /* ; */ 1 from T", 1}}},
    {"LeadingCommentsAreNotPartOfTheStatement", "/* head\n ; */\n-- line ;\n  select 1 from T -- tail\n;",
     {{"select 1 from T", 4}}},
    {"QString", "insert into T values (q'{a;'b}');\nx;", {{"insert into T values (q'{a;'b}')", 1}, {"x", 2}}},
    {"QStringSameDelimiter", "select q'!;!' from T;", {{"select q'!;!' from T", 1}}},
    {"IdentifierEndingInQIsNoQString", "select seq'x;' from T;", {{"select seq'x;' from T", 1}}},
    {"SetTerm",
     "SET TERM ^ ;\ncreate procedure P as\ndeclare variable V integer;\nbegin V = 1; end^\nSET TERM ; ^\nselect 1 from T;",
     {{"create procedure P as\ndeclare variable V integer;\nbegin V = 1; end", 2}, {"select 1 from T", 6}}},
    {"SetTermWithoutBlanksAndLowerCase", "set term ^;\nA;B^\nset term ;^\nC;",
     {{"A;B", 2}, {"C", 4}}},
    {"SetTermMultiCharacter", "set term !! ;\nA; B !! C!!\nSET  TERM  ; !!\nD;",
     {{"A; B", 2}, {"C", 2}, {"D", 4}}},
    {"SetTerminatorLongForm", "set terminator # ;\nA;B#", {{"A;B", 2}}},
    {"SetTermNeverReset", "set term ^ ;\nA;^\nB;^\n", {{"A;", 2}, {"B;", 3}}},
    {"SetTermInsideStringIsText", "select 'set term ^ ;' from T; B;", {{"select 'set term ^ ;' from T", 1}, {"B", 1}}},
    {"SetTermAfterComment", "/* c */ set term ^ ;\nA;B^", {{"A;B", 2}}},
    {"SetTermpIsNoSetTerm", "set termx ^ ;", {{"set termx ^", 1}}},
    {"WindowsLineEnds", "select 1\r\nfrom T;\r\n\r\nselect 2 from T;\r\n",
     {{"select 1\r\nfrom T", 1}, {"select 2 from T", 4}}},
    {"OldMacLineEnds", "A;\rB;\r\rC;", {{"A", 1}, {"B", 2}, {"C", 4}}},
    {"ByteOrderMark", "\xEF\xBB\xBFselect 1 from T;\nB;", {{"select 1 from T", 1}, {"B", 2}}},
    {"UnterminatedStringRunsWhatPrecedes", "A;\nB;\ninsert into T values ('abc\n);\n", {{"A", 1}, {"B", 2}}, 3},
    {"UnterminatedStringLineIsTheQuotesLine", "A;\ninsert into T\n values ('abc;\n", {{"A", 1}}, 3},
    {"UnterminatedQuotedIdentifier", "A;\nselect \"x from T;", {{"A", 1}}, 2},
    {"UnterminatedComment", "A;\n\n/* open ; comment\nB;", {{"A", 1}}, 3},
    {"UnterminatedCommentInsideStatement", "A;\nselect 1\nfrom T /* x", {{"A", 1}}, 3},
    {"UnterminatedQString", "A;\nselect q'{x;' from T;", {{"A", 1}}, 2},
    {"SetTermWithoutTerminator", "A;\nset term ;\nB;", {{"A", 1}}, 2},
    // Nothing but blanks and comments may follow the new terminator: more text means the
    // SET TERM's own terminator was forgotten, and the statement after it would be lost.
    {"SetTermWithItsTerminatorForgotten", "set term ^\nselect 1 from T;\nselect 2 from T^", {}, 1},
    {"SetTermWithAWordAfterTheTerminator", "A;\n\nSET TERM ^ x;\nB^", {{"A", 1}}, 3},
    {"SetTermCommentBeforeTheTerminator", "SET TERM /* x */ ^ ;\nA;B^", {{"A;B", 2}}},
    {"SetTermCommentsEverywhere", "SET /* a */ TERM -- b\n ^ /* c */ ;\nA;B^", {{"A;B", 3}}},
};

// Empty fixture whose only job is to let TEST_P take SplitCase as its parameter.
class ScriptSplitterCases : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(ScriptSplitterCases, SplitsLikeIsql)
{
    const SplitCase& c = GetParam();
    const ScriptSplitResult result = ScriptSplitter::split(QString::fromUtf8(c.script));
    // The count is asserted before the loop, so that a wrong count stops the test before the loop
    // indexes past the end of the result. The qsizetype cast matches the size type of the Qt
    // container.
    ASSERT_EQ(result.statements.size(), qsizetype(c.statements.size()));
    for (size_t i = 0; i < c.statements.size(); ++i) {
        EXPECT_EQ(result.statements[i].text, QString::fromUtf8(c.statements[i].text)) << "statement " << i;
        EXPECT_EQ(result.statements[i].line, c.statements[i].line) << "statement " << i;
    }
    // errorLine 0 means the whole script must split cleanly; if it does not, the streamed
    // errorText shows why. An error case must also carry the text it failed on.
    if (c.errorLine > 0) {
        EXPECT_TRUE(result.hasError());
        EXPECT_EQ(result.errorLine, c.errorLine);
        EXPECT_FALSE(result.errorStatement.isEmpty());
    } else {
        EXPECT_FALSE(result.hasError()) << result.errorText.toStdString();
    }
}

// The lambda names each instance after its case, so output reads as
// Cases/ScriptSplitterCases.SplitsLikeIsql/SetTerm. gtest accepts only alphanumeric names, which
// the table's names are.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptSplitterCases, ::testing::ValuesIn(splitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptSplitter, PositionsPointAtTheStatementsFirstCharacter)
{
    const QString script = QStringLiteral("  -- c\n   select 1 from T;  B;");
    const ScriptSplitResult result = ScriptSplitter::split(script);
    ASSERT_EQ(result.statements.size(), 2);
    EXPECT_EQ(result.statements[0].line, 2);
    EXPECT_EQ(result.statements[0].column, 4);
    EXPECT_EQ(script.mid(result.statements[0].offset, 6), QStringLiteral("select"));
    EXPECT_EQ(result.statements[1].column, 22);
    EXPECT_EQ(script.mid(result.statements[1].offset, 1), QStringLiteral("B"));
}

// errorStatement runs from the first character of the unfinished statement to the end of the
// script. In "A;\nB 'x" that is "B 'x", and an open comment is itself the statement text.
TEST(ScriptSplitter, ErrorNamesTheUnterminatedPart)
{
    const ScriptSplitResult string = ScriptSplitter::split(QStringLiteral("A;\nB 'x"));
    EXPECT_TRUE(string.errorText.contains(QStringLiteral("string")));
    EXPECT_EQ(string.errorStatement, QStringLiteral("B 'x"));
    const ScriptSplitResult comment = ScriptSplitter::split(QStringLiteral("A;\n/* x"));
    EXPECT_TRUE(comment.errorText.contains(QStringLiteral("comment")));
    EXPECT_EQ(comment.errorStatement, QStringLiteral("/* x"));
}

// Without its own ";", the SET TERM swallows the next line up to the first ";". The error quotes
// the command in upper case even though the script wrote it in lower case.
TEST(ScriptSplitter, SetTermErrorShowsTheSwallowedText)
{
    const ScriptSplitResult result = ScriptSplitter::split(QStringLiteral("A;\nset term ^\nselect 1 from T;\nB^"));
    ASSERT_TRUE(result.hasError());
    EXPECT_TRUE(result.errorText.contains(QStringLiteral("SET TERM ^"))) << result.errorText.toStdString();
    EXPECT_EQ(result.errorStatement, QStringLiteral("set term ^\nselect 1 from T"));
}

TEST(ScriptSplitter, StationDdlFixture)
{
    // OGE_SOURCE_DIR is a string macro, and adjacent literals join into one absolute path, so the
    // test does not depend on the working directory.
    QFile file(QStringLiteral(OGE_SOURCE_DIR "/tests/fixtures/scripts/station_ddl.sql"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString script = QString::fromUtf8(file.readAll());
    const ScriptSplitResult result = ScriptSplitter::split(script);
    ASSERT_FALSE(result.hasError()) << result.errorText.toStdString();

    // What isql-fb runs from this file, in order (first words and line).
    const std::vector<Expected> expected = {
        {"SET SQL DIALECT 1", 7},        {"SET NAMES NONE", 8},
        {"SET AUTODDL ON", 9},           {"SET ECHO OFF", 10},
        {"CREATE DOMAIN DM_NAME", 13},   {"CREATE DOMAIN DM_FLAG", 14},
        {"CREATE TABLE STATION (", 17},  {"CREATE TABLE STATION_LOG", 25},
        {"CREATE GENERATOR", 32},        {"SET GENERATOR", 33},
        {"CREATE EXCEPTION", 35},        {"CREATE INDEX", 37},
        {"COMMENT ON TABLE", 39},        {"CREATE PROCEDURE ADD_STATION", 44},
        {"CREATE PROCEDURE STATION_NAMES", 58}, {"CREATE TRIGGER STATION_LOG_BI", 70},
        {"CREATE TRIGGER STATION_AI", 80}, {"CREATE VIEW", 89},
        {"INSERT INTO STATION (STATION_ID, NAME, ACTIVE) VALUES (1", 93},
        {"INSERT INTO STATION (STATION_ID, NAME, ACTIVE) VALUES (2", 94},
        {"INSERT INTO STATION (STATION_ID, NAME, ACTIVE) VALUES (3", 95},
        {"INSERT INTO STATION (STATION_ID, NAME, NOTE", 96},
        {"INSERT INTO STATION (STATION_ID, NAME, ACTIVE) VALUES (5", 99},
        {"SELECT * FROM STATION_NAMES", 100}, {"SELECT NEW_ID", 101},
        {"EXECUTE PROCEDURE", 102},      {"UPDATE STATION", 103},
        {"COMMIT WORK", 104},            {"create procedure COUNT_LOG", 108},
        {"insert into STATION_LOG", 110}, {"commit", 111},
    };
    // Texts are compared by prefix only, since procedure and trigger bodies span many lines. Lines
    // are compared exactly.
    ASSERT_EQ(result.statements.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(result.statements[i].text.startsWith(QString::fromUtf8(expected[i].text)))
            << i << ": " << result.statements[i].text.toStdString();
        EXPECT_EQ(result.statements[i].line, expected[i].line) << i;
    }
    // The procedure body keeps its own ';' and the string with '^'.
    EXPECT_TRUE(result.statements[13].text.contains(QStringLiteral("'added by ADD_STATION; ^ marks the end'")));
    EXPECT_TRUE(result.statements[13].text.endsWith(QStringLiteral("END")));
    EXPECT_TRUE(result.statements[21].text.endsWith(QStringLiteral("/* nor this */', 1)")));
}

// A statement handed to classify with the kind it must get.
struct CommandCase
{
    const char* statement;
    ScriptCommand::Kind kind;
};

void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.statement;
}

using K = ScriptCommand::Kind;
// Matching ignores case, and the same first word can lead to different kinds. "rollback" alone is
// Rollback, but with a savepoint it is Sql. SET SQL DIALECT 1 is skipped while 3 is refused. An
// unknown SET falls through to Sql.
const CommandCase commandCases[] = {
    {"select 1 from T", K::Sql},
    {"insert into T values (1)", K::Sql},
    {"execute procedure P", K::Sql},
    {"create table T (A integer)", K::Ddl},
    {"CREATE OR ALTER PROCEDURE P AS BEGIN END", K::Ddl},
    {"recreate view V as select 1 from T", K::Ddl},
    {"alter database add difference file 'x'", K::Ddl},
    {"comment on table T is 'x'", K::Ddl},
    {"grant select on T to public", K::Ddl},
    {"set generator G to 5", K::Ddl},
    {"SET STATISTICS INDEX IX", K::Ddl},
    {"commit", K::Commit},
    {"COMMIT WORK", K::Commit},
    {"commit retain", K::Commit},
    {"rollback", K::Rollback},
    {"Rollback Work", K::Rollback},
    {"rollback to savepoint S", K::Sql},
    {"rollback work to S", K::Sql},
    {"savepoint S", K::Sql},
    {"set sql dialect 1", K::Skip},
    {"SET SQL DIALECT 3", K::Refused},
    {"SET NAMES WIN1252", K::Skip},
    {"set echo on", K::Skip},
    {"set list on", K::Skip},
    {"set stats", K::Skip},
    {"set bail on", K::Skip},
    {"show tables", K::Skip},
    {"output /tmp/x.txt", K::Skip},
    {"shell rm -rf /", K::Skip},
    {"set autoddl off", K::AutoDdl},
    {"exit", K::End},
    {"QUIT", K::End},
    {"create database '/tmp/x.fdb'", K::Refused},
    {"CREATE SCHEMA '/tmp/x.fdb'", K::Refused},
    {"connect '/tmp/x.fdb' user 'SYSDBA'", K::Refused},
    {"drop database", K::Refused},
    {"set transaction read only", K::Refused},
    {"input other.sql", K::Refused},
    {"set bogus 1", K::Sql},
};

// Empty fixture whose only job is to parameterize TEST_P with CommandCase.
class ScriptCommandCases : public ::testing::TestWithParam<CommandCase>
{
};

TEST_P(ScriptCommandCases, Classifies)
{
    const CommandCase& c = GetParam();
    const ScriptCommand command = ScriptCommand::classify(QString::fromUtf8(c.statement));
    EXPECT_EQ(command.kind, c.kind);
    // A refusal text is set for refused kinds and left empty for every other kind.
    EXPECT_EQ(command.refusal.isEmpty(), c.kind != K::Refused);
}

// With no name generator, gtest numbers the instances by their index in commandCases.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptCommandCases, ::testing::ValuesIn(commandCases));

TEST(ScriptCommand, AutoDdlValue)
{
    // autoDdl is 0 for OFF and 1 for ON, and -1 when neither word follows.
    EXPECT_EQ(ScriptCommand::classify(u"set autoddl off").autoDdl, 0);
    EXPECT_EQ(ScriptCommand::classify(u"SET AUTODDL ON").autoDdl, 1);
    EXPECT_EQ(ScriptCommand::classify(u"set autoddl").autoDdl, -1);
}

TEST(ScriptCommand, RefusalNamesTheCommand)
{
    // The refusal names the command in upper case whatever case the script used.
    EXPECT_EQ(ScriptCommand::classify(u"create database 'x.fdb'").refusal,
              QStringLiteral("CREATE DATABASE is not supported in a script of an open database."));
}

} // namespace
