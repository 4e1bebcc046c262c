#pragma once

#include <QString>
#include <QStringView>

// What the script runner does with one statement, read from its leading words.
struct ScriptCommand
{
    enum class Kind {
        Sql,        // sent to the engine
        Ddl,        // sent to the engine; a data-definition statement
        Commit,     // COMMIT [WORK] [RETAIN]
        Rollback,   // ROLLBACK [WORK] [RETAIN] (not ROLLBACK TO SAVEPOINT)
        AutoDdl,    // SET AUTODDL [ON | OFF]
        Skip,       // an isql client command that has no meaning here
        End,        // EXIT or QUIT
        Refused,    // cannot run in a script of an open database; `refusal` says why
    };

    Kind kind = Kind::Sql;
    // For AutoDdl: 1 = ON, 0 = OFF, -1 = toggle (no argument).
    int autoDdl = -1;
    QString refusal;

    static ScriptCommand classify(QStringView statement);
};
