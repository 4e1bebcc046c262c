#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` to `path`, creating missing directories; false on failure.
bool writeTestFile(const QString& path, const QByteArray& bytes);
