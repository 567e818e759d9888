/*
 * Runs the rules of a game bar by bar. Start posts a command for bar 0, whose OnBar applies the
 * rules of the game's kind and mode and posts the next bar. Between bars, OnMsg takes in captured
 * phrases and the players' requests to advance, play back, go freestyle or cripple. mState leaves
 * Playing when the result is settled, and the rules test it so that a result is decided once. The
 * graphs and backing players are borrowed from the callers of their setters and must stay alive
 * while this object uses them.
 */
#include "vorn/game/players/Gamer.h"

#include <algorithm>

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/players/ForceFeedbackMgr.h"
#include "vorn/game/players/InputMap.h"
#include "vorn/game/players/Player.h"
#include "vorn/game/stats/EnableMgr.h"
#include "vorn/game/stats/GameStats.h"
#include "vorn/gameplay/ScoreTrackGraph.h"
#include "vorn/gameplay/phrases/PhraseMgr.h"
#include "vorn/music/level/LevelData.h"
#include "vorn/music/level/TrackMusicPlayer.h"
#include "vorn/music/muse/TickObj.h"
#include "vorn/music/playmap/PlayMap.h"
#include "vorn/music/synth/SoundDriver.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/net/NetManager.h"
#include "vorn/net/Packets.h"
#include "vorn/script/ScriptEval.h"

namespace {

constexpr int kFreestyleBars = 8;
constexpr int kMinAdvanceMs = 2000;
constexpr int kMaxPoints = 100000;
constexpr int kForcedMaxPoints = 10000;
/// The bank movie runs this many bars behind the play.
constexpr int kBankMovieLag = 3;

/// The rules step of one bar.
class GamerCmd : public Sch::Command {
 public:
  GamerCmd(Gamer* gamer, int bar) : mGamer(gamer), mBar(bar) {}
  void Execute() override { mGamer->OnBar(mBar); }
  void Print(std::ostream& out) const override { out << "{Gamer}"; }

 private:
  // Not owned. Gamer's destructor cancels the pending command, which would otherwise call into a
  // destroyed object.
  Gamer* mGamer;
  int mBar;
};

// Needs an existing game manager, as the result is dereferenced unchecked. JukeboxNow makes that
// check itself.
GameManager& Manager() { return *TheApp().GetGameManager(); }

bool JukeboxNow() {
  GameManager* manager = TheApp().GetGameManager();
  return manager && manager->GetGameParams()->jukeboxmode != 0;
}

InputMap* Input() { return InputMap::Get(); }

Sch::TickClock* Clock() {
  GrooveWorld* world = GrooveWorld::Get();
  return world ? &world->GetClock() : nullptr;
}

}  // namespace

Gamer::Gamer(int trackCount, int endBar, GameStats* stats)
    : mTutorial(ScriptEvalBool(ExprId::IsTutorial)),
      mEndBar(endBar),
      mGameKind(Manager().GetGameKind()),
      mPlayMode(Manager().GetPlayMode()),
      mHorizon(ScriptEvalInt(ExprId::Horizon)),
      mTrackCount(trackCount),
      mStats(stats),
      mTrackSources(std::max(trackCount, 0)),
      mPlayMap(GrooveWorld::Get() ? GrooveWorld::Get()->GetPlayMap() : nullptr) {
  // The player pointers are copied once here, so the world and its players have to exist before
  // the Gamer does.
  if (GrooveWorld* world = GrooveWorld::Get()) mPlayers = world->GetPlayers();
  // Juice matters to the solo rules; in the other modes it starts at 0 with a maximum of 0.
  const bool solo = mPlayMode == static_cast<int>(PlayMode::Solo);
  const int juice = solo ? ScriptEvalInt(ExprId::InitialPoints) : 0;
  const int juiceMax = solo ? ScriptEvalInt(ExprId::MaxPoints) : 0;
  for (Player* player : mPlayers) {
    player->SetPoints(0, kMaxPoints);
    player->SetJuice(juice, juiceMax);
  }
  if (JukeboxNow()) {
    mPlayback = true;
    if (InputMap* input = Input()) {
      // Everything goes off first, since the reverse order would undo the two actions that are let
      // through.
      input->DisableAll();
      input->SetActionFlag(0, InputAction::RotateLeft, true);
      input->SetActionFlag(0, InputAction::RotateRight, true);
    }
  }
}

