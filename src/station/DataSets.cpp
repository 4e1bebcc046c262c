#include "station/DataSets.h"

#include "station/TDBModule.h"

namespace {

using E = RowSet::Event;

RowSetTable table(const char* name, QStringList keys, QStringList columns = {}, const char* generator = nullptr,
                  const char* generatorColumn = nullptr)
{
    RowSetTable t;
    t.name = QLatin1String(name);
    t.keyColumns = std::move(keys);
    t.updatableColumns = std::move(columns);
    if (generator) {
        t.generator = QLatin1String(generator);
        t.generatorColumn = QLatin1String(generatorColumn);
    }
    return t;
}

} // namespace

#define QS QStringLiteral

namespace {

// The rows of a catalog level made one by one: the level's links are put in order on their
// own and each entry is looked up as its row is asked for, so that the first rows are
// answered before the rest of the level is joined. The first `keyRows` rows carry what
// painting their cards needs: the keys of their stored pictures (the row version's writer,
// the picture's blob id and length, whether this transaction wrote the row, as
// CardPictureKeys reads them) and the number of their links (the property card's record
// number); a first piece larger than that carries them in every row. The picture itself is
// never read here. `piece` says which rows are made: the
// whole level but at most :FIRST_ROWS rows, or the rest of the level after the row of link
// :LAST_SEQ/:LAST_PART in the level's order (NULL positions first). The block's variables
// are written ': NAME', which is no parameter marker.
QString levelBlock(const char* piece, int keyRows)
{
    const bool first = QLatin1String(piece) == QLatin1String("first");
    const QString inputs = first ? QS("PARENT type of column SEQPART.ROOT = :PARENT, FIRST_ROWS integer = :FIRST_ROWS")
                                 : QS("PARENT type of column SEQPART.ROOT = :PARENT, "
                                      "LAST_SEQ type of column SEQPART.SEQ = :LAST_SEQ, "
                                      "LAST_PART type of column SEQPART.PART = :LAST_PART");
    const QString after = first ? QString()
                                : QS("and (s.SEQ > : LAST_SEQ or (s.SEQ = : LAST_SEQ and s.PART > : LAST_PART) "
                                     "or (: LAST_SEQ is null and (s.SEQ is not null or s.PART > : LAST_PART))) ");
    const QString enough = first ? QS("if (ROWS_MADE >= FIRST_ROWS) then leave; ") : QString();
    // A first piece (fewer rows than the largest number) brings the keys of all its rows.
    const QString keyAll =
        first ? QS("if (FIRST_ROWS > KEY_ROWS and FIRST_ROWS < 2147483647) then KEY_ROWS = FIRST_ROWS; ") : QString();
    return QS("execute block (%1) returns (PART type of column PART.PART, "
              "SEQ type of column SEQPART.SEQ, SHORT type of column PART.SHORT, IMAGE_CRC type of column PART.IMAGE_CRC, "
              "NAME type of column PART.NAME, NODE type of column PART.NODE, TYP type of column SEQPART.TYP, "
              "EXTENDED type of column PART.EXTENDED, KEY_WRITER varchar(20), KEY_PICTURE blob sub_type 0, "
              "KEY_LENGTH integer, KEY_OWN integer, LINK_COUNT integer) "
              "as declare ROWS_MADE integer = 0; declare LINKED type of column SEQPART.PART; "
              "declare KEY_ROWS integer = %4; "
              "begin %5"
              "for select s.PART, s.SEQ, s.TYP from SEQPART s where s.ROOT = : PARENT %2order by s.SEQ, s.PART "
              "into : LINKED, : SEQ, : TYP do "
              "begin %3"
              "for select p.PART, p.SHORT, p.IMAGE_CRC, p.NAME, p.NODE, p.EXTENDED, "
              "iif(: ROWS_MADE < : KEY_ROWS, cast(p.RDB$RECORD_VERSION as varchar(20)), null), "
              "iif(: ROWS_MADE < : KEY_ROWS, p.THUMBNAIL, null), "
              "iif(: ROWS_MADE < : KEY_ROWS, octet_length(p.THUMBNAIL), null), "
              "iif(: ROWS_MADE < : KEY_ROWS, iif(p.RDB$RECORD_VERSION = current_transaction, 1, 0), null), "
              "iif(: ROWS_MADE < : KEY_ROWS, (select count(*) from SEQPART c where c.PART = p.PART), null) "
              "from PART p where p.PART = : LINKED "
              "into : PART, : SHORT, : IMAGE_CRC, : NAME, : NODE, : EXTENDED, : KEY_WRITER, : KEY_PICTURE, : KEY_LENGTH, "
              ": KEY_OWN, : LINK_COUNT do "
              "begin ROWS_MADE = ROWS_MADE + 1; suspend; end "
              "end "
              "end")
        .arg(inputs, after, enough)
        .arg(keyRows)
        .arg(keyAll);
}

} // namespace

