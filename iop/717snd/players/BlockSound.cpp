/*
 * Plays a sound written as a list of grains, steps that start tones, change state, jump or wait.
 * Play creates the sound and runs what is due at once; Serve counts the delay down and runs on
 * from there. Both go through RunDueGrains, where Run carries out one grain and answers the ticks
 * to wait, or nothing to end the sound. Stop moves the walk to the release part if there is one.
 * LFOs step apart from the grains and leave offsets, which Shape adds to the sound's own values
 * for a voice.
 */
#include "iop/717snd/players/BlockSound.h"

#include "iop/717snd/Engine.h"

namespace snd717 {
namespace {

/// A sound that runs more grains than this without waiting is going round in a circle.
constexpr int kMaxGrainsAtOnce = 4096;
// Counted over all block sounds together, not for each one.
constexpr int kMaxLfos = 10;
// Parameters -1 to -4 name registers 0 to 3; anything lower asks for a random value.
constexpr int kLastRegisterParameter = -4;

int Clamp16(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX)); }

}  // namespace

uint32_t BlockSound::Play(Engine& engine, Bank& bank, size_t index, const PlayRequest& request,
                          const Overrides& overrides) {
  if (index >= bank.blocks.size()) return 0;
  BlockRecord& record = bank.blocks[index];
  // As an unsigned number a negative first grain is too large and is refused. An empty list is
  // refused too, which the constructor relies on when it reads grain 0.
  if (static_cast<size_t>(overrides.firstGrain.value_or(0)) >= record.grains.size()) return 0;
  if (record.flags & BlockRecord::kSingle) engine.sounds.StopUsersOf(&record, Ending::Release);
  // Asked only now, because stopping the record's users may have ended the parent as well.
  if (overrides.parent && !overrides.parent->Active()) return 0;

  auto* sound = engine.sounds.Add<BlockSound>(engine, bank, record, request, overrides);
  if (!sound) return 0;
  if (overrides.parent) overrides.parent->Adopt(*sound);
  int budget = kMaxGrainsAtOnce;
  // A child spends its parent's budget, so sounds that start one another in a circle run out
  // together. The parent must therefore be in the middle of its own walk.
  sound->RunDueGrains(overrides.parent ? *overrides.parent->mBudget : budget);
  return sound->Handle();
}

// A sound started at a chosen grain skips that grain's delay; otherwise the delay of grain 0 is
// waited out first.
BlockSound::BlockSound(Engine& engine, Bank& bank, BlockRecord& record, const PlayRequest& request,
                       const Overrides& overrides)
    : Sound(
          engine, Kind::Block,
          {&bank, &record, overrides.volume.value_or(record.volume), overrides.pan.value_or(record.pan), record.group},
          request),
      mBank(bank),
      mRecord(record),
      mIndex(overrides.firstGrain.value_or(0)),
      mDelay(overrides.firstGrain ? 0 : record.grains[0].delay) {
  mPitch = kBasePitch;
}

void BlockSound::Serve() {
  if (mDelay > 0) --mDelay;
  int budget = kMaxGrainsAtOnce;
  RunDueGrains(budget);
}

void BlockSound::Stop(Ending ending) {
  // Without a release part the search ends at the grain count, and the test below then chooses the
  // plain stop, as it does when nothing follows the marker.
  const int marker = static_cast<int>(std::ranges::find(mRecord.grains, GrainType::ReleasePart, &Grain::type) -
                                      mRecord.grains.begin());
  if (!Active() || ending == Ending::Cut || Paused() || marker + 1 >= GrainCount()) return Sound::Stop(ending);
  mIndex = marker + 1;
  mDelay = mPickGrainsLeft = 0;
  EndVoices(Ending::Release);
  // Walks a copy, since a child that ends may leave the list during the loop.
  for (Sound* child : std::vector(mChildren)) child->Stop(ending);
  // Stopped by one of its own grains, the sound's walk goes on with the release part once that grain is done.
  if (mBudget) {
    mReleaseStarted = true;
    return;
  }
  Serve();
}

void BlockSound::OnPartEnded() {
  // A sound whose grains have run out lives on while a voice or a child remains.
  if (mIndex >= GrainCount() && !mVoices && mChildren.empty()) Sound::Stop(Ending::Release);
}

