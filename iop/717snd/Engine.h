#pragma once

#include <map>

#include "host/kernel/Interrupts.h"
#include "iop/717snd/banks/Library.h"
#include "iop/717snd/disc/SectorReader.h"
#include "iop/717snd/disc/Streamer.h"
#include "iop/717snd/engine/CoreReverb.h"
#include "iop/717snd/engine/PcmInput.h"
#include "iop/717snd/players/Random.h"
#include "iop/717snd/players/SoundList.h"

namespace snd717 {

/// Functions that another module offers through SND_CMD_CALL_EXTENSION.
struct Extension {
  using Arguments = std::array<uint32_t, 5>;
  uint32_t id;
  std::vector<std::function<uint32_t(const Arguments&)>> functions;
};

/// The sound engine and its parts. It is also what the module exports: `host::FindExports<snd717::Engine>()`, either
/// typed or through the numbered entries of CallExport.
/// No operation on sounds or voices waits, so none is ever seen half done; the lock is for callers that need the tick
/// held off across several.
class Engine : public Resources {
 public:
  static constexpr int kTicksPerSecond = 240;

  virtual ~Engine() = default;
  /// The library's entry of that number; see Exports.h.
  virtual uint32_t CallExport(uint32_t entry, std::span<const uint32_t> arguments) = 0;

  struct Priorities {
    int tick = 9, rpc = 58, stream = 60;
  };

  /// False when it is started already.
  bool Init();
  void Shutdown();
  bool Started() const { return mStarted; }
  void StartTick();
  void StopTick();
  uint32_t TickCount() const { return mTickCount; }

  /// Ticks that are missed meanwhile are made up afterwards.
  bool Lock(bool wait);
  void Unlock();

  /// A handle, or 0; -1 for a MIDI sound without a free slot. Bank -1 is the first block bank.
  uint32_t Play(IopAddress bank, size_t index, const PlayRequest& request);
  bool IsLooped(IopAddress bank, size_t index);
  int BasePitch(IopAddress bank, size_t index);
  /// Waits until no sound is active, while the tick can serve them.
  void StopAllSounds();

  /// Groups 0 to 6 scale their voices, and group 8 the whole output.
  void SetMasterVolume(size_t group, int volume);

  /// The extension stays its owner's, and must last until it is unregistered.
  bool RegisterExtension(const Extension& extension);
  bool UnregisterExtension(uint32_t id);
  const Extension* FindExtension(uint32_t id) const;
  uint32_t CallExtension(uint32_t id, size_t function, const Extension::Arguments& arguments);

  /// A fixed ratio that the library offers to other modules.
  static int ScaleByFixedRatio(int value) { return static_cast<int>(int64_t{value} * 1524 / 741); }

  Priorities priorities;
  Mixer mixer;
  Voices voices{mixer, errors};
  std::array<CoreReverb, host::kSoundCores> reverbs{{{*this, 0}, {*this, 1}}};
  PcmInput pcm{*this, mixer};
  Library library{*this};
  Random random;
  uint8_t globalRegister = 0;  ///< read by the scripts of every multi-MIDI sound
  uint64_t lfosStarted = 0;    ///< which orders the running LFOs
  SoundList sounds;
  SectorReader sectors{*this};
  Streamer streamer{*this};

 private:
  void Tick();
  void UnloadEverything();
  uint32_t PlayMidi(const Bank& bank, const SoundRecord& record, const PlayRequest& request);
  uint32_t PlayMultiMidi(const Bank& bank, const SoundRecord& record, const PlayRequest& request);

  bool mStarted = false;
  bool mLocked = false;
  /// Above 0 the tick only counts what it misses; shutting down holds it off while it waits for the disc.
  int mTickSuspended = 0;
  host::WaitQueue mUnlocked{"the sound engine's lock"};
  std::map<uint32_t, const Extension*> mExtensions;
  uint32_t mTickCount = 0;
  uint32_t mDueTicks = 0;
  host::Thread mTickThread;
  host::Alarm mTimer;
};

}  // namespace snd717
