#pragma once

#include "vorn/profile/memcard/MemcardState.h"

/// Hears how a memory-card task ended. A screen or manager mixes it in, makes itself the front end's current user
/// before it queues a task, and overrides the results it cares about. Each task reports exactly once, in a later
/// frame than its request; the user must outlive the task.
class MemcardUser {
 public:
  virtual ~MemcardUser() = default;

  virtual void OnConnectState(MemcardState /*state*/, int /*result*/) {}
  /// The list given to the task holds one record per card found.
  virtual void OnAllConnectStates() {}
  virtual void OnMinimumSaveSpace(int /*portCode*/, int /*kilobytesNeeded*/) {}
  virtual void OnFormatCard(int /*portCode*/, int /*result*/) {}
  virtual void OnUnformatCard(int /*portCode*/, int /*result*/) {}
  virtual void OnSavePersonas(int /*portCode*/, int /*result*/) {}
  virtual void OnSaveRemix(int /*portCode*/, int /*result*/) {}
  virtual void OnSaveGlobalSettings(int /*portCode*/, int /*result*/) {}
  virtual void OnSaveJukeboxPlayList(int /*portCode*/, int /*result*/) {}
  virtual void OnListRemixes(int /*portCode*/, int /*result*/) {}
  virtual void OnLoadRemix(int /*portCode*/, int /*result*/) {}
  virtual void OnLoadPersonas(int /*portCode*/, int /*result*/) {}
  virtual void OnLoadGlobalSettings(int /*portCode*/, int /*result*/) {}
  virtual void OnLoadJukeboxPlayList(int /*portCode*/, int /*result*/) {}
  virtual void OnDeleteRemix(int /*portCode*/, int /*result*/) {}
  /// A file task that another task runs for itself.
  virtual void OnLoadFile(int /*result*/) {}
  virtual void OnSaveFile(int /*result*/) {}
};
