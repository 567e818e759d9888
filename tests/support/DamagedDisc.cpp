#include "tests/support/DamagedDisc.h"

#include <algorithm>

#include "sampledisc/SampleDisc.h"

namespace test {
namespace {

struct SampleDisc {
  sampledisc::DiscBuilder disc;
  sampledisc::VornFiles vorn;

  SampleDisc() { sampledisc::AddSampleDisc(disc, vorn); }
};

const SampleDisc& Generated() {
  static const SampleDisc sample;
  return sample;
}

constexpr size_t kGarbledBytes = 64;

sampledisc::Bytes Damaged(sampledisc::Bytes stored, Damage damage) {
  if (damage == Damage::Cut) {
    stored.resize(stored.size() / 2);
    return stored;
  }
  const size_t length = std::min(kGarbledBytes, stored.size() / 2);
  uint32_t seed = 12345;
  for (size_t i = (stored.size() - length) / 2, end = i + length; i < end; ++i) {
    stored[i] = static_cast<uint8_t>((seed = seed * 1664525 + 1013904223) >> 24);
  }
  return stored;
}

constexpr const char* kSongScript = "scripts/songs.py";

}  // namespace

void WriteDamagedSampleDisc(const std::filesystem::path& image, std::string_view path, Damage damage) {
  SampleDisc copy = Generated();
  copy.vorn.ReplaceStored(path, Damaged(copy.vorn.Stored(path), damage));
  copy.vorn.WriteTo(copy.disc, true);
  copy.disc.WriteImage(image);
}

void WriteSampleDiscWithoutSong(const std::filesystem::path& image, std::string_view level) {
  SampleDisc copy = Generated();
  sampledisc::Bytes script = copy.vorn.Stored(kSongScript);
  const std::string without = "\nSONGS = [song for song in SONGS if song['name'] != '" + std::string(level) + "']\n";
  script.insert(script.end(), without.begin(), without.end());
  copy.vorn.ReplaceStored(kSongScript, std::move(script));
  copy.vorn.WriteTo(copy.disc, true);
  copy.disc.WriteImage(image);
}

}  // namespace test
