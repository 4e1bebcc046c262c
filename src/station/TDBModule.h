#pragma once

// Layer station: the station's data module on the firebird layer: session (TDBModule),
// statement pool, data sets and their rules, schema upgrade, catalog, job and thumbnail operations.

#include "station/GroupLevel.h"
#include "firebird/FbConnection.h"
#include "firebird/FbTransaction.h"

#include <QImage>
#include <QMap>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class CommandHistory;
class FbStatement;
class Prompt;
struct ProgramSettings;
class RowSet;
class SessionHooks;
class ThumbnailCache;
struct DataSets;

// Task properties: name -> value. Action properties: step -> (name -> value).
using PropertyMap = QMap<QString, QString>;
using StepPropertyMap = QMap<int, PropertyMap>;

// The database session: the one connection, the main and the auxiliary transaction, the
// flag of pending changes and the picture caches. Opening verifies and upgrades the
// schema; saving checks tool names and barcode masks and stamps the database.
//
// It also holds the data sets the views are bound to (DataSets) with the rules attached to
// their events, and the operations that read and change the catalog, jobs and properties.
// An operation catches the database's error, shows its text and answers its empty result
// (0, -1, false); AppendPart and LinkPart let their errors reach the caller. Nothing here
// commits: everything runs in the main transaction.
class TDBModule
{
public:
    TDBModule(const ProgramSettings& settings, const QString& programDir, Prompt& prompt);
    ~TDBModule();

    void setHooks(SessionHooks* hooks);
    Prompt& prompt() const { return m_prompt; }
    const ProgramSettings& settings() const { return m_settings; }

    // "127.0.0.1:" or empty when the client library lies beside the program.
    const QString& serverPrefix() const { return m_serverPrefix; }
    FbConnection& dbGraficInterface() { return m_connection; }
    FbTransaction& taGraficInterface() { return m_connection.defaultTransaction(); }
    FbTransaction& TmpTransaction() { return m_connection.auxTransaction(); }
    // A statement of the main transaction prepared once per connection (see FbConnection::prepared).
    FbStatement& prepared(const QString& sql) { return m_connection.prepared(taGraficInterface(), sql); }

    bool isConnected() const { return m_connection.isOpen(); }
    QString databaseName() const { return m_connection.databaseName(); }
    void setDatabaseName(const QString& name) { m_connection.setDatabaseName(name); }
    // Closes the connection, committing pending work; an error is shown.
    void closeConnection();

    void OpenDatabase();
    // How a save shows the overlapping barcode masks: the open and every save show them
    // (Always); the commits around the editing of a job only when they differ from what
    // was last shown since the open (WhenChanged).
    enum class BarcodeWarning { Always, WhenChanged };
    bool SaveChanges(BarcodeWarning barcodeWarning = BarcodeWarning::Always);
    void BeginTmpTransaction();
    void EndTmpTransaction(bool commit);

    // Whether changes are pending: the main transaction's own account of the statements
    // that wrote in it since the last commit or rollback, whichever path ran them (data
    // sets, pooled statements, the job editor, the SQL window). The hooks are told each
    // time it changes.
    bool databaseModified() const;
    // For a change the transaction cannot see; false forgets the pending work (after a
    // commit or rollback that did not go through the transaction's own calls).
    void setDatabaseModified(bool modified = true);
    void DBChangeEvent() { setDatabaseModified(true); }
    void DBChangeEvent(RowSet& dataSet);

    // Undo and redo of the catalog commands (savepoints of the main transaction); emptied
    // when the database opens, closes or its changes are saved.
    CommandHistory& history() { return *m_history; }

    ThumbnailCache& thumbnailCache() { return *m_thumbnails; }
    // Picture name -> picture of the image directory (filled by the picture panel).
    QMap<QString, QImage>& imageCache() { return m_imageCache; }

    // Catalog navigation stacks, current level at the front: the Jobs tab and the catalog
    // list of the Families tab. Emptied when a database opens, then given the root level.
    GroupLevels partsLevels;
    GroupLevels catalogLevels;

    // --- data sets
    DataSets& dataSets() { return *m_dataSets; }
    RowSet& qryPart();
    RowSet& qryOberGruppe();
    RowSet& qrySEQPart();
    RowSet& qryPartGarbage();
    RowSet& qryBolts();
    RowSet& qryOperations();
    RowSet& qrySollWerte();
    RowSet& qryToolPrg();
    RowSet& qryBarCode();
    RowSet& qryFamily();
    RowSet& qryTotalTyp();
    RowSet& qryFamGroup();
    RowSet& qryTool();
    RowSet& qryToolType();
    RowSet& qryGWK();
    RowSet& qryTighten();
    RowSet& InfoForBild();
    RowSet& qryForAll();
    RowSet& qryPosition();
    // How a row set finds the main transaction.
    std::function<FbTransaction&()> transactionSource();

    // The tool whose programs the tools window edits; new program rows get it.
    void setCurrentTool(int tool) { m_currentTool = tool; }
    int currentTool() const { return m_currentTool; }
    int barcodeOwnerPart() const { return m_barcodePart; }
    int barcodeOwnerGeneric() const { return m_barcodeGeneric; }

