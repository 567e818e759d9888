/*
 * Defines the music messages on a shared base that holds their tick. MuseMsg recognises its family
 * by a range of type ids, which lets code handle them alike without knowing the class. The
 * constructors that take no time leave it unset, and CloneFor can later make a stamped copy.
 */
#pragma once

// The messages in which music travels. The one that carries a whole phrase, `MultiMuseMsg`, stands beside `MultiMuse`.

#include <cstdint>

#include "vorn/core/msg/Message.h"
#include "vorn/core/time/Tick.h"

/// The high four bits of a MIDI status byte.
enum class MidiCommand : uint8_t {
  NoteOff = 0x80,
  NoteOn = 0x90,
  PolyPressure = 0xA0,
  Control = 0xB0,
  Program = 0xC0,
  Pressure = 0xD0,
  PitchBend = 0xE0,
  System = 0xF0,
};

// Keeps the low four bits of the channel: NoteOn on channel 3 gives 0x93, and channel 17 wraps to
// 1, giving 0x91.
constexpr uint8_t MidiStatus(MidiCommand command, int channel) {
  return static_cast<uint8_t>(command) | (channel & 0xF);
}

struct MuseMsg : Message {
  // The range runs from 200 up to but not including 206. From casts on the id alone, so a class
  // derived from MuseMsg needs an id inside it, and an unrelated message must stay outside.
  static constexpr int kFirstTypeId = 200;
  static constexpr int kEndTypeId = 206;

  MuseMsg() = default;
  explicit MuseMsg(Sch::Tick time) : time(time) {}

  /// Null when it is no music message.
  static MuseMsg* From(Message& message) {
    const int id = message.TypeId();
    return id >= kFirstTypeId && id < kEndTypeId ? static_cast<MuseMsg*>(&message) : nullptr;
  }

  /// A copy with that time.
  std::unique_ptr<MuseMsg> CloneFor(Sch::Tick tick) const;

  Sch::Tick time = Sch::kUnsetTick;  ///< never part of the body
};

struct StdMidiMsg : MessageOf<StdMidiMsg, 201, "StdMidiMsg", MuseMsg> {
  StdMidiMsg() = default;
  StdMidiMsg(uint8_t status, uint8_t data1, uint8_t data2) : StdMidiMsg(Sch::kUnsetTick, status, data1, data2) {}
  StdMidiMsg(Sch::Tick time, uint8_t status, uint8_t data1, uint8_t data2)
      : Super(time), status(status), data1(data1), data2(data2) {}

  int Channel() const { return status & 0x0F; }
  // For System statuses the low bits choose the message and not a channel, so Channel means
  // nothing there. The default status of 0 matches no enumerator.
  MidiCommand Command() const { return static_cast<MidiCommand>(status & 0xF0); }

  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  uint8_t status = 0;
  uint8_t data1 = 0;
  uint8_t data2 = 0;
};

struct NoteMsg : MessageOf<NoteMsg, 202, "NoteMsg", MuseMsg> {
  NoteMsg() = default;
  NoteMsg(uint8_t pitch, uint8_t velocity, Sch::Tick duration, uint8_t channel)
      : NoteMsg(Sch::kUnsetTick, pitch, velocity, duration, channel) {}
  NoteMsg(Sch::Tick time, uint8_t pitch, uint8_t velocity, Sch::Tick duration, uint8_t channel)
      : Super(time), channel(channel), pitch(pitch), velocity(velocity), duration(duration) {}

  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  uint8_t channel = 0;
  uint8_t pitch = 0;
  uint8_t velocity = 0;
  Sch::Tick duration = Sch::kUnsetTick;  ///< only its low 16 bits are stored
};

// Carries a time and nothing else, so it names no channel and has no body to store.
struct AllNotesOffMsg : MessageOf<AllNotesOffMsg, 203, "AllNotesOffMsg", MuseMsg> {
  using MessageOf::MessageOf;
};

struct SustainNoteMsg : MessageOf<SustainNoteMsg, 205, "SustainNoteMsg", MuseMsg> {
  SustainNoteMsg() = default;
  SustainNoteMsg(Sch::Tick time, uint8_t note) : Super(time), note(note) {}

  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  // Stored as a raw byte, but Print shows it as a character, so 65 appears as A.
  uint8_t note = 0;
};
