/*
 * Passes the command line to RunLauncher and returns its exit code.
 */
#include "host/console/Program.h"

int main(int argc, char** argv) { return host::RunLauncher(argc, argv); }
