#pragma once

#include <array>
#include <utility>

#include "vorn/music/playmap/PlayMap.h"

/// The play map of a level: its song form, laid out pass after pass as the play goes on. Only the last eight passes or
/// so are remembered; a bar before them counts as a repetition of the oldest instance.
/// Add the sections, append the instances and call `Finish` before asking anything.
class PlayMapLinear : public PlayMap {
 public:
  /// With `readLinks`, the current level's script says which sections are linked.
  explicit PlayMapLinear(bool readLinks);

  /// An unknown section is fatal.
  void AppendInstance(int section);
  /// Makes the instances so far one pass, and returns its length. Having none is fatal.
  int Finish();

  int Normalize(int playBar) override;
  const std::vector<int>& Occurrences(int songBar, int from, int to) override;
  int LinkedPosition(int songBar, int track) const override;

  int ArrangedLength() const override { return mForm.empty() ? 0 : EndOf(mForm.back()); }
  int PlayLength() const override { return mPassLength; }
  int NumInstances() const override { return static_cast<int>(mPass.size()); }
  int InstanceSection(int instance) const override { return mPass.at(instance); }
  int InstanceInPass(int playBar) override { return FormIndexAt(playBar) % NumInstances(); }
  int RunningInstance(int playBar) override;

  bool IsHeld(int playBar) override { return mForm[FormIndexAt(playBar)].repeats == kHeld; }
  bool Hold(int playBar) override;
  bool ReleaseHold(int playBar) override;

  /// Lays out whole passes until a play bar is covered.
  void ExtendTo(int playBar);
  /// Among the instances that are remembered.
  int FormIndexAt(int playBar);

 private:
  static constexpr int kHeld = 10000;
  static constexpr int kLinkedTracks = 8;

  struct Entry {
    int section;
    int start;
    int repeats = 1;
  };

  void ReadLinkedSections();
  int EndOf(const Entry& entry) const { return entry.start + entry.repeats * GetSectionLength(entry.section); }
  void SetRepeats(size_t index, int repeats);

  std::vector<Entry> mForm;
  int mDropped = 0;
  std::vector<int> mPass;
  int mPassLength = 0;
  /// For each track, pairs of a section and the next in its cycle.
  std::array<std::vector<std::pair<int, int>>, kLinkedTracks> mLinks;
};
