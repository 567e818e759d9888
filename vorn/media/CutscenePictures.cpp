/*
 * Builds the GIF packets that put a picture on the screen, and runs the queue and the interrupt
 * handlers that send them. The packets are written once, when the picture size is known; they
 * refer to the slots' memory by address, so showing a picture only means sending a chain. A slot
 * goes from Decoded to FirstFieldShown to Free in the vertical blank, but it counts as occupied
 * until the GIF handler calls Release. The decode thread therefore cannot write into a picture
 * that is still to be drawn.
 */
#include "vorn/media/CutscenePictures.h"

#include "host/gfx/Dma.h"
#include "host/gfx/Graphics.h"
#include "host/gfx/Packet.h"
#include "host/kernel/Interrupts.h"
#include "host/movie/Macroblock.h"

namespace {

using host::gfx::AddressData;
using host::gfx::DmaTag;
using host::gfx::DmaTagId;
using host::gfx::GifTag;
using host::gfx::Quadword;
using host::gfx::Reg;

constexpr int kFieldWidth = 640, kFieldHeight = 240;
/// Where pictures are uploaded: 768 pixels wide, behind both display buffers.
constexpr int kTextureBlock = 0x1800;
// In units of 64 pixels: 12 * 64 = 768, which holds the widest picture of 720.
constexpr int kTextureWidthUnits = 12;
// 2^10 = 1024 texels each way, the smallest power of two that covers a width of 720.
constexpr int kTextureSideLog2 = 10;
/// Bilinear both ways.
constexpr uint64_t kBilinear = 0x60;

/// A textured sprite with UV coordinates.
constexpr uint64_t kTexturedSprite = 0x116;
/// The top-left corner of a field, in sixteenths, under the centred drawing offset; half a texel in.
constexpr int kLeft = 0x6C00, kTop = 0x7880, kHalfTexel = 8;
constexpr int kSixteenths = 16;

constexpr int kSide = host::movie::kMacroblockSide;
constexpr int kMacroblockQuadwords = host::movie::kRgbaMacroblockBytes / host::gfx::kQuadwordSize;
/// Tag and set-up; per macroblock a tag, four quadwords and a reference; the draw's tag and nine quadwords.
constexpr size_t kHeadQuadwords = 4, kMacroblockPacketQuadwords = 6, kDrawQuadwords = 10;
// With macroblocks of 16 pixels this is 45 * 30 = 1350, so a packet buffer takes 4 + 1350 * 6 + 10
// = 8114 quadwords.
constexpr int kMaxMacroblocks = CutscenePictureQueue::kMaxWidth / kSide * (CutscenePictureQueue::kMaxHeight / kSide);
constexpr size_t kUploadQuadwords = kHeadQuadwords + kMaxMacroblocks * kMacroblockPacketQuadwords + kDrawQuadwords;

uint64_t Bits(auto fields) { return host::gfx::Pack(fields); }

}  // namespace

