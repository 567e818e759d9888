#pragma once

#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "sampledisc/music/MidiWriter.h"
#include "tests/support/vorn/MessageLog.h"
#include "tests/vorn/music/MusicTest.h"
#include "vorn/core/Random.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/game/players/Player.h"
#include "vorn/gameplay/PlayContext.h"
#include "vorn/gameplay/ScoreTrackGraph.h"
#include "vorn/gameplay/phrases/PhraseMgr.h"
#include "vorn/music/level/LevelBuilder.h"
#include "vorn/music/level/LevelConverter.h"
#include "vorn/music/muse/MuseSynth.h"

namespace test {

/// A player at a controller, whose state the test sets and who keeps what it is told.
struct TestPlayer : Player {
  explicit TestPlayer(int id) : Player(id, "tester", "tester") { SetPoints(100, 1000); }

  int GetController() const override { return GetId(); }
  int GetTrack() const override { return track; }
  int GetLoopMode() const override { return loopMode; }
  bool IsFreestyle(int) const override { return freestyle; }
  int GetMultiplier(int) const override { return multiplier; }
  void OnMsg(Message& message) override { told.OnMsg(message); }

  int track = 0;
  int loopMode = 0;
  bool freestyle = false;
  int multiplier = 1;
  Recorder told;
};

/// Every track is open; the changes of owner that the tracks report are kept.
struct OpenTracks : TrackOwner {
  bool IsTrackEnabled(int, int) override { return true; }
  void EnableMgrUpdate(int track, int songBar, Player* previousOwner) override {
    updates.emplace_back(track, songBar, previousOwner);
  }
  std::vector<std::tuple<int, int, Player*>> updates;
};

/// One track of a level made from MIDI tracks, with its score-track graph wired as the world wires it, and a player
/// at its front. The sections are 4, 4 and 8 bars long; the clock runs at 120 beats a minute.
class GameplayTest : public MusicTest {
 protected:
  static constexpr int kBar = Sch::kTicksPerBar;
  static constexpr int kBeat = Sch::kTicksPerBeat;
  static constexpr int kChannel = 2;
  /// The key of the catch instrument's note for each lane.
  static constexpr int kRiffKey = 40;

  GameplayTest() {
    ChooseLevel("neon");
    ScriptExecString("current_level._boundaries = [4, 8, 16]; current_level.section_names = ['a', 'b', 'c']");
  }
  ~GameplayTest() override {
    if (mGraph) mGraph->Stop();
  }

  /// A drum track with a gem, and a catch instrument note, at each of the ticks.
  static std::vector<sampledisc::MidiTrack> CatchTracks(const std::vector<std::pair<int, int>>& gems) {
    constexpr uint8_t kLaneKeys[] = {60, 64, 67};
    sampledisc::MidiTrack track("t1_d:Drums"), notes("t1_catch", kChannel);
    notes.Program(0, 1);
    for (const auto& [tick, lane] : gems) {
      track.Note(tick, 10, kLaneKeys[lane]);
      notes.Note(tick, 100, kRiffKey + lane);
    }
    return {track, notes};
  }
  /// A gem of lane 0 on every beat of the bars.
  static std::vector<std::pair<int, int>> EveryBeat(int bars) {
    std::vector<std::pair<int, int>> gems;
    for (int tick = 0; tick < bars * kBar; tick += kBeat) gems.push_back({tick, 0});
    return gems;
  }

  void Build(std::vector<sampledisc::MidiTrack> tracks, PlayContext::Mode mode = PlayContext::Mode::Solo,
             PlayContext::Kind kind = PlayContext::Kind::Game) {
    if (mGraph) mGraph->Stop();
    mGraph.reset();
    mInput.RemoveAllSinks();
    mGamerTrack.RemoveAllSinks();
    mClock.Stop();
    mClock.SetTick(0);
    mClock.Start();
    tracks.insert(tracks.begin(), sampledisc::MidiTrack("conductor").Tempo(120));
    LevelConverter converter(mLevel.emplace(8), {.jam = kind == PlayContext::Kind::Jam, .soloPlay = true});
    ASSERT_TRUE(converter.Convert("levels/neon/test.mid", sampledisc::WriteMidiFile(tracks)));
    mTrack = mLevel->GetTrack(0);
    mTrack->SetOwner(&mOwner);
    mContext = PlayContext{.clock = &mClock,
                           .playMap = mLevel->GetPlayMap(),
                           .kind = kind,
                           .mode = mode,
                           .powerupRand = &mRand,
                           .synth = &mSynth,
                           .mixerGame = &mGame};
    mView.all.clear();
    mGraph = ScoreTrackGraph::Create(*mTrack, mContext);
    mGraph->Connect(mInput, nullptr, mGamerTrack);
    mGraph->AddMixerSource(mGamerTrack);
    mGraph->AddListener(mView);
    mGraph->SetSynth(mSynth);
    mGraph->Start();
    mInput.Send(GameBeginMsg());
    mInput.Send(TrackSelectMsg(mClock.GetTick(), &mPlayer, 0, 0, 0));
  }

  /// Presses a lane at a tick and answers whether it caught a gem.
  bool Press(Sch::Tick tick, int lane = 0) {
    At(tick, [=, this] { mInput.Send(PitchRiffMsg(tick, lane, &mPlayer, 0)); });
    RunTo(tick + 1);
    const CatchMsg* last = mView.Last<CatchMsg>();
    return last && last->time >= tick - 100 && last->hit;
  }

  PhraseMgr& Phrases() { return mGraph->GetPhraseMgr(); }

  std::optional<LevelBuilder> mLevel;
  TrackData* mTrack = nullptr;
  OpenTracks mOwner;
  Rand mRand{7};
  PlayContext mContext;
  MsgSplitter mInput, mGamerTrack;
  Recorder mView;
  TestPlayer mPlayer{0};
  std::unique_ptr<ScoreTrackGraph> mGraph;
};

}  // namespace test
