// The station check and the import program's row checks on a demo station damaged in every
// way they look for at once (nulls, rows that point at nothing, markers, masks, limits),
// compared line by line, with each finding's place, with the findings kept in
// tests/fixtures/station_check: the check reads the tables its own way, the findings stay.
#include "ExpectedText.h"
#include "JobFixture.h"

#include "exporter/StationFindings.h"
#include "jobeditor/StationCheck.h"
#include "tools/ToolScript.h"

#include <QFile>

namespace {

const char* const expectationFile = OGE_SOURCE_DIR "/tests/fixtures/station_check/damaged_demo_findings.txt";

} // namespace

class StationCheckRows : public JobTest
{
protected:
    void exec(const QString& sql, const QVariantList& params = {})
    {
        ASSERT_TRUE(db->runShowingErrors(sql, params)) << sql.toStdString() << prompt.texts().join(QLatin1Char('|')).toStdString();
    }

    void damage()
    {
        const int job = scalar(QStringLiteral("select min(PART) from BOLT where PART in (select PART from PART where NODE = 1)"));
        const int otherJob = scalar(QStringLiteral("select max(PART) from BOLT where PART in (select PART from PART where NODE = 1)"));
        const int group = scalar(QStringLiteral("select min(PART) from PART where NODE = 0"));
        const int bolt = scalar(QStringLiteral("select min(BOLT) from BOLTS_POSITION"));
        const int bolt2 = scalar(QStringLiteral("select min(BOLT) from BOLTS_POSITION where BOLT > ?"), {bolt});
        const int bolt3 = scalar(QStringLiteral("select min(BOLT) from BOLTS_POSITION where BOLT > ?"), {bolt2});
        const int bolt4 = scalar(QStringLiteral("select min(BOLT) from BOLTS_POSITION where BOLT > ?"), {bolt3});
        const int operation = scalar(QStringLiteral("select min(VAR1) from AKTION_01"));
        const int toolRow = scalar(QStringLiteral("select max(VAR2) from AKTION_02"));
        const int family = scalar(QStringLiteral("select min(GENERIC) from FT_FAMILIES"));
        const int pictured = scalar(QStringLiteral("select max(PART) from PART where NODE = 1 and THUMBNAIL is not null"));
        int gwkType = 0;
        for (const QVariant& id : column(QStringLiteral("select FID from TT_TOOLTYPE order by FID")))
            if (!gwkType && ToolScript::kindOf(column(QStringLiteral("select SCRIPT from TT_TOOLTYPE where FID = ?"), {id}).value(0).toString()) == ToolKind::Gwk)
                gwkType = id.toInt();
        ASSERT_GT(job, 0);
        ASSERT_GT(group, 0);
        ASSERT_GT(bolt4, 0);
        ASSERT_GT(gwkType, 0);

        // Entries: of unknown kind, a job without steps (listed and in the bin), one without picture.
        exec(QStringLiteral("insert into PART (PART, SHORT, NAME, NODE) values (9301, ' Seltsam ', 'x', 7)"));
        exec(QStringLiteral("insert into PART (PART, SHORT, NAME, NODE) values (9302, 'Ohne Art', 'x', null)"));
        exec(QStringLiteral("insert into PART (PART, SHORT, NAME, NODE, THUMBNAIL) "
                            "select 9100, 'Leerer Job ', NAME, 1, THUMBNAIL from PART where PART = ?"), {pictured});
        exec(QStringLiteral("insert into SEQPART (PART, ROOT, SEQ, TYP) values (9100, 0, 99, 0)"));
        exec(QStringLiteral("insert into PART (PART, SHORT, NAME, NODE) values (9101, 'Im Papierkorb', 'x', 1)"));
        exec(QStringLiteral("update PART set THUMBNAIL = null where PART = ?"), {pictured});
        // Bolts of no job, markers missing, outside, without size, of no bolt.
        exec(QStringLiteral("insert into BOLT (BOLT, NAME, PART, SEQ) values (9401, ' Fremd', null, 1)"));
        exec(QStringLiteral("insert into BOLT (BOLT, NAME, PART, SEQ) values (9402, 'Gruppe', ?, 2)"), {group});
        exec(QStringLiteral("insert into BOLT (BOLT, NAME, PART, SEQ) values (9403, 'Ohne Marke', ?, null)"), {job});
        exec(QStringLiteral("update BOLTS_POSITION set POS_X = 1.5 where BOLT = ?"), {bolt});
        exec(QStringLiteral("update BOLTS_POSITION set POS_Y = null, POS_X = -0.25 where BOLT = ?"), {bolt2});
        exec(QStringLiteral("update BOLTS_POSITION set RATIO = 0 where BOLT = ?"), {bolt3});
        exec(QStringLiteral("update BOLTS_POSITION set RATIO = null where BOLT = ?"), {bolt4});
        exec(QStringLiteral("insert into BOLTS_POSITION (BOLT, POS_X, POS_Y, RATIO) values (9999, 0.5, 0.125, 3)"));
        // Actions of no bolt, of no operation, without operation; a second final step.
        exec(QStringLiteral("insert into AKTION (AKTION, BOLT, NAME, STEP, VAR1, VAR2) values (99001, 99999, 'a', 0, ?, ?)"),
             {operation, toolRow});
        exec(QStringLiteral("insert into AKTION (AKTION, BOLT, NAME, STEP, VAR1, VAR2) values (99002, ?, 'b', 0, 88888, 88888)"),
             {bolt});
        exec(QStringLiteral("insert into AKTION (AKTION, BOLT, NAME, STEP, VAR1, VAR2) values (99003, ?, 'c', -1, null, null)"),
             {bolt2});
        exec(QStringLiteral("insert into AKTION (AKTION, BOLT, NAME, STEP, VAR1, VAR2) "
                            "select 99004, BOLT, NAME, STEP, VAR1, VAR2 from AKTION where AKTION = "
                            "(select min(AKTION) from AKTION where STEP = 0 and BOLT = ?)"), {bolt4});
        // Sequence steps of no action, of the new actions, without numbers.
        exec(QStringLiteral("insert into ABLAUF (ABLAUF, AKTION) values (777, 999999)"));
        exec(QStringLiteral("insert into ABLAUF (ABLAUF, AKTION) values (778, null)"));
        exec(QStringLiteral("insert into ABLAUF (ABLAUF, AKTION) values (null, 999998)"));
        exec(QStringLiteral("insert into ABLAUF (ABLAUF, AKTION) values (900, 99004)"));
        exec(QStringLiteral("insert into ABLAUF (ABLAUF, AKTION) values (901, 99002)"));
        // Limits crossed and a negative angle; an operation that lost its tool.
        exec(QStringLiteral("update AKTION_01 set T = 5, T_MIN = 8, T_MAX = 4, A = -1 where VAR1 = ?"), {operation});
        exec(QStringLiteral("update AKTION_02 set TOOL = 0 where VAR2 = ? and SEQ = 1"), {toolRow});
        // Tool rows naming no tool and of no action; tools named twice, one without program.
        exec(QStringLiteral("insert into AKTION_02 (VAR2, TOOL, PROGRAM, SEQ, BIT) values (?, 555, 0, 5, 0)"), {toolRow});
        exec(QStringLiteral("insert into AKTION_02 (VAR2, TOOL, PROGRAM, SEQ, BIT) values (77777, 1, 0, 1, 0)"));
        exec(QStringLiteral("insert into AKTION_02 (VAR2, TOOL, PROGRAM, SEQ, BIT) values (77777, null, 0, 0, 0)"));
        exec(QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT, PRG) values (19, ?, ' neu ', 'Neu', 0)"), {gwkType});
        exec(QStringLiteral("insert into TOOL (TOOL, TYP, NAME, SHORT, PRG) values (20, ?, 'NEU', 'Neu', 0)"), {gwkType});
        // Models, masks and members that point at nothing; overlapping masks; a family without model.
        exec(QStringLiteral("insert into TOTALTYP (TOTALTYP, GENERIC, NAME, BARCODE) values (9501, 4444, ' Waise', 'X')"));
        exec(QStringLiteral("insert into TOTALTYP (TOTALTYP, GENERIC, NAME, BARCODE) "
                            "select 9502, GENERIC + 1, 'Doppelt', BARCODE from TOTALTYP where TOTALTYP = "
                            "(select min(TOTALTYP) from TOTALTYP where GENERIC = ?)"), {family});
        exec(QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (9001, 'Ohne Modell')"));
        exec(QStringLiteral("insert into PARTCODE (PART, SEQ, CODE, GENERIC) values (?, 1, 'ABC', 9001)"), {otherJob});
        exec(QStringLiteral("insert into PARTGROUP (GENERIC, PART, SEQ) values (4445, ?, 1)"), {otherJob});
        exec(QStringLiteral("insert into PARTGROUP (GENERIC, PART, SEQ) values (?, 99998, 7)"), {family});
        // Listings of entries that do not exist, in groups that do not exist.
        exec(QStringLiteral("insert into SEQPART (PART, ROOT, SEQ, TYP) values (99997, 0, 1, 0)"));
        exec(QStringLiteral("insert into SEQPART (PART, ROOT, SEQ, TYP) values (?, 99996, 1, 0)"), {job});
        // A second save stamp.
        exec(QStringLiteral("insert into IDENT (GUID) values ('zwei')"));
    }

    // Every finding of the check with its place, then the import program's lines.
    QString findingsText()
    {
        QString text = StationCheck::report(StationCheck::run(db->taGraficInterface()));
        text += QStringLiteral("-- places\n");
        for (const StationCheck::Item& item : StationCheck::run(db->taGraficInterface()))
            text += QStringLiteral("%1 part %2 bolt %3 row %4 family %5 tool %6\n")
                        .arg(int(item.kind))
                        .arg(item.part)
                        .arg(item.bolt)
                        .arg(item.operationRow)
                        .arg(item.family)
                        .arg(item.tool);
        text += QStringLiteral("-- import program\n");
        for (const QString& line : StationFindings::check(db->taGraficInterface()))
            text += line + QLatin1Char('\n');
        return text;
    }
};

TEST_F(StationCheckRows, EveryDamageIsFoundAsBeforeInItsOrderWithItsPlace)
{
    openDemo();
    damage();
    const QString text = findingsText();
    expectTextAsInFile(text, expectationFile, "OGE_WRITE_STATION_CHECK_ROWS");
}
