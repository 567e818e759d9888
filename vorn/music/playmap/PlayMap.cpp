/*
 * Turns a play bar into a section by asking the subclass which song bar sounds there, then
 * searching the section bounds. Boundaries are found as offsets from the play bar, so they stay in
 * play bars on later passes too.
 */
#include "vorn/music/playmap/PlayMap.h"

#include <algorithm>

#include "vorn/core/Console.h"

void PlayMap::AddSection(int endBar, const ZuStr& name) {
  if (endBar <= GetLength()) Fatal("The level's section %d ends at bar %d, so it is empty", GetNumSections(), endBar);
  mBounds.push_back(endBar);
  mNames.push_back(name);
}

bool PlayMap::ToggleHold(int playBar) {
  if (ReleaseHold(playBar)) return true;
  Hold(playBar);
  return false;
}

// With bounds 0, 4 and 8, bar 4 finds the 8 at index 2 and so gives section 1.
int PlayMap::IndexOf(int songBar) const { return std::ranges::upper_bound(mBounds, songBar) - mBounds.begin() - 1; }

bool PlayMap::IsSectionStart(int playBar) { return playBar >= 0 && SectionStart(playBar) == playBar; }

int PlayMap::SectionStart(int playBar) {
  if (playBar < 0) return 0;
  const int songBar = Normalize(playBar);
  return playBar - (songBar - mBounds[IndexOf(songBar)]);
}

int PlayMap::SectionBoundaryAtOrAfter(int playBar) {
  return IsSectionStart(playBar) ? playBar : NextSectionStart(playBar);
}

int PlayMap::NextSectionStart(int playBar) {
  if (playBar < 0) return 0;
  const int songBar = Normalize(playBar);
  // If play bar 14 sounds song bar 6 of a section from 4 to 8, the next section starts at 14 + (8
  // - 6) = 16.
  return playBar + (mBounds[IndexOf(songBar) + 1] - songBar);
}

void PlayMap::AddOccurrences(int first, int step, int from, int to) {
  // `first` may lie before `from`; the step must be positive for the loop to end.
  for (int bar = first; bar < to; bar += step) {
    if (bar >= from) mResults.push_back(bar);
  }
}
