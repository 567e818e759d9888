/*
 * Commands that act on the world when they run, with the stored form of those that carry data.
 * ControllerCmd and ExitCmd look the world up at that moment and do nothing if there is none.
 */
#include "vorn/game/WorldCommands.h"

#include <ostream>

#include "vorn/core/stream/BinStream.h"

namespace {
// As objects at namespace scope, these register both types without a call from elsewhere.
const Sch::CommandRegistrar<ControllerCmd> gControllerCmd;
const Sch::CommandRegistrar<ExitCmd> gExitCmd;
constexpr char kOpen[] = {'C', 'M', '['};
constexpr char kClose[] = {']', 'C', 'M'};
}  // namespace

void ControllerCmd::Execute() {
  if (GrooveWorld* world = GrooveWorld::Get()) world->PostRawController(mEvent);
}

void ControllerCmd::Print(std::ostream& out) const {
  out << "{"
      << "ControllerCmd"
      << "}";
}

void ControllerCmd::Save(OBStream& out) const {
  out.Write(kOpen, sizeof kOpen);
  mEvent.Write(out);
  out.Write(kClose, sizeof kClose);
}

void ControllerCmd::Load(IBStream& in) {
  char marks[sizeof kOpen];
  in.Read(marks, sizeof marks);
  mEvent.Read(in);
  // The closing mark has to be consumed too, or whatever follows in the stream would be read three
  // bytes early.
  in.Read(marks, sizeof marks);
}

void FuncCmd::Print(std::ostream& out) const { out << "{GWFunc}"; }

void ExitCmd::Execute() {
  if (GrooveWorld* world = GrooveWorld::Get()) world->GameOver(mReason, mResult, mRestart);
}

void ExitCmd::Print(std::ostream& out) const { out << "{ExitCmd}"; }

void ExitCmd::Save(OBStream& out) const {
  // A reason of four bytes, then one byte each for result and restart, in the order that Load
  // reads them.
  out << static_cast<int32_t>(mReason) << static_cast<uint8_t>(mResult) << static_cast<uint8_t>(mRestart);
}

void ExitCmd::Load(IBStream& in) {
  const auto reason = in.Get<int32_t>();
  // Only the reasons that a game can end by; anything else reads as a plain game over.
  mReason = reason >= 1 && reason <= 3 ? static_cast<GrooveWorld::EndReason>(reason) : GrooveWorld::EndReason::GameOver;
  mResult = in.Get<uint8_t>() != 0;
  mRestart = in.Get<uint8_t>() != 0;
}
