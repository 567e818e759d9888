#include "sampledisc/vorn/game/DemoGame.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "sampledisc/music/MidiWriter.h"
#include "sampledisc/vorn/music/LevelMidi.h"
#include "sampledisc/vorn/playview/Arenas.h"
#include "vorn/core/stream/Chunk.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/core/stream/ZuStream.h"
#include "vorn/core/time/TempoMap.h"
#include "vorn/core/time/TimedCommand.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/WorldCommands.h"
#include "vorn/game/players/InputPoller.h"
#include "vorn/game/stats/GameRecorder.h"
#include "vorn/music/level/MidiReader.h"

namespace sampledisc {
namespace {

constexpr int kPad = 1;
/// The buttons of the three lanes, as the input map has them before a player changes them.
constexpr int32_t kLaneButtons[kLanes] = {InputPollerDZ2::kSquare, InputPollerDZ2::kTriangle, InputPollerDZ2::kCircle};
/// How long a button is held, and how long before its pair of bars the player starts to turn, one tap a track.
constexpr Sch::Time kHold = 100 * Sch::kMillisecond;
constexpr Sch::Time kTurnLead = 300 * Sch::kMillisecond;
constexpr Sch::Time kTurnGap = 110 * Sch::kMillisecond;
/// The freestyle after the win, and the fade and the end sequence after the end, before the end mark.
constexpr Sch::Time kFreestyle = 6 * Sch::kSecond;
constexpr Sch::Time kEndMarkDelay = 3600 * Sch::kMillisecond;
/// The seed of the game's random generator: any fixed one.
constexpr int kPowerupSeed = 20260101;

struct Gem {
  Sch::Tick tick;
  int lane;
};

/// The song's tempo and the gems of each gem track ("t<n>_<letter>:<instrument>") at one difficulty.
class GemTracks : public Mid::Receiver {
 public:
  explicit GemTracks(int difficulty) : mDifficulty(difficulty) {}

  void OnTrackBegin(uint8_t) override { mTrack = 0; }
  void OnTempo(Sch::Tick, int usPerBeat) override {
    if (!tempo) tempo = usPerBeat;
  }
  void OnText(Sch::Tick, std::string_view text, uint8_t type) override {
    if (type != Mid::kTrackNameType || text.size() < 4 || text[0] != 't' || text.find(':') == text.npos) return;
    mTrack = std::atoi(std::string(text.substr(1)).c_str());
  }
  void OnNoteOn(Sch::Tick tick, uint8_t note, uint8_t velocity, uint8_t) override {
    if (mTrack == 0 || velocity == 0) return;
    for (int lane = 0; lane < kLanes; ++lane) {
      if (note == GemKey(mDifficulty, lane)) gems[mTrack].push_back({tick, lane});
    }
  }

  int tempo = 0;
  std::map<int, std::vector<Gem>> gems;

 private:
  int mDifficulty;
  int mTrack = 0;
};

GemTracks ReadGems(const Level& level) {
  const Bytes midi = LevelMidi(level, Ruleset::Game);
  ZuMemStream stream("game.mid", midi);
  stream.SetSwap(true);
  ZuChunkReader chunks(stream, false);
  GemTracks tracks(kDemoDifficulty);
  Mid::Reader(chunks, tracks).Read();
  if (!tracks.tempo || tracks.gems.empty()) throw std::runtime_error("the demo's level has no tempo or no gems");
  return tracks;
}

/// The recorded commands in the order of their times; of one time, releases before presses.
class Commands {
 public:
  void Post(Sch::Time at, RefPtr<Sch::Command> command, int rank = 0) {
    mEntries.push_back({at, rank, Sch::TimedCommand{std::move(command), 0, true, at}});
  }
  void Tap(Sch::Time at, int32_t button) { mTaps.push_back({at, button}); }

  /// Each tap is held for `kHold`, or until the next press of its button.
  void ReleaseTaps() {
    std::ranges::stable_sort(mTaps, {}, &Press::at);
    for (size_t i = 0; i < mTaps.size(); ++i) {
      Sch::Time release = mTaps[i].at + kHold;
      for (size_t j = i + 1; j < mTaps.size(); ++j) {
        if (mTaps[j].button == mTaps[i].button) release = std::min(release, mTaps[j].at);
      }
      Post(mTaps[i].at, Event(mTaps[i].button, InputPollerDZ2::kPressValue), 1);
      Post(release, Event(mTaps[i].button, 0), 0);
    }
  }

  /// The records as the scheduler writes them, with the ids that it hands out from 1 on.
  void WriteTo(OBStream& out) {
    std::ranges::stable_sort(
        mEntries, [](const Entry& a, const Entry& b) { return a.at != b.at ? a.at < b.at : a.rank < b.rank; });
    int32_t id = 0;
    for (Entry& entry : mEntries) {
      entry.record.id.value = ++id;
      entry.record.Save(out);
    }
  }

 private:
  struct Press {
    Sch::Time at;
    int32_t button;
  };
  struct Entry {
    Sch::Time at;
    int rank;
    Sch::TimedCommand record;
  };

  static RefPtr<Sch::Command> Event(int32_t button, float value) {
    return MakeRef<ControllerCmd>(ControllerEvent{InputDevice::Joy, kPad, button, value});
  }

  std::vector<Press> mTaps;
  std::vector<Entry> mEntries;
};

}  // namespace

Bytes DemoRecording(const Level& level, const std::vector<int>& plan) {
  const GemTracks tracks = ReadGems(level);
  // Play starts at the recording's time 0, with the count-in; the song's tick 0 follows it.
  const Sch::TempoMap tempo(tracks.tempo);
  const auto timeOf = [&](Sch::Tick tick) { return tempo.TickToTime(tick + kCountInBars * kBarTicks); };

  Commands commands;
  commands.Post(0, MakeRef<DoGameSystemPlayCmd>());
  int track = 1;
  for (int pair = 0; pair < static_cast<int>(plan.size()); ++pair) {
    const Sch::Tick first = pair * 2 * kBarTicks;
    for (int turn = 0; track != plan[pair]; ++turn) {
      const bool right = plan[pair] > track;
      commands.Tap(timeOf(first) - kTurnLead + kTurnGap * turn, right ? InputPollerDZ2::kRight : InputPollerDZ2::kLeft);
      track += right ? 1 : -1;
    }
    const auto gems = tracks.gems.find(track);
    if (gems == tracks.gems.end()) continue;
    for (const Gem& gem : gems->second) {
      if (gem.tick >= first && gem.tick < first + 2 * kBarTicks) commands.Tap(timeOf(gem.tick), kLaneButtons[gem.lane]);
    }
  }
  commands.ReleaseTaps();
  const Sch::Time end = timeOf(static_cast<Sch::Tick>(plan.size()) * 2 * kBarTicks) + kFreestyle;
  commands.Post(end, MakeRef<ExitCmd>(GrooveWorld::EndReason::GameOver, 1, false));
  commands.Post(end + kEndMarkDelay, MakeRef<EndRecordingCmd>());

  GameParams params;
  params.level = ZuStr(level.name);
  params.arena = kArenas[0].name;
  params.kind = static_cast<int>(GameKind::Game);
  params.difficulty = kDemoDifficulty;
  params.powerupseed = kPowerupSeed;
  IOBMemStream out;
  GameRecorder::WriteLocalHeader(out, static_cast<int>(PlayMode::Solo), params);
  commands.WriteTo(out);
  if (out.Fail()) throw std::runtime_error("the demo recording could not be written");
  const host::ByteView bytes = out.View();
  return {bytes.begin(), bytes.end()};
}

}  // namespace sampledisc
