/*
 * Holds what the kinds of sound share: their volume, pan, pitch and bend, the mask of voices they
 * own, and the tree of parents and children. A setter stores its value and calls Refresh, which
 * has the virtual Shape rewrite each voice's record before the hardware values are written. Voices
 * and children report their end through OnPartEnded, where a kind decides whether it is over.
 * ToneSound is the simplest kind: it starts one tone group and ends with its last voice.
 */
#include "iop/717snd/players/Sound.h"

#include "iop/717snd/Engine.h"

namespace snd717 {

// The request's volume is scaled by the record's own. At the start there is no earlier pan to
// keep, so kKeepPan means the record's pan as well.
Sound::Sound(Engine& engine, Kind kind, const Origin& origin, const PlayRequest& request)
    : mEngine(engine),
      mOrigin(origin),
      mVolume(ScaleVolume(request.volume, origin.volume)),
      mPan(WrapAngle(request.pan == kOwnPan || request.pan == kKeepPan ? origin.pan : request.pan)),
      mModifier(request.modifier),
      mKind(kind) {
  if (HasPitch()) mBend = request.bend;
}

void Sound::SetVolumePan(int volume, int pan) {
  // A volume of 0 or more is scaled by the sound's own volume. A negative one is the final value
  // with its sign turned, limited to kMaxVolume; ramps and parents use this form.
  if (volume != kDefaultVolume)
    mVolume = volume < 0 ? -std::max(volume, -kMaxVolume) : ScaleVolume(volume, OwnVolume());
  if (pan != kKeepPan) mPan = WrapAngle(pan == kOwnPan ? mOrigin.pan : pan);
  Refresh();
  // A block sound's children take the same request, each by its own volume and pan; the segments of a multi-MIDI sound
  // take its volume and pan. A child keeps the change to itself: the sounds that it started in turn go on as they were.
  if (HasParent()) return;
  for (Sound* child : mChildren) {
    mKind == Kind::Block ? child->SetVolumePan(volume, pan) : child->SetVolumePan(-mVolume, mPan);
  }
}

void Sound::SetPitch(int pitch) {
  if (!HasPitch()) return;
  mPitch = pitch;
  Refresh();
  if (!HasParent()) {
    for (Sound* child : mChildren) child->SetPitch(pitch);
  }
}

void Sound::SetBend(int bend) {
  if (!HasPitch()) return;
  SetOwnBend(bend);
  if (!HasParent()) {
    for (Sound* child : mChildren) child->SetBend(bend);
  }
}

// Unlike SetBend, this leaves the children as they are.
void Sound::SetOwnBend(int bend) {
  mBend = std::clamp(bend, INT16_MIN, INT16_MAX);
  Refresh();
}

void Sound::SetModifier(int modifier) {
  mModifier = std::clamp(modifier, INT16_MIN, INT16_MAX);
  Refresh();
  if (!HasParent()) {
    for (Sound* child : mChildren) child->SetModifier(modifier);
  }
}

void Sound::SetPaused(bool paused) {
  mPaused = paused;
  Refresh();
  for (Sound* child : mChildren) child->SetPaused(paused);
}

void Sound::Stop(Ending ending) {
  // Ending voices and children can lead back here, so the flag is cleared first and a second call
  // does nothing.
  if (!std::exchange(mActive, false)) return;
  EndVoices(mPaused ? Ending::Cut : ending);
  // The list is emptied and each child cut loose before it stops. Otherwise the child would erase
  // itself from the list being walked and report its end to a sound that is already stopping.
  for (Sound* child : std::exchange(mChildren, {})) {
    child->mParent = nullptr;
    child->Stop(ending);
  }
  if (Sound* parent = std::exchange(mParent, nullptr)) {
    // The parent must have lost this child before it is told, since it may decide by what is left
    // whether to end.
    std::erase(parent->mChildren, this);
    parent->OnPartEnded();
  }
}

void Sound::Refresh() {
  ForEachVoice([this](int voice) {
    mEngine.voices[voice].muted = mPaused;
    Shape(mEngine.voices[voice]);
    mEngine.voices.WriteVolume(voice);
    mEngine.voices.WritePitch(voice);
  });
}

void Sound::Shape(VoiceRecord& voice) const {
  const int volume = LinearVolume(mVolume, voice.toneGroupVolume, voice.tone.volume);
  voice.gains = mEngine.mixer.Pan(volume, mPan + voice.toneGroupPan + voice.tone.pan, voice.gains);
  std::tie(voice.pitch, voice.bend, voice.modifier) = std::tie(mPitch, mBend, mModifier);
}

void Sound::OnVoiceGone(int voice, VoiceEnd) {
  mVoices &= ~host::VoiceBit(voice);
  // Released voices of a stopped sound still arrive here. Their bits are cleared, but the end is
  // not reported again.
  if (mActive) OnPartEnded();
}

bool Sound::StartVoice(const Tone& tone, const std::function<void(VoiceRecord&)>& prepare) {
  const int voice = mEngine.voices.Allocate(Group(), tone.priority);
  if (voice < 0) return false;
  // Stealing the voice may have ended this very sound.
  if (!mActive) {
    mEngine.voices.Free(voice);
    return false;
  }
  VoiceRecord& record = mEngine.voices[voice];
  record.owner = this;
  record.tone = tone;
  // The order matters: Shape reads the tone and what `prepare` fills in, and KeyOn needs the
  // finished record.
  if (prepare) prepare(record);
  Shape(record);
  mVoices |= host::VoiceBit(voice);
  mEngine.voices.KeyOn(voice);
  return true;
}

void Sound::StartToneGroup(const Bank& bank, size_t index, int note, const std::function<void(VoiceRecord&)>& prepare) {
  constexpr int kMaxTones = 32;
  if (index >= bank.toneGroups.size()) return mEngine.errors.Report(Cause::NoSuchToneGroup, index);
  const ToneGroup& group = bank.toneGroups[index];
  int selected = 0;
  for (const Tone& tone : group.tones) {
    // The limit counts tones whose range holds the note, not those that got a voice. One that
    // finds no voice does not keep the next from trying.
    if (note < tone.lowestNote || note > tone.highestNote || ++selected > kMaxTones) continue;
    StartVoice(tone, [&](VoiceRecord& voice) {
      voice.toneGroupVolume = group.volume;
      voice.toneGroupPan = group.pan;
      if (prepare) prepare(voice);
    });
  }
}

void Sound::ForEachVoice(const std::function<void(int)>& visit) const {
  // Walks a copy of the mask, lowest bit first, so `visit` may end voices. A mask of binary 1010
  // visits 1 and 3.
  for (host::VoiceMask rest = mVoices; rest; rest &= rest - 1) visit(std::countr_zero(rest));
}

void Sound::EndVoices(Ending ending) {
  ForEachVoice([&](int voice) { ending == Ending::Cut ? mEngine.voices.Cut(voice) : mEngine.voices.KeyOff(voice); });
}

void Sound::Adopt(Sound& child) {
  child.mParent = this;
  // A child started by a paused sound is paused too, and SetPaused later reaches it through the
  // list.
  child.mPaused = mPaused;
  mChildren.push_back(&child);
}

ToneSound::ToneSound(Engine& engine, const Bank& home, const SoundRecord& record, const PlayRequest& request)
    : Sound(engine, Kind::Tone, {&home, &record, record.volume, record.pan, record.group}, request),
      mRecord(record),
      mToneBank(record.bank) {
  mPitch = record.note * kFinesPerNote + record.fine;
}

void ToneSound::Start() {
  StartToneGroup(*mToneBank, mRecord.toneGroup, mRecord.note);
  // Until this is set, losing a voice to a later tone of the same group cannot end the sound
  // halfway through its start. The call that follows then ends it if no voice is left, as when the
  // group has no tone for the note.
  mStarted = true;
  OnPartEnded();
}

void ToneSound::OnPartEnded() {
  if (mStarted && !mVoices) Stop(Ending::Release);
}

}  // namespace snd717
