#pragma once

#include <optional>
#include <vector>

#include "vorn/core/ZuStr.h"

class IBStream;
class OBStream;

/// A remix as the remix manager lists it.
struct RemixListEntry {
  ZuStr level;
  ZuStr remix;
  ZuStr file;
  ZuStr date;
  uint32_t onDisc = 0;
};

/// The remixes that the jukebox plays one after another, each named by its remix name.
class JukeboxPlayList {
 public:
  struct Entry {
    ZuStr name;
    bool onDisc = false;
  };
  static constexpr int kVersion = 1;

  virtual ~JukeboxPlayList() = default;

  void Clear() { mEntries.clear(); }
  void Append(const RemixListEntry& remix) { mEntries.push_back({remix.remix, remix.onDisc != 0}); }
  /// A position outside the list changes nothing.
  void RemoveAt(int position);
  void Swap(int a, int b);
  /// None outside the list.
  std::optional<Entry> GetSong(int position) const;
  int Size() const { return static_cast<int>(mEntries.size()); }
  /// Keeps the entries whose remix `exists` still finds, in their order.
  template <class Predicate>
  void RemoveMissing(Predicate exists) {
    std::erase_if(mEntries, [&](const Entry& entry) { return !exists(entry); });
  }

  virtual void Save(OBStream& out) const;
  /// A version below 1 leaves the list as it was; a count beyond the bytes fails the stream.
  virtual void Load(IBStream& in);

 private:
  bool Inside(int position) const { return position >= 0 && position < Size(); }

  std::vector<Entry> mEntries;
};