QString DataSets::levelSql(bool withPictureKeys)
{
    // Links of equal position stay in one order: by the entry's number.
    if (!withPictureKeys)
        return QS("select p.PART, s.SEQ, p.SHORT, p.IMAGE_CRC, p.NAME, p.NODE, s.TYP, p.EXTENDED "
                  "from SEQPART s, PART p where s.ROOT = :PARENT and s.PART = p.PART order by s.SEQ, s.PART");
    return levelBlock("first", kRowsWithPictureKeys);
}

QString DataSets::levelRestSql()
{
    return levelBlock("rest", 0);
}

void DataSets::useLevelSql(RowSet& level, bool throughServer)
{
    const QString sql = levelSql(throughServer);
    const QString rest = throughServer ? levelRestSql() : QString();
    if (level.sql() != sql)
        level.setSql(sql);
    if (level.restSql() != rest)
        level.setRestSql(rest);
}

DataSets::DataSets(TDBModule& db)
    : qryPart(db.transactionSource(), QS("qryPart")),
      qryOberGruppe(db.transactionSource(), QS("qryOberGruppe")),
      qrySEQPart(db.transactionSource(), QS("qrySEQPart")),
      qryPartGarbage(db.transactionSource(), QS("qryPartGarbage")),
      qryBolts(db.transactionSource(), QS("qryBolts")),
      qryOperations(db.transactionSource(), QS("qryOperations")),
      qrySollWerte(db.transactionSource(), QS("qrySollWerte")),
      qryToolPrg(db.transactionSource(), QS("qryToolPrg")),
      qryBarCode(db.transactionSource(), QS("qryBarCode")),
      qryFamily(db.transactionSource(), QS("qryFamily")),
      qryTotalTyp(db.transactionSource(), QS("qryTotalTyp")),
      qryFamGroup(db.transactionSource(), QS("qryFamGroup")),
      qryTool(db.transactionSource(), QS("qryTool")),
      qryToolType(db.transactionSource(), QS("qryToolType")),
      qryGWK(db.transactionSource(), QS("qryGWK")),
      qryTighten(db.transactionSource(), QS("qryTighten")),
      InfoForBild(db.transactionSource(), QS("InfoForBild")),
      qryForAll(db.transactionSource(), QS("qryForAll")),
      qryPosition(db.transactionSource(), QS("qryPosition"))
{
    auto changed = [&db](RowSet& ds) { db.DBChangeEvent(ds); };

    qryPart.setSql(levelSql(false));
    qryPart.setSideColumns({QS("KEY_WRITER"), QS("KEY_PICTURE"), QS("KEY_LENGTH"), QS("KEY_OWN"), QS("LINK_COUNT")});
    qryPart.setTable(table("PART", {QS("PART")}, {QS("IMAGE_CRC"), QS("NAME"), QS("NODE"), QS("SHORT"), QS("EXTENDED")},
                           "GEN_PART_ID", "PART"));
    qryPart.on(E::AfterPost, changed);
    // Every level entered reads it again: it stays prepared.
    qryPart.setKeepPrepared(true);

    // The statement comes from OpenGroupList.
    qryOberGruppe.setTable(table("PART", {QS("PART")}, {QS("IMAGE_CRC"), QS("NAME"), QS("SHORT"), QS("NODE")},
                                 "GEN_PART_ID", "PART"));

    qrySEQPart.setSql(QS("select *  from SEQPART"));
    qrySEQPart.setTable(table("SEQPART", {QS("PART"), QS("ROOT")}, {QS("PART"), QS("ROOT"), QS("SEQ"), QS("TYP")}));
    qrySEQPart.on(E::BeforePost, [&db](RowSet& ds) { db.qrySEQPartBeforePost(ds); });
    qrySEQPart.on(E::AfterPost, changed);

    qryPartGarbage.setSql(QS("select  p.PART,p.SHORT,p.NAME,P.IMAGE, NODE from PART p "
                             "where not exists (select 1 from SEQPART s where s.PART = p.PART) order by NAME"));

    // Every task of the job, also one without a marker row (MARKER_ROW null): it is listed as not placed.
    qryBolts.setSql(QS("select B.BOLT, B.NAME, B.PART, B.SEQ, B.POS_CTRL, P.POS_X, P.POS_Y, P.RATIO as V_SIZE, "
                       "P.BOLT as MARKER_ROW from BOLT B left join BOLTS_POSITION P on P.BOLT = B.BOLT "
                       "where B.PART = :PART order by B.SEQ, B.BOLT"));
    qryBolts.setTable(table("BOLT", {QS("BOLT")}, {QS("BOLT"), QS("NAME"), QS("PART"), QS("POS_CTRL"), QS("SEQ")},
                            "GEN_BOLT_ID", "BOLT"));
    qryBolts.on(E::AfterInsert, [&db](RowSet& ds) { db.qryBoltsAfterInsert(ds); });
    // Every job the editor opens reads these four again: they stay prepared.
    for (RowSet* jobSet : {&qryBolts, &qryOperations, &qrySollWerte, &qryToolPrg})
        jobSet->setKeepPrepared(true);

    qryOperations.setSql(QS("select distinct L.ABLAUF, A.AKTION, A.BOLT, A.NAME, A.STEP, A.VAR2, A.VAR1, "
                            "B.NAME as BOLTNAME, A.DESC from AKTION A, BOLT B, ABLAUF L "
                            "where A.BOLT = B.BOLT and L.AKTION = A.AKTION and B.PART = :PART"));
    qryOperations.setRawColumns({QS("DESC")}); // UTF-8 with a mark, or older 8-bit text

    qrySollWerte.setSql(QS("select distinct A1.VAR1, A1.T, A1.T_MIN, A1.T_MAX, A1.A, A1.A_MAX, A1.A_MIN, "
                           "A1.VORSCHRIFT, A1.NAME from AKTION_01 A1, AKTION A, BOLT B "
                           "where B.PART = :PART and A.VAR1 = A1.VAR1 and A.BOLT = B.BOLT"));
    qrySollWerte.setTable(table("AKTION_01", {QS("VAR1")},
                                {QS("VAR1"), QS("A"), QS("A_MAX"), QS("A_MIN"), QS("T"), QS("T_MAX"), QS("T_MIN"),
                                 QS("VORSCHRIFT"), QS("NAME")},
                                "GEN_AKTION_01_ID", "VAR1"));

    // The tool rows of the job's operations (an operation's rows carry its VAR1 as VAR2). The
    // job's numbers are gathered once and joined: AKTION_02 has no index, and a subquery per
    // tool row read every action of the station for each of them.
    qryToolPrg.setSql(QS("select T.* from (select distinct A.VAR1 from AKTION A join BOLT B on B.BOLT = A.BOLT "
                         "where B.PART = :PART) N join AKTION_02 T on T.VAR2 = N.VAR1"));

    qryBarCode.setSql(QS("select  *  from PARTCODE where PART = :PART and GENERIC = :GENERIC order by SEQ"));
    qryBarCode.setTable(table("PARTCODE", {QS("PART"), QS("SEQ"), QS("GENERIC")}));
    qryBarCode.on(E::BeforeInsert, [&db](RowSet& ds) { db.qryBarCodeBeforeInsert(ds); });
    qryBarCode.on(E::BeforePost, [&db](RowSet& ds) { db.qryBarCodeBeforePost(ds); });
    qryBarCode.on(E::AfterDelete, [&db](RowSet& ds) { db.qryBarCodeAfterDelete(ds); });
    qryBarCode.on(E::AfterPost, changed);

    qryFamily.setSql(QS("select *  from FT_FAMILIES"));
    qryFamily.setTable(table("FT_FAMILIES", {QS("GENERIC")}, {QS("GENERIC"), QS("NAME")}, "GEN_FT_FAMILIES_ID", "GENERIC"));
    qryFamily.on(E::BeforeInsert, [&db](RowSet& ds) { db.qryFamilyBeforeInsert(ds); });
    qryFamily.on(E::BeforePost, [&db](RowSet& ds) { db.qryFamilyBeforePost(ds); });
    qryFamily.on(E::BeforeDelete, [&db](RowSet& ds) { db.qryFamilyBeforeDelete(ds); });
    qryFamily.on(E::AfterPost, [&db](RowSet& ds) { db.qryFamilyAfterPost(ds); });
    qryFamily.on(E::AfterDelete, [&db](RowSet& ds) { db.qryFamilyAfterPost(ds); });

    qryTotalTyp.setSql(QS("select *  from TOTALTYP where Generic = :generic"));
    qryTotalTyp.setTable(table("TOTALTYP", {QS("TOTALTYP")}, {QS("BARCODE"), QS("GENERIC"), QS("NAME"), QS("TOTALTYP")},
                               "GEN_TOTALTYP_ID", "TOTALTYP"));
    qryTotalTyp.on(E::BeforePost, [&db](RowSet& ds) { db.qryTotalTypBeforePost(ds); });
    qryTotalTyp.on(E::AfterPost, changed);
    qryTotalTyp.on(E::AfterDelete, changed);

    qryFamGroup.setSql(QS("select  GENERIC, G.PART, G.SEQ, P.SHORT,P.NODE, P.NAME , EXTENDED from PARTGROUP G, PART P "
                          "where GENERIC = :GENERIC and P.PART = G.PART order by SEQ"));
    qryFamGroup.setTable(table("PARTGROUP", {QS("GENERIC"), QS("PART")}, {QS("GENERIC"), QS("PART"), QS("SEQ")}));
    qryFamGroup.on(E::BeforePost, changed);
    qryFamGroup.on(E::AfterDelete, changed);

    qryTool.setSql(QS("select * from TOOL"));
    qryTool.setTable(table("TOOL", {QS("TOOL")}, {QS("NAME"), QS("SHORT"), QS("TOOL"), QS("TYP")}, "TOOL_GEN", "TOOL"));
    qryTool.on(E::BeforePost, changed);
    qryTool.on(E::AfterDelete, changed);

    qryToolType.setSql(QS("select * from TT_TOOLTYPE"));
    qryToolType.setTable(table("TT_TOOLTYPE", {QS("FID")}, {QS("FID"), QS("DESCRIPTION"), QS("NAME"), QS("SCRIPT")}));
    qryToolType.on(E::AfterDelete, changed);

    qryGWK.setSql(QS("select * from GWK where Tool = :Tool"));
    qryGWK.setTable(table("GWK", {QS("TOOL"), QS("PROGRAM")},
                          {QS("DATEINAME"), QS("MODUS"), QS("PROGRAM"), QS("TOOL"), QS("WKZGNR")}, "GEN_GWK_ID", "PROGRAM"));
    qryGWK.on(E::AfterInsert, [&db](RowSet& ds) { db.qryGWKAfterInsert(ds); });
    qryGWK.on(E::AfterPost, changed);
    qryGWK.on(E::BeforeDelete, changed);

    qryTighten.setSql(QS("select distinct 0 as ID, A1.NAME, A2.TOOL, A2.PROGRAM as PRG, A1.T, A1.A, A1.T_MIN, A1.T_MAX, "
                         "A1.A_MIN, A1.A_MAX, A2.BIT, A1.VORSCHRIFT as PARAM, A2.SEQ "
                         "from AKTION_01 A1, AKTION_02 A2, AKTION A where A.VAR1 = A1.VAR1 and A.VAR2 = A2.VAR2 "
                         "order by 2"));

    // The Families tab reads these again for every family and entry focused, the Jobs tab the
    // level for every level entered: they stay prepared.
    for (RowSet* rereadSet : {&qryFamGroup, &qryTotalTyp, &qryBarCode, &qryPart})
        rereadSet->setKeepPrepared(true);

    InfoForBild.setSql(QS("select p.Part,Node,SEQ from Part p, SEQPART s  where s.Root = :root and s.Part = p.Part "
                          "order by SEQ"));
}

QList<RowSet*> DataSets::all()
{
    return {&qryPart, &qryOberGruppe, &qrySEQPart, &qryPartGarbage, &qryBolts, &qryOperations, &qrySollWerte,
            &qryToolPrg, &qryBarCode, &qryFamily, &qryTotalTyp, &qryFamGroup, &qryTool, &qryToolType,
            &qryGWK, &qryTighten, &InfoForBild, &qryForAll, &qryPosition};
}

void DataSets::closeAll()
{
    for (RowSet* ds : all())
        ds->close();
}
