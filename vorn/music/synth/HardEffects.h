#pragma once

#include <array>
#include <optional>

#include "vorn/core/stream/TextFileStream.h"
#include "vorn/music/synth/SoundRpc.h"

/// The sound processor's reverb and the service's effects, as the level's script wants them, and the log of errors
/// that a level may ask the service to keep.
class HardEffects {
 public:
  /// Also sets up the sound processor's mix.
  explicit HardEffects(SoundRpc& service);

  /// The current level's, or none.
  void Set(bool levelEffects);
  /// Moves what the service has reported into the log.
  void DrainLog();

 private:
  static void SetReverb(int core, bool levelEffects);
  void OpenLog(const ZuStr& name);

  SoundRpc& mService;
  std::array<host::IopBuffer, 2> mLogBuffers;
  std::array<host::EeBuffer, 2> mLogQueues;
  std::optional<TextFileStream> mLog;
  ZuStr mLogName;
};