Gamer::~Gamer() {
  CancelBarCommand();
  // FillStats reports this too, but it is called from the solo rules when a game is settled. This
  // covers games that end otherwise.
  if (mStats) mStats->SetAssisted(mAssisted);
}

// Chooses what decides whether a track is enabled: script criteria in a solo game, a manager
// without them in other games, and one of its own kind in a jam. For any other kind or mode there
// is none, and IsTrackEnabled then answers true for every track.
void Gamer::SetScoreTrackGraphs(const std::vector<std::unique_ptr<ScoreTrackGraph>>* graphs) {
  mGraphs = graphs;
  const bool game = mGameKind == static_cast<int>(GameKind::Game);
  const bool knownMode = mPlayMode >= static_cast<int>(PlayMode::Solo) && mPlayMode <= static_cast<int>(PlayMode::Net);
  if (game && mPlayMode == static_cast<int>(PlayMode::Solo)) {
    mTrackEnable = std::make_unique<GameEnableMgr>(ExprId::TrackEnablementCriteria, mTrackCount, this, true);
  } else if (game && knownMode) {
    mTrackEnable = std::make_unique<GameEnableMgr>(mTrackCount, this, false);
  } else if (mGameKind == static_cast<int>(GameKind::Jam) && knownMode) {
    mTrackEnable = std::make_unique<LocalJamEnableMgr>();
  }
  if (game && mTrackEnable) {
    // A track without data does not count as a gem track either, so it is reset as well.
    for (int track = 0; track < mTrackCount; ++track)
      if (!IsGemTrack(track)) mTrackEnable->ResetTrack(track);
  }
}

// The number of players is read at once, so the pointer must not be null and the list should be
// complete by now.
void Gamer::SetBackingPlayers(const std::vector<std::unique_ptr<TrackMusicPlayer>>* players) {
  mBackingPlayers = players;
  mBackingEnable =
      std::make_unique<GameEnableMgr>(ExprId::BackingTrackCriteria, static_cast<int>(players->size()), this, true);
}

void Gamer::Start() { ScheduleBar(0); }

void Gamer::CancelBarCommand() {
  if (Sch::TickClock* clock = Clock()) clock->Cancel(mBarCommand);
}

// Posts the rules for a bar one tick before it begins, so they are in force when it starts. Bar 2
// runs at 2 * kTicksPerBar - 1, while bar 0 has no earlier tick and runs at 0. The clock still
// stands in the previous bar then, which is why the command carries its bar number.
void Gamer::ScheduleBar(int bar) {
  Sch::TickClock* clock = Clock();
  if (!clock) return;
  Sch::Tick tick = ClampTick(int64_t{bar} * Sch::kTicksPerBar);
  if (tick != 0) tick = ClampTick(int64_t{tick} - 1);
  // The id kept in mBarCommand is what CancelBarCommand cancels by.
  clock->PostAtTickWithId(MakeRef<GamerCmd>(this, bar), tick, mBarCommand);
}

// Null without a world or level, and for a track out of range, such as the -1 of a player on no
// track.
TrackData* Gamer::Track(int track) const {
  GrooveWorld* world = GrooveWorld::Get();
  LevelData* level = world ? world->GetLevelData() : nullptr;
  return level && track >= 0 && track < level->GetNumTracks() ? level->GetTrack(track) : nullptr;
}

// True implies that Track returns data for this track, and UpdateTracksOn relies on that when it
// dereferences the result.
bool Gamer::IsGemTrack(int track) const {
  const TrackData* data = Track(track);
  return data && data->GetMode() == TrackMode::Catch;
}

Player* Gamer::FirstPlayer() const { return mPlayers.empty() ? nullptr : mPlayers.front(); }

ScoreTrackGraph* Gamer::GetGraph(int track) const {
  if (!mGraphs || track < 0 || track >= static_cast<int>(mGraphs->size())) return nullptr;
  return (*mGraphs)[track].get();
}

PhraseDatabase* Gamer::GetPhraseDatabase(int track) const {
  ScoreTrackGraph* graph = GetGraph(track);
  return graph ? &graph->GetPhraseDatabase() : nullptr;
}

