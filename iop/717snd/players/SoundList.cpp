/*
 * Holds the sounds and gives each a handle made from its kind, slot and serial. Admit takes the
 * lowest slot that no active sound of the kind holds, so a slot is free as soon as its sound ends,
 * while the object stays until the next Serve erases it. Nothing is erased elsewhere, which lets a
 * visit stop sounds without moving others in the list.
 */
#include "iop/717snd/players/SoundList.h"

#include <bitset>

namespace snd717 {
namespace {

constexpr uint32_t kActiveBit = 1u << 31;
constexpr int kKindShift = 24, kSlotShift = 16;
/// By kind. Streams are limited by their channels, and segments by their blocks.
constexpr std::array<uint32_t, 6> kSlots{48, 32, 4, 256, 256, 64};

}  // namespace

Sound* SoundList::Admit(std::unique_ptr<Sound> sound) {
  std::bitset<256> taken;
  ForEach([&](Sound& other) {
    if (other.mKind == sound->mKind) taken.set(other.mHandle >> kSlotShift & 0xFF);
  });
  const auto kind = static_cast<uint32_t>(sound->mKind);
  for (uint32_t slot = 0; slot < kSlots[kind]; ++slot) {
    if (taken[slot]) continue;
    const uint32_t place = kind << kKindShift | slot << kSlotShift;
    // The counter is created as 1 and raised before use, so the first tone in slot 0 gets
    // 0x80000002.
    sound->mHandle = kActiveBit | place | ++mSerials.try_emplace(place, 1).first->second;
    return mSounds.emplace_back(std::move(sound)).get();
  }
  return nullptr;
}

void SoundList::GiveBack(const Sound& sound) {
  if (sound.Active()) return;
  const auto serial = mSerials.find(sound.mHandle & ~kActiveBit & ~0xFFFFu);
  // Only the slot's newest serial can be taken back; after a later sound has used the slot, the
  // counter stays.
  if (serial != mSerials.end() && serial->second == (sound.mHandle & 0xFFFF)) --serial->second;
}

Sound* SoundList::FindAny(uint32_t handle) const {
  // Handle() is 0 for an ended sound, so a search for 0 could match one and has to be refused.
  const auto found = std::ranges::find(mSounds, handle, &Sound::Handle);
  return handle == 0 || found == mSounds.end() ? nullptr : found->get();
}

void SoundList::ForEach(const std::function<void(Sound&)>& visit) const {
  // Visits may append and reallocate the vector, hence the index and the count fixed beforehand.
  for (size_t i = 0, count = mSounds.size(); i < count; ++i) {
    if (mSounds[i]->Active()) visit(*mSounds[i]);
  }
}

bool SoundList::AnyActive() const { return std::ranges::any_of(mSounds, &Sound::Active); }

bool SoundList::AnyUses(const void* data) const {
  return std::ranges::any_of(mSounds, [=](const auto& sound) { return sound->Active() && sound->Uses(data); });
}

void SoundList::StopUsersOf(const void* data, Ending ending) {
  ForEach([=](Sound& sound) {
    if (sound.Uses(data)) sound.Stop(ending);
  });
}

void SoundList::SetGroupsPaused(uint32_t groupMask, bool paused) {
  ForEach([=](Sound& sound) {
    if (sound.Group() < 32 && (groupMask >> sound.Group() & 1) && sound.Paused() != paused) sound.SetPaused(paused);
  });
}

size_t SoundList::RampCount() const {
  size_t count = 0;
  ForEach([&](Sound& sound) { count += sound.mRamps.Count(); });
  return count;
}

void SoundList::Serve() {
  std::erase_if(mSounds, [](const auto& sound) { return !sound->Active(); });
  ForEach([](Sound& sound) {
    // A stream that starts paused still has to get ready.
    if (!sound.Paused() || sound.mKind == Sound::Kind::Stream) sound.Serve();
    if (!sound.Paused()) sound.mRamps.Step();
  });
}

}  // namespace snd717
