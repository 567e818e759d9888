#pragma once

#include <memory>
#include <vector>

#include "vorn/core/msg/MsgSource.h"
#include "vorn/core/time/Command.h"
#include "vorn/music/level/TrackData.h"

class EnableMgr;
class GameStats;
class PhraseDatabase;
class PlayMap;
class Player;
class ScoreTrackGraph;
class TrackMusicPlayer;
struct AdvanceSectionMsg;
struct CrippleMsg;
struct EnableFreestyleMsg;
struct PhraseCapturedMsg;
struct PlaybackModeMsg;
struct AdvanceSectionPacket;

/// The rules of one running game. A tick before every bar it decides a solo win or loss, ends a multiplayer game and
/// names its winner, drains the solo player's juice, opens freestyle spans, holds jam sections and positions the
/// sound-bank movie. It owns the game's two enable managers and one announcement channel per track.
class Gamer : public MsgSink, public MsgSource, public TrackOwner {
 public:
  enum class State { Playing = 0, Won = 1, Decided = 2 };

  Gamer(int trackCount, int endBar, GameStats* stats);
  ~Gamer() override;

  void SetScoreTrackGraphs(const std::vector<std::unique_ptr<ScoreTrackGraph>>* graphs);
  void SetBackingPlayers(const std::vector<std::unique_ptr<TrackMusicPlayer>>* players);
  /// Schedules the rules step of bar 0.
  void Start();
  void CancelBarCommand();
  /// The rules step, run a tick before the bar.
  void OnBar(int bar);

  void AdvanceSection(int tick);
  void EnablePlayerFreestyle(int fromBar, int toBar);
  void AddJuice(int delta);
  /// Ends the game at the next rules step; other than 0, also gives the first player these points.
  void ForcePoints(int points);
  /// While frozen the rules take no juice from the players.
  void SetJuiceFrozen(bool frozen) { mJuiceFrozen = frozen; }
  bool IsJuiceFrozen() const { return mJuiceFrozen; }
  /// Marks a game played with help; the mark reaches the game's stats when the game ends.
  void SetAssisted() { mAssisted = true; }
  bool IsAssisted() const { return mAssisted; }

  bool IsTrackEnabled(int track, int playBar) override;
  void EnableMgrUpdate(int track, int songBar, Player* previousOwner) override;
  PhraseDatabase* GetPhraseDatabase(int track) const;
  ScoreTrackGraph* GetGraph(int track) const;
  /// Null for a track outside the level.
  MsgSource* GetTrackSource(int track);

  State GetState() const { return mState; }
  bool IsPlayback() const { return mPlayback; }
  EnableMgr* GetTrackEnableMgr() const { return mTrackEnable.get(); }
  EnableMgr* GetBackingEnableMgr() const { return mBackingEnable.get(); }

  void OnMsg(Message& message) override;

 private:
  static constexpr int kMultiplayerEndDelay = 4;
  static constexpr int kForeverBars = 100000;

  void ScheduleBar(int bar);
  void RunMultiplayerRules(int bar);
  void RunSoloRules(int bar);
  void GiveEverythingTo(Player* winner, int bar);
  Player* DecideWinner();
  void FillStats(bool won, int bar);
  bool UpdateTracksOn(int bar);
  bool TryFreestyle(int bar);
  void ToggleSection(int bar, bool released);
  /// The rules' deduction of one unit of juice, skipped while the juice is frozen.
  void TakeJuice(Player* player);
  bool IsGemTrack(int track) const;
  TrackData* Track(int track) const;
  Player* FirstPlayer() const;

  void OnPhraseCaptured(PhraseCapturedMsg& message);
  void OnAdvanceSection(AdvanceSectionMsg& message);
  void OnAdvancePacket(AdvanceSectionPacket& packet);
  void OnPlaybackMode(PlaybackModeMsg& message);
  void OnEnableFreestyle(EnableFreestyleMsg& message);
  void OnCripple(CrippleMsg& message);

  bool mTutorial;
  int mEndBar;
  State mState = State::Playing;
  int mGameKind;
  int mPlayMode;
  int mCurrentBar = 0;
  int mHorizon;
  int mTrackCount;
  bool mPlayback = false;
  bool mJuiceFrozen = false;
  bool mAssisted = false;
  GameStats* mStats;
  std::vector<Player*> mPlayers;
  Sch::CmdID mBarCommand;
  const std::vector<std::unique_ptr<TrackMusicPlayer>>* mBackingPlayers = nullptr;
  const std::vector<std::unique_ptr<ScoreTrackGraph>>* mGraphs = nullptr;
  std::vector<MsgSource> mTrackSources;
  int mFreestyleUntil = -1;
  PlayMap* mPlayMap;
  std::unique_ptr<EnableMgr> mTrackEnable;
  std::unique_ptr<EnableMgr> mBackingEnable;
};
