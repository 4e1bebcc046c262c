#pragma once

#include "firebird/RowSet.h"

#include <QList>

class TDBModule;

// The data sets the catalog, family, job and tool views are bound to: each a statement,
// its parameters, the table and key its changes are written to, the generator of its key
// and the rules attached to its events (the rules themselves are TDBModule's).
struct DataSets
{
    explicit DataSets(TDBModule& db);

    // The rows of a catalog level read whole that carry the keys of their card pictures;
    // a level's first piece carries them in all its rows.
    static constexpr int kRowsWithPictureKeys = 64;
    // The statement of a catalog level (qryPart), its parameter the level (PARENT). With
    // `withPictureKeys` its first rows also carry, in side columns, the keys of their card
    // pictures and their number of links, and its first rows are answered without joining
    // the whole level first: through a server the first screen comes with one exchange. It
    // then reads at most :FIRST_ROWS rows, and levelRestSql() the rows after them (the set
    // binds both, see RowSet::setRestSql), so that the server makes and sends no more than
    // the first screen before it is painted. On the engine in this process the plain rows
    // and the keys' own statement cost less.
    static QString levelSql(bool withPictureKeys);
    static QString levelRestSql();
    // Gives the level's set its statements, through a server or not.
    static void useLevelSql(RowSet& level, bool throughServer);

    RowSet qryPart;        // children of :PARENT
    RowSet qryOberGruppe;  // group list, statement set by OpenGroupList
    RowSet qrySEQPart;     // all links
    RowSet qryPartGarbage; // the recycle bin
    RowSet qryBolts;       // tasks of job :PART
    RowSet qryOperations;  // actions of job :PART
    RowSet qrySollWerte;   // target values used by job :PART
    RowSet qryToolPrg;     // tool assignments of job :PART
    RowSet qryBarCode;     // barcode masks of :PART in family :GENERIC
    RowSet qryFamily;      // families
    RowSet qryTotalTyp;    // models of family :GENERIC
    RowSet qryFamGroup;    // members of family :GENERIC
    RowSet qryTool;        // tools
    RowSet qryToolType;    // tool types
    RowSet qryGWK;         // programs of tool :TOOL
    RowSet qryTighten;     // tightening overview
    RowSet InfoForBild;    // children of :ROOT with NODE and SEQ
    RowSet qryForAll;      // statement set before each use
    RowSet qryPosition;    // statement set before each use

    QList<RowSet*> all();
    void closeAll();
};
