/*
 * Builds a Standard MIDI File from tracks of events. The methods of MidiTrack store each event as
 * finished bytes with its absolute tick, in the order of the calls. Encode sorts them by time and
 * turns the ticks into deltas, and WriteMidiFile puts each result into a chunk behind the file
 * header.
 */
#include "sampledisc/music/MidiWriter.h"

#include "host/base/ByteWriter.h"
#include "host/modules/synth/Midi.h"
#include "vorn/core/stream/Chunk.h"
#include "vorn/core/stream/VarLen.h"
#include "vorn/music/level/MidiEvents.h"

namespace sampledisc {
namespace {

namespace midi = host::midi;

void WriteVarLen(host::ByteWriter& out, uint32_t value) {
  ::WriteVarLen(value, [&out](uint8_t byte) { out.U8(byte); });
}

constexpr std::string_view TextOf(const ChunkId& id) { return {id.characters.data(), id.characters.size()}; }

host::Bytes MetaEvent(uint8_t type, host::ByteView data) {
  host::ByteWriter out;
  // The marker and the type are written while the argument is evaluated, so they come before the
  // length.
  WriteVarLen(out.U8(Mid::kMeta).U8(type), data.size());
  return out.Append(data).Release();
}

}  // namespace

MidiTrack::MidiTrack(std::string_view name, int channel) : mChannel(channel) {
  // This event also ensures that the list is never empty, which Encode relies on when it reads the
  // last tick.
  mEvents.push_back({0, MetaEvent(Mid::kTrackNameType, host::AsBytes(name))});
}

MidiTrack& MidiTrack::Tempo(int beatsPerMinute) {
  host::ByteWriter microseconds(std::endian::big);
  microseconds.U32(60'000'000 / beatsPerMinute);
  // The tempo takes the low three bytes of the big-endian word: 120 beats give 500000, or 07 A1
  // 20. Below 4 beats per minute the value would not fit.
  mEvents.push_back({0, MetaEvent(Mid::kSetTempoType, microseconds.View().last(Mid::kTempoBytes))});
  return *this;
}

MidiTrack& MidiTrack::Program(int tick, uint8_t program) {
  mEvents.push_back({tick, {midi::Status(midi::kProgramChange, mChannel), program}});
  return *this;
}

MidiTrack& MidiTrack::Control(int tick, uint8_t controller, uint8_t value) {
  mEvents.push_back({tick, {midi::Status(midi::kControlChange, mChannel), controller, value}});
  return *this;
}

MidiTrack& MidiTrack::Bend(int tick, int value) {
  constexpr int kDataBits = 7;
  constexpr int kDataMask = 0x7F;
  // The low seven bits go first: 8192 becomes 0 and 64.
  mEvents.push_back({tick,
                     {midi::Status(midi::kPitchBend, mChannel), static_cast<uint8_t>(value & kDataMask),
                      static_cast<uint8_t>(value >> kDataBits & kDataMask)}});
  return *this;
}

MidiTrack& MidiTrack::Note(int tick, int duration, uint8_t key, uint8_t velocity) {
  mEvents.push_back({tick, {midi::Status(midi::kNoteOn, mChannel), key, velocity}});
  // Events on the same tick keep the order of their calls. When a key repeats without a gap, add
  // the earlier note first, or its note-off lands after the new note-on and ends it.
  mEvents.push_back({tick + duration, {midi::Status(midi::kNoteOff, mChannel), key, 0}});
  return *this;
}

host::Bytes MidiTrack::Encode() const {
  std::vector<Event> events = mEvents;
  std::ranges::stable_sort(events, {}, &Event::tick);
  // Added after the sort, so that it stays last, with a delta of 0.
  events.push_back({events.back().tick, MetaEvent(Mid::kEndOfTrackType, {})});

  host::ByteWriter out;
  int tick = 0;
  for (const Event& event : events) {
    WriteVarLen(out, event.tick - tick);
    out.Append(event.bytes);
    tick = event.tick;
  }
  return out.Release();
}

host::Bytes WriteMidiFile(std::span<const MidiTrack> tracks) {
  constexpr uint32_t kHeaderSize = 6;
  constexpr uint16_t kParallelTracks = 1;
  host::ByteWriter out(std::endian::big);
  out.Text(TextOf(kMidiHeaderChunk)).U32(kHeaderSize).U16(kParallelTracks).U16(tracks.size()).U16(kBeatTicks);
  for (const MidiTrack& track : tracks) {
    // Encoded first, because the size of the chunk precedes its contents.
    const host::Bytes chunk = track.Encode();
    out.Text(TextOf(kMidiTrackChunk)).U32(chunk.size()).Append(chunk);
  }
  return out.Release();
}

}  // namespace sampledisc
