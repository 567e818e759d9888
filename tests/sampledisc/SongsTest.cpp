/*
 * Renders two chorus bars of the levels' songs and measures the left channel, first for level and
 * headroom, then for each part alone against the full mix.
 */
#include <gtest/gtest.h>

#include "sampledisc/vorn/music/Levels.h"

namespace sampledisc {
namespace {

struct Loudness {
  double peak = 0, rms = 0;

  // The rms field holds the sum of squares until the last step. Samples 0.5 and -0.5 give a peak
  // and an rms of 0.5; an empty signal gives 0/0, which fails both kinds of check.
  explicit Loudness(const Signal& signal) {
    for (const float sample : signal) {
      peak = std::max<double>(peak, std::fabs(sample));
      rms += sample * sample;
    }
    rms = std::sqrt(rms / signal.size());
  }
};

/// Two bars of a song's chorus.
Song Excerpt(Song song) {
  song.sections = {{"", 2, true}};
  return song;
}

TEST(Songs, AreLoudWithoutClipping) {
  for (const Level& level : Levels()) {
    const Loudness mix(RenderSong(Excerpt(level.song)).left);
    EXPECT_LT(mix.peak, 0.99) << level.name;
    EXPECT_GT(mix.rms, 0.1) << level.name;
  }
}

TEST(Songs, EveryPartCanBeHeardInItsMix) {
  for (const Level& level : Levels().first(4)) {
    const double mix = Loudness(RenderSong(Excerpt(level.song)).left).rms;
    for (const SongPart& part : level.song.parts) {
      Song solo = Excerpt(level.song);
      solo.parts = {part};
      // The backing would otherwise sound in each solo and hide a silent part.
      solo.backing.clear();
      EXPECT_GT(Loudness(RenderSong(solo).left).rms, mix / 8) << level.name << ' ' << part.name;
    }
  }
}

}  // namespace
}  // namespace sampledisc
