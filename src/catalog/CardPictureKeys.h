#pragma once

#include "pictures/CardPictureFiles.h"

#include <QHash>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

class FbStatement;
class TDBModule;

// What the database holds for the card pictures of catalog entries, read without the
// pictures themselves: per entry its NODE, and for its stored picture the blob's id and
// length, the transaction that wrote the row and the engine's hash of the picture's bytes.
//
// The hash is the costly part (the engine reads the picture to make it): it is asked for
// once per stored picture and session. Later reads ask only for id, length and writing
// transaction; while these are unchanged the picture is the one hashed before (a committed
// row version is never written again, and every write of a blob makes a new blob). Rows
// written by this session's own open transaction may still change under the same writing
// transaction: they get no key and are never kept on disk.
//
// One statement reads up to kBatch entries; refresh() of n entries runs about n / kBatch
// statements, twice that when pictures are new or changed.
class CardPictureKeys
{
public:
    static constexpr int kBatch = 40;

    struct State
    {
        bool exists = false;     // the PART row is there
        int node = 0;
        bool hasPicture = false; // THUMBNAIL is not NULL
        bool ownChange = false;  // written by this session's open transaction
        bool hashed = false;
        qint64 writer = 0;       // the transaction that wrote the row version
        quint64 blobId = 0;
        qint64 length = 0;
        quint64 hash = 0;

        bool sameStored(const State& other) const
        {
            return exists == other.exists && hasPicture == other.hasPicture && writer == other.writer
                   && blobId == other.blobId && length == other.length && ownChange == other.ownChange;
        }
    };

    explicit CardPictureKeys(TDBModule& db);
    ~CardPictureKeys();

    // Told for every entry whose stored picture is new to this object or differs from what
    // it knew: pictures of it held elsewhere may be stale.
    void setChangeReport(std::function<void(int part)> report) { m_changed = std::move(report); }

    // Reads the state of `parts`. Throws FbError; what was read before the error is kept.
    void refresh(const QList<int>& parts);

    // The known state of `part` (null when never read).
    const State* state(int part) const;
    // The key of the card picture of `part` at `size`: only for a stored picture that is
    // hashed and not the session's own pending change.
    std::optional<CardPictureKey> key(int part, const QSize& size) const;

    // The statement that reads kBatch entries' states (and hashes).
    static QString sql(bool withHash);

    // Statements sent by refresh() so far (for measurements).
    int statements() const { return m_statements; }

    // Forgets every state and the prepared statements (another database, or closed).
    void clear();

private:
    void run(FbStatement& statement, const QList<int>& parts, bool withHash);
    FbStatement& statement(std::unique_ptr<FbStatement>& held, bool withHash);

    TDBModule& m_db;
    std::function<void(int)> m_changed;
    QHash<int, State> m_states;
    std::unique_ptr<FbStatement> m_stateQuery;
    std::unique_ptr<FbStatement> m_hashQuery;
    int m_statements = 0;
};
