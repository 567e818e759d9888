#include "vorn/music/playmap/PlayMapRing.h"

#include <algorithm>

#include "vorn/core/ExprId.h"
#include "vorn/script/ScriptEval.h"

int PlayMapRing::Normalize(int playBar) { return ((playBar + GetStart()) % GetLength() + GetLength()) % GetLength(); }

const std::vector<int>& PlayMapRing::Occurrences(int songBar, int from, int to) {
  mResults.clear();
  AddOccurrences(songBar - GetStart(), GetLength(), std::max(from, 0), to);
  return mResults;
}

int PlayMapRing::ArrangedLength() const { return GetLength() * ScriptEvalInt(ExprId::NumLaps); }

void PlayMapRepeatRing::SetStart(int songBar) {
  PlayMap::SetStart(songBar);
  Reset();
  mStarts.insert(mStarts.begin(), std::ranges::find(GetBounds(), songBar) - GetBounds().begin(), -1);
}

// A bar before bar 0 counts as bar 0, and the open instance runs on past the open end:
// every bar has an instance, so no look-up reads outside the list.
int PlayMapRepeatRing::InstanceAt(int playBar) const {
  return std::min<int>(std::ranges::upper_bound(mStarts, std::max(playBar, 0)) - mStarts.begin() - 1, OpenInstance());
}

int PlayMapRepeatRing::Normalize(int playBar) {
  const int instance = InstanceAt(playBar);
  const int section = SectionOf(instance);
  return GetBounds()[section] + (std::max(playBar, 0) - mStarts[instance]) % GetSectionLength(section);
}

const std::vector<int>& PlayMapRepeatRing::Occurrences(int songBar, int from, int to) {
  mResults.clear();
  const int section = IndexOf(songBar);
  for (int instance = InstanceAt(from); instance <= OpenInstance(); ++instance) {
    if (SectionOf(instance) != section) continue;
    AddOccurrences(mStarts[instance] + songBar - GetBounds()[section], GetSectionLength(section), from,
                   std::min(to, mStarts[instance + 1]));
  }
  return mResults;
}

void PlayMapRepeatRing::CloseOpenInstance(int repeats) {
  const int open = OpenInstance();
  mStarts.back() = mStarts[open] + repeats * GetSectionLength(SectionOf(open));
  mStarts.push_back(kOpenEnd);
}

bool PlayMapRepeatRing::ReleaseHold(int playBar) {
  const int instance = InstanceAt(playBar);
  if (instance != OpenInstance()) return false;
  CloseOpenInstance((std::max(playBar, 0) - mStarts[instance]) / GetSectionLength(SectionOf(instance)) + 1);
  return true;
}

bool PlayMapRepeatRing::Hold(int playBar) {
  const int instance = InstanceAt(playBar);
  if (instance == OpenInstance()) return false;
  // The instances after the reopened one are dropped, so that the open end stays the last entry and the starts stay
  // in order.
  mStarts.resize(instance + 1);
  mStarts.push_back(kOpenEnd);
  return true;
}
