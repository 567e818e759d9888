/*
 * Walks the chunks of a MIDI file and turns each track's bytes into calls on the receiver. A
 * header chunk has to be accepted first, since its division converts the file's ticks; tracks
 * before it are passed over. Channel events go straight to the receiver or, when an order is
 * given, wait in a list until their tick is complete and go out sorted. Damage is reported, and
 * reading carries on with what is left.
 */
#include "vorn/music/level/MidiReader.h"

#include <algorithm>
#include <optional>
#include <ostream>

#include "host/modules/synth/Midi.h"
#include "vorn/core/stream/VarLen.h"
#include "vorn/music/level/MidiEvents.h"
#include "vorn/music/muse/TickObj.h"

namespace Mid {
namespace {

namespace midi = host::midi;

/// Reading past the track's end fails the reader, as any other read does.
uint32_t ReadVarLen(host::ByteReader& in) {
  return ::ReadVarLen([&in]() -> std::optional<uint8_t> {
    const uint8_t byte = in.U8();
    return in.Ok() ? std::optional(byte) : std::nullopt;
  });
}

}  // namespace

void Reader::Read() {
  while (ReadChunk()) {
  }
  if (mDivision == 0) mReceiver.OnDamage("No usable MIDI header found.");
  mReceiver.OnFileEnd();
}

bool Reader::ReadChunk() {
  const ChunkHeader* header = mChunks.Next();
  if (!header) return false;
  if (header->truncated) mReceiver.OnDamage("A chunk runs past the end of the file.");

  // The chunk is copied into a buffer of its own, so a damaged track cannot read on into the next
  // chunk.
  host::Bytes body(std::max(header->size, 0));
  ZuIDataChunk{mChunks}.Read(body.data(), static_cast<int>(body.size()));
  const host::ByteReader in(body, std::endian::big);
  if (header->id == kMidiHeaderChunk) ReadHeader(in);
  if (header->id == kMidiTrackChunk && mDivision != 0) ReadTrack(in);
  return true;
}

/// Time-code divisions, which are negative, are not supported.
void Reader::ReadHeader(host::ByteReader in) {
  constexpr int kLastFormat = 2;
  const int format = in.U16();
  in.Skip(sizeof(uint16_t));  // the number of tracks
  const int division = in.I16();
  mDivision = format <= kLastFormat ? std::max(division, 0) : 0;
}

void Reader::ReadTrack(host::ByteReader in) {
  mReceiver.OnTrackBegin(static_cast<uint8_t>(mTrackNumber++));
  mElapsed = 0;
  mRunningStatus = 0;
  while (ReadEvent(in) && in.Ok()) {
  }
  // Nothing else sends out the held events of the track's last tick, and they have to arrive
  // before the track's end is announced.
  FlushPending();
  if (!in.Ok()) mReceiver.OnDamage("The track ends without an end-of-track event.");
  mReceiver.OnTrackEnd();
}

bool Reader::ReadEvent(host::ByteReader& in) {
  // Wide enough that a long track's ticks cannot wrap round to negative ones.
  constexpr int64_t kLongestTrack = int64_t{1} << 48;
  mElapsed = std::min(mElapsed + ReadVarLen(in), kLongestTrack);
  // The total is converted, not each delta, so rounding does not add up: at a division of 96, tick
  // 100 becomes 100 * 480 / 96 = 500.
  const Sch::Tick tick = ClampTick(mElapsed * Sch::kTicksPerBeat / mDivision);

  uint8_t data1 = in.U8();
  if (data1 >= midi::kSystem) {
    mRunningStatus = 0;
    return ReadSystem(in, data1, tick);
  }
  // A status byte is kept for the events after it, and the first data byte is read in its place;
  // without one, the byte just read is already data for the status in force.
  if (midi::IsStatus(data1)) mRunningStatus = std::exchange(data1, in.U8());
  if (mRunningStatus == 0) return true;

  Event event{mRunningStatus, data1, midi::HasSecondDataByte(mRunningStatus) ? in.U8() : uint8_t{0}};
  // Done before sorting, so that an order sees these as the note ends they are.
  if (midi::KindOf(event.status) == midi::kNoteOn && event.data2 == 0) {
    event.status = midi::Status(midi::kNoteOff, midi::ChannelOf(event.status));
  }
  if (in.Ok()) AddEvent(tick, event);
  return true;
}

bool Reader::ReadSystem(host::ByteReader& in, uint8_t status, Sch::Tick tick) {
  if (status == kSystemExclusive || status == kEscape) in.Skip(ReadVarLen(in));
  if (status != kMeta) return true;

  const uint8_t type = in.U8();
  const uint32_t length = ReadVarLen(in);
  // A copy keeps the place where the data starts, because taking the data moves `in` past it.
  host::ByteReader start = in;
  const host::ByteView data = in.Take(length);
  if (!in.Ok()) return false;
  if (type >= kFirstTextType && type <= kLastTextType) {
    mReceiver.OnText(tick, host::ByteReader(data).FixedText(data.size()), type);
  } else if (type == kSetTempoType) {
    // Microseconds a beat, the highest byte first: always three bytes, whatever the length says, as long as the
    // track holds them.
    const host::ByteView tempo = start.Take(kTempoBytes);
    if (start.Ok()) mReceiver.OnTempo(tick, tempo[0] << 16 | tempo[1] << 8 | tempo[2]);
  }
  return type != kEndOfTrackType;
}

void Reader::AddEvent(Sch::Tick tick, const Event& event) {
  if (!mOrder) return Dispatch(tick, event);
  // A channel event at another tick shows the held tick to be complete.
  if (tick != mPendingTick) FlushPending();
  mPendingTick = tick;
  mPending.push_back(event);
}

void Reader::FlushPending() {
  if (mPending.empty()) return;
  // The standard sort: a tick of up to 16 events keeps the file order of events that compare equal.
  std::ranges::sort(mPending, mOrder);
  for (const Event& event : mPending) Dispatch(mPendingTick, event);
  mPending.clear();
}

// Key and channel pressure have no case here and are dropped, though their bytes were read to keep
// the track in step.
void Reader::Dispatch(Sch::Tick tick, const Event& event) {
  const uint8_t channel = midi::ChannelOf(event.status);
  switch (midi::KindOf(event.status)) {
    case midi::kNoteOff:
      return mReceiver.OnNoteOff(tick, event.data1, channel);
    case midi::kNoteOn:
      return mReceiver.OnNoteOn(tick, event.data1, event.data2, channel);
    case midi::kControlChange:
      return mReceiver.OnControlChange(tick, event.data1, event.data2, channel);
    case midi::kProgramChange:
      return mReceiver.OnProgramChange(tick, event.data1, channel);
    case midi::kPitchBend:
      return mReceiver.OnPitchBend(tick, event.data1, event.data2, channel);
  }
}

void MBT::Print(std::ostream& out) const { out << '[' << mMeasure << ':' << mBeat << ':' << mTick << ']'; }

}  // namespace Mid
