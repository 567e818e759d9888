/*
 * Decodes a stream of VIF codes and carries them out: loading vector unit memory and programs,
 * starting routines and passing data on to the GIF. Feed collects a code and all of its data,
 * whose length DataSize gives, before Execute sees either. Codes such as STCYCL, STMASK, STROW and
 * STCOL only set up how later unpacks write. Relative unpacks fill one half of a double buffer,
 * and starting a routine switches halves.
 */
#include "host/gfx/device/Vif.h"

#include <cstring>

#include "host/gfx/VectorUnit.h"
#include "host/gfx/device/PathsThread.h"
#include "host/gfx/device/Report.h"
#include "host/kernel/Device.h"

namespace host::gfx {
namespace {

using vif::Command;

constexpr size_t kWordSize = 4;
constexpr size_t kInstructionSize = 8;

/// Bit 31 would ask for an interrupt.
Command CommandOf(uint32_t code) { return static_cast<Command>(code >> 24 & 0x7F); }
int Immediate(uint32_t code) { return code & 0xFFFF; }
// A count of 0 stands for 256.
int Count(uint32_t code) { return code >> 16 & 0xFF ? code >> 16 & 0xFF : 256; }

bool IsUnpack(uint32_t code) { return CommandOf(code) >= Command::Unpack; }
int FieldCount(uint32_t unpack) { return (unpack >> 26 & 3) + 1; }
/// In bytes; 0 for the packed-colour format.
int FieldSize(uint32_t unpack) { return 4 >> (unpack >> 24 & 3); }

// A signed byte 0xFF becomes 0xFFFFFFFF, an unsigned one 0xFF. Full words need no extension.
uint32_t ReadField(const uint8_t* field, int size, bool isUnsigned) {
  if (size == 1) return isUnsigned ? *field : static_cast<int8_t>(*field);
  if (size == 2) return isUnsigned ? LoadScalar<uint16_t>(field) : LoadScalar<int16_t>(field);
  return LoadScalar<uint32_t>(field);
}

}  // namespace

Paths& GetPaths() {
  // The console must not see the paths while their thread is still working through them.
  WaitForPaths();
  return Device<Paths>();
}

void Vif::Feed(ByteView data) {
  while (data.size() >= kWordSize) {
    // Zero means that no code is pending. A code stays pending across calls until all its data has
    // come; callers pass whole words, as a shorter tail is not kept.
    if (mAwaited == 0) {
      mCode = LoadScalar<uint32_t>(data.data());
      mAwaited = DataSize(mCode);
      data = data.subspan(kWordSize);
    }
    ByteView piece = data.first(std::min(data.size(), mAwaited - mCollected.size()));
    data = data.subspan(piece.size());
    // Data that arrives whole is executed from the caller's buffer without a copy. Anything less
    // is gathered first; a code without data passes straight through with an empty piece.
    if (piece.size() < mAwaited) {
      mCollected.insert(mCollected.end(), piece.begin(), piece.end());
      if (mCollected.size() < mAwaited) return;
      piece = mCollected;
    }
    Execute(mCode, piece);
    // Cleared only after Execute, because the piece may be a view of mCollected.
    mAwaited = 0;
    mCollected.clear();
  }
}

size_t Vif::DataSize(uint32_t code) {
  // Padded to whole words: three elements of three 16-bit fields take 18 bytes and occupy 20.
  if (IsUnpack(code)) return RoundUp<size_t>(Count(code) * FieldCount(code) * FieldSize(code), kWordSize);
  switch (CommandOf(code)) {
    case Command::StMask:
      return kWordSize;
    case Command::StRow:
    case Command::StCol:
      return kQuadwordSize;
    case Command::Mpg:
      return Count(code) * kInstructionSize;
    case Command::Direct:
      // An immediate of 0 stands for 65536 quadwords.
      return (Immediate(code) ? Immediate(code) : 0x10000) * kQuadwordSize;
    default:
      return 0;
  }
}

void Vif::Execute(uint32_t code, ByteView data) {
  if (IsUnpack(code)) return UnpackData(code, data);
  const int immediate = Immediate(code);
  switch (CommandOf(code)) {
    // Nothing is ever under way, so there is nothing to wait for or to hold back.
    case Command::Nop:
    case Command::FlushE:
    case Command::Flush:
    case Command::FlushA:
    case Command::MskPath3:
      break;
    case Command::StCycl:
      mCycleLength = immediate & 0xFF;
      mWriteLength = immediate >> 8;
      break;
    case Command::Base:
      mBase = immediate;
      break;
    case Command::Offset:
      mOffset = immediate;
      // A new offset starts the double buffer again at its first half.
      mSecondHalf = false;
      break;
    case Command::MsCal:
    case Command::MsCalF:
      // The routine gets the half that was just filled, while later relative unpacks go to the
      // other.
      GetVectorUnit().Start(immediate, SwitchHalves());
      break;
    case Command::MsCnt:
      GetVectorUnit().Continue(SwitchHalves());
      break;
    case Command::StMask:
      mMask = LoadScalar<uint32_t>(data.data());
      break;
    case Command::StRow:
      std::memcpy(mRow.word, data.data(), kQuadwordSize);
      break;
    case Command::StCol:
      std::memcpy(mColumn.word, data.data(), kQuadwordSize);
      break;
    case Command::Mpg:
      for (int i = 0; i < Count(code); ++i)
        GetVectorUnit().StoreInstruction(immediate + i, LoadScalar<uint64_t>(&data[i * kInstructionSize]));
      break;
    case Command::Direct:
      // DataSize has made this a whole number of quadwords, as the path requires.
      mDirect.Feed(data);
      break;
    default:
      ReportOnce("unknown VIF code 0x%02X", static_cast<int>(CommandOf(code)));
  }
}

int Vif::SwitchHalves() {
  // Read before the flip, so that the caller gets the half filled so far.
  const int filled = CurrentHalf();
  mSecondHalf = !mSecondHalf;
  return filled;
}

void Vif::UnpackData(uint32_t code, ByteView data) {
  const int fieldCount = FieldCount(code), fieldSize = FieldSize(code);
  if (fieldSize == 0) return ReportOnce("unknown VIF code 0x%02X", static_cast<int>(CommandOf(code)));
  // From here on writes never outnumber the cycle, so every quadword written has an element in the
  // data.
  if (mWriteLength > mCycleLength || mWriteLength == 0) return ReportOnce("filling VIF writes are not supported");
  const bool masked = code >> 24 & vif::kMaskedUnpack, isUnsigned = code & vif::kUnsignedUnpack;

  VectorUnit& unit = GetVectorUnit();
  // The modulo applies to the immediate alone; the current half's address is added afterwards.
  int address = Immediate(code) % VectorUnit::kDataSize + (code & vif::kRelativeUnpack ? CurrentHalf() : 0);
  const uint8_t* next = data.data();
  for (int left = Count(code), cycle = 0; left > 0; --left, next += fieldCount * fieldSize) {
    Quadword& target = unit[address + cycle];
    // Starting from the old contents means that words for which the format has no field keep their
    // value.
    Quadword element = target;
    // A single field is spread over all four words.
    if (fieldCount == 1) {
      const uint32_t value = ReadField(next, fieldSize, isUnsigned);
      element = {{value, value, value, value}};
    } else if (fieldCount * fieldSize == kQuadwordSize) {
      std::memcpy(element.word, next, kQuadwordSize);
    } else {
      for (int field = 0; field < fieldCount; ++field)
        element.word[field] = ReadField(next + field * fieldSize, fieldSize, isUnsigned);
    }
    target = masked ? Masked(element, target, cycle) : element;
    // After each group of writes the address skips ahead: a cycle length of 4 and a write length
    // of 2 fill quadwords 0, 1, 4, 5, 8 and so on.
    if (++cycle == mWriteLength) {
      cycle = 0;
      address += mCycleLength;
    }
  }
}

Quadword Vif::Masked(Quadword element, const Quadword& old, int cycle) const {
  // The mask covers four lines of a cycle; later writes reuse the fourth.
  const int line = std::min(cycle, 3);
  const auto choose = [&](int field) {
    // Each line has 8 bits, two per field: cycle 1, field 2 reads at bit 12, and cycle 5, field 0
    // at bit 24. The row register is indexed by field, the column register by line.
    const uint32_t choice = mMask >> (8 * line + 2 * field) & 3;
    return choice == 0   ? element.word[field]
           : choice == 1 ? mRow.word[field]
           : choice == 2 ? mColumn.word[line]
                         : old.word[field];
  };
  return {{choose(0), choose(1), choose(2), choose(3)}};
}

}  // namespace host::gfx
