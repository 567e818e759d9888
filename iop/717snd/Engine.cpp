/*
 * Starts and stops the sound engine, keeps its tick going and turns play requests into running
 * sounds. Init clears all parts and then starts the tick, a thread that a timer wakes; each wake
 * adds one tick to those owed, and Tick works them off unless the engine is locked or suspended.
 * Play picks a player by the kind of bank and record and adds it to the sound list, which the tick
 * serves from then on. Shutdown holds the tick off first and clears mStarted only once all
 * transfers have ended.
 */
#include "iop/717snd/Engine.h"

#include "host/kernel/Thread.h"
#include "host/sound/Sound.h"
#include "iop/717snd/players/BlockSound.h"
#include "iop/717snd/players/MultiMidi.h"

namespace snd717 {
namespace {

using host::SoundCore;

constexpr size_t kRefusedGroup = 7, kOutputGroup = 8;
constexpr IopAddress kFirstBlockBank{UINT32_MAX};
constexpr auto kStopAllPoll = std::chrono::milliseconds(8);

// The origin keeps pointers to the bank and the record, so both must outlive the sound made from
// it.
Sound::Origin OriginOf(const Bank& bank, const SoundRecord& record) {
  return {&bank, &record, record.volume, record.pan, record.group};
}

/// Null unless the sound exists and is linked.
const SoundRecord* RecordOf(const Bank* bank, size_t index) {
  return bank && index < bank->sounds.size() && bank->sounds[index].bank ? &bank->sounds[index] : nullptr;
}

}  // namespace

// The tick starts last, when every part has been reset. mTickCount is not reset, so the count goes
// on rising across a restart.
bool Engine::Init() {
  if (mStarted) return false;
  // Comes before the heap and the voices are reset, so that nothing loaded earlier carries on into
  // the fresh state.
  UnloadEverything();
  spu.Reset();
  voices.Reset();
  sounds.ResetSerials();
  mixer.mode = OutputMode::Surround;
  mixer.master.fill(kFullScale);
  mLocked = false;
  mTickSuspended = 0;
  mDueTicks = 0;

  host::Sound().Reset();
  host::Sound().Core(0).SetRouting(SoundCore::kVoicesDry | SoundCore::kVoicesWet);
  // Core 0's output passes through core 1, so core 1 alone needs the chained input, and the output
  // volume is set there only.
  host::Sound().Core(1).SetRouting(SoundCore::kVoicesDry | SoundCore::kVoicesWet | SoundCore::kChainDry);
  mStarted = true;
  StartTick();
  return true;
}

void Engine::Shutdown() {
  if (!mStarted) return;
  // From here a tick only counts itself, so none works on sounds or banks while they are being
  // taken down.
  mTickSuspended = 1;
  UnloadEverything();
  host::Sound().KeyOff(host::kAllVoices);
  StopTick();
  for (int voice = 0; voice < host::kVoices; ++voice) host::Sound().VoiceAt(voice).SetDry(false);
  SetMasterVolume(kOutputGroup, 0);
  // Sound data may still be on its way to sound memory; each channel must be idle before the
  // engine counts as stopped.
  for (int channel = 0; channel < host::kSoundTransferChannels; ++channel) {
    while (host::SoundTransferBusy(channel)) host::Delay(std::chrono::milliseconds(1));
  }
  // Cleared only now, so an Init that arrives during the waits above is refused.
  mStarted = false;
  mTickSuspended = 0;
}

// Runs at start as well as at shutdown, so it must also work when nothing is loaded.
void Engine::UnloadEverything() {
  library.UnloadAll();
  streamer.Shutdown();
  pcm.Close();
  for (CoreReverb& reverb : reverbs) reverb.Reserve(0);
}

void Engine::StartTick() {
  mTickThread = host::Thread(host::Processor::Iop, "717snd tick", priorities.tick, [this] {
    while (host::Sleep() == host::WaitResult::Ok) Tick();
  });
  mTimer.Every(host::TimeOf(1, kTicksPerSecond), [this] { host::WakeUp(mTickThread.Id()); });
}

void Engine::StopTick() {
  // The timer goes first, so that it does not wake a thread that has ended.
  mTimer.Cancel();
  mTickThread.Terminate();
}

void Engine::Tick() {
  // Counted before the test below, so no tick is lost. After five wakes under the lock, the next
  // free one finds six due and runs six rounds.
  ++mDueTicks;
  if (mLocked || mTickSuspended > 0) return;
  voices.CheckEndings();
  for (; mDueTicks > 0; --mDueTicks) {
    ++mTickCount;
    sounds.Serve();
    // Follows Serve, so that voice changes queued by the sounds go out in the same round.
    voices.Flush(mTickCount);
    for (CoreReverb& reverb : reverbs) reverb.Tick();
    // LFOs step on even ticks, 120 times a second. The continue still counts the round as done,
    // because the loop header lowers mDueTicks.
    if (mTickCount % 2 != 0) continue;
    BlockSound::StepRunningLfos(*this);
  }
}

// True only for the caller that found the lock free. The lock has no owner and no depth: one
// Unlock frees it, whoever calls.
bool Engine::Lock(bool wait) {
  if (wait) mUnlocked.WaitUntil([this] { return !mLocked; });
  return !std::exchange(mLocked, true);
}

void Engine::Unlock() {
  // Cleared before the wake, because the waiters test this flag again.
  mLocked = false;
  mUnlocked.WakeAll();
}

uint32_t Engine::Play(IopAddress handle, size_t index, const PlayRequest& request) {
  Bank* bank = handle == kFirstBlockBank ? library.FirstBlockBank() : library.Find(handle);
  // Block banks have their own records, so the search through SoundRecord below is not for them.
  if (bank && bank->isBlockBank) return BlockSound::Play(*this, *bank, index, request, {});
  const SoundRecord* record = RecordOf(bank, index);
  if (!record) return 0;
  if (record->type == SoundType::Midi) return PlayMidi(*bank, *record, request);
  if (record->type == SoundType::MultiMidi) return PlayMultiMidi(*bank, *record, request);
  if (!record->IsTone()) return 0;

  // Must come before Add, or the new sound would itself be among the users that are stopped.
  if (record->type == SoundType::SingleTone) sounds.StopUsersOf(record, Ending::Release);
  auto* sound = sounds.Add<ToneSound>(*this, *bank, *record, request);
  if (!sound) return 0;
  sound->Start();
  // A tone that found no voice has taken no record.
  sounds.GiveBack(*sound);
  return sound->Handle();
}

uint32_t Engine::PlayMidi(const Bank& bank, const SoundRecord& record, const PlayRequest& request) {
  const MidiBlock* block = record.midi;
  // In a multi block, record.index selects a segment: with three segments, 0 to 2 are valid and 3
  // is reported.
  if (!block || (block->isMulti && record.index >= block->segments.size())) {
    errors.Report(block ? Cause::NoSuchSegment : Cause::NoMidiData, record.midiId);
    return 0;
  }
  // From here a segment is treated like a plain MIDI block.
  if (block->isMulti) block = &block->segments[record.index];
  if (!block->bank) return 0;
  const auto* player = sounds.Add<MidiPlayer>(*this, OriginOf(bank, record), request, *block, record.loopCount);
  // A full list gives -1 here, while the other kinds of sound give 0.
  return player ? player->Handle() : UINT32_MAX;
}

uint32_t Engine::PlayMultiMidi(const Bank& bank, const SoundRecord& record, const PlayRequest& request) {
  if (!record.midi || !record.midi->isMulti) {
    errors.Report(Cause::NoMultiMidiData, record.midiId);
    return 0;
  }
  // Multi-MIDI data plays once at a time; a second request gets 0 and leaves the first sound
  // alone.
  if (sounds.AnyUses(record.midi)) return 0;
  auto* sound = sounds.Add<MultiMidi>(*this, OriginOf(bank, record), request, *record.midi);
  if (sound) sound->StartSegment(0);
  return sound ? sound->Handle() : 0;
}

bool Engine::IsLooped(IopAddress handle, size_t index) {
  const Bank* bank = library.Find(handle);
  if (bank && index < bank->blocks.size()) return bank->blocks[index].flags & BlockRecord::kLooped;
  const SoundRecord* record = RecordOf(bank, index);
  // For MIDI a loop count of 0 means repeating without end, so a count of 3 is not looped.
  return record && (record->type == SoundType::LoopedTone || record->type == SoundType::MultiMidi ||
                    (record->type == SoundType::Midi && record->loopCount == 0));
}

int Engine::BasePitch(IopAddress handle, size_t index) {
  const Bank* bank = library.Find(handle);
  if (bank && bank->isBlockBank) return BlockSound::kBasePitch;
  const SoundRecord* record = RecordOf(bank, index);
  // The note is scaled to fine steps and the record's own fine part is added. Sounds that are not
  // tones give 0.
  return record && record->IsTone() ? record->note * kFinesPerNote + record->fine : 0;
}

void Engine::StopAllSounds() {
  // Every sound stops at once, except that a block sound still runs its release part, which may go on sounding
  // after the cut below; the caller waits for those.
  sounds.ForEach([](Sound& sound) {
    // Sounds that belong to a parent are passed over; only the top ones are told to stop.
    if (!sound.HasParent()) sound.Stop(sound.GetKind() == Sound::Kind::Block ? Ending::Release : Ending::Cut);
  });
  for (int voice = 0; voice < host::kVoices; ++voice) voices.Cut(voice);
  // A held or stopped tick would never let them end.
  while (sounds.AnyActive() && mStarted && !mLocked) host::Delay(kStopAllPoll);
}

void Engine::SetMasterVolume(size_t group, int volume) {
  if (group == kRefusedGroup) return errors.Report(Cause::MasterGroupRefused, group);
  if (group > kOutputGroup) return;
  // Clamped before it is stored, so the readers of the table need no check of their own.
  mixer.master[group] = std::clamp(volume, 0, kFullScale);
  // Rewrites the group's voices, so that sounds already playing take the new level too.
  if (group != kOutputGroup) return voices.RewriteGroup(static_cast<int>(group));
  // Multiplied before the division; the other way round, every level below full would round down
  // to 0.
  const int level = mixer.master[group] * host::kFullVolume / kFullScale;
  host::Sound().Core(1).SetMasterVolume({level, level});
}

bool Engine::RegisterExtension(const Extension& extension) {
  // An id that is taken keeps its first extension, and the newcomer is reported and refused.
  const bool added = mExtensions.try_emplace(extension.id, &extension).second;
  if (!added) errors.Report(Cause::ExtensionRegistered, extension.id);
  return added;
}

bool Engine::UnregisterExtension(uint32_t id) {
  const bool removed = mExtensions.erase(id) > 0;
  if (!removed) errors.Report(Cause::ExtensionNotRegistered, id);
  return removed;
}

const Extension* Engine::FindExtension(uint32_t id) const {
  return mExtensions.contains(id) ? mExtensions.at(id) : nullptr;
}

uint32_t Engine::CallExtension(uint32_t id, size_t function, const Extension::Arguments& arguments) {
  const Extension* extension = FindExtension(id);
  // Checks the index against the extension's own list. The two failures have separate causes, but
  // both return 0, which a function may also return.
  if (extension && function < extension->functions.size()) return extension->functions[function](arguments);
  errors.Report(extension ? Cause::ExtensionFunction : Cause::ExtensionUnknown, id);
  return 0;
}

}  // namespace snd717
