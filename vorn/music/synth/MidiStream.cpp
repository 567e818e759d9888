/*
 * Packs messages into a block, leaving out repeated programs and fine bank numbers, and ships the
 * block when it might not hold another message or when Ship is called.
 */
#include "vorn/music/synth/MidiStream.h"

namespace midi = host::midi;

MidiStream::MidiStream(host::IopAddress area) : mArea(area) { Append(midi::kProgramChange, 0, 0); }

void MidiStream::Put(uint8_t status, uint8_t data1, uint8_t data2) {
  const uint8_t kind = midi::KindOf(status);
  const uint8_t channel = midi::ChannelOf(status);
  // The exchange stores the new value as it compares. An empty entry equals no program, so a
  // channel's first one goes out.
  if (kind == midi::kProgramChange && std::exchange(mPrograms[channel], data1) == data1) return;
  if (kind == midi::kControlChange && data1 == midi::kBankFine && std::exchange(mBanks[channel], data2) == data2)
    return;
  Append(status, data1, data2);
}

void MidiStream::Append(uint8_t status, uint8_t data1, uint8_t data2) {
  constexpr size_t kLongestMessage = 3;
  if (mBlock.count + kLongestMessage > mBlock.bytes.size()) Ship();
  mBlock.bytes[mBlock.count++] = status;
  mBlock.bytes[mBlock.count++] = data1;
  if (midi::HasSecondDataByte(status)) mBlock.bytes[mBlock.count++] = data2;
}

void MidiStream::Ship() {
  if (mBlock.count == 0) return;
  if (mArea) {
    SoundRpc::DmaToIop(mArea + mSlot * sreq::MidiBlock::kSize,
                       SoundRpc::BytesOf(mBlock).first(sreq::MidiBlock::kHeaderSize + mBlock.count));
  }
  // Blocks alternate between two slots, so one does not overwrite the block just before it.
  mSlot ^= 1;
  mBlock.count = 0;
}