/// Writes the packet into `out` and returns the quadwords used.
size_t CutsceneBuildPicturePacket(std::span<Quadword> out, host::EeAddress picture, bool drawOnly, int width,
                                  int height) {
  size_t at = 0;
  // The end of `out` is not checked here; the caller provides room for the largest packet.
  const auto put = [&](const Quadword& quadword) { out[at++] = quadword; };
  if (!drawOnly) {
    put(DmaTag{.id = DmaTagId::Cnt, .qwc = kHeadQuadwords - 1}.Encode());
    put(GifTag::Writes(2).Encode());
    put(AddressData(Reg::BitBltBuf, host::gfx::BitBltBuf{.dbp = kTextureBlock, .dbw = kTextureWidthUnits}));
    put(AddressData(Reg::TrxReg, host::gfx::TrxReg{.rrw = kSide, .rrh = kSide}));
    uint32_t macroblock = host::gfx::ToDmaAddress(picture);
    // Column by column: the macroblocks lie in memory from top to bottom, then left to right. In a
    // picture 480 high, macroblock 30 is therefore the top of the second column.
    for (int x = 0; x < width / kSide; ++x) {
      for (int y = 0; y < height / kSide; ++y) {
        // The two DMA tags around the transfer's set-up are not counted in it.
        put(DmaTag{.id = DmaTagId::Cnt, .qwc = kMacroblockPacketQuadwords - 2}.Encode());
        put(GifTag::Writes(2).Encode());
        put(AddressData(Reg::TrxPos, host::gfx::TrxPos{.dsax = x * kSide, .dsay = y * kSide}));
        // Writing the direction starts the transfer, so the buffer, size and position have to be
        // set before it.
        put(AddressData(Reg::TrxDir, 0));
        put(GifTag::Image(kMacroblockQuadwords).Encode());
        // The pixels are fetched from the slot when the chain is sent, so the same packet serves
        // each new picture decoded there.
        put(DmaTag{.id = DmaTagId::Ref, .qwc = kMacroblockQuadwords, .address = macroblock}.Encode());
        macroblock += host::movie::kRgbaMacroblockBytes;
      }
    }
  }
  put(DmaTag{.id = DmaTagId::End, .qwc = kDrawQuadwords - 1}.Encode());
  put(GifTag::Writes(8, true).Encode());
  // The texture cache may still hold texels of the previous picture at the same address.
  put(AddressData(Reg::TexFlush, 0));
  put(AddressData(Reg::Tex1_1, kBilinear));
  put(AddressData(Reg::Tex0_1, host::gfx::Tex0{.tbp0 = kTextureBlock,
                                               .tbw = kTextureWidthUnits,
                                               .tw = kTextureSideLog2,
                                               .th = kTextureSideLog2,
                                               .tfx = host::gfx::TexFunction::Decal}));
  put(AddressData(Reg::Prim, kTexturedSprite));
  // Each UV goes before its Xyz2, because writing Xyz2 completes a vertex with the current UV; the
  // second one draws the sprite.
  put(AddressData(Reg::Uv, host::gfx::Uv{.u = kHalfTexel, .v = kHalfTexel}));
  // 0x6C00 / 16 = 1728 = 2048 - 320 and 0x7880 / 16 = 1928 = 2048 - 120, so the field is centred
  // on 2048.
  put(AddressData(Reg::Xyz2, host::gfx::Xyz{.x = kLeft, .y = kTop}));
  put(AddressData(Reg::Uv,
                  host::gfx::Uv{.u = kHalfTexel + kSixteenths * width, .v = kHalfTexel + kSixteenths * height}));
  put(AddressData(Reg::Xyz2,
                  host::gfx::Xyz{.x = kLeft + kSixteenths * kFieldWidth, .y = kTop + kSixteenths * kFieldHeight}));
  return at;
}

bool CutscenePictureQueue::Create() {
  for (int slot = 0; slot < kSlots; ++slot) {
    mPictures[slot] = host::EeBuffer(kPictureBytes);
    for (host::EeBuffer& packet : mPackets[slot]) packet = host::EeBuffer(kUploadQuadwords * host::gfx::kQuadwordSize);
    if (!mPictures[slot] || !mPackets[slot][0] || !mPackets[slot][1]) return false;
  }
  mStates.fill(SlotState::Free);
  Reset();
  return true;
}

// Does not claim the slot: until Commit is called, the next call hands out the same one again.
host::ByteSpan CutscenePictureQueue::GetFree() { return IsFull() ? host::ByteSpan() : mPictures[mWrite].Span(); }

void CutscenePictureQueue::Commit() {
  // The handlers read the state, the count and the write index, and Release lowers the count from
  // an interrupt. Oldest combines two of them: after two commits mWrite is 0 and mCount 2, which
  // gives slot (0 - 2 + 2) % 2 = 0.
  host::InterruptLock lock;
  mStates[mWrite] = SlotState::Decoded;
  ++mCount;
  mWrite = (mWrite + 1) % kSlots;
}

