#pragma once

// What packets are made of. DMA tags chain pieces of memory, VIF codes feed the vector unit, and GIF tags say which
// registers the data behind them goes to.

#include <initializer_list>
#include <span>

#include "host/gfx/Quadword.h"
#include "host/gfx/Registers.h"

namespace host::gfx {

enum class GifMode : uint8_t {
  Packed,   ///< a quadword a register
  RegList,  ///< 64 bits a register
  Image,    ///< nloop quadwords of the current upload
};

struct GifTag {
  static constexpr int kMaxLoops = 0x7FFF;

  int nloop = 0;
  bool eop = false;  ///< the packet ends with this tag's data
  bool pre = false;  ///< packed mode: `prim` is written to PRIM first
  uint64_t prim = 0;
  GifMode flg{};
  int nreg = 0;  ///< 0 means 16
  uint64_t regs = 0;

  /// A tag whose loop is the given registers, which must be below 0x10.
  static constexpr GifTag Of(GifMode mode, std::initializer_list<Reg> registers, int nloop = 0, bool eop = false) {
    GifTag tag{.nloop = nloop, .eop = eop, .flg = mode};
    for (const Reg reg : registers) tag.regs |= static_cast<uint64_t>(reg) << 4 * tag.nreg++;
    return tag;
  }
  /// A tag for `count` quadwords made by AddressData.
  static constexpr GifTag Writes(int count = 0, bool eop = false) {
    return Of(GifMode::Packed, {Reg::AddressData}, count, eop);
  }
  static constexpr GifTag Image(int quadwords, bool eop = false) {
    return {.nloop = quadwords, .eop = eop, .flg = GifMode::Image};
  }
  constexpr GifTag WithPrim(Prim value) const {
    GifTag tag = *this;
    tag.pre = true;
    tag.prim = Pack(value);
    return tag;
  }

  constexpr int RegisterCount() const { return nreg ? nreg : 16; }
  constexpr Reg Register(int index) const { return static_cast<Reg>(regs >> 4 * index & 0xF); }

  constexpr Quadword Encode() const { return Quadword::OfHalves(Pack(*this), regs); }
  static constexpr GifTag Decode(const Quadword& quadword) {
    GifTag tag = Unpack<GifTag>(quadword.Low());
    tag.regs = quadword.High();
    return tag;
  }
  constexpr void Layout(auto field) {
    field(nloop, 0, 15), field(eop, 15, 1), field(pre, 46, 1), field(prim, 47, 11), field(flg, 58, 2),
        field(nreg, 60, 4);
  }
};

// The quadwords of packed mode.

constexpr Quadword AddressData(Reg reg, uint64_t value) {
  return Quadword::OfHalves(value, static_cast<uint64_t>(reg));
}
constexpr Quadword AddressData(Reg reg, BitFields auto value) { return AddressData(reg, Pack(value)); }
/// Q takes effect with the next packed colour.
constexpr Quadword PackedSt(float s, float t, float q) { return Quadword::OfFloats(s, t, q, 0); }
constexpr Quadword PackedRgba(int r, int g, int b, int a) { return Quadword::OfInts(r, g, b, a); }
constexpr Quadword PackedXyz(int x, int y, int z) { return Quadword::OfInts(x, y, z, 0); }
/// Depth and fog lie four bits up, so that all four words can be converted to sixteenths alike.
constexpr Quadword PackedXyzf(int x, int y, int z, int fog) { return Quadword::OfInts(x, y, z << 4, fog << 4); }
/// In the fourth word of a packed position: the vertex joins the strip, but nothing is drawn.
inline constexpr uint32_t kPackedNoDraw = 0x8000;

/// An address as DMA tags and channel registers hold it: bit 31 stands for the scratchpad.
constexpr uint32_t ToDmaAddress(EeAddress address) {
  const uint32_t offset = address.value & 0x0FFF'FFFF;
  return address.value - offset == kScratchpad.value ? offset | 0x8000'0000 : offset;
}
constexpr EeAddress FromDmaAddress(uint32_t address) {
  const uint32_t offset = address & 0x0FFF'FFFF;
  return address >> 31 ? kScratchpad + offset : EeAddress{offset};
}

enum class DmaTagId : uint8_t {
  Refe,  ///< the data is at the address; then the chain ends
  Cnt,   ///< the data follows, and then the next tag
  Next,  ///< the data follows; the next tag is at the address
  Ref,   ///< the data is at the address; the next tag follows
  Refs,  ///< like Ref
  Call,  ///< like Next, to return behind the data; two deep
  Ret,   ///< the data follows; returns, or ends the chain when nothing was called
  End,   ///< the data follows; then the chain ends
};

struct DmaTag {
  DmaTagId id{};
  int qwc = 0;           ///< quadwords of data
  uint32_t address = 0;  ///< see ToDmaAddress
  bool irq = false;
  int pce = 0;

