#include "SessionFixture.h"

#include "firebird/FbStatement.h"
#include "station/SchemaUpgrade.h"
#include "station/txQuery.h"

#include <QFileInfo>

namespace {

int scalar(TDBModule& db, const QString& sql)
{
    FbStatement st(db.taGraficInterface(), sql);
    st.execute();
    return st.fetch() ? st.integer(0) : -1;
}

void run(TDBModule& db, const QString& sql)
{
    FbStatement st(db.taGraficInterface(), sql);
    st.execute();
}

// The metadata that the upgrade creates, as one comparable text.
QString metadataSummary(TDBModule& db)
{
    QStringList out;
    for (const char* sql : {
             "select trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0 order by 1",
             "select trim(RDB$RELATION_NAME) || '.' || trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS "
             "where RDB$SYSTEM_FLAG = 0 order by 1",
             "select trim(RDB$PROCEDURE_NAME) from RDB$PROCEDURES where RDB$SYSTEM_FLAG = 0 order by 1",
             "select trim(RDB$INDEX_NAME) from RDB$INDICES where RDB$SYSTEM_FLAG = 0 order by 1",
             "select FID || ' ' || NAME from TT_TOOLTYPE order by FID",
             "select count(*) from TT_PARAMS"}) {
        FbStatement st(db.taGraficInterface(), QString::fromLatin1(sql));
        st.execute();
        while (st.fetch())
            out << st.text(0);
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

class SessionOpenTest : public SessionTest {};

TEST_F(SessionOpenTest, BaseDatabaseIsUpgradedSavedAndStamped)
{
    const QString path = copyOf(QStringLiteral("basic.fdb"));
    ASSERT_TRUE(open(path)) << prompt.texts().join('|').toStdString();
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('|').toStdString();
    EXPECT_FALSE(db->databaseModified());

    SchemaUpgrade probe(*db);
    for (const char* table : {"TT_JOB_PARAMS", "TT_TASK_PARAMS", "TT_ACTION_PARAMS"})
        EXPECT_TRUE(probe.TableExists(QString::fromLatin1(table))) << table;
    EXPECT_TRUE(probe.ColumnExists(QStringLiteral("AKTION_02"), QStringLiteral("STATION")));
    EXPECT_TRUE(probe.ColumnExists(QStringLiteral("AKTION"), QStringLiteral("DESC")));
    EXPECT_FALSE(probe.ColumnExists(QStringLiteral("AKTION"), QStringLiteral("NOPE")));
    EXPECT_TRUE(probe.ProcedureExists(QStringLiteral("ADD_AKTION")));
    EXPECT_TRUE(probe.ProcedureExists(QStringLiteral("COPY_FAMILY_MOD")));
    EXPECT_FALSE(probe.ProcedureExists(QStringLiteral("COPY_FAMILY")));
    EXPECT_EQ(scalar(*db, QStringLiteral("select count(*) from TT_TOOLTYPE where FID between 6 and 9")), 4);
    EXPECT_EQ(scalar(*db, QStringLiteral("select count(*) from RDB$INDEX_SEGMENTS s join RDB$INDICES i on "
                                         "i.RDB$INDEX_NAME = s.RDB$INDEX_NAME where i.RDB$RELATION_NAME = 'AKTION' "
                                         "and s.RDB$FIELD_NAME = 'VAR2'")), 1);
    EXPECT_EQ(scalar(*db, QStringLiteral("select count(*) from TT_PARAMS where TOOLTYPE_ID = 6")), 2);
    EXPECT_EQ(scalar(*db, QStringLiteral("select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS r join RDB$FIELDS f "
                                         "on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE where r.RDB$RELATION_NAME = 'PARTCODE' "
                                         "and r.RDB$FIELD_NAME = 'CODE'")), 64);

    // The stamp is the same text in GUID.txt (with a closing zero byte) and in IDENT.
    QFile guid(QFileInfo(path).dir().filePath(QStringLiteral("GUID.txt")));
    ASSERT_TRUE(guid.open(QIODevice::ReadOnly));
    const QByteArray bytes = guid.readAll();
    ASSERT_TRUE(bytes.endsWith('\0'));
    // The stamp was committed on its own: a new transaction sees it.
    db->TmpTransaction().start();
    {
        FbStatement ident(db->TmpTransaction(), QStringLiteral("select GUID from IDENT"));
        ident.execute();
        ASSERT_TRUE(ident.fetch());
        EXPECT_EQ(ident.text(0).toLocal8Bit(), bytes.left(bytes.size() - 1));
        EXPECT_FALSE(ident.text(0).isEmpty());
    }
    db->TmpTransaction().commit();

    // ADD_AKTION works at once after the open.
    FbStatement add(db->taGraficInterface(), QStringLiteral("execute procedure ADD_AKTION ?, ?, ?, ?, ?, ?"));
    add.setInt(0, 1); add.setInt(1, 2); add.setInt(2, 2); add.setInt(3, 0);
    add.setText(4, QStringLiteral("B1 final torque")); add.setText(5, QString());
    add.execute();
    ASSERT_TRUE(add.fetch());
    EXPECT_GT(add.integer(0), 0);
}

TEST_F(SessionOpenTest, OlderDatabaseIsUpgradedAndCleanedOnceAndASecondOpenCreatesNothing)
{
    const QString path = copyOf(QStringLiteral(OGE_FIXTURE_DIR "/old.fdb"));
    ASSERT_TRUE(open(path)) << prompt.texts().join('|').toStdString();
    SchemaUpgrade probe(*db);
    EXPECT_FALSE(probe.ProcedureExists(QStringLiteral("COPY_FAMILY")));
    EXPECT_TRUE(probe.TableExists(QStringLiteral("TT_ACTION_PARAMS")));
    EXPECT_EQ(scalar(*db, QStringLiteral("select count(*) from TT_TOOLTYPE where NAME = 'SALTUS'")), 0);

    struct Orphans { const char* what; const char* count; };
    const Orphans orphans[] = {
        {"links to missing entries", "select count(*) from SEQPART where part not in (select part from part)"},
        {"barcodes of missing entries", "select count(*) from PARTCODE where part not in (select part from part)"},
        {"tool rows without action", "select count(*) from aktion_02 where Var2 not in (select var2 from aktion)"},
        {"tasks with marker size 0", "select count(*) from BOLT b where exists (select bolt from bolts_position p "
                                     "where p.bolt = b.bolt and Ratio = 0)"},
        {"family members with entry 0", "select count(*) from PARTGROUP where PART = 0"},
        {"family members of missing entries", "select count(*) from PARTGROUP g where not exists "
                                              "(select p.part from part p where p.part = g.part)"},
    };
    for (const Orphans& o : orphans)
        EXPECT_EQ(scalar(*db, QString::fromLatin1(o.count)), 0) << o.what;
    // Removing a member closes the gap in its family's positions.
    FbStatement gaps(db->taGraficInterface(),
                     QStringLiteral("select GENERIC, count(*), max(SEQ) from PARTGROUP group by GENERIC"));
    gaps.execute();
    while (gaps.fetch())
        EXPECT_EQ(gaps.integer(1), gaps.integer(2)) << "family " << gaps.integer(0);

    const QString before = metadataSummary(*db);
    ASSERT_TRUE(open(path));
    EXPECT_EQ(metadataSummary(*db), before);
    EXPECT_FALSE(db->databaseModified());
}

TEST_F(SessionOpenTest, UnusableFilesGiveNoConnectionWithTheEngineText)
{
    QFile junk(dirPath(QStringLiteral("junk.fdb")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, '\x5a'));
    junk.close();
    QDir(m_dir.path()).mkdir(QStringLiteral("folder.fdb"));

    for (const QString& path : {dirPath(QStringLiteral("junk.fdb")), dirPath(QStringLiteral("missing.fdb")),
                                dirPath(QStringLiteral("folder.fdb"))}) {
        prompt.clear();
        EXPECT_FALSE(open(path)) << path.toStdString();
        ASSERT_EQ(prompt.texts(ScriptedPrompt::Kind::Error).size(), 1) << path.toStdString();
        const QString text = prompt.texts(ScriptedPrompt::Kind::Error).first();
        EXPECT_TRUE(text.startsWith(QStringLiteral("No connection to the database!\n"))) << text.toStdString();
        EXPECT_GT(text.size(), QStringLiteral("No connection to the database!\n").size()) << path.toStdString();
    }
}

TEST_F(SessionOpenTest, BrokenSchemaIsACorruptedDatabaseAndNothingOfTheUpgradeStays)
{
    struct Case { const char* what; const char* breakIt; };
    const Case cases[] = {
        {"tool type 7 named MODBUS", "update TT_TOOLTYPE set NAME = 'MODBUS' where FID = 7"},
        {"no domain ITEM_NAME", nullptr},
    };
    for (const Case& c : cases) {
        const QString path = copyOf(QStringLiteral("basic.fdb"), QString::fromLatin1(c.what).replace(' ', '_') + ".fdb");
        ASSERT_TRUE(open(path));
        if (c.breakIt) {
            run(*db, QString::fromLatin1(c.breakIt));
        } else {
            for (const char* sql : {"drop table TT_JOB_PARAMS", "drop table TT_TASK_PARAMS", "drop table TT_ACTION_PARAMS"})
                run(*db, QString::fromLatin1(sql));
            db->taGraficInterface().commitRetaining();
            run(*db, QStringLiteral("drop domain ITEM_NAME"));
        }
        db->taGraficInterface().commitRetaining();
        db->closeConnection();
        prompt.clear();

        EXPECT_FALSE(open(path)) << c.what;
        EXPECT_EQ(prompt.texts(ScriptedPrompt::Kind::Error), QStringList{QStringLiteral("Corrupted database!")}) << c.what;
        EXPECT_FALSE(db->isConnected());
    }
}