bool CutscenePictureQueue::BuildPackets(int width, int height) {
  // The limits keep the packet within kUploadQuadwords.
  if (width <= 0 || height <= 0 || width > kMaxWidth || height > kMaxHeight) return false;
  for (int slot = 0; slot < kSlots; ++slot) {
    // The flag is also the index of the packet: 0 uploads and draws, 1 only draws.
    for (int drawOnly = 0; drawOnly < 2; ++drawOnly) {
      const host::EeBuffer& packet = mPackets[slot][drawOnly];
      CutsceneBuildPicturePacket(host::gfx::QuadwordsAt(packet.Start(), kUploadQuadwords), mPictures[slot].Start(),
                                 drawOnly, width, height);
    }
  }
  return true;
}

// mCentreY keeps the original offset, so that the handler's half-line shift is computed afresh for
// each field and never adds up.
CutsceneDisplay::CutsceneDisplay()
    : mBuffers(host::gfx::Scan::InterlacedFrame, {.width = kFieldWidth, .height = kFieldHeight}),
      mCentreY(mBuffers.draw[0].xyoffset.ofy) {}

void CutsceneDisplay::ClearScreen(uint8_t red, uint8_t green, uint8_t blue, int width, int height) {
  // One fill from the start of frame memory over both field buffers and the texture area behind them, so that no
  // earlier contents reach the edge of a picture through the filter.
  constexpr int kPageRows = 32, kRowUnit = 64;
  // Rounds up to whole pages: 480 rows give 15 and 240 give 8, so the fill is 64 * 23 = 1472 rows
  // high.
  const auto pages = [](int rows) { return (rows + kPageRows - 1) / kPageRows; };
  host::gfx::DrawEnvironment whole =
      host::gfx::DrawEnvironment::Default({.width = width, .height = kRowUnit * (pages(height) + pages(height / 2))});
  whole.xyoffset = {};
  whole.Put();
  const std::array fill = whole.ClearWrites({.r = red, .g = green, .b = blue, .a = 0});
  host::gfx::SendToGif(std::array{GifTag::Writes(static_cast<int>(fill.size()), true).Encode()});
  host::gfx::SendToGif(fill);
  // The fill left its own drawing environment set, so that of field 0 is put back.
  mBuffers.draw[0].Put();
  mBuffers.Show(0);
}

void CutsceneDisplay::StartDisplay() {
  while (host::WaitVBlank() != 0) {
  }
  mDisplaying = true;
}

void CutsceneDisplay::VBlankHandler(CutscenePictureQueue& queue) {
  const int field = host::CurrentField();
  const int slot = queue.Oldest();
  // The slot is -1 when the queue is empty and must not reach State.
  if (!mDisplaying || slot < 0) return;
  // Even fields sit half a line lower on the screen, so their picture is drawn half a line higher.
  mBuffers.draw[field].xyoffset.ofy = mCentreY + (field == 0 ? kSixteenths / 2 : 0);
  SlotState& state = queue.State(slot);
  // A picture starts only on field 0 and ends only on field 1. One that is committed too late for
  // field 0 waits for the next, and nothing is sent meanwhile.
  if (field == 0 && state == SlotState::Decoded) {
    mBuffers.Show(0);
    mBuffers.draw[0].Put();
    host::gfx::SendChain(host::gfx::Channel::Gif, queue.FirstFieldPacket(slot));
    state = SlotState::FirstFieldShown;
  } else if (field == 1 && state == SlotState::FirstFieldShown) {
    mBuffers.Show(1);
    mBuffers.draw[1].Put();
    host::gfx::SendChain(host::gfx::Channel::Gif, queue.SecondFieldPacket(slot));
    // The chain is still being sent here, so only the state changes; the count follows when the
    // transfer ends.
    state = SlotState::Free;
    mReleasePending = true;
  }
}

void CutsceneDisplay::GifDmaHandler(CutscenePictureQueue& queue) {
  // The flag tells the end of a second field's send from that of other GIF transfers, which must
  // not release a slot.
  if (std::exchange(mReleasePending, false)) queue.Release();
}