void BlockSound::RunDueGrains(int& budget) {
  mBudget = &budget;
  while (Active() && mDelay <= 0 && mIndex < GrainCount()) {
    // A spent budget gives the same empty answer as an End grain, and stops the sound.
    const Result wait = --budget < 0 ? Result() : Run(mRecord.grains[mIndex]);
    if (!wait) Sound::Stop(Ending::Release);
    // Stop has already set the index to the first release grain; advancing here would skip it.
    if (std::exchange(mReleaseStarted, false)) continue;
    // Once the picked group has run, the groups after it are jumped over.
    if (mPickGrainsLeft > 0 && --mPickGrainsLeft == 0) mIndex += mPickSkip;
    // The wait a grain asks for and the delay of the next one add up: 3 and 2 make 5 ticks.
    if (++mIndex < GrainCount()) mDelay = wait.value_or(0) + mRecord.grains[mIndex].delay;
  }
  // Cleared so that a later Stop from outside knows no walk is running and serves the release part
  // itself.
  mBudget = nullptr;
  OnPartEnded();
}

BlockSound::Result BlockSound::Run(Grain& grain) {
  using enum GrainType;
  const auto [first, second, third] = grain.parameters;
  Random& random = mEngine.random;
  switch (grain.type) {
    case Tone:
      return PlayTone(grain.tone);
    case Lfo:
      return SetUpLfo(grain.lfo);
    case StartChild:
      return this->StartChild(grain);
    case LoopEnd:
      return JumpTo(LoopStart, -1, Cause::NoLoopStart);
    case LoopBreak:
      return JumpTo(LoopEnd, 1, Cause::NoLoopEnd);
    case End:
      return std::nullopt;
    case RandomPick:
    case SequentialPick:
      return Pick(grain);
    case RandomWait:
      // Read as unsigned, so -1 allows a wait of up to 65535 ticks.
      return random.Between(0, static_cast<uint16_t>(first));
    case GoTo:
      return GoToLabel(first, Cause::NoLabel);
    case RandomGoTo:
      return GoToLabel(random.Between(first, second), Cause::NoRandomLabel);
    case SetRegister:
    case RandomRegister:
    case Increment:
    case Decrement:
    case AddRegister:
    case Test:
      return RunOnRegister(grain);
    case WaitForVoices:
      // Stepping back cancels the walk's advance, so this grain runs again, after one tick and its
      // own delay, until the voices are gone.
      if (mVoices) --mIndex;
      return mVoices ? 1 : 0;
    case StopChild:
      for (Sound* child : std::vector(mChildren)) {
        if (static_cast<size_t>(first) < mBank.blocks.size() && child->Uses(&mBank.blocks[first]))
          child->Stop(Ending::Release);
      }
      return 0;
    case RandomBend:
      // The parameter is a percentage of the full bend: 50 reaches from -16384 to 16383.
      SetOwnBend(first * random.Between(INT16_MIN, INT16_MAX) / 100);
      return 0;
    case SetBend:
      SetOwnBend(first * INT16_MAX / kMaxVolume);
      return 0;
    case AddBend:
      SetOwnBend(mBend + first * INT16_MAX / kMaxVolume);
      return 0;
    case ReleaseVoices:
      EndVoices(Ending::Release);
      return 0;
    case CutVoices:
      EndVoices(Ending::Cut);
      return 0;
    case ReleasePart:
      // Reached in the normal course, the marker ends the walk: the index moves past the last
      // grain, and the release part is left to Stop.
      mIndex = GrainCount() - 1;
      return 0;
    default:
      // Loop starts, labels and other types outside the unused span are passed over; those within
      // it, or beyond ReleasePart, end the sound.
      if (grain.type < FirstUnused || (grain.type > LastUnused && grain.type < ReleasePart)) return 0;
      mEngine.errors.Report(Cause::UnusedGrain, static_cast<uint32_t>(grain.type));
      return std::nullopt;
  }
}

BlockSound::Result BlockSound::RunOnRegister(const Grain& grain) {
  const auto [first, second, third] = grain.parameters;
  // AddRegister has its amount first and the register second, the other way round from the rest.
  const size_t index = grain.type == GrainType::AddRegister ? second : first;
  if (index >= mRegisters.size()) return std::nullopt;
  int value = mRegisters[index];
  if (grain.type == GrainType::SetRegister) value = second;
  if (grain.type == GrainType::RandomRegister) value = mEngine.random.Between(second, third);
  if (grain.type == GrainType::Increment) ++value;
  if (grain.type == GrainType::Decrement) --value;
  if (grain.type == GrainType::AddRegister) value += first;
  // A test that fails skips the next grain. With 5 in the register, a second parameter of 0 and a
  // third of 3, 5 < 3 is false and the grain is skipped.
  if (grain.type == GrainType::Test && !(second == 0 ? value < third : second == 1 ? value == third : value > third))
    ++mIndex;
  // Registers saturate: 127 stays 127 when incremented.
  mRegisters[index] = static_cast<int8_t>(std::clamp(value, INT8_MIN, INT8_MAX));
  return 0;
}

