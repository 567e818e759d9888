#pragma once

#include <memory>

#include "vorn/core/msg/MsgSource.h"
#include "vorn/core/time/Clock.h"
#include "vorn/gameplay/PlayContext.h"
#include "vorn/gameplay/phrases/PhraseDatabase.h"

class PhrasePlayer;
class PowerbarMgr;
class TrackData;
enum class TrackMode;

/// Keeps one track's phrases during a game: who owns each bar, the gems placed in it and whole phrases; relays every
/// local change to the other consoles; and keeps the play view up to date. The view is given a window of bars, from one
/// behind the music to `horizon` ahead of it, each as a bar status and its gems. Once a bar it has the phrase player
/// sound the bar. Bars are bars of the play, and the database finds their song bars.
class PhraseMgr : public MsgSink, public MsgSource {
 public:
  static constexpr int kTicksPerBar = Sch::kTicksPerBar;

  PhraseMgr(const PlayContext& context, int horizon, TrackData& track);
  ~PhraseMgr() override;

  /// Queues the play command for bar 0 and the export command for bar 1.
  void Start();
  void Stop();

  /// `relay` asks for the change to go to the other consoles.
  void AddGem(int gem, int trans, int bar, Sch::Tick loc, Player* owner, bool relay);
  void SetOwner(Player* player, int bar, int points, bool relay);
  /// With `linked`, in games the sections that the track links to lose their phrase too.
  void DeletePhrase(int bar, bool linked, bool relay);
  void SetPhrase(Phrase* phrase, int bar, bool refresh, bool relay);
  void SetAllOwners(Player* player);
  void RefreshAll();
  /// Plays the bar's gems at or after `from` now, from where the music is in the bar.
  void PlayPhraseFrom(int bar, Sch::Tick from);

  Phrase* GetPhrase(int bar) { return mDatabase->GetPhrase(bar); }
  Player* GetOwner(int bar);
  int GetPoints(int bar);
  uint64_t& GetSectionEffect(int bar) { return mDatabase->GetSectionEffect(bar); }
  /// By play bar, unnormalized.
  int GetPowerupAt(int bar) const;
  bool HasGemAt(int bar, Sch::Tick tick, int gem);
  bool PhrasesEqual(int a, int b);
  static int BarOfTick(Sch::Tick tick) { return tick / kTicksPerBar; }
  /// Bars that come from other consoles must lie in the play, or not far beyond it.
  bool IsPlausibleBar(int bar) const;
  static Sch::Tick TickOfBar(int bar);

  int GetTicksPerBar() const { return kTicksPerBar; }
  int GetTrack() const { return mTrack; }
  PhraseDatabase& GetDatabase() { return *mDatabase; }
  PlayMap& GetPlayMap() const { return *mContext.playMap; }
  const PlayContext& GetContext() const { return mContext; }
  TrackData& GetTrackData() const { return mTrackData; }

  void SetPhrasePlayer(PhrasePlayer* player) { mPhrasePlayer = player; }
  /// The network game's outgoing sink; null outside network play.
  void SetNetRelay(MsgSink* relay) { mNetRelay = relay; }
  void SetExportOffset(Sch::Tick ticks) { mExportOffset = ticks; }
  /// Replaces the powerbar: in games on catch and riff tracks outside the tutorial it is laid out anew.
  void CreatePowerbarMgr();

  void OnMsg(Message& message) override;

 private:
  class Cmd;
  class ExportCmd;

  void RefreshBar(int bar, bool clear);
  void RefreshOccurrences(int songBar, int from, bool clear);
  void SendTrackGems(int bar, bool reference);
  void SendScratchRun(int bar, const Phrase& phrase);
  void OnGameBegin();
  void OnExport(int bar);
  void OnPlay(int bar);
  void PostExport(int bar);
  void PostPlay(int bar);
  void ShowLevelGemAgain(int bar, Sch::Tick loc, int playedGem, bool toggled);
  int Normalize(int bar);

  const PlayContext& mContext;
  PhrasePlayer* mPhrasePlayer = nullptr;
  MsgSink* mNetRelay = nullptr;
  TrackData& mTrackData;
  std::unique_ptr<PhraseDatabase> mDatabase;
  std::unique_ptr<PowerbarMgr> mPowerbar;
  int mTrack;
  int mHorizon;
  int mFirstVisible = 0;
  int mEndVisible = 0;
  bool mBulkRefresh = false;
  Sch::Tick mExportOffset = 0;
  Sch::CmdID mPlayCmd, mExportCmd;
  TrackMode mTrackMode;
};
