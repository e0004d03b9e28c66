/*
 * Runs the command line, with execWindowProgram as its way to open the window.
 */
#include "CommandLine.h"

int main(int argc, char **argv)
{
    return dorvan::app::runCommandLine(argc, argv, dorvan::app::execWindowProgram);
}
