#pragma once

#include <array>
#include <deque>
#include <functional>
#include <span>
#include <vector>

#include "host/gfx/Quadword.h"
#include "host/gfx/VectorMath.h"

namespace host::gfx {

/// The vector unit behind the VIF. Its microprograms are C++ routines, chosen by entry address, which run to their
/// end inside the VIF code that starts them. Routines, data memory and registers survive a reset of the paths.
class VectorUnit {
 public:
  static constexpr int kDataSize = 1024;
  static constexpr int kProgramSize = 2048;

  /// The registers by their index in the map through which the other vector unit reads them: VF00 to VF31, then
  /// VI00 to VI15, then the control registers. 51, 56 and 57 are unused and read 0.
  static constexpr int kFloatRegisters = 0;
  static constexpr int kIntegerRegisters = 32;
  enum class Control : int { Status = 48, Mac = 49, Clip = 50, R = 52, I = 53, Q = 54, P = 55, Tpc = 58 };
  static constexpr int kRegisterCount = 59;

  /// Keeps in its own captures whatever it needs from one start to the next.
  using Routine = std::function<void(VectorUnit&)>;
  /// What a routine touches: the unit alone, and what it draws, or anything, such as a program's own state. Only a
  /// unit whose routines all keep to themselves runs on the paths' own thread.
  enum class Reach : bool { Unit, Anything };

  /// Makes `routine` what a start at `entry` runs.
  void Load(int entry, Routine routine, Reach reach = Reach::Anything);
  /// For programs that travel in packets: the instruction word that stands for `routine` wherever an MPG code puts it.
  /// A word stays unique to its routine, even once withdrawn, and to this unit.
  uint64_t Define(Routine routine, Reach reach = Reach::Anything);
  /// Lets go of the routine that `word` stands for, so that a program that comes and goes does not make the unit grow.
  /// Its word, wherever it is still stored, runs nothing from then on. A word that stands for nothing is ignored.
  void Withdraw(uint64_t word);
  /// How many routines are defined and not withdrawn.
  size_t RoutineCount() const { return mRoutineCount; }
  /// Whether a routine that may touch more than the unit has been loaded or defined since the unit was made.
  bool RoutinesReachOut() const { return mReachesOut; }

  /// The value of register `index`; all zero outside the map. VF00 always holds (0, 0, 0, 1), VI00 0, an integer
  /// register its 16 bits in the first word, TPC the entry at which the last routine started.
  Quadword Register(int index) const;
  /// For routines that keep their state where a debugger looks. Writes to VF00, VI00, TPC and unused indexes are
  /// ignored, and an integer register keeps the low 16 bits of the first word.
  void SetRegister(int index, const Quadword& value);
  void SetRegister(Control control, const Quadword& value) { SetRegister(static_cast<int>(control), value); }

  /// Addresses wrap, so none is out of range.
  Quadword& operator[](int address) { return mData[address & (kDataSize - 1)]; }
  std::span<Quadword, kDataSize> Data() { return mData; }

  // For a running routine.

  /// The half of the double buffer that was filled for this start.
  int Top() const { return mTop; }
  /// True when a continue code started it. That runs the routine that ran last, unless it called ContinueAt.
  bool Continued() const { return mContinued; }
  void ContinueAt(int entry) { mEntry = entry & (kProgramSize - 1); }
  /// Draws the GIF packet at an address of data memory, up to its end-of-packet tag.
  void Kick(int address);
  /// Likewise, from the routine's own memory.
  void Kick(std::span<const Quadword> packet);
  /// An instruction's T bit: raises Interrupt::Vu1 while that interrupt is enabled.
  void TBit();

  /// The T-bit interrupt, off at reset.
  void EnableTBitInterrupt(bool enabled) { mTBitInterrupt = enabled; }
  bool TBitInterruptEnabled() const { return mTBitInterrupt; }

  // For the VIF.

  void StoreInstruction(int address, uint64_t word) { mProgram[address & (kProgramSize - 1)] = word; }
  void Start(int entry, int top);
  void Continue(int top);

 private:
  void Run(int top, bool continued);

  std::array<Quadword, kDataSize> mData{};
  std::array<uint64_t, kProgramSize> mProgram{};
  std::array<Quadword, kRegisterCount> mRegisters{};
  struct Slot {
    Routine routine;
    /// The high half of the word that stands for the routine in it.
    uint32_t generation = 0;
  };
  /// The slot of a word, or null when the word stands for nothing.
  const Slot* SlotOf(uint64_t word) const;

  std::deque<Slot> mSlots;
  std::vector<uint32_t> mFreeSlots;
  size_t mRoutineCount = 0;
  const Slot* mRunning = nullptr;
  Routine mWithdrawnWhileRunning;
  int mEntry = 0;
  int mTop = 0;
  bool mContinued = false;
  bool mTBitInterrupt = false;
  bool mReachesOut = false;
};

VectorUnit& GetVectorUnit();

/// The four quadwords of the unit's data memory from `address` on, as the rows of a matrix.
Matrix MatrixAt(VectorUnit& unit, int address);

}  // namespace host::gfx
