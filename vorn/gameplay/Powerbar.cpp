/*
 * Decides before play which bars of a track carry which powerup, then answers lookups from that
 * table. The constructor walks the song in random gaps and asks for a type at each bar that
 * qualifies. All randomness comes from the generator passed in, so the number and order of draws
 * are part of the result.
 */
#include "vorn/gameplay/Powerbar.h"

#include <span>

#include "vorn/core/Random.h"
#include "vorn/music/level/TrackData.h"
#include "vorn/music/playmap/PlayMap.h"

namespace {

constexpr int kFirstBarRange = 10;

// An entry's chance is its step from the one before: type 4 in `kEarly2` gets 0.5 - 0.2 = 0.3. The
// closing 1.01 lies above any draw up to 1.
struct Odds {
  int type;
  float cumulative;
};

using Cell = std::span<const Odds>;

// Rows: the first quarter of the song, up to 60 %, the rest. Columns: one or two players, three, four.
constexpr float kRowLimits[] = {0.25f, 0.6f, 1.01f};

constexpr Odds kEarly2[] = {{3, 0.2f}, {4, 0.5f}, {1, 0.65f}, {2, 0.75f}, {12, 0.95f}, {0, 1.01f}};
// Peers lay out the same powerbar from the same seed, so this cell keeps its stored odds: from 0.72 up every draw
// gives the multiplier.
constexpr Odds kEarly4[] = {{3, 0.15f}, {4, 0.42f}, {1, 0.62f}, {2, 0.72f}, {12, 1.95f}, {0, 1.01f}};
constexpr Odds kMiddle2[] = {{3, 0.17f}, {4, 0.35f}, {1, 0.53f}, {2, 0.63f}, {12, 0.83f}, {0, 1.01f}};
constexpr Odds kMiddle3[] = {{3, 0.15f}, {4, 0.35f}, {1, 0.52f}, {2, 0.62f}, {12, 0.82f}, {0, 1.01f}};
constexpr Odds kMiddle4[] = {{3, 0.13f}, {4, 0.33f}, {1, 0.5f}, {2, 0.6f}, {12, 0.8f}, {0, 1.01f}};
constexpr Odds kLate2[] = {{3, 0.15f}, {4, 0.45f}, {1, 0.55f}, {2, 0.65f}, {12, 0.8f}, {0, 1.01f}};
constexpr Odds kLate3[] = {{3, 0.13f}, {4, 0.43f}, {1, 0.54f}, {2, 0.63f}, {12, 0.78f}, {0, 1.01f}};
constexpr Odds kLate4[] = {{3, 0.1f}, {4, 0.4f}, {1, 0.5f}, {2, 0.6f}, {12, 0.75f}, {0, 1.01f}};

const Cell kTable[3][3] = {
    {kEarly2, kEarly2, kEarly4},
    {kMiddle2, kMiddle3, kMiddle4},
    {kLate2, kLate3, kLate4},
};

constexpr int kMultiplier = 12;
constexpr int kAutocatcher = 3;

}  // namespace

GamePowerbarMgr::GamePowerbarMgr(PlayMap& playMap, const TrackData& track, Rand& random, int numPlayers,
                                 Settings settings)
    : mSimplified(settings.simplified) {
  const int length = playMap.PlayLength();
  mEntries.assign(std::max(length, 0), -1);
  // The next gap counts from this bar even when the tests below leave it without a powerup.
  for (int bar = random.Range(0, kFirstBarRange); bar < length; bar += random.Range(settings.minGap, settings.maxGap)) {
    const int songBar = playMap.Normalize(bar);
    // The last bar before a section start stays empty.
    if (!track.BarGems(songBar).empty() && !playMap.IsSectionStart(songBar + 1)) {
      mEntries[bar] = ChooseType(bar, length, random, numPlayers);
    }
  }
}

int GamePowerbarMgr::ChooseType(int bar, int length, Rand& random, int numPlayers) const {
  if (mSimplified) return random.Unit() >= 0.5f ? kMultiplier : kAutocatcher;
  const float share = static_cast<float>(bar) / static_cast<float>(length);
  // Bar 30 of 100 has a share of 0.3, which is past 0.25 but not 0.6, and gives row 1.
  int row = 0;
  while (row < 2 && kRowLimits[row] < share) ++row;
  const int column = numPlayers <= 2 ? 0 : numPlayers == 3 ? 1 : 2;
  const float draw = random.Unit();
  for (const Odds& odds : kTable[row][column]) {
    if (odds.cumulative >= draw) return odds.type;
  }
  return kTable[row][column].back().type;
}

int GamePowerbarMgr::GetPowerupAt(int playBar) const {
  if (mEntries.empty()) return -1;
  // With 64 entries, bar 70 reads entry 6. The test above keeps the modulo from dividing by zero.
  return mEntries[static_cast<unsigned>(playBar) % mEntries.size()];
}
