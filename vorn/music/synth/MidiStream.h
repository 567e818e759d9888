#pragma once

#include "host/modules/synth/Midi.h"
#include "vorn/music/synth/SoundRpc.h"

/// Gathers MIDI messages and ships them to the sound service in blocks.
class MidiStream {
 public:
  explicit MidiStream(host::IopAddress area);

  /// Drops a program or a bank that is the one last sent on its channel.
  void Put(uint8_t status, uint8_t data1, uint8_t data2);
  void Ship();

 private:
  void Append(uint8_t status, uint8_t data1, uint8_t data2);

  host::IopAddress mArea;
  int mSlot = 0;
  sreq::MidiBlock mBlock;
  std::array<std::optional<uint8_t>, host::midi::kChannels> mPrograms, mBanks;
};
