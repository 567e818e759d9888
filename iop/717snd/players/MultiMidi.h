#pragma once

#include "iop/717snd/players/MidiPlayer.h"

namespace snd717 {

/// Interactive music: segments that play side by side, and start, stop and mute one another by scripts in their events,
/// according to registers that the game sets. It ends with its last segment, or on a damaged script.
class MultiMidi : public Sound {
 public:
  static constexpr size_t kRegisters = 16;

  MultiMidi(Engine& engine, const Origin& origin, const PlayRequest& request, const MidiBlock& block)
      : Sound(engine, Kind::MultiMidi, origin, request), mBlock(block) {}

  bool Uses(const void* data) const override { return data == &mBlock || Sound::Uses(data); }
  void Serve() override;

  /// Does nothing when it is playing already; false when there is no such segment.
  bool StartSegment(size_t index);
  /// False when the running segment is to end.
  bool RunScript(ByteView script, MidiPlayer& running);

  int Register(size_t index) const { return index < kRegisters ? mRegisters[index] : 0; }
  void SetRegister(size_t index, int value);

 private:
  enum class Op : uint8_t;
  enum class Outcome { GoOn, TestFailed, EndSegment, Damaged };

  Outcome Interpret(ByteView script, MidiPlayer& running, int depth);
  Outcome Execute(Op op, ByteView operands, MidiPlayer& running, int depth);
  Outcome ExecuteOnRegister(Op op, uint8_t& value, int operand);
  Outcome ApplyMuteGroup(ByteView group, MidiPlayer& running) const;
  static size_t OperandCount(Op op, size_t remaining);

  const MidiBlock& mBlock;
  std::array<uint8_t, kRegisters> mRegisters{};
  std::array<ByteView, kRegisters> mMacros;
  std::array<ByteView, kRegisters> mMuteGroups;  ///< a selector, then a channel, a low and a high value for each entry
  int mStepsLeft = 0;
};

}  // namespace snd717