  /// The two VIF codes reach the VIF when the chain is sent with tag transfer.
  constexpr Quadword Encode(uint32_t firstCode = 0, uint32_t secondCode = 0) const {
    return Quadword::OfHalves(Pack(*this), firstCode | uint64_t{secondCode} << 32);
  }
  constexpr void Layout(auto field) {
    field(qwc, 0, 16), field(pce, 26, 2), field(id, 28, 3), field(irq, 31, 1), field(address, 32, 32);
  }
};

/// VIF codes are words; a code's data follows it, rounded up to whole words.
namespace vif {

enum class Command : uint8_t {
  Nop = 0x00,
  StCycl = 0x01,
  Offset = 0x02,
  Base = 0x03,
  MskPath3 = 0x06,
  FlushE = 0x10,
  Flush = 0x11,
  FlushA = 0x13,
  MsCal = 0x14,
  MsCalF = 0x15,
  MsCnt = 0x17,
  StMask = 0x20,
  StRow = 0x30,
  StCol = 0x31,
  Mpg = 0x4A,
  Direct = 0x50,
  Unpack = 0x60,  ///< plus a Format, plus kMaskedUnpack
};
inline constexpr int kMaskedUnpack = 0x10;

/// Fields an element (bits 2 and 3, less one) and their size. S fills all four fields; V2 and V3 leave the others.
enum class Format : uint8_t { S_8 = 0x2, V2_32 = 0x4, V2_16 = 0x5, V3_16 = 0x9, V4_32 = 0xC };

struct UnpackOptions {
  bool relative = false;  ///< the address counts from the current half of the double buffer
  bool isUnsigned = false;
  bool masked = false;  ///< by StMask: two bits a field choose data, the row, the column or no write
};
inline constexpr int kRelativeUnpack = 0x8000;
inline constexpr int kUnsignedUnpack = 0x4000;

constexpr uint32_t Code(Command command, int immediate = 0, int count = 0) {
  return static_cast<uint32_t>(command) << 24 | (count & 0xFF) << 16 | (immediate & 0xFFFF);
}

inline constexpr uint32_t kNop = Code(Command::Nop);
inline constexpr uint32_t kFlushE = Code(Command::FlushE);
inline constexpr uint32_t kFlush = Code(Command::Flush);
inline constexpr uint32_t kFlushA = Code(Command::FlushA);
inline constexpr uint32_t kMsCnt = Code(Command::MsCnt);
inline constexpr uint32_t kStMask = Code(Command::StMask);  ///< one word follows
inline constexpr uint32_t kStRow = Code(Command::StRow);    ///< four words follow
inline constexpr uint32_t kStCol = Code(Command::StCol);    ///< four words follow

/// Unpacking writes `written` quadwords out of every `cycle`, and skips the rest.
constexpr uint32_t StCycl(int cycle, int written) { return Code(Command::StCycl, cycle | written << 8); }
constexpr uint32_t Base(int address) { return Code(Command::Base, address); }
/// The second half of the double buffer lies this far behind the first, which becomes the current one.
constexpr uint32_t Offset(int quadwords) { return Code(Command::Offset, quadwords); }
constexpr uint32_t MsCal(int entry) { return Code(Command::MsCal, entry); }
constexpr uint32_t MsCalF(int entry) { return Code(Command::MsCalF, entry); }
/// 1 to 256 instructions of 64 bits follow: see VectorUnit::Define.
constexpr uint32_t Mpg(int count, int address) { return Code(Command::Mpg, address, count); }
/// GIF data follows.
constexpr uint32_t Direct(int quadwords) { return Code(Command::Direct, quadwords); }
/// 1 to 256 elements follow.
constexpr uint32_t Unpack(Format format, int count, int address, UnpackOptions options = {}) {
  const int command =
      static_cast<int>(Command::Unpack) | static_cast<int>(format) | (options.masked ? kMaskedUnpack : 0);
  const int flags = (options.relative ? kRelativeUnpack : 0) | (options.isUnsigned ? kUnsignedUnpack : 0);
  return Code(static_cast<Command>(command), address | flags, count);
}

}  // namespace vif

/// Writes a packet into memory that the caller owns, and counts for its tags. Running out of room halts.
///
///     PacketWriter packet(QuadwordsAt(kScratchpad, 16));
///     packet.OpenGif(GifTag::Writes()).Set(Reg::Alpha_1, kBlendOver).CloseGif();
///     SendNormal(Channel::Gif, kScratchpad, packet.Size());
class PacketWriter {
 public:
  explicit PacketWriter(std::span<Quadword> memory) : mMemory(memory) {}

  PacketWriter& Add(const Quadword& quadword);
  PacketWriter& Add(std::span<const Quadword> quadwords);
  /// One register write under a GifTag::Writes.
  PacketWriter& Set(Reg reg, auto value) { return Add(AddressData(reg, value)); }
  /// One value of a register list. Whatever else is added next begins a new quadword.
  PacketWriter& List(uint64_t value);
  PacketWriter& List(BitFields auto value) { return List(Pack(value)); }

  PacketWriter& OpenGif(const GifTag& tag);
  /// Sets the open tag's loop count from what was added since.
  PacketWriter& CloseGif(bool endOfPacket = true);

  /// Begins a tag whose data follows it.
  PacketWriter& OpenDma(DmaTagId id, uint32_t firstCode = 0, uint32_t secondCode = 0, EeAddress target = {});
  PacketWriter& CloseDma();
  PacketWriter& Ref(EeAddress data, int quadwords, uint32_t firstCode = 0, uint32_t secondCode = 0);

  /// Quadwords written so far.
  size_t Size() const { return mSize; }
  std::span<Quadword> Written() const { return mMemory.first(mSize); }

 private:
  std::span<Quadword> mMemory;
  size_t mSize = 0;
  bool mHalfFilled = false;
  size_t mGifTag = 0;
  size_t mDmaTag = 0;
};

}  // namespace host::gfx
