/*
 * Keeps a track's phrases and tells the play view what each visible bar holds. Two clock commands
 * drive it, one that plays the bar now due and one that moves the visible window on and shows the
 * bar entering it; each posts its successor. Edits change the database by song bar, optionally go
 * to the other consoles, and then refresh the play bars in the window where that song bar occurs.
 * Edits that arrive from other consoles run through the same methods with relaying off.
 */
#include "vorn/gameplay/phrases/PhraseMgr.h"

#include "vorn/core/ExprId.h"
#include "vorn/core/Random.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/game/players/Player.h"
#include "vorn/gameplay/Powerbar.h"
#include "vorn/gameplay/phrases/GemRecord.h"
#include "vorn/gameplay/phrases/PhrasePlayer.h"
#include "vorn/music/level/TrackData.h"
#include "vorn/music/muse/TickObj.h"
#include "vorn/music/playmap/PlayMap.h"
#include "vorn/net/AddGemRelay.h"
#include "vorn/net/Packets.h"
#include "vorn/script/ScriptEval.h"

// Plays one bar and is then spent; OnPlay posts the next. It holds a plain pointer to the manager,
// so the manager's destructor has to cancel it.
class PhraseMgr::Cmd : public Sch::Command {
 public:
  Cmd(PhraseMgr* manager, int bar) : mManager(manager), mBar(bar) {}
  void Execute() override { mManager->OnPlay(mBar); }
  void Print(std::ostream& out) const override { out << "{PhraseMgr}"; }

 private:
  PhraseMgr* mManager;
  int mBar;
};

// The same scheme for the visible window, posted under an id of its own so that both chains can be
// pending together.
class PhraseMgr::ExportCmd : public Sch::Command {
 public:
  ExportCmd(PhraseMgr* manager, int bar) : mManager(manager), mBar(bar) {}
  void Execute() override { mManager->OnExport(mBar); }
  void Print(std::ostream& out) const override { out << "{PhraseMgr::Export}"; }

 private:
  PhraseMgr* mManager;
  int mBar;
};

namespace {

Player* Nobody() { return &NullPlayer::Get(); }

}  // namespace

PhraseMgr::PhraseMgr(const PlayContext& context, int horizon, TrackData& track)
    : mContext(context),
      mTrackData(track),
      mDatabase(std::make_unique<PhraseDatabase>(*context.playMap)),
      mTrack(track.GetNumber()),
      mHorizon(horizon),
      mTrackMode(track.GetMode()) {
  // This reads mContext, mTrackData and mTrackMode, so it has to wait until the members are set.
  CreatePowerbarMgr();
}

PhraseMgr::~PhraseMgr() { Stop(); }

void PhraseMgr::CreatePowerbarMgr() {
  mPowerbar.reset();
  const bool scored = mTrackMode == TrackMode::Catch || mTrackMode == TrackMode::Pitch;
  if (mContext.IsGame() && scored && !ScriptEvalBool(ExprId::IsTutorial)) {
    Rand& random = mContext.powerupRand ? *mContext.powerupRand : SharedRand;
    if (mContext.IsSolo()) {
      mPowerbar = std::make_unique<SoloPowerbarMgr>(GetPlayMap(), mTrackData, random, mContext.numPlayers);
    } else {
      mPowerbar = std::make_unique<MultiPowerbarMgr>(GetPlayMap(), mTrackData, random, mContext.numPlayers);
    }
  } else {
    // Jam play, tutorials and tracks of other modes get this manager, so mPowerbar is never left
    // empty and GetPowerupAt needs no check.
    mPowerbar = std::make_unique<JamPowerbarMgr>();
  }
}

Sch::Tick PhraseMgr::TickOfBar(int bar) { return ClampTick(int64_t{bar} * kTicksPerBar); }

int PhraseMgr::Normalize(int bar) { return GetPlayMap().Normalize(bar); }

void PhraseMgr::Start() {
  PostPlay(0);
  // Bar 0 needs no export, as OnGameBegin shows bars 0 to the horizon. With a horizon of 4, the
  // export of bar 1 adds bar 5.
  PostExport(1);
}

