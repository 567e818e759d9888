/*
 * Shifts a riff's notes by the position of the player's stick and snaps them to the chord at their
 * tick. A MultiMuseMsg sets the riff's range and an AxisRegisterMsg the position, and both affect
 * only pitches picked afterwards. NoteOn remembers the pitch it sent for a key, and NoteOff looks
 * it up.
 */
#include "vorn/gameplay/PitchPicker.h"

#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/game/players/Player.h"
#include "vorn/music/muse/MultiMuse.h"
#include "vorn/render/core/math/LinearMap.h"

namespace {

constexpr int kAxisSpan = 1024;

}  // namespace

void RiffRangeFinder::OnMsg(Message& message) {
  if (const auto* note = message.As<NoteMsg>()) {
    low = std::min<int>(low, note->pitch);
    high = std::max<int>(high, note->pitch);
  }
}

void FindRange(const MultiMuse& phrase, int& low, int& high) {
  RiffRangeFinder finder;
  for (const auto& event : phrase.Events()) finder.OnMsg(*event.value);
  low = finder.low;
  high = finder.high;
}

// Takes the first and last notes as the range, so the chord must be in ascending order;
// HarmonySnap relies on that too.
void HarmonyRange(const Harmony& harmony, int& low, int& high) {
  constexpr int kLowestWithoutChord = 20, kHighestWithoutChord = 120;
  low = harmony.empty() ? kLowestWithoutChord : harmony.front();
  high = harmony.empty() ? kHighestWithoutChord : harmony.back();
}

// Returns the nearer chord note, the lower one on a tie. In a chord of 60, 64 and 67, 65 gives 64
// and 66 gives 67; a note beyond either end gets the end note.
int HarmonySnap(const Harmony& harmony, int note) {
  if (harmony.empty()) return note;
  auto upper = std::ranges::find_if(harmony, [&](uint8_t chordNote) { return chordNote >= note; });
  if (upper == harmony.end()) --upper;
  const auto lower = upper == harmony.begin() ? upper : upper - 1;
  const unsigned mid = (unsigned{*lower} + unsigned{*upper}) / 2;
  return static_cast<int>(mid) < note ? *upper : *lower;
}

PitchPicker::PitchPicker(const TrackData& track)
    : mTrackData(track), mTrack(track.GetNumber()), mPlayer(&NullPlayer::Get()) {}

void PitchPicker::OnMsg(Message& message) {
  Dispatch(
      message,
      [&](const MultiMuseMsg& riff) {
        if (riff.phrase) FindRange(*riff.phrase, mRiffLow, mRiffHigh);
      },
      [&](const StdMidiMsg& midi) {
        if (midi.Command() == MidiCommand::NoteOff) {
          NoteOff(midi.time, midi.status, midi.data1);
        } else if (midi.Command() == MidiCommand::NoteOn) {
          NoteOn(midi.time, midi.status, midi.data1, midi.data2);
        } else {
          StdMidiMsg copy = midi;
          Send(copy);
        }
      },
      [&](const SustainNoteMsg& sustain) {
        mCacheTick = sustain.time;
        Send(SustainNoteMsg(sustain.time, static_cast<uint8_t>(CachedPitch(sustain.time, sustain.note))));
      },
      [&](const AxisRegisterMsg& axis) {
        if (axis.player == mPlayer) mAxisScale = static_cast<int>(axis.value * kAxisSpan);
      },
      [&](const TrackSelectMsg& select) {
        if (select.track == mTrack && select.order == 0) mPlayer = select.player;
      });
}

int PitchPicker::PickPitch(Sch::Tick tick, int key) const {
  const Harmony* harmony = mTrackData.HarmonyAt(tick);
  if (!harmony) return key % 256;
  int low, high;
  HarmonyRange(*harmony, low, high);
  // At one end of the axis the lowest notes of riff and chord meet, at the other the highest. A
  // riff of 60 to 72 with a chord of 48 to 84 is shifted by -12 to 12.
  LinearMap map = {.x0 = 0, .x1 = kAxisSpan - 1, .y0 = low - mRiffLow, .y1 = high - mRiffHigh};
  map.Fit();
  const int shift = map.Eval(mAxisScale);
  // The second modulo brings a negative sum into 0 to 255: -2 becomes 254.
  return HarmonySnap(*harmony, ((key + shift) % 256 + 256) % 256);
}

int PitchPicker::CachedPitch(Sch::Tick tick, int key) {
  for (const KeyPitch& entry : mCache) {
    if (entry.key == key) return entry.pitch;
  }
  const int pitch = PickPitch(tick, key);
  mCache.push_back({key, pitch});
  return pitch;
}

void PitchPicker::NoteOn(Sch::Tick tick, uint8_t status, int key, uint8_t velocity) {
  // A note on the tick of the last sustain message uses the cached pitch, so both agree even if
  // the stick moved in between.
  const int pitch = tick == mCacheTick ? CachedPitch(tick, key) : PickPitch(tick, key);
  mActive.push_back({key, pitch});
  Send(StdMidiMsg(tick, status, static_cast<uint8_t>(pitch), velocity));
}

void PitchPicker::NoteOff(Sch::Tick tick, uint8_t status, int key) {
  if (tick != mCacheTick) mCache.clear();
  // Ends the pitch that was sent, since stick and chord may have changed by now. An off for a key
  // that is not active is dropped.
  const auto entry = std::ranges::find_if(mActive, [&](const KeyPitch& active) { return active.key == key; });
  if (entry == mActive.end()) return;
  Send(StdMidiMsg(tick, status, static_cast<uint8_t>(entry->pitch), 0));
  mActive.erase(entry);
}
