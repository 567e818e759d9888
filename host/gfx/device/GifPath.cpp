/*
 * Turns a stream of GIF packets into register writes and image transfers on the Gs. Feed and
 * FeedPacket hand the data to Step, which takes either one tag or some of the data that the tag
 * announced. The tag, the remaining count, the register index and Q live on between calls, so a
 * packet may be split at a quadword boundary.
 */
#include "host/gfx/device/GifPath.h"

#include <cstring>

#include "host/gfx/device/Gs.h"

namespace host::gfx {
namespace {

Quadword TakeQuadword(ByteView& data) {
  Quadword quadword;
  std::memcpy(quadword.word, data.data(), kQuadwordSize);
  data = data.subspan(kQuadwordSize);
  return quadword;
}

}  // namespace

void GifPath::Feed(ByteView data) {
  Gs& gs = GetGs();
  while (data.size() >= kQuadwordSize) data = Step(gs, data);
}

bool GifPath::FeedPacket(ByteView data) {
  Gs& gs = GetGs();
  while (data.size() >= kQuadwordSize) {
    data = Step(gs, data);
    // Tested after a tag too, so an end tag with no data finishes the packet; whatever follows is
    // left unread.
    if (mRemaining == 0 && mTag.eop) return true;
  }
  return false;
}

ByteView GifPath::Step(Gs& gs, ByteView data) {
  if (mRemaining == 0) {
    BeginTag(gs, TakeQuadword(data));
  } else if (mTag.flg == GifMode::Packed) {
    while (mRemaining > 0 && data.size() >= kQuadwordSize) WritePacked(gs, NextRegister(), TakeQuadword(data));
  } else if (mTag.flg == GifMode::RegList) {
    const Quadword values = TakeQuadword(data);
    gs.Write(NextRegister(), values.Low());
    // An odd count leaves the last high half as padding: 3 values take 2 quadwords.
    if (mRemaining > 0) gs.Write(NextRegister(), values.High());
  } else {
    const size_t count = std::min(mRemaining, data.size() / kQuadwordSize);
    gs.WriteImage(data.first(count * kQuadwordSize));
    mRemaining -= count;
    data = data.subspan(count * kQuadwordSize);
  }
  return data;
}

void GifPath::BeginTag(Gs& gs, const Quadword& quadword) {
  mTag = GifTag::Decode(quadword);
  // Counts values, except in image mode, where it counts quadwords: 4 loops of 3 registers make
  // 12, which fill 12 packed quadwords or 6 in a register list.
  mRemaining = mTag.nloop * (mTag.flg < GifMode::Image ? mTag.RegisterCount() : 1);
  mRegisterIndex = 0;
  mQ = 1;
  if (mTag.pre && mTag.flg == GifMode::Packed && mTag.nloop > 0) gs.Write(Reg::Prim, mTag.prim);
}

// This and WritePacked run for every quadword of packed data.
[[gnu::always_inline]] inline Reg GifPath::NextRegister() {
  const Reg reg = mTag.Register(mRegisterIndex);
  if (++mRegisterIndex == mTag.RegisterCount()) mRegisterIndex = 0;
  --mRemaining;
  return reg;
}

[[gnu::always_inline]] inline void GifPath::WritePacked(Gs& gs, Reg reg, const Quadword& data) {
  const bool draws = !(data.word[3] & kPackedNoDraw);
  switch (reg) {
    case Reg::Rgbaq:
      return gs.Write(reg, Pack(Rgbaq{data.Int(0), data.Int(1), data.Int(2), data.Int(3), mQ}));
    case Reg::St:
      // Held for the next Rgbaq, so St must come before the colour for its Q to count.
      mQ = data.Float(2);
      return gs.Write(reg, data.Low());
    case Reg::Uv:
      return gs.Write(reg, Pack(Uv{data.Int(0), data.Int(1)}));
    case Reg::Xyzf2:
      // Depth and fog sit four bits up in their words: 0x120 in word 2 is a depth of 0x12.
      return gs.Write(draws ? reg : Reg::Xyzf3,
                      Pack(Xyzf{data.Int(0), data.Int(1), data.word[2] >> 4, data.Int(3) >> 4}));
    case Reg::Xyz2:
      return gs.Write(draws ? reg : Reg::Xyz3, Pack(Xyz{data.Int(0), data.Int(1), data.word[2]}));
    case Reg::AddressData:
      return gs.Write(static_cast<Reg>(data.word[2] & 0xFF), data.Low());
    default:
      return gs.Write(reg, data.Low());
  }
}

}  // namespace host::gfx