MsgSource* Gamer::GetTrackSource(int track) {
  return track >= 0 && track < static_cast<int>(mTrackSources.size()) ? &mTrackSources[track] : nullptr;
}

bool Gamer::IsTrackEnabled(int track, int playBar) {
  return mTrackEnable ? mTrackEnable->IsTrackEnabled(track, playBar) : true;
}

void Gamer::EnableMgrUpdate(int track, int songBar, Player* previousOwner) {
  if (mTrackEnable) mTrackEnable->OnPhraseOwnersChanged(track, songBar, previousOwner);
}

void Gamer::OnBar(int bar) {
  if (mPlayMap) mPlayMap->Normalize(bar);
  mCurrentBar = bar;
  if (mBackingPlayers && mBackingEnable) {
    for (int i = 0; i < static_cast<int>(mBackingPlayers->size()); ++i) {
      TrackMusicPlayer& player = *(*mBackingPlayers)[i];
      if (mBackingEnable->IsTrackEnabled(i, bar)) {
        player.EnableMidi();
      } else {
        player.DisableMidi();
      }
    }
  }
  const bool game = mGameKind == static_cast<int>(GameKind::Game);
  if (game && !mTutorial) {
    if (mPlayMode == static_cast<int>(PlayMode::Solo)) {
      // RunSoloRules uses the first player unchecked, so it must not run without one.
      if (!mPlayers.empty()) RunSoloRules(bar);
    } else {
      RunMultiplayerRules(bar);
    }
  }
  // Each section start puts the hold on again, so releasing it once lets go of one section. A jam
  // in playback lifts the hold here instead.
  if ((mGameKind == static_cast<int>(GameKind::Jam) || mTutorial) && mPlayMap && mPlayMap->IsSectionStart(bar)) {
    if (mPlayback && !mTutorial) {
      mPlayMap->ReleaseHold(bar);
    } else {
      mPlayMap->Hold(bar);
    }
  }
  if (JukeboxNow() && bar >= mEndBar && mState == State::Playing) {
    mState = State::Decided;
    if (GrooveWorld* world = GrooveWorld::Get()) world->RequestGameOver();
  }
  // The solo rules, which otherwise drain the juice, do not run in a tutorial.
  if (mTutorial && FirstPlayer()) TakeJuice(FirstPlayer());
  // Bars 0 to 2 are left out, as the bar looked up would be negative.
  if (!mTutorial && bar >= kBankMovieLag && mPlayMap) {
    SndBankMovieSelect(mPlayMap->RunningInstance(bar - kBankMovieLag) + 1);
  }
  // The next bar is posted whatever the state, because the game over that follows a decided result
  // is requested from a later bar.
  ScheduleBar(bar + 1);
}

// Gem tracks go to the winner through their graphs; the other tracks have no owner set and are
// enabled instead.
void Gamer::GiveEverythingTo(Player* winner, int bar) {
  for (int track = 0; track < mTrackCount; ++track) {
    if (!IsGemTrack(track)) {
      if (mTrackEnable) mTrackEnable->EnableUntil(track, 0, -1);
    } else if (ScoreTrackGraph* graph = GetGraph(track); graph && graph->IsCatchTrack()) {
      graph->SetAllOwners(bar, winner);
    }
  }
}

// Ends the game in two steps: at mEndBar the input stops and the winner is decided, and
// kMultiplayerEndDelay bars later the game over is requested. Each step tests for its exact bar,
// so it runs once.
void Gamer::RunMultiplayerRules(int bar) {
  if (bar == mEndBar && mState == State::Playing) {
    if (InputMap* input = Input()) {
      input->StopAllRiffs();
      input->DisableAll();
    }
    if (Player* winner = DecideWinner()) GiveEverythingTo(winner, bar);
  }
  if (bar == mEndBar + kMultiplayerEndDelay && mState == State::Decided) {
    if (GrooveWorld* world = GrooveWorld::Get()) world->RequestGameOver();
  }
}

