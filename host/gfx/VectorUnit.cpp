/*
 * Runs C++ routines in the place of microcode. Define puts a routine in a slot and returns a word
 * that names the slot and its generation; program memory holds such words, and Run looks up the
 * one at the current entry. Start sets that entry, while Continue reuses whichever was set last.
 */
#include "host/gfx/VectorUnit.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "host/gfx/device/GifPath.h"
#include "host/gfx/device/PathsThread.h"
#include "host/gfx/device/Report.h"
#include "host/kernel/Device.h"
#include "host/kernel/Interrupts.h"

namespace host::gfx {

VectorUnit& GetVectorUnit() {
  WaitForPaths();
  return Device<VectorUnit>();
}

Matrix MatrixAt(VectorUnit& unit, int address) {
  Matrix m;
  for (int row = 0; row < 4; ++row) m[row] = ToVector(unit[address + row]);
  return m;
}

void VectorUnit::Load(int entry, Routine routine, Reach reach) {
  StoreInstruction(entry, Define(std::move(routine), reach));
}

namespace {

/// Shared by every unit, so that a word from one unit, or from a withdrawn routine, never stands for another's.
std::atomic<uint32_t> gGenerations{0};

}  // namespace

uint64_t VectorUnit::Define(Routine routine, Reach reach) {
  // Stays set even after the routine is withdrawn.
  mReachesOut |= reach == Reach::Anything;
  uint32_t index = 0;
  if (mFreeSlots.empty()) {
    index = static_cast<uint32_t>(mSlots.size());
    mSlots.emplace_back();
  } else {
    index = mFreeSlots.back();
    mFreeSlots.pop_back();
  }
  Slot& slot = mSlots[index];
  slot.routine = std::move(routine);
  slot.generation = ++gGenerations;
  ++mRoutineCount;
  // The index is stored plus one, so a zero word names no slot. The first slot with generation 1
  // gives 0x100000001.
  return uint64_t{slot.generation} << 32 | (index + 1);
}

const VectorUnit::Slot* VectorUnit::SlotOf(uint64_t word) const {
  // A zero low half wraps round to the largest index and fails the size check.
  const uint64_t index = (word & 0xFFFFFFFF) - 1;
  if (index >= mSlots.size()) return nullptr;
  const Slot& slot = mSlots[index];
  // A reused slot has a newer generation, so the words of its earlier routines no longer match.
  return slot.routine && slot.generation == word >> 32 ? &slot : nullptr;
}

void VectorUnit::Withdraw(uint64_t word) {
  if (!SlotOf(word)) return;
  const auto index = static_cast<uint32_t>((word & 0xFFFFFFFF) - 1);
  // A routine that withdraws itself while it runs goes once it returns.
  Routine gone = std::exchange(mSlots[index].routine, nullptr);
  if (mRunning == &mSlots[index]) mWithdrawnWhileRunning = std::move(gone);
  mFreeSlots.push_back(index);
  --mRoutineCount;
}

namespace {

constexpr int kUnused[] = {51, 56, 57};

bool Writable(int index) {
  return index > VectorUnit::kFloatRegisters && index < VectorUnit::kRegisterCount &&
         index != VectorUnit::kIntegerRegisters && index != static_cast<int>(VectorUnit::Control::Tpc) &&
         std::ranges::find(kUnused, index) == std::end(kUnused);
}

}  // namespace

Quadword VectorUnit::Register(int index) const {
  if (index == kFloatRegisters) return Quadword::OfFloats(0, 0, 0, 1);
  if (index < 0 || index >= kRegisterCount) return {};
  return mRegisters[index];
}

void VectorUnit::SetRegister(int index, const Quadword& value) {
  if (!Writable(index)) return;
  // Index 32 was refused above, so this covers VI01 to VI15; 0x12345 is kept as 0x2345.
  const bool integer = index > kIntegerRegisters && index < kIntegerRegisters + 16;
  mRegisters[index] = integer ? Quadword{{value.word[0] & 0xFFFF}} : value;
}

void VectorUnit::TBit() {
  if (mTBitInterrupt) Raise(Interrupt::Vu1);
}

// Only the start wraps: -1 becomes 1023, and the packet must end before data memory does.
void VectorUnit::Kick(int address) { Kick(Data().subspan(address & (kDataSize - 1))); }

void VectorUnit::Kick(std::span<const Quadword> packet) {
  // By the time the missing end shows, the whole span has been fed.
  if (!GifPath().FeedPacket(BytesOf(packet))) ReportOnce("a packet from the vector unit has no end");
}

void VectorUnit::Start(int entry, int top) {
  ContinueAt(entry);
  Run(top, false);
}

void VectorUnit::Continue(int top) { Run(top, true); }

void VectorUnit::Run(int top, bool continued) {
  const Slot* slot = SlotOf(mProgram[mEntry]);
  // Top and the continued flag keep their values when nothing runs, though Start has already
  // changed the entry.
  if (!slot) return ReportOnce("no microprogram at address %d", mEntry);
  mTop = top;
  mContinued = continued;
  mRegisters[static_cast<int>(Control::Tpc)] = Quadword{{static_cast<uint32_t>(mEntry)}};
  // Defining more leaves the slots where they are.
  const Slot* outer = std::exchange(mRunning, slot);
  slot->routine(*this);
  // A routine may start another, so the outer slot is put back rather than null.
  mRunning = outer;
  if (!mRunning) mWithdrawnWhileRunning = nullptr;
}

}  // namespace host::gfx
