#pragma once

#include <QByteArray>
#include <QVariant>

#include <firebird/Interface.h>

#include <functional>
#include <vector>

class FbTransaction;

// The engine's floor for the benchmarks: a statement prepared once through the engine's
// own interface and run with nothing around it. Parameters are written straight into the
// input message, rows are fetched into the output message and left there (their bytes are
// summed, nothing is converted), blobs are read raw into one reused buffer.
//
//   FloorStatement st(tr, "select NAME, THUMBNAIL from PART where PART = ?");
//   int rows = st.run({12});
class FloorStatement
{
public:
    FloorStatement(FbTransaction& transaction, const QByteArray& sql); // throws FbError
    ~FloorStatement();
    FloorStatement(const FloorStatement&) = delete;
    FloorStatement& operator=(const FloorStatement&) = delete;

    // Executes with `parameters` (integers, doubles, byte arrays for texts; an invalid
    // QVariant for NULL) and fetches at most `maxRows` rows (all when negative). Answers
    // the rows fetched, or 1 for a statement without rows.
    int run(const std::vector<QVariant>& parameters = {}, int maxRows = -1);
    // As run(), calling `perRow` after each row is fetched (row() holds it).
    int runEach(const std::vector<QVariant>& parameters, const std::function<void()>& perRow, int maxRows = -1);
    // The bytes seen in the rows fetched so far (column values and blob contents), so that
    // nothing of the reading can be left out by the compiler.
    qint64 bytesSeen() const { return m_bytes; }
    // The output message of the current row, with its layout.
    const unsigned char* row() const { return m_out.data(); }
    Firebird::IMessageMetadata* outputMetadata() const { return m_outMeta; }

private:
    void writeParameters(const std::vector<QVariant>& parameters);
    void readBlob(const ISC_QUAD& id);

    Firebird::IAttachment* m_attachment = nullptr;
    Firebird::ITransaction* m_transaction = nullptr;
    Firebird::IStatement* m_statement = nullptr;
    Firebird::IMessageMetadata* m_inMeta = nullptr;
    Firebird::IMessageMetadata* m_outMeta = nullptr;
    std::vector<unsigned char> m_in;
    std::vector<unsigned char> m_out;
    std::vector<unsigned> m_blobOffsets; // blob columns of the output
    std::vector<unsigned> m_nullOffsets;
    std::vector<char> m_blobBuffer;
    qint64 m_bytes = 0;
};

// Runs a statement text once, unprepared, through the attachment (what a script's
// statement costs at the least). Throws FbError.
void floorExecute(FbTransaction& transaction, const QByteArray& sql);
