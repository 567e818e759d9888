#pragma once

namespace host {

/// The main processor and the I/O processor.
enum class Processor { Ee, Iop };

/// The processor of the running thread or interrupt handler.
Processor CurrentProcessor();

}  // namespace host
