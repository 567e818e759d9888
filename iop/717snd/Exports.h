#pragma once

// The library that other modules of the I/O processor call directly, by entry number. An entry that mirrors a command
// takes that command's words as its arguments, in order, and answers its result (0 for a command without one); the two
// that set a reverb type answer whether it was set, as the command service does not. A text or a buffer is passed as
// the address of I/O processor memory that holds it.

#include <span>

#include "iop/717snd/Commands.h"

namespace snd717 {

/// The MIDI player steps take the player's handle first: note on (handle, channel, key, velocity), note off (handle,
/// channel, key), pitch bend (handle, channel, 14-bit value), sustain release (handle, channel) and channel reset
/// (handle); the pan step turns a controller value into an angle. A block sound starts at a given grain from (bank,
/// sound, grain).
/// Entries whose arguments are functions are typed instead, through `host::FindExports<snd717::Engine>()`: the memory
/// allocator is `iop`, the error hook `errors.hook`, and extensions have their own calls. Called by number, these
/// entries do nothing and answer 0.
class Exports {
 public:
  static constexpr uint32_t kVersion = 0x108;
  static constexpr size_t kEntries = 105;
  /// Enough for the nine words of a stream's start.
  static constexpr size_t kMaxArguments = 9;

  Exports(Engine& engine, Commands& commands) : mEngine(engine), mCommands(commands) {}

  /// Missing arguments count as 0; an entry number beyond the table answers 0.
  uint32_t Call(uint32_t entry, std::span<const uint32_t> arguments);

 private:
  uint32_t RunOwn(uint32_t entry, const std::array<uint32_t, kMaxArguments>& a);
  uint32_t Mirror(Command command, std::span<const uint32_t> words);
  uint32_t RunMidiStep(uint32_t entry, const std::array<uint32_t, kMaxArguments>& a);
  /// 180 pairs of 16-bit gains, left then right, copied from the caller's memory.
  uint32_t UsePanTable(IopAddress address);

  Engine& mEngine;
  Commands& mCommands;
};

}  // namespace snd717
