#pragma once

// The events of a Standard MIDI File beside its channel messages (host/modules/synth/Midi.h): system exclusive data
// and meta events, which carry a type and a variable-length count of data bytes.

#include <cstddef>
#include <cstdint>

namespace Mid {

/// Status bytes.
inline constexpr uint8_t kSystemExclusive = 0xF0;
inline constexpr uint8_t kEscape = 0xF7;
inline constexpr uint8_t kMeta = 0xFF;

/// Meta event types. Types 1 to 7 carry text.
inline constexpr uint8_t kFirstTextType = 0x01;
inline constexpr uint8_t kTrackNameType = 0x03;
inline constexpr uint8_t kLastTextType = 0x07;
inline constexpr uint8_t kEndOfTrackType = 0x2F;
inline constexpr uint8_t kSetTempoType = 0x51;
/// A tempo's data: microseconds a beat, the highest byte first.
inline constexpr size_t kTempoBytes = 3;

}  // namespace Mid
