#pragma once

#include <QString>

// Copies of files that never leave half a file under the name a reader looks for: content is
// written to a temporary name beside the target and renamed over the target at the end.
// Failures answer the system's error code (errno), 0 means success.
namespace FileCopy {

// A name beside `target` that no file has yet: the target's name with ".part-<n>" appended.
QString temporaryNameBeside(const QString& target);

enum class Flush {
    Wait,  // the copy is on the disk when the call returns
    Later, // the system writes it back in its own time, as after any plain copy (faster)
};

// Copies the content of `source` into the new file `target` (which must not exist). A partly
// written target is removed again.
int copyToNewFile(const QString& source, const QString& target, Flush flush = Flush::Wait);

// Renames `from` to `to`, replacing a file `to`, and forces the folder's entry to disk.
int replace(const QString& from, const QString& to);

} // namespace FileCopy
