#include "station/SchemaUpgrade.h"

#include "base/Prompt.h"
#include "firebird/DatabaseName.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "station/BarcodeOverlaps.h"
#include "station/TDBModule.h"
#include "station/txQuery.h"
#include "base/Translation.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <cerrno>
#include <cstdio>

namespace {

bool countAboveZero(const QString& sql, const QVariantList& params)
{
    txQuery q(sql, params);
    return !q.eof() && q.integer(0) > 0;
}

const char* const addAktionBody =
    "CREATE OR ALTER PROCEDURE ADD_AKTION (\n"
    "    BOLT_PARAM INTEGER,\n"
    "    VAR1_PARAM INTEGER,\n"
    "    VAR2_PARAM INTEGER,\n"
    "    STEP_PARAM INTEGER,\n"
    "    NAME_PARAM VARCHAR(32),\n"
    "    DESC_PARAM VARCHAR(255))\n"
    "RETURNS (AKTION_PARAM INTEGER)\n"
    "AS\n"
    "BEGIN\n"
    "  AKTION_PARAM = GEN_ID(GEN_AKTION_ID, 1);\n"
    "  INSERT INTO AKTION (AKTION, BOLT, VAR1, VAR2, STEP, NAME, DESC)\n"
    "    VALUES (:AKTION_PARAM, :BOLT_PARAM, :VAR1_PARAM, :VAR2_PARAM, :STEP_PARAM,\n"
    "            :NAME_PARAM, :DESC_PARAM);\n"
    "END";

const char* const copyFamilyModBody =
    "CREATE OR ALTER PROCEDURE COPY_FAMILY_MOD (\n"
    "    GENERIC_TEMPLATE INTEGER,\n"
    "    NEWNAME VARCHAR(32))\n"
    "AS\n"
    "DECLARE VARIABLE NEW_GENERIC INTEGER;\n"
    "DECLARE VARIABLE V_NAME VARCHAR(32);\n"
    "DECLARE VARIABLE V_BARCODE VARCHAR(64);\n"
    "DECLARE VARIABLE V_PART INTEGER;\n"
    "DECLARE VARIABLE V_SEQ INTEGER;\n"
    "DECLARE VARIABLE V_CODE VARCHAR(64);\n"
    "BEGIN\n"
    "  NEW_GENERIC = GEN_ID(GEN_FT_FAMILIES_ID, 1);\n"
    "  INSERT INTO FT_FAMILIES (GENERIC, NAME) VALUES (:NEW_GENERIC, :NEWNAME);\n"
    "  FOR SELECT NAME, BARCODE FROM TOTALTYP WHERE GENERIC = :GENERIC_TEMPLATE\n"
    "      INTO :V_NAME, :V_BARCODE DO\n"
    "    INSERT INTO TOTALTYP (GENERIC, NAME, BARCODE) VALUES (:NEW_GENERIC, :V_NAME, :V_BARCODE);\n"
    "  FOR SELECT SEQ, PART FROM PARTGROUP WHERE GENERIC = :GENERIC_TEMPLATE ORDER BY SEQ\n"
    "      INTO :V_SEQ, :V_PART DO\n"
    "    INSERT INTO PARTGROUP (GENERIC, SEQ, PART) VALUES (:NEW_GENERIC, :V_SEQ, :V_PART);\n"
    "  FOR SELECT PART, SEQ, CODE FROM PARTCODE WHERE GENERIC = :GENERIC_TEMPLATE\n"
    "      INTO :V_PART, :V_SEQ, :V_CODE DO\n"
    "    INSERT INTO PARTCODE (PART, SEQ, CODE, GENERIC) VALUES (:V_PART, :V_SEQ, :V_CODE, :NEW_GENERIC);\n"
    "END";

// The two wildcards of a barcode mask: '?' matches any character, '_' ignores one.
bool isMaskWildcard(QChar c)
{
    return c == QLatin1Char('_') || c == QLatin1Char('?');
}

// A family takes its models, its content and its entries' barcode masks with it.
const char* const familyDeleteTrigger =
    "CREATE TRIGGER FT_FAMILIES_AD FOR FT_FAMILIES\n"
    "ACTIVE AFTER DELETE POSITION 0\n"
    "AS\n"
    "BEGIN\n"
    "  DELETE FROM PARTCODE WHERE GENERIC = OLD.GENERIC;\n"
    "  DELETE FROM PARTGROUP WHERE GENERIC = OLD.GENERIC;\n"
    "  DELETE FROM TOTALTYP WHERE GENERIC = OLD.GENERIC;\n"
    "END";

} // namespace

