/*
 * Builds packets in memory of fixed size. Opening a tag notes its index and adds it unfinished;
 * closing it counts the quadwords added since and writes the tag again. GIF and DMA tags have
 * separate indices, so a GIF packet can lie inside a DMA tag's data, but two tags of one kind
 * cannot nest.
 */
#include "host/gfx/Packet.h"

#include "host/kernel/System.h"

namespace host::gfx {

PacketWriter& PacketWriter::Add(const Quadword& quadword) {
  if (mSize == mMemory.size()) Halt("A graphics packet has outgrown its memory");
  mMemory[mSize++] = quadword;
  mHalfFilled = false;
  return *this;
}

PacketWriter& PacketWriter::Add(std::span<const Quadword> quadwords) {
  for (const Quadword& quadword : quadwords) Add(quadword);
  return *this;
}

PacketWriter& PacketWriter::List(uint64_t value) {
  const bool second = mHalfFilled;
  if (second) {
    // The second value fills the upper half of the quadword that the first one added, so it needs
    // no room.
    mMemory[mSize - 1] = Quadword::OfHalves(mMemory[mSize - 1].Low(), value);
  } else {
    Add(Quadword::OfHalves(value, 0));
  }
  mHalfFilled = !second;
  return *this;
}

PacketWriter& PacketWriter::OpenGif(const GifTag& tag) {
  mGifTag = mSize;
  return Add(tag.Encode());
}

PacketWriter& PacketWriter::CloseGif(bool endOfPacket) {
  GifTag tag = GifTag::Decode(mMemory[mGifTag]);
  const int quadwords = static_cast<int>(mSize - mGifTag - 1);
  // Three quadwords with the last half filled hold 2 * 3 - 1 = 5 values, which is one loop of five
  // registers. The division below drops a remainder, so the values must make up whole loops.
  const int values = tag.flg == GifMode::RegList ? 2 * quadwords - mHalfFilled : quadwords;
  tag.nloop = tag.flg == GifMode::Image ? quadwords : values / tag.RegisterCount();
  if (tag.nloop > GifTag::kMaxLoops) Halt("A GIF tag has too many loops");
  tag.eop = endOfPacket;
  mMemory[mGifTag] = tag.Encode();
  mHalfFilled = false;
  return *this;
}

PacketWriter& PacketWriter::OpenDma(DmaTagId id, uint32_t firstCode, uint32_t secondCode, EeAddress target) {
  mDmaTag = mSize;
  return Add(DmaTag{.id = id, .address = ToDmaAddress(target)}.Encode(firstCode, secondCode));
}

PacketWriter& PacketWriter::CloseDma() {
  Quadword& quadword = mMemory[mDmaTag];
  auto tag = Unpack<DmaTag>(quadword.Low());
  tag.qwc = static_cast<int>(mSize - mDmaTag - 1);
  if (tag.qwc > UINT16_MAX) Halt("A DMA tag has too much data");
  // Keeps the two codes that OpenDma put in the upper half.
  quadword = Quadword::OfHalves(Pack(tag), quadword.High());
  return *this;
}

PacketWriter& PacketWriter::Ref(EeAddress data, int quadwords, uint32_t firstCode, uint32_t secondCode) {
  return Add(DmaTag{DmaTagId::Ref, quadwords, ToDmaAddress(data)}.Encode(firstCode, secondCode));
}

}  // namespace host::gfx
