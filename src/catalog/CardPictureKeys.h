#pragma once

#include "pictures/CardPictureFiles.h"

#include <QHash>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

class FbStatement;
class RowSet;
class TDBModule;

// What the database holds for the card pictures of catalog entries, read without the
// pictures themselves: per entry its NODE, and for its stored picture the blob's id, its
// length and the transaction that wrote the row version.
//
// Within one database these tell a stored picture apart from every other: a committed row
// version is never written again (a later change is written by a later transaction), and
// every write of a blob makes a new blob. Rows written by this session's own open
// transaction may still change under the same transaction: they get no key and are never
// kept on disk. Across databases the key holds the database's name and creation time, so a
// copy of the database that was changed on its own keeps its pictures apart.
//
// (The engine's HASH of the picture would tell pictures apart by their bytes, but it makes
// the engine read every picture: entering a level of the embedded engine took twice as
// long as reading the pictures whole.)
//
// One statement reads up to kBatch entries.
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
        qint64 writer = 0;       // the transaction that wrote the row version
        quint64 blobId = 0;
        qint64 length = 0;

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
    // Takes the states that the rows of a catalog level just read carry (through a server
    // the level query reads them for its first rows with the same rules as refresh()); the
    // entries taken (none when the rows carry no keys).
    QList<int> takeFromLevel(const RowSet& level);

    // The known state of `part` (null when never read).
    const State* state(int part) const;
    // The key of the card picture of `part` at `size`: only for a stored picture that is
    // not the session's own pending change.
    std::optional<CardPictureKey> key(int part, const QSize& size) const;

    // The statement that reads kBatch entries' states. What the database is (its name and
    // creation time) is asked of the connection, which reads it once per open.
    static QString sql();

    // Statements that read keys so far: refresh()'s and the level reads whose rows carried
    // keys (for measurements).
    int statements() const { return m_statements; }

    // Forgets every state and the prepared statements (another database, or closed).
    void clear();
    // Forgets every state; the prepared statements stay with the connection.
    void forgetStates() { m_states.clear(); }

private:
    void readDatabase();
    void store(int part, const State& now);

    TDBModule& m_db;
    std::function<void(int)> m_changed;
    QHash<int, State> m_states;
    std::unique_ptr<FbStatement> m_stateQuery;
    quint64 m_database = 0; // name and creation time of the database, 0 while unknown
    int m_statements = 0;
};
