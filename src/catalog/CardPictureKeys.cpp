#include "catalog/CardPictureKeys.h"

#include "firebird/FbRow.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"
#include "station/TDBModule.h"

#include <QSet>

#include <cstring>

namespace {

// The blob's id as the engine hands it out in the row (0 for NULL).
quint64 blobIdOf(const FbStatement& st, int column)
{
    if (st.isNull(column))
        return 0;
    const FbRow& row = st.currentRow();
    const FbRow::Column& c = row.columns().at(size_t(column));
    quint64 id = 0;
    std::memcpy(&id, row.message() + c.offset, sizeof id);
    return id;
}

QString inList(int count)
{
    QString marks;
    for (int i = 0; i < count; ++i)
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return marks;
}

} // namespace

CardPictureKeys::CardPictureKeys(TDBModule& db) : m_db(db)
{
}

CardPictureKeys::~CardPictureKeys() = default;

void CardPictureKeys::clear()
{
    m_states.clear();
    m_stateQuery.reset();
    m_hashQuery.reset();
}

const CardPictureKeys::State* CardPictureKeys::state(int part) const
{
    const auto it = m_states.constFind(part);
    return it == m_states.constEnd() ? nullptr : &it.value();
}

std::optional<CardPictureKey> CardPictureKeys::key(int part, const QSize& size) const
{
    const State* s = state(part);
    if (!s || !s->exists || !s->hasPicture || s->ownChange || !s->hashed)
        return std::nullopt;
    CardPictureKey key;
    key.part = part;
    key.blobId = s->blobId;
    key.length = s->length;
    key.hash = s->hash;
    key.size = size;
    return key;
}

QString CardPictureKeys::sql(bool withHash)
{
    // The writing transaction as text: dialect 1 would hand a BIGINT over as a double.
    return QStringLiteral("select PART, NODE, cast(RDB$RECORD_VERSION as varchar(20)), octet_length(THUMBNAIL), "
                          "THUMBNAIL, iif(RDB$RECORD_VERSION = current_transaction, 1, 0)%1 "
                          "from PART where PART in (%2)")
        .arg(withHash ? QStringLiteral(", cast(hash(THUMBNAIL) as varchar(24))") : QString(), inList(kBatch));
}

FbStatement& CardPictureKeys::statement(std::unique_ptr<FbStatement>& held, bool withHash)
{
    FbTransaction& tr = m_db.taGraficInterface();
    if (held && held->isPrepared())
        return *held;
    held = std::make_unique<FbStatement>(tr, sql(withHash));
    return *held;
}

void CardPictureKeys::run(FbStatement& st, const QList<int>& parts, bool withHash)
{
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
            s.length = s.hasPicture ? st.int64(3) : 0;
            s.blobId = blobIdOf(st, 4);
            s.ownChange = st.integer(5) != 0;
            if (withHash && s.hasPicture) {
                s.hash = st.text(6).toULongLong();
                s.hashed = true;
            }
            found.insert(st.integer(0), s);
        }
        st.close();
        for (int part : batch) {
            const State now = found.value(part); // a missing row: exists == false
            const auto old = m_states.constFind(part);
            const bool known = old != m_states.constEnd();
            if (!withHash && known && old->sameStored(now) && (old->hashed || !now.hasPicture || now.ownChange)) {
                // Unchanged: the hash read before still holds; NODE may have been edited.
                m_states[part].node = now.node;
                continue;
            }
            if (!withHash && now.hasPicture && !now.ownChange) {
                m_states.remove(part); // new or changed: hashed below
                continue;
            }
            const bool changed = !known || !old->sameStored(now);
            m_states.insert(part, now);
            if (changed && m_changed)
                m_changed(part);
        }
    }
}

void CardPictureKeys::refresh(const QList<int>& parts)
{
    if (!m_db.isConnected() || !m_db.taGraficInterface().isActive())
        return;
    QList<int> known, unknown;
    QSet<int> seen;
    for (int part : parts) {
        if (seen.contains(part))
            continue;
        seen.insert(part);
        (m_states.contains(part) ? known : unknown) << part;
    }
    if (!known.isEmpty()) {
        run(statement(m_stateQuery, false), known, false);
        // Those taken out for a new hash.
        for (int part : known)
            if (!m_states.contains(part))
                unknown << part;
    }
    if (!unknown.isEmpty())
        run(statement(m_hashQuery, true), unknown, true);
}
