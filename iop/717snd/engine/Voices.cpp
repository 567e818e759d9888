/*
 * Keeps a record for each hardware voice and turns it into volume, pitch and key writes. Allocate
 * claims a voice, KeyOn sets its registers and marks it, and Flush sends the marked key-offs and
 * key-ons together. Flush also remembers what it sent, from which CheckEndings tells a released
 * voice that has died away from a tone that ran out by itself.
 */
#include "iop/717snd/engine/Voices.h"

#include "host/sound/Sound.h"

namespace snd717 {
namespace {

using host::VoiceBit;

constexpr int kSilentTicks = 4;
// A request counts as this at most, so voices of priority 126 and 127 are not stolen, even by
// their equals.
constexpr int kHighestStolen = 125;
constexpr int kNeverStolen = 127;

int SpuPitch(const VoiceRecord& record) {
  const Tone& tone = record.tone;
  // The two halves of the bend range differ by one, so each has its own divisor and a full bend
  // moves the pitch by exactly its number of notes.
  const int bent = record.bend < 0 ? record.bend * kFinesPerNote * tone.bendDown / 0x8000
                                   : record.bend * kFinesPerNote * tone.bendUp / 0x7FFF;
  // A pitch far beyond the voice's range sounds at its end of the range, whatever its exact value.
  const int64_t total = int64_t{record.pitch} + record.modifier + bent;
  const int pitch = host::NoteToPitch(std::abs(tone.centreNote), tone.centreFine, 0,
                                      std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
  return tone.centreNote < 0 ? pitch : pitch * 44100 / host::kSampleRate;
}

}  // namespace

void Voices::Reset() {
  mRecords = {};
  mRanges = {};
  mPendingOn = mPendingOff = mKeyedOn = mKeyedOff = 0;
  mLayout = mLayoutValue = 0;
}

uint32_t Voices::BusyMask(int core) const {
  uint32_t mask = 0;
  for (int i = 0; i < host::kVoicesPerCore && core >= 0 && core < host::kSoundCores; ++i) {
    if (mRecords[core * host::kVoicesPerCore + i].state != VoiceState::Free) mask |= 1u << i;
  }
  return mask;
}

void Voices::SetGroupRange(int group, int first, int last) {
  if (group >= 0 && group < kGroups) mRanges[group] = {std::max(first, 0), std::min(last, host::kVoices - 1)};
}

void Voices::SetLayout(int layout, int value) {
  mLayout = layout;
  mLayoutValue = value;
  // With last left at its default, layout 1 gives these groups voices 24 to 47.
  mRanges.fill({layout == 1 ? host::kVoicesPerCore : 0});
  if (layout == 1) mRanges[1] = {0, host::kVoicesPerCore - 1};
}

int Voices::Allocate(int group, int priority, VoiceState state) {
  // A negative group has no range to take a voice from.
  if (group < 0) return -1;
  group = std::min(group, kGroups - 1);
  // Lower priority goes first, then the earlier start: priority 10 from tick 500 is taken before
  // priority 20 from tick 100.
  const auto rank = [this](int voice) { return std::pair(mRecords[voice].priority, mRecords[voice].startTick); };
  int chosen = -1;
  for (int voice = mRanges[group].first; voice <= mRanges[group].last; ++voice) {
    const bool free = mRecords[voice].state == VoiceState::Free;
    if (free || chosen < 0 || rank(voice) < rank(chosen)) chosen = voice;
    if (free) break;
  }
  if (chosen < 0) return -1;
  VoiceRecord& record = mRecords[chosen];
  if (record.state != VoiceState::Free && record.priority > std::min(priority, kHighestStolen)) return -1;

  // Told before the record is overwritten, since the owner is kept in it.
  Disown(chosen, VoiceEnd::Stolen);
  record = {.state = state, .priority = priority, .group = group, .startTick = mTick, .silentTicksLeft = kSilentTicks};
  return chosen;
}

void Voices::Free(int voice) {
  if (!Exists(voice)) return;
  mRecords[voice].owner = nullptr;
  mRecords[voice].state = VoiceState::Free;
}

void Voices::KeyOn(int voice) {
  VoiceRecord& record = mRecords[voice];
  if (record.state == VoiceState::Keyed) mErrors.Report(Cause::VoiceAlreadyActive, voice);
  record.state = VoiceState::Keyed;
  record.startTick = mTick;
  WriteVolume(voice);
  WritePitch(voice);
  host::Voice& hardware = host::Sound().VoiceAt(voice);
  hardware.SetStartAddress(record.tone.sample);
  hardware.SetEnvelope(record.tone.envelope);
  hardware.SetDry(true);
  hardware.SetReverb(record.tone.reverb);
  QueueKeyOn(voice);
}

// Only the owner of a keyed voice hears of it.
void Voices::KeyOff(int voice) {
  if (mRecords[voice].state == VoiceState::Keyed) Disown(voice, VoiceEnd::KeyedOff);
  mRecords[voice].owner = nullptr;
  mPendingOn &= ~VoiceBit(voice);
  mPendingOff |= VoiceBit(voice);
}

void Voices::Cut(int voice) {
  // The mute is written at once, while the key-off waits for Flush. The mark stays, so a change of
  // master volume meanwhile cannot bring the voice back.
  mRecords[voice].muted = true;
  WriteVolume(voice);
  WritePitch(voice);
  KeyOff(voice);
}

void Voices::WriteVolume(int voice) {
  const VoiceRecord& record = mRecords[voice];
  const StereoVolume gains = record.muted ? StereoVolume{} : mMixer.ThroughMaster(record.gains, record.group);
  host::Sound().VoiceAt(voice).SetVolume({gains.left / 2, gains.right / 2});
}

void Voices::WritePitch(int voice) {
  host::Sound().VoiceAt(voice).SetPitch(mRecords[voice].muted ? 0 : SpuPitch(mRecords[voice]));
}

void Voices::RewriteGroup(int group) {
  for (int voice = 0; voice < host::kVoices; ++voice) {
    const VoiceRecord& record = mRecords[voice];
    const bool sounds = record.state == VoiceState::Keyed || record.state == VoiceState::Streaming;
    if (sounds && record.group == group) WriteVolume(voice);
  }
}

void Voices::CheckEndings() {
  for (int voice = 0; voice < host::kVoices; ++voice) {
    VoiceRecord& record = mRecords[voice];
    // A voice still waiting for its key-on is silent for that reason, not because it has ended.
    if (record.state != VoiceState::Keyed || (mPendingOn & VoiceBit(voice))) continue;
    if (host::Sound().VoiceAt(voice).Level() != 0) {
      record.silentTicksLeft = kSilentTicks;
    } else if (mKeyedOff & VoiceBit(voice)) {
      // A voice of the top priority stays keyed, and taken, until its holder gives it back.
      if (record.priority < kNeverStolen) record.state = VoiceState::Free;
      mKeyedOff &= ~VoiceBit(voice);
      Disown(voice, VoiceEnd::Finished);
    } else if (mKeyedOn & VoiceBit(voice)) {
      // The fourth silent check in a row keys the voice off. Until Flush moves it to mKeyedOff, a
      // further check finds the count below zero and starts it over.
      if (--record.silentTicksLeft == 0) {
        KeyOff(voice);
      } else if (record.silentTicksLeft < 0) {
        record.silentTicksLeft = kSilentTicks;
      }
    }
  }
}

void Voices::Flush(uint32_t tick) {
  mTick = tick;
  if (!mPendingOff && !mPendingOn) return;
  // A voice in both pending masks was released and then started again: the key-on wins, in these
  // masks as in the order of the calls below.
  mKeyedOn &= ~mPendingOff;
  mKeyedOff |= mPendingOff;
  mKeyedOff &= ~mPendingOn;
  mKeyedOn |= mPendingOn;
  host::Sound().KeyOff(std::exchange(mPendingOff, 0));
  host::Sound().KeyOn(std::exchange(mPendingOn, 0));
}

void Voices::Disown(int voice, VoiceEnd reason) {
  // Cleared before the call, so an owner that keys off or frees the voice in answer is not told
  // twice.
  if (VoiceOwner* owner = std::exchange(mRecords[voice].owner, nullptr)) owner->OnVoiceGone(voice, reason);
}

}  // namespace snd717