    // --- positioning (false for id 0 or a closed data set)
    bool LocateBolt(int bolt);
    bool LocatePart(int part);
    bool LocateListedPart(int part);
    bool LocateSeqPart(int root, int part);

    // --- reading
    int FindPartByShortName(const QString& name);
    int OpenGroupList(int root, const QString& caption);
    int OpenCurrentLevel();
    bool RefreshSeqParts();
    bool RefreshRecycleBin();
    bool OpenBarcodes(int part, int generic);
    bool OpenFamilyMembers(int generic);
    bool OpenTargetValues(int part);
    bool OpenBolts(int part);
    bool OpenModels(int generic);
    bool OpenToolPrograms(int tool);
    int ReadPartImageInfo(int part, QString& name);
    int CountParents(int part);
    bool JobHasBolts(int part);
    bool LoadTaskProperties(int bolt, PropertyMap& properties);
    bool LoadActionProperties(int bolt, StepPropertyMap& properties);

    // --- changing
    int AppendPart(const QString& shortName, const QString& imageName, int node, int imageCrc); // throws FbError
    void LinkPart(int root, int part, int seq); // throws FbError
    bool StoreThumbnail(int part, int imageCrc);
    void ComposeGroupThumbnail(int group, RowSet& children);
    bool DeleteSequence(int part);
    bool AddSequenceEntry(int aktion, int step);
    bool DeleteToolAssignments(int part);
    bool DeleteActions(int part);
    bool InsertToolAssignment(int var2, int tool, int program, int seq, int bit, int station);
    // The description is stored as the bytes given (UTF-8 with its mark, or older 8-bit text).
    int AddAction(int bolt, int var1, int var2, int step, const QString& name, const QByteArray& description);
    bool UpdateBoltPosition(int bolt, double x, double y, int ratio);
    int CopyPart(int sourcePart, const QString& newName);
    bool CopyFamily(int templateGeneric, const QString& newName);
    // Moves (position > 0) or removes (0) a member of a family; errors are shown.
    bool ChangePartSeqInFamily(int generic, int part, int position);
    bool SetPartImageCrc(int part, int value);
    int NextToolTypeIndex();
    bool SaveTaskProperties(int bolt, const PropertyMap& properties);
    bool SaveActionProperties(int bolt, const StepPropertyMap& properties);

    // --- rules of the data sets
    void qrySEQPartBeforePost(RowSet& ds);
    void qryBoltsAfterInsert(RowSet& ds);
    void qryBarCodeBeforeInsert(RowSet& ds);
    void qryBarCodeBeforePost(RowSet& ds);
    void qryBarCodeAfterDelete(RowSet& ds);
    void qryTotalTypBeforePost(RowSet& ds);
    void qryFamilyBeforeInsert(RowSet& ds);
    void qryFamilyBeforePost(RowSet& ds);
    void qryFamilyBeforeDelete(RowSet& ds);
    void qryFamilyAfterPost(RowSet& ds);
    void qryGWKAfterInsert(RowSet& ds);

    // Shows the error of an operation (the engine's text, optionally followed by a tag).
    void showError(const QString& text);
    // Runs one statement through the pool; an error is shown and answers false.
    bool runShowingErrors(const QString& statement, const QVariantList& params = {});
    // Runs a prepared statement (see prepared()) with one integer parameter; an error is shown
    // and answers false.
    bool runPreparedShowingErrors(const QString& statement, int value);

private:
    void dbGraficInterfaceAfterConnect();
    void handleOpenFailure(bool transactionStarted, const QString& text);
    void openLookupDataSets();
    void closeDataSets();
    bool reopen(RowSet& ds);
    bool locateIn(RowSet& ds, const QString& column, int id);
    bool hasCycle(int root, int part);
    void createFirstThumbnail(int part, const QString& imageName, int node);

    const ProgramSettings& m_settings;
    Prompt& m_prompt;
    SessionHooks* m_hooks = nullptr;
    QString m_programDir;
    QString m_serverPrefix;
    FbConnection m_connection;
    QString m_shownBarcodeOverlaps; // the overlaps last shown since the open
    std::unique_ptr<ThumbnailCache> m_thumbnails;
    std::unique_ptr<CommandHistory> m_history;
    QMap<QString, QImage> m_imageCache;
    std::unique_ptr<DataSets> m_dataSets;
    std::unique_ptr<FbStatement> m_sqlGetParentCount;
    // The links of the level's first entry as the level query counted them, good while the
    // transaction has written nothing since (its snapshot sees nothing else).
    struct LevelLinks
    {
        int part = 0;
        int count = 0;
        const FbTransaction* transaction = nullptr;
        quint64 serial = 0;
    };
    LevelLinks m_levelLinks;
    int m_barcodePart = 0;
    int m_barcodeGeneric = 0;
    bool m_barcodePending = false;
    int m_familyRemembered = 0;
    int m_currentTool = 0;
};
