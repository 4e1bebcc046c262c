#pragma once

// What the screenshot programs share (each program is one source file; this header is not one).

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>

namespace ShotTools {

// Lets the window lay itself out and paint, then saves its picture.
inline void shoot(QWidget& window, const QString& file)
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    window.grab().save(file);
    std::printf("saved %s\n", qPrintable(file));
}

// A writable copy of the demo station in `dir`.
inline QString copyOfDemo(const QTemporaryDir& dir)
{
    const QString db = dir.filePath(QStringLiteral("demo.fdb"));
    QFile::copy(QStringLiteral(OGE_PROGRAM_DIR "/demo.fdb"), db);
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    return db;
}

} // namespace ShotTools
