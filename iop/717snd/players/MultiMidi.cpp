/*
 * Runs interactive music as a set of MidiPlayer children, one for each playing segment. A script
 * message in a segment's events comes back through RunScript, and Interpret walks its commands,
 * handing each one that is not skipped to Execute. The registers, macros and mute groups belong to
 * the whole sound, so what one segment defines or sets is seen by the others. A segment must be
 * started before the first Serve, which ends a sound without children.
 */
#include "iop/717snd/players/MultiMidi.h"

#include "iop/717snd/Engine.h"

namespace snd717 {
namespace {

constexpr int kMaxMacroDepth = 16;
constexpr int kMaxScriptSteps = 4096;

}  // namespace

// The values are the bytes of the script, so their order is fixed, and OperandCount relies on it
// for its ranges. A byte that matches no command takes no operands and does nothing.
enum class MultiMidi::Op : uint8_t {
  GlobalAbove,
  GlobalIsNext,
  GlobalBelow,
  StopSegment,
  Else,
  EndIf,
  RegisterBelow,
  RegisterAbove,
  DefineMacro = 11,
  RunMacro,
  SwitchToRegister,
  StartRegister,
  DefineMuteGroup,
  ApplyMuteGroup,
  SwitchTo,
  Start,
  SetRegister,
  Increment,
  Decrement,
  RegisterIs,
};

void MultiMidi::Serve() {
  if (mChildren.empty()) Stop(Ending::Release);
}

bool MultiMidi::StartSegment(size_t index) {
  if (index >= mBlock.segments.size()) return false;
  const MidiBlock& segment = mBlock.segments[index];
  // A segment without a bank counts as started, so the script goes on instead of being treated as
  // damaged.
  if (!segment.bank || std::ranges::any_of(mChildren, [&](Sound* child) { return child->Uses(&segment); })) return true;
  const PlayRequest request{kFullScale, mPan, static_cast<int16_t>(mModifier)};
  if (auto* player = mEngine.sounds.Add<MidiPlayer>(mEngine, mOrigin, request, segment, 0, this)) {
    Adopt(*player);
    // A negative volume is taken as it stands, so the child gets this sound's volume without
    // scaling it again.
    player->SetVolumePan(-mVolume, kKeepPan);
  }
  return true;
}

void MultiMidi::SetRegister(size_t index, int value) {
  if (index >= kRegisters) return mEngine.errors.Report(Cause::NoSuchRegister, index, value);
  mRegisters[index] = static_cast<uint8_t>(std::clamp(value, 0, 127));
}

bool MultiMidi::RunScript(ByteView script, MidiPlayer& running) {
  mStepsLeft = kMaxScriptSteps;
  const Outcome outcome = Interpret(script, running, 0);
  if (outcome == Outcome::Damaged) Stop(Ending::Release);
  return outcome == Outcome::GoOn;
}

MultiMidi::Outcome MultiMidi::Interpret(ByteView script, MidiPlayer& running, int depth) {
  enum class Skip { Nothing, NextCommand, ToEndIf } skip = Skip::Nothing;
  for (host::ByteReader in(script); !in.AtEnd();) {
    const Op op = in.Read<Op>();
    const ByteView operands = in.Take(OperandCount(op, in.Remaining()));
    // The step count is shared by nested macros. The depth alone would not do: a macro that runs
    // itself twice could still branch into many thousands of calls.
    if (!in.Ok() || depth > kMaxMacroDepth || --mStepsLeft < 0) return Outcome::Damaged;
    // A definition is carried out even where commands are being skipped. It takes the rest of the
    // script, so nothing follows it.
    if (skip == Skip::Nothing || op == Op::DefineMacro) {
      const Outcome outcome = Execute(op, operands, running, depth);
      if (outcome == Outcome::EndSegment || outcome == Outcome::Damaged) return outcome;
      if (outcome == Outcome::TestFailed) skip = Skip::NextCommand;
    } else if (skip == Skip::NextCommand) {
      // A failed test skips one command. If that is Else, the skipping lasts to EndIf, so "test,
      // Else, A, B, EndIf" runs A and B just when the test holds; Else itself then does nothing.
      skip = op == Op::Else ? Skip::ToEndIf : Skip::Nothing;
    } else if (op == Op::EndIf) {
      skip = Skip::Nothing;
    }
  }
  return Outcome::GoOn;
}

size_t MultiMidi::OperandCount(Op op, size_t remaining) {
  using enum Op;
  // A definition takes all that remains. Asking for at least one byte makes one without a number
  // run past the end, which Interpret reports as damage.
  if (op == DefineMacro || op == DefineMuteGroup) return std::max<size_t>(remaining, 1);
  if (op == RegisterBelow || op == RegisterAbove || op == SetRegister || op == RegisterIs) return 2;
  return op <= StopSegment || (op >= RunMacro && op <= Decrement) ? 1 : 0;
}

MultiMidi::Outcome MultiMidi::Execute(Op op, ByteView operands, MidiPlayer& running, int depth) {
  if (operands.empty()) return Outcome::GoOn;
  const size_t n = operands[0];
  const size_t global = mEngine.globalRegister;
  const auto test = [](bool holds) { return holds ? Outcome::GoOn : Outcome::TestFailed; };
  const auto start = [this](size_t segment, bool andEnd) {
    return !StartSegment(segment) ? Outcome::Damaged : andEnd ? Outcome::EndSegment : Outcome::GoOn;
  };

  if (op == Op::GlobalAbove) return test(global > n);
  if (op == Op::GlobalIsNext) return test(global == n + 1);
  if (op == Op::GlobalBelow) return test(global < n);
  if (op == Op::SwitchTo || op == Op::Start) return start(n, op == Op::SwitchTo);
  if (op == Op::StopSegment) {
    if (n >= mBlock.segments.size()) return Outcome::Damaged;
    const MidiBlock& segment = mBlock.segments[n];
    // The running segment is ended by the result, through its own Serve, rather than stopped in
    // the middle of its event. The loop below walks a copy because Stop removes the child from the
    // list.
    if (running.Uses(&segment)) return Outcome::EndSegment;
    // Only this sound's own player of it: a MIDI sound that plays the same segment goes on.
    for (Sound* child : std::vector(mChildren)) {
      if (child->Uses(&segment)) child->Stop(Ending::Release);
    }
    return Outcome::GoOn;
  }

  // The rest name a register, a macro or a mute group.
  if (n >= kRegisters) return Outcome::Damaged;
  // Interpret does not return TestFailed, so a failed test inside a macro skips nothing in its
  // caller. An undefined macro is empty and does nothing.
  if (op == Op::RunMacro) return Interpret(mMacros[n], running, depth + 1);
  if (op == Op::ApplyMuteGroup) return ApplyMuteGroup(mMuteGroups[n], running);
  // Registers number segments from 1: a value of 3 means segment 2. A value of 0 wraps to a huge
  // index, which StartSegment refuses, and the sound ends as damaged.
  if (op == Op::SwitchToRegister || op == Op::StartRegister)
    return start(mRegisters[n] - 1, op == Op::SwitchToRegister);
  // The stored views point into the block's event data, so that data must outlive this sound.
  if (op == Op::DefineMacro) mMacros[n] = operands.subspan(1);
  if (op == Op::DefineMuteGroup) mMuteGroups[n] = operands.subspan(1);
  return ExecuteOnRegister(op, mRegisters[n], operands.back());
}

MultiMidi::Outcome MultiMidi::ExecuteOnRegister(Op op, uint8_t& value, int operand) {
  if (op == Op::SetRegister) value = static_cast<uint8_t>(operand);
  if (op == Op::Increment && value < 127) ++value;
  if (op == Op::Decrement && value > 0) --value;
  const bool fails = (op == Op::RegisterBelow && value >= operand) || (op == Op::RegisterAbove && value <= operand) ||
                     (op == Op::RegisterIs && value != operand);
  return fails ? Outcome::TestFailed : Outcome::GoOn;
}

MultiMidi::Outcome MultiMidi::ApplyMuteGroup(ByteView group, MidiPlayer& running) const {
  host::ByteReader in(group);
  const size_t selector = in.U8();
  if (selector > kRegisters) return Outcome::Damaged;
  // Selector 0 is the engine's global register, and 1 to 16 are registers 0 to 15.
  const int value = selector == 0 ? mEngine.globalRegister : mRegisters[selector - 1];
  while (!in.AtEnd()) {
    const int channel = in.U8(), low = in.U8(), high = in.U8();
    if (!in.Ok() || channel >= MidiPlayer::kChannels) return Outcome::Damaged;
    // A channel is heard while the value lies within low and high, both included. Channels that
    // the group does not list keep their state.
    running.SetMuted(channel, value < low || value > high);
  }
  return Outcome::GoOn;
}

}  // namespace snd717
