#pragma once

#include <map>
#include <memory>

#include "iop/717snd/players/Sound.h"

namespace snd717 {

/// Owns the sounds and numbers them. A handle has bit 31 set, the kind from bit 24, a slot from bit 16 and the slot's
/// serial number below, so the handle of a sound that has ended finds nothing even when its slot is in use again.
class SoundList {
 public:
  /// Null when every slot of its kind is taken.
  template <class T, class... Arguments>
  T* Add(Arguments&&... arguments) {
    return static_cast<T*>(Admit(std::make_unique<T>(std::forward<Arguments>(arguments)...)));
  }

  /// Null for a stale handle, or a sound of another class.
  template <class T = Sound>
  T* Find(uint32_t handle) const {
    return dynamic_cast<T*>(FindAny(handle));
  }

  /// Visits the sounds that are active, but not those that the visits start.
  void ForEach(const std::function<void(Sound&)>& visit) const;
  bool AnyActive() const;
  bool AnyUses(const void* data) const;
  void StopUsersOf(const void* data, Ending ending);
  void SetGroupsPaused(uint32_t groupMask, bool paused);
  size_t RampCount() const;
  /// A sound that ended while it started gives its slot's serial back, as if it had never been added.
  void GiveBack(const Sound& sound);
  /// Every slot starts again from its first serial, as at the engine's start.
  void ResetSerials() { mSerials.clear(); }

  /// One tick of every sound and its ramps.
  void Serve();

 private:
  Sound* Admit(std::unique_ptr<Sound> sound);
  Sound* FindAny(uint32_t handle) const;

  std::vector<std::unique_ptr<Sound>> mSounds;
  std::map<uint32_t, uint16_t> mSerials;
};

}  // namespace snd717