void PhraseMgr::Stop() {
  // Both chains keep posting themselves, so cancelling the pending command of each is what ends
  // them.
  mContext.clock->Cancel(mPlayCmd);
  mContext.clock->Cancel(mExportCmd);
}

void PhraseMgr::PostPlay(int bar) {
  mContext.clock->PostAtTickWithId(MakeRef<Cmd>(this, bar), TickOfBar(bar), mPlayCmd);
}

void PhraseMgr::PostExport(int bar) {
  mContext.clock->PostAtTickWithId(MakeRef<ExportCmd>(this, bar), AddTicks(TickOfBar(bar), mExportOffset), mExportCmd);
}

void PhraseMgr::OnPlay(int bar) {
  if (mPhrasePlayer) mPhrasePlayer->PlayBar(bar);
  // The next bar is posted even without a phrase player, so that one set later is still called.
  PostPlay(bar + 1);
}

void PhraseMgr::OnExport(int bar) {
  mBulkRefresh = true;
  // The window has to move before the refresh, since RefreshBar drops bars outside it. With a
  // horizon of 4, bar 10 makes the window 9 to 14 and shows bar 14; the bar just played stays
  // visible.
  mFirstVisible = bar - 1;
  mEndVisible = bar + mHorizon + 1;
  RefreshBar(bar + mHorizon, false);
  mBulkRefresh = false;
  PostExport(bar + 1);
}

void PhraseMgr::OnGameBegin() {
  mBulkRefresh = true;
  mFirstVisible = 0;
  mEndVisible = mHorizon + 1;
  // The end of the window is exclusive, so these are exactly its bars.
  for (int bar = 0; bar <= mHorizon; ++bar) RefreshBar(bar, false);
  mBulkRefresh = false;
}

void PhraseMgr::RefreshAll() { OnGameBegin(); }

Player* PhraseMgr::GetOwner(int bar) { return mDatabase->GetOwner(Normalize(bar)); }

int PhraseMgr::GetPoints(int bar) { return mDatabase->GetPointsAt(Normalize(bar)); }

int PhraseMgr::GetPowerupAt(int bar) const { return mPowerbar->GetPowerupAt(bar); }

bool PhraseMgr::HasGemAt(int bar, Sch::Tick tick, int gem) {
  const Phrase* phrase = GetPhrase(bar);
  if (!phrase) return false;
  return std::ranges::any_of(phrase->Gems(),
                             [&](const Phrase::PhraseGem& g) { return g.tick == tick && g.gem == gem; });
}

bool PhraseMgr::PhrasesEqual(int a, int b) {
  if (a == b) return true;
  const Phrase* first = GetPhrase(a);
  const Phrase* second = GetPhrase(b);
  // Two missing phrases are equal, but a missing one differs from a phrase that exists without
  // gems.
  if (!first || !second) return first == second;
  return *first == *second;
}

void PhraseMgr::RefreshOccurrences(int songBar, int from, bool clear) {
  // One song bar can be played at several places, and each of them from the given bar to the end
  // of the window must show the change.
  const std::vector<int> bars = GetPlayMap().Occurrences(songBar, from, mEndVisible);
  for (const int bar : bars) RefreshBar(bar, clear);
}

