#include "db/TDBModule.h"

#include "app/ProgramSettings.h"
#include "app/Prompt.h"
#include "catalog/ThumbnailCache.h"
#include "db/DatabaseName.h"
#include "db/FbError.h"
#include "db/FbStatement.h"
#include "db/SchemaUpgrade.h"
#include "db/SessionHooks.h"
#include "i18n/Translation.h"

#include <QDebug>

namespace {
SessionHooks noHooks;
}

TDBModule::TDBModule(const ProgramSettings& settings, const QString& programDir, Prompt& prompt)
    : m_settings(settings), m_prompt(prompt), m_hooks(&noHooks), m_programDir(programDir)
{
    m_serverPrefix = DatabaseName::serverPrefixFor(programDir);
    m_connection.setDatabaseName(DatabaseName::fromConfiguredValue(settings.DATABASE, m_serverPrefix));
    m_connection.setCredentials(settings.USER, settings.PASSWORD);
    m_connection.setCodePage(settings.CODEPAGE);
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
        }
        return stored;
    });
}

TDBModule::~TDBModule()
{
    m_thumbnails->clear();
    m_connection.close();
}

void TDBModule::setHooks(SessionHooks* hooks)
{
    m_hooks = hooks ? hooks : &noHooks;
}

void TDBModule::showError(const QString& text)
{
    m_prompt.showError(text);
}

void TDBModule::closeConnection()
{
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
        m_databaseModified = false;
        m_thumbnails->clear();
        m_hooks->resetNavigation();

        m_connection.open();
        dbGraficInterfaceAfterConnect();
        taGraficInterface().start();
        transactionStarted = true;

        SchemaUpgrade(*this).VerifyAndCleanDatabase();
        m_hooks->openLookupDataSets();
        m_hooks->pushRootLevels(_("all Groups and Jobs"));
        m_hooks->loadCatalogLists();
        m_hooks->setSaveCommandsEnabled(true);
        return;
    } catch (const FbError& error) {
        handleOpenFailure(transactionStarted, error.text());
    } catch (const std::exception& error) {
        handleOpenFailure(transactionStarted, QString::fromUtf8(error.what()));
    }
}

void TDBModule::handleOpenFailure(bool transactionStarted, const QString& text)
{
    if (transactionStarted) {
        qWarning().noquote() << "opening" << databaseName() << "failed:" << text;
        // Half an upgrade is never committed: roll back before the connection closes.
        try {
            if (taGraficInterface().isActive())
                taGraficInterface().rollback();
        } catch (const FbError&) {
        }
        m_thumbnails->clear();
        m_connection.close();
        m_prompt.showError(_("Corrupted database!"));
    } else {
        if (m_connection.isOpen())
            m_connection.close();
        m_prompt.showError(_("No connection to the database!\n") + text);
    }
    m_databaseModified = false;
    m_hooks->setSaveCommandsEnabled(false);
    m_hooks->setExportCommandsEnabled(false);
}

bool TDBModule::SaveChanges()
{
    SchemaUpgrade checks(*this);
    try {
        if (!checks.CheckUniqueToolNames())
            return false;
        checks.CheckIdenticalBarcodes();
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
        return false;
    }
    checks.StampDatabaseGuid();

    FbTransaction& main = taGraficInterface();
    if (main.isActive()) {
        try {
            main.commitRetaining();
            m_databaseModified = false;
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
    if (!tmp.isActive())
        return;
    if (commit) {
        try {
            tmp.commit();
            return;
        } catch (const FbError& error) {
            m_prompt.showError(error.text());
        }
    }
    try {
        if (tmp.isActive())
            tmp.rollback();
    } catch (const FbError&) {
    }
}

bool TDBModule::ChangePartSeqInFamily(int generic, int part, int position)
{
    try {
        FbStatement st(taGraficInterface(), QStringLiteral("execute procedure CHANGE_PARTSEQ_IN_FAMILY ?, ?, ?"));
        st.setInt(0, generic);
        st.setInt(1, part);
        st.setInt(2, position);
        st.execute();
        m_databaseModified = true;
        return true;
    } catch (const FbError& error) {
        m_prompt.showError(error.text());
        return false;
    }
}
