#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The engine's floor for a benchmark: statements run in-process straight through the
// Firebird OO API on an attachment of their own, each prepared once, all in one
// transaction, rows fetched into the raw message buffer without any conversion and blobs
// read as raw bytes. What a program path cannot do faster than.
//
//   RawFloor floor(path);
//   const int level = floor.prepare("select ... where ROOT = ?");
//   floor.run(level, {group});
class RawFloor
{
public:
    explicit RawFloor(const QString& path); // attaches and starts the transaction; throws FbError
    ~RawFloor();                            // commits and detaches
    RawFloor(const RawFloor&) = delete;
    RawFloor& operator=(const RawFloor&) = delete;

    // Prepares a statement whose parameters are all integers; its number for run().
    int prepare(const QString& sql);
    // Runs statement `statement` with `parameters`, fetches every row and, when `blobs` is
    // set, reads every blob of every row whole. The number of rows; `bytes`, when given,
    // gets the blob bytes read.
    int run(int statement, const std::vector<int>& parameters, bool blobs = false, qint64* bytes = nullptr);
    // Runs statement `statement` and hands each fetched row's raw message to `row` (column
    // values where columnOffset() and nullOffset() say; nothing converted). The number of rows.
    int run(int statement, const std::vector<int>& parameters,
            const std::function<void(const unsigned char* message)>& row);
    // Where output column `column` of a prepared statement lies in its row message.
    unsigned columnOffset(int statement, int column) const;
    unsigned nullOffset(int statement, int column) const;

    // Asks the engine for the database's creation time (what identifies the database in
    // the keys of the card pictures kept on disk); the bytes of the answer.
    int askCreationStamp();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
