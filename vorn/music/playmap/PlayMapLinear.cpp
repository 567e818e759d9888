/*
 * Lays the song form out as a list of instances, each with its start bar and repeat count, and
 * answers questions by binary search over the starts. Looking up a bar can append passes at the
 * end and drop one at the front, so an index into the list is good only until the next look-up.
 * Holding an instance changes its repeat count and moves all that follow it.
 */
#include "vorn/music/playmap/PlayMapLinear.h"

#include <algorithm>

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/script/ScriptObject.h"
#include "vorn/script/SelfTest.h"

PlayMapLinear::PlayMapLinear(bool readLinks) {
  mForm.reserve(kReservedSections);
  if (readLinks) ReadLinkedSections();
}

namespace {

/// A section of a link: the script's integer, anything else refused as the bridge refuses a wrong type.
int LinkedSection(const Py::Object& value) {
  if (!PyLong_Check(value.ptr())) throw Py::TypeError("CXX: type error.");
  return PyToInt(value);
}

}  // namespace

void PlayMapLinear::ReadLinkedSections() {
  for (int track = 0; track < kLinkedTracks; ++track) {
    const Py::Sequence cycles(ScriptEvalObject(ExprId::LinkedSections, track));
    for (Py_ssize_t i = 0; i < cycles.length(); ++i) {
      const Py::Sequence cycle(cycles[i]);
      // An empty cycle links nothing; its pair matches no section.
      if (cycle.length() == 0) mLinks[track].emplace_back(-1, -1);
      for (Py_ssize_t j = 0; j < cycle.length(); ++j) {
        // The modulo closes the cycle: 1, 2, 5 gives the pairs (1, 2), (2, 5) and (5, 1), and a
        // lone section is paired with itself.
        mLinks[track].emplace_back(LinkedSection(cycle[j]), LinkedSection(cycle[(j + 1) % cycle.length()]));
      }
    }
  }
}

void PlayMapLinear::AppendInstance(int section) {
  if (section < 0 || section >= GetNumSections()) Fatal("The level's song form names an unknown section, %d", section);
  // The new instance starts where the last one ends, so the list has no gaps.
  mForm.push_back({section, ArrangedLength()});
}

int PlayMapLinear::Finish() {
  if (mForm.empty()) Fatal("The level's song form is empty");
  mPass.clear();
  for (const Entry& entry : mForm) mPass.push_back(entry.section);
  return mPassLength = ArrangedLength();
}

void PlayMapLinear::ExtendTo(int playBar) {
  constexpr size_t kPassesKept = 8;
  if (mPass.empty()) Fatal("The play map has no song form");
  // This ends because a section has at least one bar, so a pass always adds length.
  while (playBar >= ArrangedLength()) {
    for (const int section : mPass) AppendInstance(section);
  }
  if (mForm.size() > kPassesKept * mPass.size()) {
    // Exactly one pass goes at a time, which keeps an index modulo the pass size pointing at the
    // same place in the pass. `mDropped` makes up for the shift in running counts.
    mForm.erase(mForm.begin(), mForm.begin() + mPass.size());
    mDropped += NumInstances();
  }
}

int PlayMapLinear::FormIndexAt(int playBar) {
  ExtendTo(playBar);
  // The last instance that starts at or before the bar; a bar before the oldest start gives index
  // 0.
  return std::max<int>(std::ranges::upper_bound(mForm, playBar, {}, &Entry::start) - mForm.begin() - 1, 0);
}

int PlayMapLinear::Normalize(int playBar) {
  const Entry& entry = mForm[FormIndexAt(playBar)];
  const int length = GetSectionLength(entry.section);
  // The second modulo brings negative offsets into range: with a start of 10 and a length of 4,
  // bar 7 gives offset -3 and so 1. Bar 19, in a later repetition, gives 9 % 4 = 1 as well.
  return GetBounds()[entry.section] + ((int64_t{playBar} - entry.start) % length + length) % length;
}

const std::vector<int>& PlayMapLinear::Occurrences(int songBar, int from, int to) {
  ExtendTo(to);
  mResults.clear();
  const int section = IndexOf(songBar);
  const auto first = std::ranges::upper_bound(mForm, from, {}, &Entry::start);
  // Begins one entry back, since the instance that holds `from` usually started before it.
  for (auto it = first == mForm.begin() ? first : first - 1; it != mForm.end() && it->start < to; ++it) {
    const Entry& entry = *it;
    if (entry.section != section) continue;
    // Clipping to the end of this instance keeps its repetitions from running into the next one.
    AddOccurrences(entry.start + songBar - GetBounds()[section], GetSectionLength(section), from,
                   std::min(to, EndOf(entry)));
  }
  return mResults;
}

int PlayMapLinear::LinkedPosition(int songBar, int track) const {
  if (track < 0 || track >= kLinkedTracks || !IsSongBar(songBar)) return songBar;
  const int section = IndexOf(songBar);
  const auto link = std::ranges::find(mLinks[track], section, &std::pair<int, int>::first);
  // A link to a section that the song does not have leads nowhere.
  if (link == mLinks[track].end() || link->second < 0 || link->second >= GetNumSections()) return songBar;
  // The offset within the section is kept: from a section at 0 to one at 4, bar 1 becomes bar 5.
  return GetBounds()[link->second] - GetBounds()[section] + songBar;
}

int PlayMapLinear::RunningInstance(int playBar) {
  // The index is taken first, since the look-up may drop a pass and raise `mDropped`.
  const int index = FormIndexAt(playBar);
  return mDropped + index;
}

bool PlayMapLinear::Hold(int playBar) {
  SetRepeats(FormIndexAt(playBar), kHeld);
  return true;
}

bool PlayMapLinear::ReleaseHold(int playBar) {
  const int index = FormIndexAt(playBar);
  const Entry& entry = mForm[index];
  if (entry.repeats != kHeld) return false;
  // Counts the repetitions begun so far: held from 10 with a length of 4 and released at bar 19,
  // it gets 9 / 4 + 1 = 3 and ends at 22.
  SetRepeats(index, (std::max(playBar, entry.start) - entry.start) / GetSectionLength(entry.section) + 1);
  return true;
}

// Later starts are recomputed in order, each from the entry before it, because the binary searches
// need them ascending.
void PlayMapLinear::SetRepeats(size_t index, int repeats) {
  mForm[index].repeats = repeats;
  while (++index < mForm.size()) mForm[index].start = EndOf(mForm[index - 1]);
}

namespace {

/// A form of four sections in seven instances, held and released at bars 2 and 8.
bool PlayMapLinearTest() {
  PlayMapLinear map(false);
  for (const int end : {1, 3, 6, 10}) map.AddSection(end, "");
  for (const int section : {3, 2, 1, 0, 3, 2, 2}) map.AppendInstance(section);
  map.Finish();
  map.ExtendTo(40);
  bool passed = map.FormIndexAt(2) <= map.FormIndexAt(8);
  // Releasing at bar 2 leaves 2 / 4 + 1 = 1 repetition, which restores the layout, so bar 8 is
  // still in the third instance.
  for (const int bar : {2, 8}) {
    passed = !map.ReleaseHold(bar) && passed;
    passed = map.Hold(bar) && map.IsHeld(bar) && passed;
    passed = map.ReleaseHold(bar) && !map.IsHeld(bar) && passed;
  }
  return passed;
}

const bool kRegistered = (RegisterTest("PlayMapLinear", PlayMapLinearTest), true);

}  // namespace