BlockSound::Result BlockSound::PlayTone(Tone tone) {
  // The tone is a copy, so the bank's grain keeps its parameter for the next run. A negative
  // register counts as silence.
  tone.volume = static_cast<int8_t>(std::max(VolumeFrom(tone.volume), 0));
  const int pan = WrapAngle(PanFrom(tone.pan));
  tone.pan = static_cast<int16_t>(mRecord.flags & BlockRecord::kDistancePan ? DistancePan(pan) : pan);
  StartVoice(tone);
  return 0;
}

BlockSound::Result BlockSound::StartChild(const Grain& grain) {
  // The child's volume is a share of the own volume; a sound without one hands on silence and goes on.
  const auto [volume, pan, index] = grain.parameters;
  // The share carries the fade and the LFO's present effect over to the child, apart from the own
  // volume it is multiplied with below.
  const int share = OwnVolume() > 0 ? EffectiveVolume() * kFullScale / OwnVolume() : 0;
  const PlayRequest request{share, mPan, static_cast<int16_t>(mModifier), static_cast<int16_t>(mBend)};
  // A register's -128 stands for the whole volume, as 127 does.
  const int factor = volume < 0 ? std::min(std::abs(VolumeFrom(volume)), kMaxVolume) : volume;
  // A damaged bank's share can be any word: reckoned wide, so that it saturates rather than overflows.
  const int ownVolume = static_cast<int>(std::clamp<int64_t>(
      int64_t{OwnVolume()} * factor / kMaxVolume, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  // The result is ignored: a child that cannot start, for instance because of a negative index,
  // does not end this sound.
  Play(mEngine, mBank, index, request, {.volume = ownVolume, .pan = PanFrom(pan), .parent = this});
  return 0;
}

BlockSound::Result BlockSound::Pick(Grain& grain) {
  auto& [count, size, last] = grain.parameters;
  const bool atRandom = grain.type == GrainType::RandomPick;
  if (mPickGrainsLeft > 0)
    mEngine.errors.Report(atRandom ? Cause::RandomPickRunning : Cause::SequentialPickRunning, Handle(), mIndex);
  if (mPickGrainsLeft > 0 || count <= 0 || size < 0) return std::nullopt;
  int choice = atRandom ? mEngine.random.Between(0, count - 1) : last;
  // A random choice that repeats the last one moves on to the next group, and a sequential one
  // does so each time. The last choice is kept in the bank's grain, so it is shared by all sounds
  // of this record and outlives them.
  if (choice == last) choice = std::max(choice + 1, 0) % count;
  last = static_cast<int16_t>(choice);
  mIndex += choice * size;
  // One more than the size, because the walk counts the pick grain itself. With 3 groups of 2 and
  // choice 1, the index moves on by 2, two grains run, and the last 2 are skipped.
  mPickGrainsLeft = size + 1;
  mPickSkip = (count - 1 - choice) * size;
  return 0;
}

BlockSound::Result BlockSound::JumpTo(GrainType type, int step, Cause missing) {
  // Finds the nearest grain of the type, not counting the current one. The walk then advances, so
  // it goes on behind the grain found.
  for (int index = mIndex + step; index >= 0 && index < GrainCount(); index += step) {
    if (mRecord.grains[index].type != type) continue;
    mIndex = index;
    return 0;
  }
  mEngine.errors.Report(missing);
  return std::nullopt;
}

BlockSound::Result BlockSound::GoToLabel(int label, Cause missing) {
  // Searches from the top, so a jump can go either way, and the first of several equal labels is
  // taken.
  for (int index = 0; index < GrainCount(); ++index) {
    if (mRecord.grains[index].type != GrainType::Label || mRecord.grains[index].parameters[0] != label) continue;
    mIndex = index;
    return 0;
  }
  mEngine.errors.Report(missing, label);
  return std::nullopt;
}

BlockSound::Result BlockSound::SetUpLfo(const LfoSettings& settings) {
  const bool movesOther = settings.target >= LfoSettings::Target::OtherRate;
  if (settings.slot >= mLfos.size() || (movesOther && settings.otherSlot >= mLfos.size())) return std::nullopt;
  // Emptied before the count, so that the LFO being replaced does not use up a place.
  mLfos[settings.slot].reset();
  int64_t running = 0;
  mEngine.sounds.ForEach([&](Sound& sound) {
    if (auto* block = dynamic_cast<BlockSound*>(&sound))
      running += std::ranges::count_if(block->mLfos, [](const std::optional<Lfo>& lfo) { return lfo && lfo->joined; });
  });
  if (settings.target == LfoSettings::Target::None) return 0;
  // With the list full the LFO is still set up and applied once; it just never steps.
  Lfo& lfo = mLfos[settings.slot].emplace(settings, mEngine.random);
  // Numbers start at 1, which leaves 0 to mean that the LFO does not step.
  if (running < kMaxLfos) lfo.joined = ++mEngine.lfosStarted;
  StepLfo(lfo);
  return 0;
}

void BlockSound::StepRunningLfos(Engine& engine) {
  struct Running {
    uint64_t joined;
    BlockSound* sound;
    size_t slot;
  };
  std::vector<Running> running;
  engine.sounds.ForEach([&](Sound& sound) {
    auto* block = dynamic_cast<BlockSound*>(&sound);
    if (!block) return;
    for (size_t slot = 0; slot < block->mLfos.size(); ++slot) {
      if (block->mLfos[slot] && block->mLfos[slot]->joined)
        running.push_back({block->mLfos[slot]->joined, block, slot});
    }
  });
  // LFOs step in the order they were started, whichever sound they belong to, since one can change
  // another's rate or depth.
  std::ranges::sort(running, {}, &Running::joined);
  for (const Running& lfo : running) {
    std::optional<Lfo>& slot = lfo.sound->mLfos[lfo.slot];
    // Skipped if the slot has been emptied or refilled since it was collected.
    if (slot && slot->joined == lfo.joined) lfo.sound->StepLfo(*slot);
  }
}

void BlockSound::StepLfo(Lfo& lfo) {
  using enum LfoSettings::Target;
  const int64_t value = lfo.Step(mEngine.random);
  const LfoSettings::Target target = lfo.base.target;
  // Volume is only lowered: at depth 1024 and an own volume of 100, a value of 32767 takes off
  // nothing and -32768 takes off 100.
  if (target == Volume) mVolumeOffset = Clamp16((lfo.depth * OwnVolume() >> 10) * (value - INT16_MAX) >> 16);
  // Depth 1024 swings the pan by 180 degrees either way.
  if (target == Pan) mPanOffset = static_cast<int>((lfo.depth * 45 >> 8) * value >> 15);
  if (target == Modifier) mModifierOffset = static_cast<int>((lfo.depth * 381 >> 6) * value >> 15);
  if (target == Bend) mBendOffset = static_cast<int>((lfo.depth * INT16_MAX >> 10) * value >> 15);
  if (target < OtherRate) return Refresh();

  std::optional<Lfo>& other = mLfos[lfo.base.otherSlot];
  if (!other) return;
  // Reckoned from the other LFO's base settings, so the swings do not pile up from step to step.
  if (target == OtherRate)
    other->rate = other->base.rate + (value * (lfo.depth * (other->base.rate / 256) >> 10) >> 15) * 256;
  if (target == OtherDepth) other->depth = other->base.depth + (lfo.depth * other->base.depth / 1024 * value >> 15);
}

void BlockSound::Shape(VoiceRecord& voice) const {
  const int volume = LinearVolume(EffectiveVolume(), kMaxVolume, voice.tone.volume);
  // The offsets are added here and not stored in the sound's own values, which stay as the grains
  // set them.
  voice.gains = mEngine.mixer.Pan(volume, mPan + mPanOffset + voice.tone.pan, voice.gains);
  voice.pitch = mPitch;
  voice.bend = Clamp16(mBend + mBendOffset);
  voice.modifier = mModifier + mModifierOffset;
}

int BlockSound::VolumeFrom(int parameter) {
  if (parameter >= 0) return parameter;
  return parameter < kLastRegisterParameter ? mEngine.random.Between(0, kMaxVolume) : mRegisters[-1 - parameter];
}

int BlockSound::PanFrom(int parameter) {
  if (parameter >= 0) return parameter;
  return parameter < kLastRegisterParameter ? mEngine.random.Between(0, 359)
                                            : mRegisters[-1 - parameter] * 360 / kMaxVolume;
}

int BlockSound::EffectiveVolume() const { return std::clamp(mVolume + mVolumeOffset, 0, kMaxVolume); }

int BlockSound::DistancePan(int pan) const {
  // The pan narrows towards 0 as the sound fades. With an own volume of 120, far is 20 and near
  // 100: at volume 60, a pan of 90 becomes 45 and 270 becomes 315. The two returns leave only
  // volumes between far and near, so the divisor is above zero.
  const int far = OwnVolume() / 6, near = OwnVolume() - far, volume = EffectiveVolume();
  if (volume >= near) return pan;
  if (volume <= far) return 0;
  return pan <= 180 ? pan * (volume - far) / (near - far) : 360 - (360 - pan) * (volume - far) / (near - far);
}

}  // namespace snd717
