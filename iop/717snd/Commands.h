#pragma once

#include <map>
#include <optional>

#include "iop/717snd/Engine.h"

namespace snd717 {

/// Turns numbered commands into calls of the engine.
class Commands {
 public:
  /// Nothing for a command without a result.
  using Result = std::optional<uint32_t>;

  explicit Commands(Engine& engine) : mEngine(engine) {}

  /// Unknown commands, and a batch, which is the service's business, are ignored.
  Result Run(uint32_t command, ByteView arguments);
  /// A reverb command, which gives the command service no result; a caller of the library gets that of the last
  /// core's type change (0 when it changes no type).
  int RunReverbOf(uint32_t command, ByteView arguments);

 private:
  struct Words;

  // Each knows its own commands and ignores the others.
  Result RunEngine(Command command, const Words& w);
  Result RunBanks(Command command, const Words& w);
  Result RunSound(Command command, const Words& w);
  int RunReverb(Command command, const Words& w);
  Result RunDisc(Command command, const Words& w);
  Result RunResources(Command command, const Words& w);
  void ChangeSound(Sound& sound, Command command, const Words& w);

  Engine& mEngine;
  std::map<uint32_t, IopBlock> mEeBlocks;  ///< what the main processor has allocated, by address
};

}  // namespace snd717
