#pragma once

#include <QString>

#include <functional>

class FbBackup;

// Stores the embedded engine's backup in a file and computes its SHA-256 while
// the backup runs: the engine writes into a named pipe beside the file, and a thread of this process
// hashes the bytes and writes them on. The checksum then costs no second reading of the file,
// and a backup that tried to go back in its output would fail instead of being hashed wrong.
namespace BackupPipe {

// Writes the backup into the new file `path` (forced to disk) and answers its SHA-256 in
// lower-case hexadecimal; `meanwhile` runs here while the engine works. Throws FbError (the
// engine's failure) and ExportError (the file's), and what `meanwhile` throws.
QString write(const FbBackup& backup, const QString& path, const std::function<void()>& meanwhile = {});

} // namespace BackupPipe
