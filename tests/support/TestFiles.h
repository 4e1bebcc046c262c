#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writes `bytes` to `path`, creating missing directories; false on failure.
bool writeTestFile(const QString& path, const QByteArray& bytes);

// Every path under `root` (links not followed) with its size and modification time, sorted:
// two equal listings mean nothing under `root` was added, removed or written.
QStringList treeListing(const QString& root);
