/*
 * Passes the command line and KonfigoMain to the host's program runner.
 */
#include "konfigo/shell/app/Main.h"

#include "host/console/Program.h"

int main(int argc, char** argv) { return host::RunProgram(argc, argv, konfigo::KonfigoMain); }
