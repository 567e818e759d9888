#pragma once

#include <vector>

#include "vorn/core/ZuStr.h"

/// Knows a song's sections and the order in which they are played, and so which bar of the song (a song position)
/// sounds at each bar counted from the start of the play (a play position). An instance is one place in that order.
class PlayMap {
 public:
  /// Small songs never grow their tables.
  PlayMap() {
    mBounds.reserve(kReservedSections + 1);
    mNames.reserve(kReservedSections);
  }
  virtual ~PlayMap() = default;

  /// Appends the section that ends at a song bar. One that would be empty is fatal.
  virtual void AddSection(int endBar, const ZuStr& name);
  virtual void SetStart(int songBar) { mStart = songBar; }
  virtual void Reset() {}

  /// The song bar that sounds at a play bar.
  virtual int Normalize(int playBar) = 0;
  /// The play bars in [from, to) at which a song bar sounds. The list is good until the next call.
  virtual const std::vector<int>& Occurrences(int songBar, int from, int to) = 0;
  /// The same place in the next section that a track links to this one, or the bar itself.
  virtual int LinkedPosition(int songBar, int /*track*/) const { return songBar; }

  /// The bars that have been laid out so far.
  virtual int ArrangedLength() const { return GetLength(); }
  /// The bars of one pass.
  virtual int PlayLength() const { return ArrangedLength(); }
  virtual int NumInstances() const { return GetNumSections(); }
  virtual int InstanceSection(int instance) const { return instance; }
  virtual int InstanceInPass(int playBar) { return IndexOf(Normalize(playBar)); }
  /// How many instances have been played before the one at a play bar.
  virtual int RunningInstance(int playBar) { return InstanceInPass(playBar); }

  /// A held instance repeats until it is released, and then ends with the repetition that holds the play bar.
  virtual bool IsHeld(int /*playBar*/) { return false; }
  virtual bool Hold(int /*playBar*/) { return false; }
  virtual bool ReleaseHold(int /*playBar*/) { return false; }
  /// True when it released.
  bool ToggleHold(int playBar);
  virtual void CloseOpenInstance(int /*repeats*/) {}

  /// The section that holds a song bar: -1 before the song, and the number of sections after it.
  int IndexOf(int songBar) const;

  /// These take and answer play bars; a negative one gives false or 0.
  bool IsSectionStart(int playBar);
  int SectionStart(int playBar);
  int SectionBoundaryAtOrAfter(int playBar);
  int NextSectionStart(int playBar);

  int GetLength() const { return mBounds.back(); }
  int GetStart() const { return mStart; }
  int GetNumSections() const { return static_cast<int>(mNames.size()); }
  /// 0, and then the end of each section.
  const std::vector<int>& GetBounds() const { return mBounds; }
  int GetSectionLength(int section) const { return mBounds.at(section + 1) - mBounds.at(section); }
  const ZuStr& GetSectionName(int section) const { return mNames.at(section); }

 protected:
  static constexpr int kReservedSections = 8;

  bool IsSongBar(int bar) const { return bar >= 0 && bar < GetLength(); }
  /// Adds to the results every `step`th bar from `first` that lies in [from, to).
  void AddOccurrences(int first, int step, int from, int to);

  std::vector<int> mResults;

 private:
  int mStart = 0;
  std::vector<int> mBounds{0};
  std::vector<ZuStr> mNames;
};
