#pragma once

// The priority of the process's own threads on the machine, as opposed to the console's threads.

namespace host {

/// Asks the machine to run the calling thread, and every thread that it starts from now on, before ordinary work: the
/// launcher's clock, the window, the sound device and the drawing then keep their moments on a busy machine. Where the
/// system does not grant it, nothing changes and the answer is false.
bool RunBeforeOrdinaryWork();

/// For the sound device's own thread, which must never wait for the console: ahead of the console's threads, where the
/// thread runs before ordinary work already. Elsewhere nothing changes.
void RunAheadOfConsole();

/// For helpers that may lose a turn, such as the drawing threads, whose work the console finishes itself when they do
/// not come: just behind the console's threads, and so behind the sound, where the thread runs before ordinary work.
/// Elsewhere nothing changes.
void RunBehindConsole();

}  // namespace host
