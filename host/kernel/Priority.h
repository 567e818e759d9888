#pragma once

// The priority of the process's own threads on the machine, as opposed to the console's threads.

namespace host {

/// Asks the machine to run the calling thread, and every thread that it starts from now on, before ordinary work: the
/// launcher's clock, the window, the sound device and the drawing then keep their moments on a busy machine. Where the
/// system does not grant it, nothing changes and the answer is false.
bool RunBeforeOrdinaryWork();

}  // namespace host
