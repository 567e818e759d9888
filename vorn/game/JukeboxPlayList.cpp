/*
 * Edits the jukebox's list by position and streams it as a version, a count, and then a name and a
 * flag for each entry.
 */
#include "vorn/game/JukeboxPlayList.h"

#include <utility>

#include "vorn/core/stream/BinStream.h"

namespace {
/// A name length and the flag.
constexpr int kMinEntryBytes = 4 + 1;
}  // namespace

void JukeboxPlayList::RemoveAt(int position) {
  if (Inside(position)) mEntries.erase(mEntries.begin() + position);
}

void JukeboxPlayList::Swap(int a, int b) {
  if (Inside(a) && Inside(b)) std::swap(mEntries[a], mEntries[b]);
}

std::optional<JukeboxPlayList::Entry> JukeboxPlayList::GetSong(int position) const {
  if (!Inside(position)) return std::nullopt;
  return mEntries[position];
}

void JukeboxPlayList::Save(OBStream& out) const {
  out << int32_t{kVersion} << static_cast<int32_t>(mEntries.size());
  for (const Entry& entry : mEntries) out << entry.name << entry.onDisc;
}

void JukeboxPlayList::Load(IBStream& in) {
  if (in.Get<int32_t>() < 1) return;
  // Clearing before the resize builds every entry afresh, so none carries a name or flag over from
  // the former list.
  mEntries.clear();
  mEntries.resize(in.ReadCount(kMinEntryBytes));
  for (Entry& entry : mEntries) in >> entry.name >> entry.onDisc;
}
