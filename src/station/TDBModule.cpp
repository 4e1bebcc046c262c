/*
 * Holds the database session. The constructor points the connection at the configured database and
 * hooks the thumbnail loader, the level query's link count, the command history and the
 * pending-work listener onto the main transaction. OpenDatabase empties every cache, stack and
 * barcode state, connects, starts the main transaction, verifies the schema and opens the lookup
 * data sets, calling the SessionHooks step by step; any failure goes to handleOpenFailure.
 * SaveChanges checks, stamps and commits while keeping the transaction open, and the auxiliary
 * transaction is bracketed by BeginTmpTransaction and EndTmpTransaction.
 */
#include "station/TDBModule.h"

#include "base/ProgramSettings.h"
#include "base/Prompt.h"
#include "pictures/ThumbnailCache.h"
#include "station/CommandHistory.h"
#include "station/DataSets.h"
#include "firebird/DatabaseName.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/RowSet.h"
#include "station/SchemaUpgrade.h"
#include "station/SessionHooks.h"
#include "base/Translation.h"

#include <QDebug>

namespace {
// Hooks whose virtual methods all do nothing; m_hooks points here whenever no hooks are set, so
// calls through it need no null check.
SessionHooks noHooks;
}

TDBModule::TDBModule(const ProgramSettings& settings, const QString& programDir, Prompt& prompt)
    : m_settings(settings), m_prompt(prompt), m_hooks(&noHooks), m_programDir(programDir)
{
    m_serverPrefix = DatabaseName::serverPrefixFor(programDir);
    m_connection.setDatabaseName(DatabaseName::fromConfiguredValue(settings.DATABASE, m_serverPrefix));
    m_connection.setCredentials(settings.USER, settings.PASSWORD);
    m_connection.setCodePage(settings.CODEPAGE);
    // The save stamp never waits long for a row (see SchemaUpgrade::StampDatabaseGuid).
    TmpTransaction().setLockTimeout(1);
    // Loader the thumbnail cache calls for one part: it reads NODE and THUMBNAIL of that PART row
    // in the main transaction; with the connection closed, the transaction inactive or no such
    // row, exists stays false.
    m_thumbnails = std::make_unique<ThumbnailCache>([this](int part) {
        StoredThumbnail stored;
        if (!m_connection.isOpen() || !taGraficInterface().isActive())
            return stored;
        try {
            FbStatement st(taGraficInterface(),
                           QStringLiteral("select NODE, THUMBNAIL from PART where PART = ?"));
            st.setInt(0, part);
            st.execute();
            if (st.fetch()) {
                stored.exists = true;
                stored.node = st.integer(0);
                stored.bytes = st.blob(1);
            }
        } catch (const FbError& error) {
            qWarning() << "thumbnail of entry" << part << "could not be read:" << error.text();
            // The result is reset so that a half-read node or blob is not passed on with the error
            // text.
            stored = StoredThumbnail();
            stored.error = error.text(); // the catalog tells the planner
        }
        return stored;
    });
    m_dataSets = std::make_unique<DataSets>(*this);
    // The number of links of a level's first entry comes with the level's rows.
    RowSet& level = m_dataSets->qryPart;
    // After each read of the level's rows the old count is dropped and the first row with a
    // non-null LINK_COUNT is recorded; e.g. LINK_COUNT null, 3, 5 records the second row's PART
    // and 3. Without that side column nothing is recorded.
    QObject::connect(&level, &RowSet::rowsRead, &level, [this, &level] {
        m_levelLinks = LevelLinks();
        if (!level.hasSideColumn(QStringLiteral("LINK_COUNT")))
            return;
        for (int row = 0; row < level.rowCount(); ++row) {
            const QVariant count = level.sideValue(row, QStringLiteral("LINK_COUNT"));
            if (count.isNull())
                continue;
            m_levelLinks.part = level.valueAt(row, QStringLiteral("PART")).toInt();
            m_levelLinks.count = count.toInt();
            m_levelLinks.transaction = &taGraficInterface();
            m_levelLinks.serial = taGraficInterface().changeSerial();
            break;
        }
    });
    m_history = std::make_unique<CommandHistory>([this]() -> FbTransaction& { return taGraficInterface(); });
    // m_hooks is read when the flag changes, not now, so hooks set later with setHooks receive the
    // change.
    taGraficInterface().setPendingWorkListener([this](bool pending) { m_hooks->pendingChangesChanged(pending); });
}

TDBModule::~TDBModule()
{
    // The listener is detached first so that nothing done while closing reaches m_hooks.
    taGraficInterface().setPendingWorkListener(nullptr);
    closeDataSets();
    m_thumbnails->clear();
    m_connection.close();
}