// The cases are tried in order: reaching the end wins, juice of 2 or more plays on, a settled game
// asks for its end, and what remains is a loss. A loss thus takes two bars, one to announce it and
// the next to request the game over.
void Gamer::RunSoloRules(int bar) {
  Player* player = FirstPlayer();
  if (bar >= mEndBar && mState == State::Playing) {
    mState = State::Won;
    player->SetFreestyleSpan(bar, bar + kForeverBars);
    Send(WinMsg({player}));
    PlaySound("SND_WIN");
    FillStats(true, bar);
    Send(TracksOnMsg(bar, 0));
    GiveEverythingTo(player, bar);
  } else if (player->GetJuice() >= 2) {
    // Each bar costs one juice unless TryFreestyle finds no gem track open. From 5, four such bars
    // lead to 1, and the bar after that comes to the loss. After a win this branch does nothing,
    // so a winner with juice left plays on.
    if (mState == State::Playing && !TryFreestyle(bar)) TakeJuice(player);
  } else if (mState != State::Playing) {
    if (InputMap* input = Input()) input->EnableAll();
    if (GrooveWorld* world = GrooveWorld::Get()) world->RequestGameOver();
  } else {
    bool idle = true;
    if (mGraphs) {
      for (const auto& graph : *mGraphs) idle = idle && graph->IsIdle();
    }
    // The verdict waits while any graph is busy. mState is still Playing, so a phrase captured in
    // that time counts.
    if (!idle) return;
    // An empty list says that nobody won.
    Send(WinMsg(std::vector<Player*>()));
    mState = State::Decided;
    TakeJuice(player);
    PlaySound("SND_LOSE");
    FillStats(false, bar);
    if (InputMap* input = Input()) {
      input->StopAllRiffs();
      input->DisableAll();
    }
  }
}

// Names every player tied at the best score in the message but returns the first of them, since
// the tracks can go to one player only. With 300, 500 and 500 points, the second and third are
// named and the second is returned. Null without players.
Player* Gamer::DecideWinner() {
  int best = 0;
  for (int i = 0; i < static_cast<int>(mPlayers.size()); ++i) {
    const int points = mPlayers[i]->GetPoints();
    best = std::max(best, points);
    if (mStats) mStats->SetPoints(i, points);
  }
  std::vector<Player*> winners;
  for (Player* player : mPlayers)
    if (player->GetPoints() == best) winners.push_back(player);
  Send(WinMsg(winners));
  PlaySound("SND_WIN");
  mState = State::Decided;
  return winners.empty() ? nullptr : winners.front();
}

void Gamer::FillStats(bool won, int bar) {
  Player* player = FirstPlayer();
  if (!mStats || !player) return;
  mStats->SetWon(won);
  mStats->SetAssisted(mAssisted);
  mStats->SetPoints(0, player->GetPoints());
  const int length = mPlayMap ? mPlayMap->PlayLength() : 0;
  // A fraction from 0 to 1 rather than a percentage: losing at bar 30 of 120 gives 0.25. The test
  // of the length avoids a division by zero.
  mStats->SetPercentDone(won ? 1.0f : length > 0 ? static_cast<float>(bar) / static_cast<float>(length) : 0.0f);
  mStats->SetPlayerTally(0, player->GetLongestStreak());
  mStats->SetPlayerPercent(0, player->GetAccuracy());
}

// Sends the number of gem tracks owned at this bar and returns whether none is left open. An
// unowned track that has no gems in the bar or is disabled counts as neither. With two tracks
// owned, one without gems and one still to be caught, it sends 2 and returns false.
bool Gamer::UpdateTracksOn(int bar) {
  // Gems are looked up by the song's bar, owners and enablement by the bar of play.
  const int songBar = mPlayMap ? mPlayMap->Normalize(bar) : bar;
  int captured = 0, open = 0;
  for (int track = 0; track < mTrackCount; ++track) {
    if (!IsGemTrack(track)) continue;
    ScoreTrackGraph* graph = GetGraph(track);
    const Player* owner = graph ? graph->GetPhraseMgr().GetOwner(bar) : nullptr;
    if (owner && !owner->IsNull()) {
      ++captured;
    } else if (!Track(track)->BarGems(songBar).empty() && IsTrackEnabled(track, bar)) {
      ++open;
    }
  }
  Send(TracksOnMsg(bar, captured));
  return open == 0;
}

