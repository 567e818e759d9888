#pragma once

#include <functional>

namespace host {

/// The whole of a program's `main`: sets the console up as the launcher said, and runs `program` as its main thread.
/// `program` gets the hand-over arguments, whose argument 0 is a disc path; returning from it switches off.
/// An executable that is started by hand takes the launcher's options itself.
///
///     int main(int argc, char** argv) { return host::RunProgram(argc, argv, VornMain); }
int RunProgram(int argc, char** argv, const std::function<int(int argc, char** argv)>& program);

/// The whole of the launcher's `main`: checks the options and becomes the first program.
int RunLauncher(int argc, char** argv);

}  // namespace host