void PhraseMgr::AddGem(int gem, int trans, int bar, Sch::Tick loc, Player* owner, bool relay) {
  mContext.MarkEdited();
  if (relay && mNetRelay) {
    // The world's gem relay batches an update's gems and numbers them.
    if (AddGemRelay* gems = AddGemRelay::Get()) {
      gems->Add({.gem = gem, .trans = trans, .bar = bar, .track = mTrack, .loc = loc, .owner = owner});
    }
  }
  const int songBar = Normalize(bar);
  // Setting the owner also makes the phrase, while a phrase that exists keeps its owner. This is
  // not relayed, because a console that receives the gem comes through here and does the same.
  if (!mDatabase->GetPhraseAt(songBar)) SetOwner(owner, bar, 0, false);
  Phrase* phrase = mDatabase->GetPhraseAt(songBar);
  if (!phrase) return;  // outside the song
  const bool riffTrack = mTrackMode == TrackMode::Pitch;
  const int previous = phrase->AddGem(loc, gem, trans, riffTrack);
  // Phrase::AddGem answers the old value for a removal and a replacement alike, so comparing it
  // with the new one tells them apart. On a riff track, 2 played on 2 takes the gem away, and 1
  // played on 2 replaces it.
  const bool toggled = riffTrack && previous == gem;
  // The gem is stored by now. Scratch gems are drawn as runs that depend on their neighbours,
  // which SendScratchRun works out for a whole bar.
  if (mTrackMode == TrackMode::Scratch) return;
  const std::vector<int> bars = GetPlayMap().Occurrences(songBar, bar, mEndVisible);
  for (const int playBar : bars) {
    const Sch::Tick tick = AddTicks(TickOfBar(playBar), loc);
    // A previous value of -1 means that the tick was free, so there is nothing to clear.
    if (previous != -1) {
      Send(ClearGemMsg(tick, mTrack, previous));
      if (riffTrack) ShowLevelGemAgain(playBar, loc, gem, toggled);
    }
    if (!toggled) Send(GemMsg(tick, mTrack, gem, owner, false));
  }
}

void PhraseMgr::ShowLevelGemAgain(int bar, Sch::Tick loc, int playedGem, bool toggled) {
  for (const TrackGem& level : mTrackData.GemsAt(bar)) {
    // The level's gem comes back as a reference gem unless the player's new gem has the same
    // value. With a level gem of 1, changing the played gem from 1 to 2 or toggling 1 off shows it
    // again; changing from 2 to 1 does not.
    if (level.tick == loc && (toggled || level.value != playedGem)) {
      Send(GemMsg(AddTicks(TickOfBar(bar), level.tick), mTrack, level.value, Nobody(), true));
      return;
    }
  }
}

void PhraseMgr::SetOwner(Player* player, int bar, int points, bool relay) {
  // The other consoles learn of no player as id -1.
  if (relay && mNetRelay) mNetRelay->Receive(SetOwnerPacket(player, bar, points, mTrack));
  if (!player) player = Nobody();
  const int start = Normalize(bar);
  int songBar = start;
  // A map whose links never come back to the start must still end.
  for (int step = 0; step <= mDatabase->NumSlots(); ++step) {
    // The old owner has to be read before the slot is overwritten, as its enables are updated
    // afterwards.
    Player* old = mDatabase->GetOwner(songBar);
    mDatabase->SetOwnerAt(player, songBar);
    mDatabase->SetPointsAt(points, songBar);
    if (old != player) mTrackData.UpdateEnables(old);
    RefreshOccurrences(songBar, bar, false);
    songBar = GetPlayMap().LinkedPosition(songBar, mTrack);
    // Links are followed in solo games and elsewhere one bar is set. With bars 3 and 7 linked in a
    // ring, setting 3 sets 7 as well and ends on coming back to 3.
    if (!(mContext.IsGame() && mContext.IsSolo() && songBar != start)) break;
  }
}

void PhraseMgr::DeletePhrase(int bar, bool linked, bool relay) {
  mContext.MarkEdited();
  if (relay && mNetRelay) mNetRelay->Receive(DeletePhrasePacket(bar, linked, mTrack));
  const Sch::Tick now = mContext.clock->GetTick();
  // Deleting the bar that is being played also silences what already sounds; other bars have
  // nothing sounding yet.
  if (BarOfTick(now) == bar && mPhrasePlayer) mPhrasePlayer->Silence(now);
  const int start = Normalize(bar);
  int songBar = start;
  for (int step = 0; step <= mDatabase->NumSlots(); ++step) {
    Player* old = mDatabase->GetOwner(songBar);
    mDatabase->ClearPhraseAt(songBar);
    if (!old->IsNull()) mTrackData.UpdateEnables(old);
    // The gems already shown must be cleared, because the refresh of an empty bar sends none that
    // would replace them.
    RefreshOccurrences(songBar, bar, true);
    songBar = GetPlayMap().LinkedPosition(songBar, mTrack);
    // Here the caller decides whether links are followed, and in a game with several players they
    // can be too.
    if (!(mContext.IsGame() && linked && songBar != start)) break;
  }
}

