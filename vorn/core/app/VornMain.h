#pragma once

/// The whole program: start-up, the application's run, shut-down. It ends by starting the disc menu, not by returning.
int VornMain(int argc, char** argv);
