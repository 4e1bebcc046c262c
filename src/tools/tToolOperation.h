#pragma once

#include <QString>

// How a tool and one of its programs are shown: the kind of the tool ("GWK", "ERGOSPIN",
// "MODBUS", or empty for other kinds), its name and the program's text.
struct tToolOperation
{
    QString kind;
    QString toolName;
    QString programText;
};
