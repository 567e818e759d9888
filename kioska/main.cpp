/*
 * Runs the application's main function through the host's program runner.
 */
#include "host/console/Program.h"
#include "kioska/app/Launcher.h"

int main(int argc, char** argv) { return host::RunProgram(argc, argv, kioska::KioskaMain); }
