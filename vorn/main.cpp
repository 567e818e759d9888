/*
 * Runs VornMain through host::RunProgram, whose result becomes the exit status.
 */
#include "host/console/Program.h"
#include "vorn/core/app/VornMain.h"

int main(int argc, char** argv) { return host::RunProgram(argc, argv, VornMain); }