// Returns true when no gem track is open, even if the freestyle span was given before, and that
// spares the player the juice for this bar.
bool Gamer::TryFreestyle(int bar) {
  if (!UpdateTracksOn(bar)) return false;
  const int next = mPlayMap ? mPlayMap->NextSectionStart(bar) : bar;
  if (Player* player = FirstPlayer()) player->SetFreestyleSpan(bar, next);
  bool spanGiven = false;
  for (int track = 0; track < mTrackCount; ++track) {
    if (IsGemTrack(track) || mFreestyleUntil >= next) continue;
    // Runs on each bar and after each capture, so a new span begins where the last one ended. With
    // freestyle given until 12, a call at bar 10 for a section ending at 16 adds 12 to 16.
    const int from = std::max(bar, mFreestyleUntil);
    if (mTrackEnable) mTrackEnable->EnableUntil(track, from, next);
    Send(FreestyleFXMsg(track, from, next));
    spanGiven = true;
  }
  // Set after the loop because each track compares with the old value; inside it, the first track
  // alone would get the span.
  if (spanGiven) mFreestyleUntil = next;
  return true;
}

void Gamer::AdvanceSection(int tick) {
  if (!mPlayMap) return;
  const int bar = tick / Sch::kTicksPerBar;
  ToggleSection(bar, mPlayMap->ToggleHold(bar));
}

// Reports a change of the hold that the caller has already made. Bars from the next section's
// start on are invalidated on each track, as many as the horizon: a start of 8 and a horizon of 4
// give 8 to 12.
void Gamer::ToggleSection(int bar, bool released) {
  Send(AdvanceSectionToggleMsg(ClampTick(int64_t{bar} * Sch::kTicksPerBar), released));
  const int from = mPlayMap ? mPlayMap->Normalize(mPlayMap->NextSectionStart(bar)) : bar;
  const int to = from + mHorizon;
  for (int track = 0; track < static_cast<int>(mTrackSources.size()); ++track) {
    mTrackSources[track].Send(InvalidateTrackMsg(from, to, track));
    mTrackSources[track].Send(InvalidateSeekerMsg(bar, track));
  }
  ScriptExec(ExprId::OnAdvanceSection);
}

void Gamer::EnablePlayerFreestyle(int fromBar, int toBar) {
  if (!mTutorial) Fatal(" Only call Gamer::EnablePlayerFreestyle() from tutorial.");
  if (Player* player = FirstPlayer()) player->SetFreestyleSpan(fromBar, toBar);
}

void Gamer::TakeJuice(Player* player) {
  // Freezing stops this drain but not AddJuice.
  if (!mJuiceFrozen) player->AddJuice(-1);
}

void Gamer::AddJuice(int delta) {
  if (Player* player = FirstPlayer()) player->AddJuice(delta);
}

void Gamer::ForcePoints(int points) {
  // Any bar is now at or past the end, so a solo game still in play is won at its next bar.
  mEndBar = 0;
  if (points != 0) {
    if (Player* player = FirstPlayer()) player->SetPoints(points, kForcedMaxPoints);
  }
}

void Gamer::OnMsg(Message& message) {
  Dispatch(this, message, &Gamer::OnPhraseCaptured, &Gamer::OnAdvanceSection, &Gamer::OnAdvancePacket,
           &Gamer::OnPlaybackMode, &Gamer::OnEnableFreestyle, &Gamer::OnCripple);
}

void Gamer::OnPhraseCaptured(PhraseCapturedMsg& message) {
  // Once the result is settled, later captures no longer reach the player.
  if (mGameKind == static_cast<int>(GameKind::Jam) || mState != State::Playing) return;
  if (message.player) message.player->Receive(message);
  // This capture may have closed the last open track, so freestyle is tried at once rather than at
  // the next bar.
  if (mPlayMode == static_cast<int>(PlayMode::Solo) && !mTutorial) TryFreestyle(message.sectionStart);
}