bool SchemaUpgrade::TableExists(const QString& table)
{
    return countAboveZero(QStringLiteral("SELECT count(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                         "WHERE RDB$RELATION_NAME = ?"),
                          {table});
}

bool SchemaUpgrade::ColumnExists(const QString& table, const QString& column)
{
    return countAboveZero(QStringLiteral("SELECT count(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                         "WHERE RDB$RELATION_NAME = ? AND RDB$FIELD_NAME = ?"),
                          {table, column});
}

bool SchemaUpgrade::ProcedureExists(const QString& procedure)
{
    return countAboveZero(QStringLiteral("SELECT count(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES "
                                         "WHERE RDB$PROCEDURE_NAME = ?"),
                          {procedure});
}

bool SchemaUpgrade::ProcedureAsExpected(const QString& procedure, const QString& ddl, const QString& parameters)
{
    QString source;
    {
        txQuery q(QStringLiteral("select RDB$PROCEDURE_SOURCE from RDB$PROCEDURES where RDB$PROCEDURE_NAME = ?"),
                  {procedure});
        if (q.eof() || q.isNull(0))
            return false;
        source = q.text(0);
    }
    const qsizetype as = ddl.indexOf(QLatin1String("\nAS\n"));
    if (as < 0 || source.trimmed() != ddl.mid(as + 4).trimmed())
        return false;
    QStringList stored;
    for (txQuery q(QStringLiteral("select trim(p.RDB$PARAMETER_NAME), p.RDB$PARAMETER_TYPE, f.RDB$FIELD_TYPE, "
                                  "coalesce(f.RDB$CHARACTER_LENGTH, 0) from RDB$PROCEDURE_PARAMETERS p "
                                  "join RDB$FIELDS f on f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE "
                                  "where p.RDB$PROCEDURE_NAME = ? order by p.RDB$PARAMETER_TYPE, p.RDB$PARAMETER_NUMBER"),
                   {procedure});
         !q.eof(); q.next())
        stored << QStringLiteral("%1:%2:%3:%4").arg(q.text(0)).arg(q.integer(1)).arg(q.integer(2)).arg(q.integer(3));
    return stored.join(QLatin1Char(';')) == parameters;
}

void SchemaUpgrade::AddIntegerColumn(const QString& table, const QString& column, int defaultValue)
{
    if (ColumnExists(table, column))
        return;
    txQuery q(QStringLiteral("ALTER TABLE %1 ADD %2 INTEGER DEFAULT %3 NOT NULL")
                  .arg(table, column).arg(defaultValue));
}

void SchemaUpgrade::AddVarcharColumn(const QString& table, const QString& column, int length,
                                     const QString& defaultText)
{
    if (ColumnExists(table, column))
        return;
    if (!defaultText.isEmpty()) {
        QString quoted = defaultText;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        txQuery q(QStringLiteral("ALTER TABLE %1 ADD %2 VARCHAR(%3) DEFAULT '%4'")
                      .arg(table, column).arg(length).arg(quoted));
    } else {
        txQuery q(QStringLiteral("ALTER TABLE %1 ADD %2 VARCHAR(%3)").arg(table, column).arg(length));
    }
}

void SchemaUpgrade::CreatePropertyTables()
{
    struct Table
    {
        const char* name;
        const char* ddl;
    };
    static const Table tables[] = {
        {"TT_JOB_PARAMS",
         "CREATE TABLE TT_JOB_PARAMS (JOB INTEGER NOT NULL, NAME ITEM_NAME NOT NULL, "
         "VAL VARCHAR(256), CONSTRAINT PK_TT_JOB_PARAMS_1 PRIMARY KEY (JOB, NAME))"},
        {"TT_TASK_PARAMS",
         "CREATE TABLE TT_TASK_PARAMS (TASK INTEGER NOT NULL, NAME ITEM_NAME NOT NULL, "
         "VAL VARCHAR(256), CONSTRAINT PK_TT_TASK_PARAMS_1 PRIMARY KEY (TASK, NAME))"},
        {"TT_ACTION_PARAMS",
         "CREATE TABLE TT_ACTION_PARAMS (TASK INTEGER NOT NULL, STEP INTEGER NOT NULL, "
         "NAME ITEM_NAME NOT NULL, VAL VARCHAR(256), "
         "CONSTRAINT PK_TT_ACTION_PARAMS_1 PRIMARY KEY (TASK, STEP, NAME))"},
    };
    for (const Table& table : tables) {
        const QString name = QString::fromLatin1(table.name);
        if (!TableExists(name)) {
            txQuery q(QString::fromLatin1(table.ddl));
            m_createdTables.insert(name);
        }
    }
    CreateLookupIndexes();
    // Nothing is committed here: the whole upgrade and clean-up are committed together at
    // the end of the open, or rolled back when a later step fails.
}

// The look-ups of a job's rows (its tasks by PART, their actions by BOLT, the sequence by
// AKTION, operations by VAR1 and VAR2, tool rows by VAR2) and the clean-up's look-up of tool
// rows by their action's VAR2: without an index each reads the whole table, so opening a job
// grew with the station's size. An index adds no row and changes none. One query tells which
// are there: a column that leads an active index of its table is served; an index name that
// is taken (on whatever column) is not made again.
void SchemaUpgrade::CreateLookupIndexes()
{
    struct Index
    {
        const char* name;
        const char* table;
        const char* column;
    };
    static const Index indexes[] = {
        {"IX_AKTION_VAR2", "AKTION", "VAR2"},   {"IX_AKTION_VAR1", "AKTION", "VAR1"},
        {"IX_AKTION_BOLT", "AKTION", "BOLT"},   {"IX_BOLT_PART", "BOLT", "PART"},
        {"IX_ABLAUF_AKTION", "ABLAUF", "AKTION"}, {"IX_AKTION_02_VAR2", "AKTION_02", "VAR2"},
    };
    QSet<QString> served;
    QSet<QString> names;
    for (txQuery q(QStringLiteral("select trim(i.RDB$INDEX_NAME), trim(i.RDB$RELATION_NAME), trim(s.RDB$FIELD_NAME), "
                                  "coalesce(i.RDB$INDEX_INACTIVE, 0) from RDB$INDICES i left join RDB$INDEX_SEGMENTS s "
                                  "on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME and s.RDB$FIELD_POSITION = 0 "
                                  "where i.RDB$RELATION_NAME in ('AKTION', 'BOLT', 'ABLAUF', 'AKTION_02') "
                                  "or i.RDB$INDEX_NAME starting with 'IX_'"));
         !q.eof(); q.next()) {
        names.insert(q.text(0));
        if (q.integer(3) == 0 && !q.isNull(2))
            served.insert(q.text(1) + QLatin1Char('.') + q.text(2));
    }
    QStringList missing;
    for (const Index& index : indexes) {
        const QString name = QString::fromLatin1(index.name);
        const QString table = QString::fromLatin1(index.table);
        const QString column = QString::fromLatin1(index.column);
        if (!names.contains(name) && !served.contains(table + QLatin1Char('.') + column))
            missing << QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(name, table, column);
    }
    // Made with the rest of the upgrade and committed with it at the end of the open.
    for (const QString& ddl : std::as_const(missing))
        txQuery q(ddl);
}

void SchemaUpgrade::UpgradeColumns()
{
    AddIntegerColumn(QStringLiteral("AKTION_02"), QStringLiteral("STATION"), 0);

    // The barcode column of family members holds masks of up to 64 characters. System
    // tables cannot be updated directly, so the column is widened with ALTER when narrower.
    {
        txQuery source(QStringLiteral(
            "select f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH from RDB$RELATION_FIELDS r "
            "join RDB$FIELDS f on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
            "where r.RDB$FIELD_NAME = 'CODE' and r.RDB$RELATION_NAME = 'PARTCODE'"));
        if (!source.eof()) {
            const int length = source.isNull(0) ? source.integer(1) : source.integer(0);
            if (length < 64)
                txQuery widen(QStringLiteral("ALTER TABLE PARTCODE ALTER CODE TYPE VARCHAR(64)"));
        }
    }

    AddVarcharColumn(QStringLiteral("AKTION"), QStringLiteral("DESC"), 255);
}

void SchemaUpgrade::InstallProcedures()
{
    if (ProcedureExists(QStringLiteral("COPY_FAMILY")))
        txQuery q(QStringLiteral("DROP PROCEDURE COPY_FAMILY"));
    if (!ProcedureExists(QStringLiteral("COPY_FAMILY_MOD")))
        txQuery q(QString::fromLatin1(copyFamilyModBody));
    // ADD_AKTION is made anew only when it is not the editor's own (missing, other parameters
    // or another body): a station opened again keeps it, and statements prepared on it stay valid.
    if (!ProcedureAsExpected(QStringLiteral("ADD_AKTION"), QString::fromLatin1(addAktionBody),
                             QStringLiteral("BOLT_PARAM:0:8:0;VAR1_PARAM:0:8:0;VAR2_PARAM:0:8:0;STEP_PARAM:0:8:0;"
                                            "NAME_PARAM:0:37:32;DESC_PARAM:0:37:255;AKTION_PARAM:1:8:0"))) {
        if (ProcedureExists(QStringLiteral("ADD_AKTION")))
            txQuery q(QStringLiteral("DROP PROCEDURE ADD_AKTION"));
        txQuery q(QString::fromLatin1(addAktionBody));
    }
    if (!countAboveZero(QStringLiteral("SELECT count(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?"),
                        {QStringLiteral("FT_FAMILIES_AD")}))
        txQuery q(QString::fromLatin1(familyDeleteTrigger));
}

void SchemaUpgrade::SeedToolTypes()
{
    txQuery(QStringLiteral("DELETE FROM TT_TOOLTYPE WHERE NAME = 'SALTUS'"));
    auto missing = [](const char* name) {
        txQuery q(QStringLiteral("select FID from TT_TOOLTYPE WHERE NAME = '%1'").arg(QLatin1String(name)));
        return q.eof();
    };
    if (missing("KEY INPUT")) {
        txQuery(QStringLiteral(
            "INSERT INTO TT_TOOLTYPE VALUES(6,'KEY INPUT',NULL,cast('Type=MANUAL;Level=10' as BLOB))"));
        txQuery(QStringLiteral("insert into TT_PARAMS (TOOLTYPE_ID, PARAMTYPE, NAME, DESCRIPTION, SEQ, "
                               "STRLEN, SUBSET) values (6, 'Integer', 'OK Key', 'OK confirmation', 0, 5, 1)"));
        txQuery(QStringLiteral("insert into TT_PARAMS (TOOLTYPE_ID, PARAMTYPE, NAME, DESCRIPTION, SEQ, "
                               "STRLEN, SUBSET) values (6, 'Integer', 'NOK Key', 'NOK confirmation', 1, 5, 1)"));
    }
    if (missing("MODBUS TOOLS"))
        txQuery(QStringLiteral("INSERT INTO TT_TOOLTYPE VALUES(7,'MODBUS TOOLS',NULL,cast('Type=MODBUS' as BLOB))"));
    if (missing("BARCODE"))
        txQuery(QStringLiteral("INSERT INTO TT_TOOLTYPE VALUES(8,'BARCODE',NULL,cast('Type=MANUAL' as BLOB))"));
    if (missing("CUSTOM TOOL"))
        txQuery(QStringLiteral("INSERT INTO TT_TOOLTYPE VALUES(9,'CUSTOM TOOL',NULL,cast('Type=MANUAL' as BLOB))"));
}

void SchemaUpgrade::CleanUp()
{
    // Each delete comes with a question that is true whenever the delete would remove a row
    // (it may be true when it would not: then the delete runs and removes nothing). All the
    // questions go to the engine as one statement, so an open of a clean station asks once
    // and deletes nothing. A row removed may leave rows of a later table pointing at nothing
    // (a task's properties): from the first delete whose question is true on, every delete
    // runs in its order, as it would without the question.
    struct Statement
    {
        const char* table; // the table it deletes from
        const char* sql;
        const char* anything; // true when the delete may remove a row
    };
    static const Statement statements[] = {
        {"SEQPART", "delete from SEQPART where part not in (select part from part)",
         "exists (select 1 from SEQPART s where not exists (select 1 from PART p where p.PART = s.PART))"},
        {"PARTCODE", "delete from PARTCODE where part not in (select part from part)",
         "exists (select 1 from PARTCODE c where not exists (select 1 from PART p where p.PART = c.PART))"},
        {"AKTION_02", "delete from aktion_02 where Var2 not in (select var2 from aktion)",
         "exists (select 1 from AKTION_02 t where not exists (select 1 from AKTION a where a.VAR2 = t.VAR2))"},
        // a task whose marker has size 0, unless actions still point at it (they would point at nothing)
        {"BOLT", "delete from Bolt b where exists (select bolt from bolts_position p where p.bolt = b.bolt and Ratio = 0) "
                 "and not exists (select 1 from AKTION a where a.BOLT = b.BOLT)",
         "exists (select 1 from BOLTS_POSITION p join BOLT b on b.BOLT = p.BOLT where p.RATIO = 0 "
         "and not exists (select 1 from AKTION a where a.BOLT = b.BOLT))"},
        {"PARTGROUP", "delete from partgroup where part = 0", "exists (select 1 from PARTGROUP where PART = 0)"},
        {"TT_JOB_PARAMS", "delete from TT_JOB_PARAMS where JOB not in (select part from part)",
         "exists (select 1 from TT_JOB_PARAMS j where not exists (select 1 from PART p where p.PART = j.JOB))"},
        {"TT_TASK_PARAMS", "delete from TT_TASK_PARAMS where TASK not in (select bolt from bolt)",
         "exists (select 1 from TT_TASK_PARAMS t where not exists (select 1 from BOLT b where b.BOLT = t.TASK))"},
        {"TT_ACTION_PARAMS", "delete from TT_ACTION_PARAMS where TASK not in (select bolt from bolt)",
         "exists (select 1 from TT_ACTION_PARAMS t where not exists (select 1 from BOLT b where b.BOLT = t.TASK))"},
        // rows of families deleted by earlier versions, which left them behind
        {"PARTCODE", "delete from PARTCODE c where not exists (select 1 from FT_FAMILIES f where f.GENERIC = c.GENERIC)",
         "exists (select 1 from PARTCODE c where not exists (select 1 from FT_FAMILIES f where f.GENERIC = c.GENERIC))"},
        {"PARTGROUP", "delete from PARTGROUP g where not exists (select 1 from FT_FAMILIES f where f.GENERIC = g.GENERIC)",
         "exists (select 1 from PARTGROUP g where not exists (select 1 from FT_FAMILIES f where f.GENERIC = g.GENERIC))"},
        {"TOTALTYP", "delete from TOTALTYP t where not exists (select 1 from FT_FAMILIES f where f.GENERIC = t.GENERIC)",
         "exists (select 1 from TOTALTYP t where not exists (select 1 from FT_FAMILIES f where f.GENERIC = t.GENERIC))"},
    };
    // A table created by this open is empty, and unknown to statements until the commit.
    QList<const Statement*> applicable;
    QStringList questions;
    for (const Statement& statement : statements) {
        if (m_createdTables.contains(QString::fromLatin1(statement.table)))
            continue;
        applicable << &statement;
        questions << QStringLiteral("iif(%1, 1, 0)").arg(QLatin1String(statement.anything));
    }
    if (applicable.isEmpty())
        return;
    QList<const Statement*> due;
    {
        FbStatement ask(m_db.taGraficInterface(),
                        QStringLiteral("select %1 from RDB$DATABASE").arg(questions.join(QStringLiteral(", "))));
        ask.execute();
        if (!ask.fetch())
            throw FbError(QStringLiteral("The clean-up's question gave no answer."));
        for (int i = 0; i < applicable.size(); ++i)
            if (!due.isEmpty() || ask.integer(i) != 0)
                due << applicable.at(i);
    }
    for (const Statement* statement : std::as_const(due)) {
        FbStatement st(m_db.taGraficInterface(), QString::fromLatin1(statement->sql));
        st.execute();
    }
}

void SchemaUpgrade::RemoveOrphanFamilyMembers()
{
    QList<QPair<int, int>> orphans;
    {
        FbStatement st(m_db.taGraficInterface(),
                       QStringLiteral("select GENERIC, PART from PARTGROUP G "
                                      "where not exists (select p.part from part p where p.part = g.part)"));
        st.execute();
        while (st.fetch())
            orphans.append({st.integer(0), st.integer(1)});
    }
    for (const auto& [generic, part] : orphans)
        m_db.ChangePartSeqInFamily(generic, part, 0);
}

void SchemaUpgrade::VerifyAndCleanDatabase()
{
    CreatePropertyTables();
    UpgradeColumns();
    InstallProcedures();
    SeedToolTypes();
    CleanUp();
    RemoveOrphanFamilyMembers();
    m_db.SaveChanges();
}

bool SchemaUpgrade::CheckUniqueToolNames()
{
    QSet<QString> seen;
    txQuery q(QStringLiteral("select name from Tool"));
    for (; !q.eof(); q.next()) {
        const QString name = q.isNull(0) ? QString() : q.text(0).trimmed();
        const QString key = name.toLower();
        if (seen.contains(key)) {
            m_db.prompt().showError(QStringLiteral("%1: '%2'. %3")
                                        .arg(_("Tool  multiple definition"), name,
                                             _("Please configure unique tool names only!")));
            return false;
        }
        seen.insert(key);
    }
    return true;
}

bool SchemaUpgrade::BarcodeMasksOverlap(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const QChar x = a.at(i);
        const QChar y = b.at(i);
        if (x != y && !isMaskWildcard(x) && !isMaskWildcard(y))
            return false;
    }
    return true;
}

bool SchemaUpgrade::BarcodeMaskMatches(const QString& mask, const QString& code)
{
    const qsizetype length = mask.size();
    if (length != code.size())
        return false;
    const QChar* m = mask.constData();
    const QChar* c = code.constData();
    for (qsizetype i = 0; i < length; ++i) {
        if (m[i] != c[i] && !isMaskWildcard(m[i]))
            return false;
    }
    return true;
}

QString SchemaUpgrade::CheckIdenticalBarcodes()
{
    BarcodeOverlaps overlaps;
    txQuery q(QStringLiteral(
        "select g.name, t.name, t.barcode from totaltyp t, FT_FAMILIES g where g.generic = t.generic"));
    for (; !q.eof(); q.next())
        overlaps.add(q.text(0), q.text(1), q.text(2));
    return BarcodeOverlaps::describe(overlaps.pairs());
}

QString SchemaUpgrade::stampText()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(now.time(), QLocale::LongFormat);
}

