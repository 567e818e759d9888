#pragma once

#include "vorn/music/playmap/PlayMap.h"

/// The song again and again from its starting bar, for as many laps as the level's script says. It needs a section.
class PlayMapRing : public PlayMap {
 public:
  int Normalize(int playBar) override;
  const std::vector<int>& Occurrences(int songBar, int from, int to) override;
  int ArrangedLength() const override;
};

/// The sections in their order, over and over. The last instance is open: it repeats until it is closed, and then the
/// next section opens. It needs a section.
class PlayMapRepeatRing : public PlayMap {
 public:
  PlayMapRepeatRing() { mStarts.reserve(kReservedStarts); }

  void AddSectionEnd(int endBar) { AddSection(endBar, ""); }
  /// The bar should begin a section, which is then the first to be played.
  void SetStart(int songBar) override;
  void Reset() override { mStarts = {0, kOpenEnd}; }

  int Normalize(int playBar) override;
  const std::vector<int>& Occurrences(int songBar, int from, int to) override;

  void CloseOpenInstance(int repeats) override;
  bool ReleaseHold(int playBar) override;
  /// Opens the instance at a play bar again, and forgets those after it. False when it is open.
  bool Hold(int playBar) override;

 private:
  static constexpr int kOpenEnd = 10'000'000;
  static constexpr int kReservedStarts = 32;

  int OpenInstance() const { return static_cast<int>(mStarts.size()) - 2; }
  int InstanceAt(int playBar) const;
  int SectionOf(int instance) const { return instance % GetNumSections(); }

  /// Where each instance begins, then `kOpenEnd`. Leading entries of -1 stand for sections before the starting one.
  std::vector<int> mStarts{0, kOpenEnd};
};