void Gamer::OnAdvanceSection(AdvanceSectionMsg& message) {
  if (mGameKind != static_cast<int>(GameKind::Jam) || !message.player || !mPlayMap) return;
  const int bar = message.time / Sch::kTicksPerBar;
  if (mPlayMode == static_cast<int>(PlayMode::Net)) {
    if (!Manager().IsNetHost()) {
      // A net client cannot advance the jam itself; its wish goes out as a chat line.
      Send(GameChatPacket(message.player, ZuStr(message.player->GetUserName().View()) + ":I am ready to advance."));
      return;
    }
    const int next = mPlayMap->NextSectionStart(bar);
    const int remaining = ClampTick(int64_t{ClampTick(int64_t{next} * Sch::kTicksPerBar)} - message.time);
    const Sch::TickClock* clock = Clock();
    const double usPerBeat = clock ? clock->GetTempoMap().GetTempo() : Sch::TempoMap::kDefaultTempo;
    // Turns ticks into milliseconds: 960 ticks at 500000 microseconds per beat give 1000.
    const auto remainingMs = static_cast<int64_t>(remaining * (usPerBeat / 480000.0));
    // With less than two seconds left before the next section, the request is dropped.
    if (remainingMs < kMinAdvanceMs) return;
    // The packet carries the hold as it is before the change, so it has to be sent before
    // AdvanceSection toggles it.
    Send(AdvanceSectionPacket(bar, mPlayMap->IsHeld(bar)));
    AdvanceSection(message.time);
    return;
  }
  // In a local jam, controller 0 alone may advance the section.
  if (message.player->GetController() == 0) AdvanceSection(message.time);
}

void Gamer::OnAdvancePacket(AdvanceSectionPacket& packet) {
  if (!mPlayMap) return;
  // Toggles only while the hold here equals the sender's old one. A packet that arrives twice
  // finds it changed the second time and does nothing.
  if (mPlayMap->IsHeld(packet.value) == packet.flag) ToggleSection(packet.value, mPlayMap->ToggleHold(packet.value));
}

void Gamer::OnPlaybackMode(PlaybackModeMsg& message) {
  if (mGameKind != static_cast<int>(GameKind::Jam) || mPlayMode == static_cast<int>(PlayMode::Net)) return;
  if (!message.player || message.player->GetController() != 0 || !mPlayMap) return;
  const int bar = std::max(0, message.time / Sch::kTicksPerBar);
  mPlayback = !mPlayback;
  InputMap* input = Input();
  if (mPlayback) {
    if (input) {
      input->StopAllRiffs();
      input->DisableAll();
      // The playback action stays on for controller 0, or the player could not switch back.
      for (InputAction action : {InputAction::Playback, InputAction::RotateLeft, InputAction::RotateRight})
        input->SetActionFlag(0, action, true);
    }
    mPlayMap->ReleaseHold(bar);
  } else {
    if (input) input->EnableAll();
    mPlayMap->Hold(bar);
  }
  if (ForceFeedbackMgr* feedback = ForceFeedbackMgr::Get()) {
    feedback->SetPlayback(mPlayback);
    // With playback on, the flag set just before keeps this from posting anything; with it off,
    // the metronome begins again.
    feedback->StartMetronome(0);
  }
  Send(PlaybackToggleMsg(mPlayback));
  // The hold was set outright above, so its state is read back instead of toggled.
  ToggleSection(bar, !mPlayMap->IsHeld(bar));
}

void Gamer::OnEnableFreestyle(EnableFreestyleMsg& message) {
  if (!message.player) return;
  const int track = message.player->GetTrack();
  // On a gem track the request is refused, and the message stays unhandled.
  if (IsGemTrack(track)) return;
  message.player->SetFreestyleSpan(message.bar, message.bar + kFreestyleBars);
  if (mTrackEnable) mTrackEnable->EnableUntil(track, message.bar, message.bar + kFreestyleBars);
  // A player between tracks has no track whose seeker could be told.
  if (track >= 0 && track < mTrackCount) {
    const Sch::TickClock* clock = Clock();
    mTrackSources[track].Send(InvalidateSeekerMsg(clock ? clock->GetTick() / Sch::kTicksPerBar : 0, track));
  }
  message.handled = true;
  Send(FreestyleFXMsg(track, message.bar, message.bar + kFreestyleBars));
}

// Hits every other player on the track. If there is none, nothing is sent and the message stays
// unhandled.
void Gamer::OnCripple(CrippleMsg& message) {
  std::vector<Player*> victims;
  for (Player* player : mPlayers)
    if (player != message.player && player->GetTrack() == message.track) victims.push_back(player);
  if (victims.empty()) return;
  message.handled = true;
  Send(CripplePacket(message.player, victims));
}
