// A program that ends with work in flight, for the tests of the engine's orderly end:
//   exit_probe abandon <database>  leaves its attachments, a pending change and an open
//                                  cursor for the shutdown to end, then destroys them
//   exit_probe close <database>    closes its connections first, then shuts the engine down
//   exit_probe hold <database>     as abandon, but waits for a line on stdin before ending
// Each prints "working" once its work is under way and "ending" before the shutdown, and
// ends the way the programs do (EngineShutdown::finish).
#include "firebird/EngineRoot.h"
#include "firebird/EngineShutdown.h"
#include "firebird/FbConnection.h"
#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

std::unique_ptr<FbConnection> attach(const QString& path)
{
    auto connection = std::make_unique<FbConnection>();
    connection->setDatabaseName(path);
    connection->setCredentials(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    connection->open();
    return connection;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    const QString path = QString::fromLocal8Bit(argv[2]);
    EngineRoot::select(QStringLiteral(OGE_PROGRAM_DIR));
    int code = 0;
    try {
        // Two attachments: a change pending in one, a long cursor half read in the other.
        std::unique_ptr<FbConnection> writer = attach(path);
        std::unique_ptr<FbConnection> reader = attach(path);
        FbTransaction pending(*writer);
        pending.start();
        FbStatement(pending, QStringLiteral("insert into FT_FAMILIES (GENERIC, NAME) values (9901, 'in flight')")).execute();
        FbTransaction& reading = reader->defaultTransaction();
        reading.startReadOnly();
        FbStatement cursor(reading, QStringLiteral("select a.RDB$FIELD_NAME from RDB$FIELDS a cross join RDB$FIELDS b"));
        cursor.execute();
        cursor.fetch();
        std::printf("working\n");
        std::fflush(stdout);
        if (mode == "hold") {
            std::string line;
            std::getline(std::cin, line);
        }
        if (mode == "close") {
            cursor.close();
            pending.rollback();
            reader->close();
            writer->close();
        }
        std::printf("ending\n");
        std::fflush(stdout);
        if (mode != "close")
            code = EngineShutdown::finish(0); // the objects above end after the engine
    } catch (const FbError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
    return EngineShutdown::finish(code);
}
