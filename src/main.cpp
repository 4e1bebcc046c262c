/*
 * Hands the command line to StartUp::run and exits with its result.
 */
#include "app/ui/StartUp.h"

int main(int argc, char** argv)
{
    return StartUp::run(argc, argv);
}
