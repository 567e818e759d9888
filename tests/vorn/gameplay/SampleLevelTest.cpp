/*
 * Converts each sample song twice, as a game and as a jam, and plays three bars of it with a full
 * set of players. For each run the level is rebuilt, the clock restarted on its tempo map, and one
 * track graph connected per track. Input messages are scheduled first and sent while RunTo
 * advances the clock; the synth and mView then show whether notes sounded and catches were
 * reported.
 */
#include "sampledisc/vorn/music/Levels.h"
#include "tests/vorn/gameplay/GameplayTest.h"
#include "vorn/core/ExprId.h"
#include "vorn/platform/file/SysFile.h"

namespace {

class SampleLevels : public test::GameplayTest {};

TEST_F(SampleLevels, EveryTrackOfEverySongIsBuiltPlayedAndStopped) {
  for (const sampledisc::Level& level : sampledisc::Levels()) {
    for (const bool jam : {false, true}) {
      SCOPED_TRACE(std::string(level.name) + (jam ? " jam" : " game"));
      ChooseLevel(std::string(level.name));
      ScriptExec(ExprId::SetRuleset, jam ? "jam" : "game");
      LevelBuilder& builder = mLevel.emplace(8);
      LevelConverter converter(builder, {.jam = jam});
      ASSERT_TRUE(
          converter.Convert("levels/x/song.mid", SysLoadFile(ScriptEvalString(ExprId::MidiFile).c_str()).value()));
      // The clock stands still while it gets the new song's tempo map and goes back to tick 0.
      mClock.Stop();
      mClock.SetTempoMap(builder.GetTempoMap());
      mClock.SetTick(0);
      mClock.Start();
      mContext = PlayContext{.clock = &mClock,
                             .playMap = builder.GetPlayMap(),
                             .kind = jam ? PlayContext::Kind::Jam : PlayContext::Kind::Game,
                             .mode = PlayContext::Mode::Local,
                             .numPlayers = 4,
                             .powerupRand = &mRand,
                             .synth = &mSynth,
                             .mixerGame = &mGame};
      MsgSplitter input, gamer;
      std::vector<std::unique_ptr<ScoreTrackGraph>> graphs;
      std::vector<std::unique_ptr<test::TestPlayer>> players;
      for (int track = 0; track < builder.GetNumTracks(); ++track) {
        builder.GetTrack(track)->SetOwner(&mOwner);
        graphs.push_back(ScoreTrackGraph::Create(*builder.GetTrack(track), mContext));
        graphs.back()->Connect(input, nullptr, gamer);
        graphs.back()->AddMixerSource(gamer);
        graphs.back()->AddListener(mView);
        graphs.back()->SetSynth(mSynth);
        graphs.back()->Start();
      }
      for (int id = 0; id < Player::kMaxPlayers; ++id) {
        players.push_back(std::make_unique<test::TestPlayer>(id));
        players.back()->freestyle = true;
        players.back()->track = id;
        input.Send(TrackSelectMsg(0, players.back().get(), id, 0, 0));
      }
      input.Send(GameBeginMsg());
      // Only notes from the start of the game on are counted.
      mSynth.heard.clear();
      for (Sch::Tick tick = 0; tick < 3 * kBar; tick += kBeat / 2) {
        // The tick is captured by value because the callback runs later, in RunTo, when the loop
        // variable is gone.
        At(tick, [&, tick] {
          for (auto& player : players) {
            input.Send(PitchRiffMsg(tick, tick / kBeat % 3, player.get(), player->track));
            input.Send(AxisRegisterMsg(tick, player.get(), tick % kBar / float(kBar), player->track));
            // Half a beat after each beat the riff is stopped. Both ticks divide to the same beat,
            // so the stop names the same button as the start.
            if (tick % kBeat) input.Send(StopRiffMsg(tick, (tick / kBeat) % 3, player.get(), player->track));
          }
        });
      }
      RunTo(3 * kBar);
      // A note-on message with velocity zero means note-off in MIDI, so it is not counted.
      const auto notes = std::ranges::count_if(
          mSynth.heard, [](const test::Heard& heard) { return (heard[1] & 0xF0) == 0x90 && heard[3] > 0; });
      EXPECT_GT(notes, 0);
      EXPECT_FALSE(mView.Of<CatchMsg>().empty());
      // The graphs are stopped and destroyed before the players they were sent. Left to the end of
      // the scope, the players, declared later, would go first.
      for (auto& graph : graphs) graph->Stop();
      graphs.clear();
      players.clear();
    }
  }
}

}  // namespace
