/*
 * Hands the program's arguments to runGavelry and returns its result.
 */
#include "main/Startup.h"

int main(int argc, char *argv[])
{
    return gavelry::runGavelry(argc, argv);
}
