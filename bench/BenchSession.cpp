#include "BenchSession.h"

#include <QCoreApplication>
#include <cstdio>

BenchSession::BenchSession(const QString& path) : db(settings, QCoreApplication::applicationDirPath(), prompt)
{
    pool.bind(db);
    db.setDatabaseName(path);
}

bool BenchSession::open()
{
    db.OpenDatabase();
    if (!db.isConnected())
        std::fprintf(stderr, "the open failed\n");
    return db.isConnected();
}
