// The body of a remix file, from the disc or a memory card, as a game takes it up: the block's head, and then one
// phrase database a track, with the phrases, their music and their effects.

#include <array>

#include "tests/fuzz/support/Fuzz.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/game/JamBlock.h"
#include "vorn/gameplay/phrases/PhraseDatabase.h"
#include "vorn/music/playmap/PlayMapLinear.h"

namespace {

/// A level's form as the sample levels have it: verses and choruses of eight bars.
constexpr int kSectionBars = 8;
constexpr int kSections = 6;
/// A level's parts, the axe and the turntable.
constexpr int kTracks = 7;

void Read(host::ByteView input) {
  static PlayMapLinear map(false);
  if (map.GetNumSections() == 0) {
    for (int section = 1; section <= kSections; ++section)
      map.AddSection(section * kSectionBars, ZuStr(section % 2 ? "verse" : "chorus"));
  }
  IOBMemStream in(host::Bytes(input.begin(), input.end()));
  in.Get<int32_t>();
  in.Get<uint8_t>();
  std::array<char, JamBlock::kNameField> field{};
  in.Read(field.data(), JamBlock::kNameField);
  in.Read(field.data(), JamBlock::kNameField);
  in.Get<uint8_t>();
  for (int track = 0; track < kTracks; ++track) {
    PhraseDatabase database(map);
    database.Load(in);
    for (int bar = 0; bar < database.NumSlots(); ++bar) {
      if (Phrase* phrase = database.GetPhraseAt(bar)) phrase->AxisValueAt(Sch::Tick(bar));
    }
  }
}

const fuzz::Define kTarget({.read = [](const fuzz::Choice& choice) { Read(choice.input); }});

}  // namespace