void PhraseMgr::SetPhrase(Phrase* phrase, int bar, bool refresh, bool relay) {
  mContext.MarkEdited();
  if (relay && mNetRelay) mNetRelay->Receive(SetPhrasePacket(phrase, bar, mTrack));
  const int songBar = Normalize(bar);
  // Read before the slot changes, since the old phrase is let go there.
  Player* old = mDatabase->GetOwner(songBar);
  mDatabase->SetPhraseAt(phrase, songBar);
  Player* owner = phrase ? phrase->GetOwner() : Nobody();
  if (old != owner) mTrackData.UpdateEnables(old);
  // AxePhraseMaker asks for no refresh, as it has sent the bar's status itself on opening it.
  if (refresh) RefreshBar(bar, false);
}

void PhraseMgr::SetAllOwners(Player* player) {
  mDatabase->SetAllOwners(player);
  for (int bar = mFirstVisible; bar < mEndVisible; ++bar) RefreshBar(bar, true);
}

void PhraseMgr::PlayPhraseFrom(int bar, Sch::Tick from) {
  // This is the present position counted from the start of the bar: 100 when the clock is 100
  // ticks into it, and negative while the bar is still ahead.
  const Sch::Tick offset = AddTicks(mContext.clock->GetTick(), -int64_t{TickOfBar(bar)});
  if (mPhrasePlayer) mPhrasePlayer->PlayFrom(bar, from, offset);
}

void PhraseMgr::RefreshBar(int bar, bool clear) {
  // Edits may name bars far from the present, and those are shown when the window reaches them.
  if (bar < mFirstVisible || bar >= mEndVisible) return;
  // The clear must go out before the status and gems, or it would take away what was just sent.
  if (clear) Send(ClearGemsMsg(bar, mTrack));
  const Phrase* phrase = GetPhrase(bar);
  Player* owner = phrase ? phrase->GetOwner() : Nobody();
  const bool enabled = mTrackData.IsEnabled(bar);
  // A disabled bar shows no powerup, which is sent as -1.
  const auto powerup = static_cast<PowerupType>(enabled ? GetPowerupAt(bar) : -1);
  Send(BarStatusMsg(bar, mTrack, owner, enabled, mBulkRefresh, powerup, GetSectionEffect(bar)));
  switch (mTrackMode) {
    case TrackMode::Axe:
    case TrackMode::Vocal:
      // Axe and vocal bars send the phrase itself, and AxeOldGemMaker makes the gems from its
      // music.
      if (phrase) Send(PhraseMsg(const_cast<Phrase*>(phrase), bar, mTrack));
      break;
    case TrackMode::Pitch:
      // The level's gems go out before the player's, as reference gems; the jukebox leaves them
      // out.
      if (!mContext.jukebox) SendTrackGems(bar, true);
      if (phrase) {
        for (const Phrase::PhraseGem& gem : phrase->Gems()) {
          Send(GemMsg(AddTicks(TickOfBar(bar), gem.tick), mTrack, gem.gem, owner, false));
        }
      }
      break;
    case TrackMode::Scratch:
      if (phrase) SendScratchRun(bar, *phrase);
      break;
    case TrackMode::Catch:
      SendTrackGems(bar, false);
      break;
  }
}

void PhraseMgr::SendTrackGems(int bar, bool reference) {
  if (!mTrackData.IsEnabled(bar)) return;
  // Reference gems belong to nobody whoever owns the bar, while caught gems carry the bar's owner.
  Player* owner = reference ? Nobody() : GetOwner(bar);
  for (const TrackGem& gem : mTrackData.GemsAt(bar)) {
    Send(GemMsg(AddTicks(TickOfBar(bar), gem.tick), mTrack, gem.value, owner, reference));
  }
}

