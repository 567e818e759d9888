/*
 * Names the bytes of MIDI channel messages and splits a status byte into its two halves: the kind
 * above, the channel below. MidiSynth takes messages apart with these helpers.
 */
#pragma once

// The vocabulary of MIDI channel messages. Channels count from 0.

#include <cstdint>

namespace host::midi {

inline constexpr int kChannels = 16;
inline constexpr int kControllers = 128;
inline constexpr uint8_t kMaxValue = 127;
/// The middle of a pan controller, and of a pitch bend's high byte.
inline constexpr uint8_t kCentre = 64;

/// The high half of a status byte.
inline constexpr uint8_t kNoteOff = 0x80;
inline constexpr uint8_t kNoteOn = 0x90;
inline constexpr uint8_t kKeyPressure = 0xA0;
inline constexpr uint8_t kControlChange = 0xB0;
inline constexpr uint8_t kProgramChange = 0xC0;
inline constexpr uint8_t kChannelPressure = 0xD0;
inline constexpr uint8_t kPitchBend = 0xE0;
inline constexpr uint8_t kSystem = 0xF0;

/// Controllers.
inline constexpr uint8_t kBankCoarse = 0;
inline constexpr uint8_t kVolume = 7;
inline constexpr uint8_t kPan = 10;
inline constexpr uint8_t kExpression = 11;
inline constexpr uint8_t kBankFine = 32;
inline constexpr uint8_t kFilterCutoff = 74;
// MidiSynth takes a switch as on from 64 up, and as off below that.
inline constexpr uint8_t kStutterSwitch = 80;
inline constexpr uint8_t kFilterSwitch = 81;
inline constexpr uint8_t kEchoSwitch = 82;
inline constexpr uint8_t kChorusSwitch = 83;
inline constexpr uint8_t kResetControllers = 121;
inline constexpr uint8_t kAllNotesOff = 123;

constexpr bool IsStatus(uint8_t byte) { return (byte & 0x80) != 0; }
constexpr uint8_t KindOf(uint8_t status) { return status & 0xF0; }
constexpr uint8_t ChannelOf(uint8_t status) { return status & 0x0F; }
// Puts together what KindOf and ChannelOf take apart. The channel keeps its low four bits, so kind
// 0x90 with channel 17 gives 0x91.
constexpr uint8_t Status(uint8_t kind, int channel) { return static_cast<uint8_t>(kind | (channel & 0x0F)); }
constexpr bool IsNote(uint8_t status) { return KindOf(status) == kNoteOn || KindOf(status) == kNoteOff; }
// Decides how far a stream reader steps: 0xC3 has one data byte, 0x93 has two. System statuses
// also count as having two.
constexpr bool HasSecondDataByte(uint8_t status) {
  return KindOf(status) != kProgramChange && KindOf(status) != kChannelPressure;
}

}  // namespace host::midi
