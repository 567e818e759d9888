/*
 * Sets the reverb of the sound cores straight through the mixer, and hands the service's own
 * effects over in one block. Set runs the reverb step for each core first, then gathers the
 * script's values and, if the script names an error file, the addresses of the log memory.
 * DrainLog later moves text that has arrived in the queues to the file that OpenLog opened.
 */
#include "vorn/music/synth/HardEffects.h"

#include <algorithm>

#include "host/base/ByteReader.h"
#include "host/sound/Sound.h"
#include "vorn/core/Console.h"
#include "vorn/script/ScriptEval.h"
#include "vorn/script/SoundExprId.h"

namespace {

using host::SoundCore;

constexpr size_t kLogBytes = 1024;

}  // namespace

HardEffects::HardEffects(SoundRpc& service) : mService(service) {
  constexpr uint16_t kVoices = SoundCore::kVoicesDry | SoundCore::kVoicesWet;
  host::Sound().Core(0).SetRouting(kVoices);
  host::Sound().Core(1).SetRouting(kVoices | SoundCore::kInputDry | SoundCore::kChainDry);
  // Turns the reverb off and returns before the log buffers are looked at, which are made just
  // below.
  Set(false);
  for (host::IopBuffer& buffer : mLogBuffers) buffer = host::IopBuffer(kLogBytes);
  for (host::EeBuffer& queue : mLogQueues) queue = host::EeBuffer(kLogBytes);
}

void HardEffects::Set(bool levelEffects) {
  for (int core = 0; core < host::kSoundCores; ++core) SetReverb(core, levelEffects);
  // Without level effects the service is not called, and a log that is open stays open.
  if (!levelEffects) return;

  sreq::EffectsBlock block;
  for (int i = 0; i < host::kSoundCores; ++i) {
    // Start positions lie in pairs, words before bytes: core 0 reads indices 0 and 1, core 1 reads
    // 2 and 3.
    block.startWords[i] = ScriptEvalInt(SoundExprId::EffectStart, 2 * i);
    block.startBytes[i] = ScriptEvalInt(SoundExprId::EffectStart, 2 * i + 1);
    block.chorusRate[i] = ScriptEvalInt(SoundExprId::ChorusRate, i);
    block.chorusDepth[i] = ScriptEvalInt(SoundExprId::ChorusDepth, i);
    block.chorusShape[i] = ScriptEvalInt(SoundExprId::ChorusShape, i);
  }
  block.noPauseChannels = ScriptEvalInt(SoundExprId::NoPauseChannels);
  if (const ZuStr name = ScriptEvalString(SoundExprId::ErrorFile); !name.Empty()) {
    block.logBuffers = {mLogBuffers[0].Start().value, mLogBuffers[1].Start().value};
    block.logQueues = {mLogQueues[0].Start().value, mLogQueues[1].Start().value};
    OpenLog(name);
  }
  mService.Call(sreq::SREQ_HARD_EFFECTS, block);
}

void HardEffects::SetReverb(int core, bool levelEffects) {
  const bool on = levelEffects && ScriptEvalBool(SoundExprId::UseHardEffect, core);
  SoundCore& mixer = host::Sound().Core(core);
  // Reverb is off and its depth zero before the mode changes, and it is enabled again as the last
  // step. A core without the effect is finished after these three calls.
  mixer.EnableReverb(false);
  mixer.SetReverbDepth({});
  mixer.SetMasterVolume({host::kFullVolume, host::kFullVolume});
  if (!on) return;

  const int mode = ScriptEvalInt(SoundExprId::HardEffectId, core);
  // Scales a script volume to the 16-bit depth: 64 becomes 16384, while 128 wraps to -32768. The
  // shift is done unsigned so that a negative volume is well defined too.
  const auto depth = [&](int side) {
    return static_cast<int16_t>(static_cast<unsigned>(ScriptEvalInt(SoundExprId::HardEffectVolume, core, side)) << 8);
  };
  mixer.SetReverbMode(mode >= 0 && mode < host::kReverbModes ? host::ReverbMode{mode} : host::ReverbMode::Off,
                      ScriptEvalInt(SoundExprId::HardDelayTime, core), ScriptEvalInt(SoundExprId::HardFeedback, core));
  mixer.SetReverbDepth({depth(0), depth(1)});
  mixer.EnableReverb(true);
}

void HardEffects::OpenLog(const ZuStr& name) {
  // A level that names the same file goes on writing to the open log. After a failure the
  // remembered name is empty, so the next request tries again.
  if (name == mLogName) return;
  if (mLog.emplace(name)) {
    *mLog << FormatZuStr("HSyn Error Gather Log %s\n\n", name.c_str());
    mLogName = name;
  } else {
    ConsolePrintf("Couldn't open runtime hsyn error file %s\n", name.c_str());
    mLog.reset();
    mLogName.Clear();
  }
}

void HardEffects::DrainLog() {
  for (const host::EeBuffer& queue : mLogQueues) {
    host::ByteReader in(queue.Span());
    const int32_t count = in.I32();
    if (count <= 0) continue;
    // The count says how much text the service wrote; what lies beyond it is left over from before.
    if (mLog) *mLog << in.FixedText(std::min<size_t>(count, in.Remaining()));
    // Cleared even when no log is open, so that the same text is not taken again at the next
    // drain.
    host::StoreScalar<int32_t>(queue.Span().data(), 0);
  }
}
