#include "sampledisc/vorn/remix/FactoryRemixes.h"

#include <string>
#include <vector>

#include "sampledisc/vorn/VornFiles.h"
#include "sampledisc/vorn/music/Levels.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/game/JamBlock.h"
#include "vorn/game/RemixIndex.h"
#include "vorn/gameplay/phrases/Phrase.h"
#include "vorn/gameplay/phrases/PhraseDatabase.h"
#include "vorn/music/playmap/PlayMapLinear.h"

namespace sampledisc {
namespace {

constexpr const char* kFolder = "Levels/remixes/dz2/";
constexpr int kBeat = Sch::kTicksPerBeat;
constexpr int kLanes = 3;

/// A remix as a jam would have left it: placed riffs on every part that the player places notes on.
struct FactoryRemix {
  std::string_view level;
  std::string_view name;
  const char* date;
  const char* maker;
};

constexpr FactoryRemix kRemixes[] = {{"neon", "Neon Mile Night Shift", "11/02/02  21:40", "The Band"}};

const Level& LevelNamed(std::string_view name) {
  for (const Level& level : Levels())
    if (level.name == name) return level;
  throw std::logic_error("a factory remix of a level that the disc lacks");
}

/// Two riffs a bar, walking through the three lanes, in every chorus; the verses are left to the player.
RefPtr<Phrase> RiffsFor(int bar) {
  auto phrase = MakeRef<Phrase>();
  phrase->AddGem(Sch::Tick(0), bar % kLanes, 0, false);
  phrase->AddGem(Sch::Tick(2 * kBeat), (bar + 1) % kLanes, 0, false);
  return phrase;
}

Bytes RemixData(const Level& level, std::string_view name) {
  IOBMemStream out;
  JamBlock::WriteHead(out, level.name, name);
  PlayMapLinear map(false);
  std::vector<bool> chorus;
  int end = 0;
  for (const SongSection& section : level.song.sections) {
    end += section.bars;
    map.AddSection(end, ZuStr(section.name));
    chorus.insert(chorus.end(), section.bars, section.chorus);
  }
  // The tracks in the level's order: its parts, the axe when it has one, and the turntable.
  for (const SongPart& part : level.song.parts) {
    PhraseDatabase database(map);
    if (part.instrument != Instrument::Choir) {
      for (int bar = 0; bar < database.NumSlots(); ++bar)
        if (chorus[static_cast<size_t>(bar)]) database.SetPhraseAt(RiffsFor(bar).get(), bar);
    }
    database.Save(out);
  }
  const int others = level.swapsBanks ? 1 : 2;
  for (int i = 0; i < others; ++i) PhraseDatabase(map).Save(out);
  JamBlock::SetLength(out.Data(), static_cast<int32_t>(out.View().size()));
  const host::ByteView bytes = out.View();
  return Bytes(bytes.begin(), bytes.end());
}

}  // namespace

void AddFactoryRemixes(VornFiles& files) {
  RemixIndex index;
  for (int n = 0; const FactoryRemix& remix : kRemixes) {
    const std::string fileName = std::to_string(++n);
    RemixIndexElement& element = index.elements.emplace_back();
    element.SetLevelName(remix.level);
    element.SetRemixName(remix.name);
    element.SetFileName(fileName);
    element.gameOK = 1;
    element.date = remix.date;
    element.creators.emplace_back().SetUsername(remix.maker);
    files.Add(kFolder + fileName, RemixData(LevelNamed(remix.level), remix.name));
  }
  IOBMemStream out;
  index.Save(out);
  const host::ByteView bytes = out.View();
  files.Add(std::string(kFolder) + "index", Bytes(bytes.begin(), bytes.end()));
}

}  // namespace sampledisc