std::function<FbTransaction&()> TDBModule::transactionSource()
{
    return [this]() -> FbTransaction& { return taGraficInterface(); };
}

void TDBModule::DBChangeEvent(RowSet& dataSet)
{
    Q_UNUSED(dataSet);
    setDatabaseModified(true);
}

void TDBModule::closeDataSets()
{
    m_dataSets->closeAll();
    m_sqlGetParentCount.reset();
    m_levelLinks = LevelLinks();
}

// Step 5 of an open: the data sets of tools, tool types, families, the models of the first
// family, the links and the tightening overview.
void TDBModule::openLookupDataSets()
{
    DataSets& ds = *m_dataSets;
    ds.qryTool.open();
    ds.qryToolType.open();
    ds.qryFamily.open();
    // qryFamily has to be open before this line: the models' generic parameter is the GENERIC of
    // its current row, the first family right after opening.
    ds.qryTotalTyp.setParam(QStringLiteral("generic"), ds.qryFamily.value(QStringLiteral("GENERIC")).toInt());
    ds.qryTotalTyp.open();
    ds.qrySEQPart.open();
    ds.qryTighten.open();
}

RowSet& TDBModule::qryPart() { return m_dataSets->qryPart; }
RowSet& TDBModule::qryOberGruppe() { return m_dataSets->qryOberGruppe; }
RowSet& TDBModule::qrySEQPart() { return m_dataSets->qrySEQPart; }
RowSet& TDBModule::qryPartGarbage() { return m_dataSets->qryPartGarbage; }
RowSet& TDBModule::qryBolts() { return m_dataSets->qryBolts; }
RowSet& TDBModule::qryOperations() { return m_dataSets->qryOperations; }
RowSet& TDBModule::qrySollWerte() { return m_dataSets->qrySollWerte; }
RowSet& TDBModule::qryToolPrg() { return m_dataSets->qryToolPrg; }
RowSet& TDBModule::qryBarCode() { return m_dataSets->qryBarCode; }
RowSet& TDBModule::qryFamily() { return m_dataSets->qryFamily; }
RowSet& TDBModule::qryTotalTyp() { return m_dataSets->qryTotalTyp; }
RowSet& TDBModule::qryFamGroup() { return m_dataSets->qryFamGroup; }
RowSet& TDBModule::qryTool() { return m_dataSets->qryTool; }
RowSet& TDBModule::qryToolType() { return m_dataSets->qryToolType; }
RowSet& TDBModule::qryGWK() { return m_dataSets->qryGWK; }
RowSet& TDBModule::qryTighten() { return m_dataSets->qryTighten; }
RowSet& TDBModule::InfoForBild() { return m_dataSets->InfoForBild; }
RowSet& TDBModule::qryForAll() { return m_dataSets->qryForAll; }
RowSet& TDBModule::qryPosition() { return m_dataSets->qryPosition; }

void TDBModule::setHooks(SessionHooks* hooks)
{
    m_hooks = hooks ? hooks : &noHooks;
}

bool TDBModule::databaseModified() const
{
    // Read straight from the main transaction, the same flag setDatabaseModified writes and whose
    // changes the listener forwards to the hooks.
    return m_connection.defaultTransaction().hasPendingWork();
}

void TDBModule::setDatabaseModified(bool modified)
{
    taGraficInterface().setPendingWork(modified);
}

void TDBModule::showError(const QString& text)
{
    m_prompt.showError(text);
}

void TDBModule::closeConnection()
{
    m_history->clear();
    closeDataSets();
    m_thumbnails->clear();
    const QString error = m_connection.close();
    if (!error.isEmpty())
        m_prompt.showError(error);
}

void TDBModule::dbGraficInterfaceAfterConnect()
{
    // Pictures are read the first time somebody looks at them, not all at connect.
    m_thumbnails->clear();
}

