#include "host/gfx/VectorUnit.h"

#include <algorithm>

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

uint64_t VectorUnit::Define(Routine routine, Reach reach) {
  mReachesOut |= reach == Reach::Anything;
  mRoutines.push_back(std::move(routine));
  return mRoutines.size();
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
  const bool integer = index > kIntegerRegisters && index < kIntegerRegisters + 16;
  mRegisters[index] = integer ? Quadword{{value.word[0] & 0xFFFF}} : value;
}

void VectorUnit::TBit() {
  if (mTBitInterrupt) Raise(Interrupt::Vu1);
}

void VectorUnit::Kick(int address) { Kick(Data().subspan(address & (kDataSize - 1))); }

void VectorUnit::Kick(std::span<const Quadword> packet) {
  if (!GifPath().FeedPacket(BytesOf(packet))) ReportOnce("a packet from the vector unit has no end");
}

void VectorUnit::Start(int entry, int top) {
  ContinueAt(entry);
  Run(top, false);
}

void VectorUnit::Continue(int top) { Run(top, true); }

void VectorUnit::Run(int top, bool continued) {
  const uint64_t instruction = mProgram[mEntry];
  if (instruction == 0 || instruction > mRoutines.size()) return ReportOnce("no microprogram at address %d", mEntry);
  mTop = top;
  mContinued = continued;
  mRegisters[static_cast<int>(Control::Tpc)] = Quadword{{static_cast<uint32_t>(mEntry)}};
  mRoutines[instruction - 1](*this);
}

}  // namespace host::gfx
