/*
 * Builds the sample disc once, then writes images from altered copies of it. Each writer copies
 * the result of Generated, changes a file in the copy and calls WriteImage. Changes to vorn's
 * files go into `vorn` first and reach the disc through WriteTo, which therefore has to come
 * before WriteImage. Damaged makes the broken bytes, and DamagedMember applies it inside konfigo's
 * archive, where the directory must stay readable.
 */
#include "tests/support/DamagedDisc.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

#include "konfigo/shell/data/BigArchive.h"
#include "sampledisc/SampleDisc.h"

namespace test {
namespace {

struct SampleDisc {
  sampledisc::DiscBuilder disc;
  sampledisc::VornFiles vorn;

  SampleDisc() { sampledisc::AddSampleDisc(disc, vorn); }
};

// Built at the first call and shared afterwards; it is const, so a writer has to work on a copy
// and one test's damage cannot reach the next.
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
  // At most half of the bytes are hit, centred: of 1000 bytes those from 468 up to 532, of 100
  // bytes those from 25 up to 75.
  const size_t length = std::min(kGarbledBytes, stored.size() / 2);
  uint32_t seed = 12345;
  for (size_t i = (stored.size() - length) / 2, end = i + length; i < end; ++i) {
    // A linear congruential generator with a fixed seed, so the garbage is the same on every run.
    // The top byte is taken because the low bits of such a generator repeat quickly.
    stored[i] = static_cast<uint8_t>((seed = seed * 1664525 + 1013904223) >> 24);
  }
  return stored;
}

constexpr const char* kSongScript = "scripts/songs.py";
constexpr std::string_view kKonfigoArchive = "konfigo/dat.big";
/// The archive's last words: the directory's sectors, its first sector and the member count.
constexpr size_t kBigTrailerBytes = 12;

// The disc's file table is looked up by upper-case names: "konfigo/dat.big" is found as
// "KONFIGO/DAT.BIG".
std::string StoredName(std::string_view path) {
  std::string name(path);
  std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::toupper(c); });
  return name;
}

// Copies the bytes because `at` need not be aligned for a uint32_t. The caller must keep at + 4
// within the bytes.
uint32_t Word(const sampledisc::Bytes& bytes, size_t at) {
  uint32_t word = 0;
  std::memcpy(&word, bytes.data() + at, sizeof word);
  return word;
}

/// Finds the member in the directory that the archive's last sector points at, and damages it in place.
sampledisc::Bytes DamagedMember(sampledisc::Bytes archive, std::string_view member, Damage damage) {
  const size_t trailer = archive.size() - kBigTrailerBytes;
  const uint32_t start = Word(archive, trailer + 4), count = Word(archive, trailer + 8);
  const uint32_t hash = konfigo::BigNameHash(konfigo::BigNormaliseName(member));
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = start * konfigo::kBigSector + i * konfigo::kBigEntryBytes;
    if (Word(archive, entry + 4) != hash) continue;
    // An entry holds the size shifted left once, the name's hash and the sector.
    const uint32_t sizeWord = Word(archive, entry);
    // The mask takes the sector number out of its word; times the sector size it is the member's
    // byte offset in the archive.
    const size_t at = (Word(archive, entry + 8) & konfigo::kBigSectorMask) * konfigo::kBigSector;
    const sampledisc::Bytes stored(archive.begin() + at, archive.begin() + at + (sizeWord >> 1));
    const sampledisc::Bytes damaged = Damaged(stored, damage);
    if (damage == Damage::Cut) {
      // The size's lowest bit is a separate flag and is kept: a size word of 2001 means 1000 bytes
      // with the flag set, and the cut to 500 bytes makes it 1001. The archive keeps its length,
      // so the other members stay where they are.
      const uint32_t cut = (sizeWord & 1) | static_cast<uint32_t>(damaged.size()) << 1;
      std::memcpy(archive.data() + entry, &cut, sizeof cut);
    } else {
      // Garbling keeps the length, so the bytes fit exactly over the old ones and the entry stays
      // as it was.
      std::ranges::copy(damaged, archive.begin() + at);
    }
    return archive;
  }
  // Throwing keeps a misspelt member name from yielding an undamaged disc, with which a test could
  // pass for the wrong reason.
  throw std::runtime_error(std::string(member) + " is not in konfigo's archive");
}

}  // namespace

void WriteDamagedSampleDisc(const std::filesystem::path& image, std::string_view path, Damage damage) {
  SampleDisc copy = Generated();
  copy.vorn.ReplaceStored(path, Damaged(copy.vorn.Stored(path), damage));
  copy.vorn.WriteTo(copy.disc, true);
  copy.disc.WriteImage(image);
}

void WriteSampleDiscWithDamagedFile(const std::filesystem::path& image, std::string_view path, Damage damage) {
  SampleDisc copy = Generated();
  // The archive's bare name falls through to the other branch, which damages the archive as a
  // whole. With a longer path, the + 1 below skips the colon and leaves a member such as
  // "xml/RpForm.xml".
  if (path.starts_with(kKonfigoArchive) && path.size() > kKonfigoArchive.size()) {
    const sampledisc::Bytes& archive = copy.disc.Files().at(StoredName(kKonfigoArchive));
    copy.disc.Replace(kKonfigoArchive, DamagedMember(archive, path.substr(kKonfigoArchive.size() + 1), damage));
  } else {
    copy.disc.Replace(path, Damaged(copy.disc.Files().at(StoredName(path)), damage));
  }
  copy.disc.WriteImage(image);
}

void WriteSampleDiscWithVornFile(const std::filesystem::path& image, std::string_view path,
                                 const std::vector<uint8_t>& contents) {
  SampleDisc copy = Generated();
  copy.vorn.Replace(path, contents);
  copy.vorn.WriteTo(copy.disc, true);
  copy.disc.WriteImage(image);
}

void WriteSampleDiscWithoutSong(const std::filesystem::path& image, std::string_view level) {
  SampleDisc copy = Generated();
  sampledisc::Bytes script = copy.vorn.Stored(kSongScript);
  // Appended at the script's end, the statement filters SONGS after the script has defined it. The
  // leading newline sets it apart from a last line without one. `level` goes between single
  // quotes, so it must not hold one.
  const std::string without = "\nSONGS = [song for song in SONGS if song['name'] != '" + std::string(level) + "']\n";
  script.insert(script.end(), without.begin(), without.end());
  copy.vorn.ReplaceStored(kSongScript, std::move(script));
  copy.vorn.WriteTo(copy.disc, true);
  copy.disc.WriteImage(image);
}

}  // namespace test