void TDBModule::OpenDatabase()
{
    bool transactionStarted = false;
    try {
        // Everything of the previous database is forgotten before connecting, so a failed connect
        // leaves no stale navigation, pictures, barcode state or pending flag; the next save
        // compares overlaps against an empty text.
        setDatabaseModified(false);
        m_history->clear();
        closeDataSets();
        m_thumbnails->clear();
        m_imageCache.clear();
        partsLevels.clear();
        catalogLevels.clear();
        m_barcodePart = m_barcodeGeneric = 0;
        m_barcodePending = false;
        m_familyRemembered = 0;
        m_shownBarcodeOverlaps.clear();
        m_hooks->resetNavigation();

        m_connection.open();
        dbGraficInterfaceAfterConnect();
        // A change of data that another user of the database is changing waits only so
        // long, then fails with a lock conflict that says so (FbError), and the planner's
        // other changes stay.
        taGraficInterface().setLockTimeout(m_settings.LOCK_TIMEOUT);
        taGraficInterface().start();
        // From here on a failure lies in the schema or the data sets, not the connection, and
        // takes the rollback path.
        transactionStarted = true;

        SchemaUpgrade(*this).VerifyAndCleanDatabase();
        openLookupDataSets();
        m_hooks->openLookupDataSets();
        const QString root = _("all Groups and Jobs");
        partsLevels.push_front(GroupLevel{0, root});
        catalogLevels.push_front(GroupLevel{0, root});
        m_hooks->pushRootLevels(root);
        m_hooks->loadCatalogLists();
        m_hooks->setSaveCommandsEnabled(true);
        // Only success returns here; the two caught exception types end in handleOpenFailure,
        // others propagate to the caller.
        return;
    } catch (const FbError& error) {
        handleOpenFailure(transactionStarted, error.text());
    } catch (const std::exception& error) {
        handleOpenFailure(transactionStarted, QString::fromUtf8(error.what()));
    }
}

void TDBModule::handleOpenFailure(bool transactionStarted, const QString& text)
{
    // After the transaction started, the engine's text only goes to the log and the planner sees
    // "Corrupted database!"; before it, the text follows "No connection to the database!".
    if (transactionStarted) {
        qWarning().noquote() << "opening" << databaseName() << "failed:" << text;
        // Half an upgrade is never committed: roll back before the connection closes.
        try {
            // A failing rollback is ignored so the closing steps still run.
            if (taGraficInterface().isActive())
                taGraficInterface().rollback();
        } catch (const FbError&) {
        }
        closeDataSets();
        m_thumbnails->clear();
        m_connection.close();
        m_prompt.showError(_("Corrupted database!"));
    } else {
        closeDataSets();
        // The failure may come from the connect itself or from the steps right after it, so the
        // connection is closed only if open.
        if (m_connection.isOpen())
            m_connection.close();
        m_prompt.showError(_("No connection to the database!\n") + text);
    }
    // Both paths end with no pending changes and the save and export commands disabled.
    setDatabaseModified(false);
    m_hooks->setSaveCommandsEnabled(false);
    m_hooks->setExportCommandsEnabled(false);
}

bool TDBModule::SaveChanges(BarcodeWarning barcodeWarning)
{
    SchemaUpgrade checks(*this);
    try {
        // A false answer ends the save before any barcode check or commit.
        if (!checks.CheckUniqueToolNames())
            return false;
        // Every overlapping pair in one warning; it only warns, the save goes on.
        const QString overlaps = checks.CheckIdenticalBarcodes();
        // With WhenChanged and the same overlap text as last time nothing is shown; a save without
        // overlaps stores an empty text, so the next overlap is shown again.
        if (!overlaps.isEmpty()
            && (barcodeWarning == BarcodeWarning::Always || overlaps != m_shownBarcodeOverlaps))
            m_prompt.showWarningDetails(_("identical barcodes:"), overlaps);
        m_shownBarcodeOverlaps = overlaps;
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
        return false;
    }
    checks.StampDatabaseGuid();

    FbTransaction& main = taGraficInterface();
    // With no active main transaction nothing is committed and the save still answers true.
    if (main.isActive()) {
        // What is saved stays saved: the savepoints of the history end with the commit.
        m_history->clear();
        try {
            // commitRetaining keeps the transaction open; on failure the changes are rolled back
            // the same way and the pending flag is not cleared here.
            main.commitRetaining();
            setDatabaseModified(false);
        } catch (const FbError& error) {
            m_prompt.showError(error.text());
            try {
                main.rollbackRetaining();
            } catch (const FbError&) {
            }
            return false;
        }
    }
    return true;
}

void TDBModule::BeginTmpTransaction()
{
    TmpTransaction().start();
}

void TDBModule::EndTmpTransaction(bool commit)
{
    FbTransaction& tmp = TmpTransaction();
    // A failed commit is shown and then rolled back; only a successful commit returns before
    // abandon().
    if (tmp.isActive()) {
        if (commit) {
            try {
                tmp.commit();
                return;
            } catch (const FbError& error) {
                m_prompt.showError(error.text());
            }
        }
        try {
            tmp.rollback();
        } catch (const FbError&) {
        }
    }
    // Inactive in any case, also when the rollback failed (a lost connection): the next
    // stamp starts it again.
    tmp.abandon();
}