void PhraseMgr::SendScratchRun(int bar, const Phrase& phrase) {
  constexpr Sch::Tick kJoinDistance = Sch::kTicksPerBeat;
  constexpr Sch::Tick kGemLength = 120;
  const auto& gems = phrase.Gems();
  const Sch::Tick barTick = TickOfBar(bar);
  bool joined = false;
  float lastHeight = 0.5f;
  for (size_t i = 0; i < gems.size(); ++i) {
    const Phrase::PhraseGem& gem = gems[i];
    const Phrase::PhraseGem* next = i + 1 < gems.size() ? &gems[i + 1] : nullptr;
    bool joinNext = false;
    // Two gems less than a beat apart join when their trans values have opposite signs, as the
    // product is then negative. A trans of 0 never joins.
    if (next && next->tick < AddTicks(gem.tick, kJoinDistance)) joinNext = gem.trans * next->trans < 0;
    const float height = ScratchHeight(gem.trans);
    // A joined stroke lasts until the next gem and the next one starts at its height. Trans 2
    // followed by -1 draws 0.5 to 0.2, then 0.2 to 0.9 over 120 ticks.
    const Sch::Tick end = joinNext ? next->tick : AddTicks(gem.tick, kGemLength);
    const float startHeight = joined ? lastHeight : 0.5f;
    if (gem.trans != 0) {
      Send(DurGemMsg(mTrack, AddTicks(barTick, gem.tick), startHeight, AddTicks(barTick, end), height, false,
                     phrase.GetOwner()));
    }
    // A run has a single gem at its start. A gem with trans 0 is always unjoined, so it still
    // shows here although it draws no stroke.
    if (!joined) Send(GemMsg(AddTicks(barTick, gem.tick), mTrack, 1, phrase.GetOwner(), false));
    joined = joinNext;
    lastHeight = height;
  }
}

bool PhraseMgr::IsPlausibleBar(int bar) const {
  // The upper limit is included: an arranged length of 32 and a play length of 8 accept bars 0 to
  // 40.
  return bar >= 0 && bar <= GetPlayMap().ArrangedLength() + GetPlayMap().PlayLength();
}

void PhraseMgr::OnMsg(Message& message) {
  // What comes from the other consoles names bars and players that must be checked first.
  Dispatch(
      message,
      [&](const SetPhrasePacket& packet) {
        if (packet.tr == mTrack && IsPlausibleBar(packet.b)) {
          // Relaying is off for received changes, which keeps them from being sent out again.
          SetPhrase(packet.phrase.get(), packet.b, false, false);
        }
      },
      [&](const DeletePhrasePacket& packet) {
        if (packet.tr == mTrack && IsPlausibleBar(packet.b)) DeletePhrase(packet.b, packet.links, false);
      },
      [&](const SetOwnerPacket& packet) {
        // A player that the packet does not name, or that has not joined, owns the bar as nobody.
        if (packet.tr == mTrack && IsPlausibleBar(packet.b)) SetOwner(packet.owner.Get(), packet.b, packet.pts, false);
      },
      [&](const AddGemMsg& add) {
        if (add.gem.track == mTrack && IsPlausibleBar(add.gem.bar)) {
          // A received gem may have no owner, as Gem::Load looks the player up by id, so the null
          // player stands in.
          Player* owner = add.gem.owner ? add.gem.owner : Nobody();
          AddGem(add.gem.gem, add.gem.trans, add.gem.bar, add.gem.loc, owner, false);
        }
      },
      [&](const InvalidateTrackMsg& invalidate) {
        if (invalidate.track != mTrack) return;
        for (int bar = mFirstVisible; bar < mEndVisible; ++bar) {
          const int songBar = Normalize(bar);
          // The message names song bars with the last one excluded, while the window counts play
          // bars, so each is normalized before the test.
          if (songBar >= invalidate.firstBar && songBar < invalidate.lastBar) RefreshBar(bar, true);
        }
      },
      [&](const GameBeginMsg&) { OnGameBegin(); });
}
