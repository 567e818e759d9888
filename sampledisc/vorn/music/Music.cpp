#include "sampledisc/vorn/music/Music.h"

#include <iomanip>
#include <sstream>
#include <stdexcept>

#include "host/base/ByteWriter.h"
#include "sampledisc/vorn/VornFiles.h"
#include "sampledisc/vorn/music/EffectBanks.h"
#include "sampledisc/vorn/music/LevelMidi.h"

namespace sampledisc {
namespace {

/// The room that vorn has for each kind of bank in sound memory.
constexpr size_t kEffectsRoom = 100'000;
constexpr size_t kLevelRoom = 873'600;
constexpr size_t kMenuRoom = 1'800'000;
/// The songs' mix: loud enough to stand beside other music, with the kick, which makes the peaks, held back. The
/// backing is all that plays of a song before anything is caught, so it is mixed to carry the song alone; the levels'
/// attenuation list lowers it again as the tracks are captured.
constexpr BankMix kLevelMix{.gain = 1.02f, .kickGain = 0.48f, .backingGain = 2.4f};

void AddBank(VornFiles& files, const std::string& path, const BankBuilder& bank, size_t room) {
  if (bank.Body().size() > room) throw std::runtime_error("The bank " + path + " does not fit into sound memory");
  files.Add(path + ".head", bank.Header().Write());
  files.Add(path + ".body", bank.Body());
}

/// Where banks are swapped, the instruments open up from section to section.
BankBuilder SectionBank(const Level& level, size_t section) {
  constexpr float kBrightness[] = {0.8f, 1.2f, 0.6f, 1.5f};
  return BankOf(LevelInstruments(level), level.swapsBanks ? kBrightness[section % std::size(kBrightness)] : 1,
                kLevelMix);
}

/// The movie that brings each section's bank while the one before it plays, and the first again after the last.
Bytes BankMovie(const Level& level) {
  constexpr uint32_t kSoundTrack = 15;
  constexpr int kTicksPerBank = 19200;
  constexpr size_t kPieceBytes = 8192;
  constexpr size_t kAlignment = 16;

  host::ByteWriter movie;
  int time = 0;
  const auto addChunk = [&](std::string_view tag, uint32_t first = 0, uint32_t second = 0, host::ByteView data = {}) {
    movie.Text(tag).U32(kSoundTrack).U32(kAlignment + host::RoundUp(data.size(), kAlignment)).I32(time);
    movie.U32(first).U32(second).Align(kAlignment).Append(data).Align(kAlignment);
  };

  addChunk("MOVS");
  const size_t sections = level.song.sections.size();
  for (size_t next = 1; next <= sections; ++next) {
    time += kTicksPerBank;
    const BankBuilder bank = SectionBank(level, next % sections);
    const Bytes header = bank.Header().Write();
    addChunk("SNDH", header.size(), next % sections, header);
    for (size_t offset = 0; offset < bank.Body().size(); offset += kPieceBytes) {
      const size_t size = std::min(kPieceBytes, bank.Body().size() - offset);
      addChunk("SNDB", offset, size, host::ByteView(bank.Body()).subspan(offset, size));
    }
    addChunk("SNDP");
  }
  addChunk("LOOP");
  return movie.Release();
}

/// What the level scripts must know about the songs.
std::string SongScript() {
  std::ostringstream out;
  out << "\"\"\"The songs of this disc. Generated with their MIDI files.\"\"\"\n\n"
      << "COUNT_IN_TICKS = " << kCountInBars * kBarTicks << "\n\nSONGS = [\n";
  for (const Level& level : Levels()) {
    out << "    dict(name=" << std::quoted(level.name) << ", title=" << std::quoted(level.title)
        << ", artist=" << std::quoted(level.artist) << ", genre=" << std::quoted(level.genre)
        << ",\n         description=" << std::quoted(level.description) << ", tempo=" << level.song.tempo
        << ",\n         catch_tracks=" << level.song.parts.size()
        << ", swaps_banks=" << (level.swapsBanks ? "True" : "False") << ", sections=[";
    for (const SongSection& section : level.song.sections) {
      out << '(' << std::quoted(section.name) << ", " << section.bars << "), ";
    }
    out << "]),\n";
  }
  out << "]\n";
  return out.str();
}

}  // namespace

void AddMusic(VornFiles& files) {
  AddBank(files, "sound/menu", MenuBank(), kMenuRoom);
  AddBank(files, "sound/effects", EffectsBank(), kEffectsRoom);
  files.Add("scripts/songs.py", SongScript());

  for (const Level& level : Levels()) {
    const std::string folder = "levels/" + std::string(level.name) + "/";
    files.Add(folder + "game.mid", LevelMidi(level, Ruleset::Game));
    files.Add(folder + "jam.mid", LevelMidi(level, Ruleset::Jam));
    AddBank(files, folder + "bank", SectionBank(level, 0), kLevelRoom);
    if (level.swapsBanks) files.Add(folder + "banks.mmv", BankMovie(level));
  }
}

}  // namespace sampledisc
