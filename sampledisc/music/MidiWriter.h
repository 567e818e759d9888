#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "host/base/Bytes.h"

namespace sampledisc {

inline constexpr int kBeatTicks = 480;
inline constexpr int kBarTicks = 4 * kBeatTicks;

/// One track of a Standard MIDI File, on one channel. Events may be added in any order of time.
class MidiTrack {
 public:
  explicit MidiTrack(std::string_view name, int channel = 0);

  MidiTrack& Tempo(int beatsPerMinute);
  MidiTrack& Program(int tick, uint8_t program);
  MidiTrack& Control(int tick, uint8_t controller, uint8_t value);
  /// A pitch bend of 14 bits, 8192 for none.
  MidiTrack& Bend(int tick, int value);
  MidiTrack& Note(int tick, int duration, uint8_t key, uint8_t velocity = 100);

  /// The contents of the track's chunk.
  host::Bytes Encode() const;

 private:
  struct Event {
    int tick;
    host::Bytes bytes;
  };

  int mChannel;
  std::vector<Event> mEvents;
};

/// A file of format 1 with `kBeatTicks` to the beat.
host::Bytes WriteMidiFile(std::span<const MidiTrack> tracks);

}  // namespace sampledisc
