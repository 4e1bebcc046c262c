/*
 * Keeps, for each catalog entry, what the database says about its card picture, and builds disk
 * cache keys from it. refresh() reads states in batches of kBatch through one lazily prepared
 * statement. takeFromLevel() takes states that a level's rows already carry. Both go through
 * store(), which reports entries whose stored picture differs from what was known. key() joins a
 * state with a database identity hashed from the database name and creation stamp; clear() drops
 * states, statement and identity.
 */
#include "catalog/CardPictureKeys.h"

#include "firebird/FbDatabaseInfo.h"
#include "firebird/FbRow.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "firebird/RowSet.h"
#include "station/TDBModule.h"

#include <QCryptographicHash>
#include <QSet>

#include <cstring>

namespace {

// The blob's id as the engine hands it out in the row (0 for NULL).
quint64 blobIdOf(const FbStatement& st, int column)
{
    return st.currentRow().blobId(column);
}

} // namespace

CardPictureKeys::CardPictureKeys(TDBModule& db) : m_db(db)
{
}

CardPictureKeys::~CardPictureKeys() = default;

void CardPictureKeys::clear()
{
    // Resetting the statement makes the next refresh prepare a new one, and resetting the identity
    // makes readDatabase() compute it again.
    m_states.clear();
    m_stateQuery.reset();
    m_database = 0;
}

const CardPictureKeys::State* CardPictureKeys::state(int part) const
{
    const auto it = m_states.constFind(part);
    return it == m_states.constEnd() ? nullptr : &it.value();
}

std::optional<CardPictureKey> CardPictureKeys::key(int part, const QSize& size) const
{
    const State* s = state(part);
    // No key for an entry that was never read, has no PART row, has no picture or is the session's
    // own change, nor while the database identity is unknown.
    if (!s || !s->exists || !s->hasPicture || s->ownChange || m_database == 0)
        return std::nullopt;
    CardPictureKey key;
    key.part = part;
    key.blobId = s->blobId;
    key.length = s->length;
    key.writer = s->writer;
    key.database = m_database;
    key.size = size;
    return key;
}

QString CardPictureKeys::sql()
{
    QString marks;
    // Example: kBatch 40 gives "?, ?, …" with 40 markers, one per entry of a batch.
    for (int i = 0; i < kBatch; ++i)
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    // The writing transaction as text: dialect 1 would hand a BIGINT over as a double.
    return QStringLiteral("select PART, NODE, cast(RDB$RECORD_VERSION as varchar(20)), octet_length(THUMBNAIL), "
                          "THUMBNAIL, iif(RDB$RECORD_VERSION = current_transaction, 1, 0) from PART where PART in (%1)")
        .arg(marks);
}

void CardPictureKeys::readDatabase()
{
    if (m_database != 0)
        return;
    const QByteArray created = FbDatabaseInfo::creationStamp(m_db.dbGraficInterface()).toHex();
    // m_database stays 0, so key() gives nothing and a later call tries again.
    if (created.isEmpty())
        return; // no identity, no picture kept on disk
    // SHA-1 over the name, a newline and the hex stamp; its first 8 bytes become the identity.
    const QByteArray digest = QCryptographicHash::hash((m_db.databaseName() + QLatin1Char('\n')).toUtf8() + created,
                                                       QCryptographicHash::Sha1);
    std::memcpy(&m_database, digest.constData(), sizeof m_database);
    // 0 means unknown, so a digest whose first 8 bytes are zero is taken as 1.
    if (m_database == 0)
        m_database = 1;
}

void CardPictureKeys::refresh(const QList<int>& requested)
{
    // Reading needs a connection and an active transaction; without them nothing changes.
    if (!m_db.isConnected() || !m_db.taGraficInterface().isActive())
        return;
    QList<int> parts;
    QSet<int> seen;
    // Duplicates are dropped and first-seen order kept. Example: [3, 5, 3] becomes [3, 5].
    for (int part : requested)
        if (!seen.contains(part)) {
            seen.insert(part);
            parts << part;
        }
    if (parts.isEmpty())
        return;
    readDatabase();
    // Prepared on first use, and again once the statement is no longer prepared.
    if (!m_stateQuery || !m_stateQuery->isPrepared())
        m_stateQuery = std::make_unique<FbStatement>(m_db.taGraficInterface(), sql());
    FbStatement& st = *m_stateQuery;
    // Example: 90 entries run as batches of 40, 40 and 10; in the last batch the other 30 markers
    // get -1.
    for (qsizetype from = 0; from < parts.size(); from += kBatch) {
        const QList<int> batch = parts.mid(from, kBatch);
        for (int i = 0; i < kBatch; ++i)
            st.setInt(i, i < batch.size() ? batch[i] : -1); // no entry has a negative id
        QHash<int, State> found;
        st.execute();
        ++m_statements;
        while (st.fetch()) {
            State s;
            s.exists = true;
            s.node = st.integer(1);
            s.writer = st.text(2).toLongLong();
            s.hasPicture = !st.isNull(4);
            // octet_length is read only when THUMBNAIL is not NULL.
            s.length = s.hasPicture ? st.int64(3) : 0;
            s.blobId = blobIdOf(st, 4);
            s.ownChange = st.integer(5) != 0;
            found.insert(st.integer(0), s);
        }
        st.close();
        // Every entry of the batch is stored, so one whose row vanished is stored as not existing
        // and reported if it existed before.
        for (int part : batch)
            store(part, found.value(part)); // a missing row: exists == false
    }
}

void CardPictureKeys::store(int part, const State& now)
{
    const auto old = m_states.constFind(part);
    // sameStored() leaves NODE out, so a change of NODE alone is stored without a report.
    const bool changed = old == m_states.constEnd() || !old->sameStored(now);
    m_states.insert(part, now);
    if (changed && m_changed)
        m_changed(part);
}

QList<int> CardPictureKeys::takeFromLevel(const RowSet& level)
{
    QList<int> taken;
    // Only levels whose query added the KEY_WRITER side column carry keys.
    if (!m_db.isConnected() || !m_db.taGraficInterface().isActive() || !level.isOpen()
        || !level.hasSideColumn(QStringLiteral("KEY_WRITER")))
        return taken;
    const int part = level.columnIndex(QStringLiteral("PART"));
    const int node = level.columnIndex(QStringLiteral("NODE"));
    if (part < 0 || node < 0)
        return taken;
    readDatabase();
    for (int row = 0; row < level.rowCount(); ++row) {
        const QVariant written = level.sideValue(row, QStringLiteral("KEY_WRITER"));
        // Skipped rows are not stored, so any earlier state of theirs stays.
        if (!written.isValid() || written.isNull())
            continue; // a row without its key: read when its card is painted
        State s;
        s.exists = true;
        s.node = level.valueAt(row, node).toInt();
        s.writer = written.toString().toLongLong();
        const QVariant bytes = level.sideValue(row, QStringLiteral("KEY_LENGTH"));
        s.hasPicture = bytes.isValid() && !bytes.isNull();
        s.length = s.hasPicture ? bytes.toLongLong() : 0;
        s.blobId = s.hasPicture ? level.sideValue(row, QStringLiteral("KEY_PICTURE")).toULongLong() : 0;
        s.ownChange = level.sideValue(row, QStringLiteral("KEY_OWN")).toInt() != 0;
        const int entry = level.valueAt(row, part).toInt();
        store(entry, s);
        taken << entry;
    }
    // One level statement is counted only when it gave at least one key.
    if (!taken.isEmpty())
        ++m_statements; // the level's statement read them
    return taken;
}
