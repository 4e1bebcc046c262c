#pragma once

#include <QString>

// What a pick in the tools window yields: a tool (0: nothing picked) with its program, or
// a whole tightening operation taken as a template, with its targets and limits, socket
// and check flag.
struct tTightOperation
{
    int tool = 0;
    int program = 0;
    QString name;
    float T = 0;
    float A = 0;
    float T_MIN = 0;
    float T_MAX = 0;
    float A_MIN = 0;
    float A_MAX = 0;
    int socket = 0;
    int check = 0;
};
