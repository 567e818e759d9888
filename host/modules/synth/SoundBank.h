#pragma once

#include <optional>
#include <vector>

#include "host/base/Bytes.h"
#include "host/sound/Envelope.h"

namespace host {

/// One sample, and the keys of one program that play it. Zones that overlap sound together.
struct BankZone {
  uint8_t program = 0;
  uint8_t lowKey = 0;
  uint8_t highKey = 127;
  uint8_t rootKey = 60;  ///< Plays the sample at its own rate.
  uint32_t offset = 0;   ///< Of the sample in the bank's body.
  uint16_t sampleRate = 48000;
  uint8_t volume = 127;
  uint8_t pan = 64;
  Envelope envelope;
  bool ignoresNoteOff = false;
  bool reverb = false;
  uint8_t chokeGroup = 0;  ///< Unless 0, a note ends those of its channel in the same group.

  bool Holds(uint8_t wantedProgram, uint8_t key) const {
    return program == wantedProgram && key >= lowKey && key <= highKey;
  }
};

/// The header of a sound bank. Its body is nothing but ADPCM samples; docs/formats.md has the layout.
/// The header carries its body's length and checksum, and a checksum of its own, so that a reader can tell a damaged
/// or cut bank from a whole one.
struct SoundBank {
  std::vector<BankZone> zones;
  uint32_t bodyBytes = 0;
  uint32_t bodyChecksum = 0;  ///< The Crc32 of the body.

  /// Nothing when the bytes do not begin with a whole, undamaged header. A header knows its size, so more may follow.
  static std::optional<SoundBank> Read(ByteView bytes);
  Bytes Write() const;
  /// Of the written header.
  size_t Size() const;
};

}  // namespace host