QString SchemaUpgrade::guidFilePath(const QString& databaseName)
{
    const QString path = DatabaseName::withoutServerAddress(databaseName);
    const int slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString directory = slash >= 0 ? path.left(slash + 1) : QString();
    return directory + QStringLiteral("GUID.txt");
}

bool SchemaUpgrade::StampDatabaseGuid()
{
    const QString stamp = stampText();
    const QString file = guidFilePath(m_db.databaseName());

    errno = 0;
    std::FILE* out = std::fopen(QFile::encodeName(file).constData(), "wb");
    if (!out) {
        m_db.prompt().showError(_("GUID save:  Error ") + QString::number(errno));
        return false;
    }
    const QByteArray bytes = stamp.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()) + 1, out); // with the closing zero byte
    std::fclose(out);

    bool ok = true;
    try {
        // The auxiliary transaction waits only briefly for the row: the main transaction of
        // this session may hold it (an UPDATE of IDENT typed in the SQL window), and that
        // lock is released only by the commit this stamp comes before.
        m_db.BeginTmpTransaction();
        FbStatement st(m_db.TmpTransaction(), QStringLiteral("Update Ident set GUID = ?"));
        st.setText(0, stamp);
        st.execute();
        if (st.affectedRows() == 0) {
            // A database whose row was deleted (by hand, or by another program) gets it again:
            // without it the stamp, and with it every export, would be lost without a word.
            FbStatement add(m_db.TmpTransaction(), QStringLiteral("insert into IDENT (GUID) values (?)"));
            add.setText(0, stamp);
            add.execute();
        }
    } catch (const FbError& error) {
        // A lock conflict here is rarely another user: say what holds the row.
        m_db.prompt().showError(error.isLockConflict()
                                    ? _("The save stamp was not written: another transaction is changing the "
                                        "row of IDENT (a statement of the SQL window that is not saved yet, or "
                                        "another user). The changes are saved without the stamp.")
                                    : error.text());
        ok = false;
    }
    m_db.EndTmpTransaction(ok);
    return ok;
}
