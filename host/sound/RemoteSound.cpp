/*
 * Gives direct access to the sound processor the timing of a remote call: each function lets a
 * round trip pass first, and only then acts, so it sees the state as it is after the wait.
 */
#include "host/sound/RemoteSound.h"

#include "host/kernel/Clock.h"
#include "host/sif/Link.h"
#include "host/sound/Sound.h"

namespace host::remote_sound {
namespace {

/// Also lets transfers that were sent before the call arrive first.
void RoundTrip() { Poll(2 * Link::kLatency); }

}  // namespace

void Init() {
  RoundTrip();
  for (int index = 0; index < kSoundCores; ++index) {
    SoundCore& core = Sound().Core(index);
    // Routes that are already open stay open.
    core.SetRouting(core.Routing() | SoundCore::kInputDry | SoundCore::kChainDry);
  }
}

void SetMasterVolume(int core, StereoVolume volume) {
  RoundTrip();
  Sound().Core(core).SetMasterVolume(volume);
}

void SetInputVolume(int core, StereoVolume volume) {
  RoundTrip();
  Sound().Core(core).SetInputVolume(volume);
}

bool StartBlockTransfer(int core, IopAddress buffer, uint32_t size, IopAddress start) {
  RoundTrip();
  // The qualifier matters: without it the name would mean this very function, which would call
  // itself without end.
  return host::StartBlockTransfer(core, buffer, size, start);
}

IopAddress StopBlockTransfer(int core) {
  RoundTrip();
  return host::StopBlockTransfer(core);
}

IopAddress BlockTransferPosition(int core) {
  RoundTrip();
  return host::BlockTransferPosition(core);
}

bool VoiceTransfer(IopAddress source, uint32_t soundAddress, uint32_t size) {
  RoundTrip();
  const auto bytes = IopMemory().TryAt(source, size);
  // Nothing is written unless the whole source range was found.
  return bytes && Sound().Write(soundAddress, *bytes);
}

}  // namespace host::remote_sound
