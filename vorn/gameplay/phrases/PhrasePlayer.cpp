/*
 * Turns a bar's phrase into one message of sound, and takes captured phrases away from their
 * owners. PlayBar and PlayFrom fetch the phrase from the PhraseMgr and share helpers that gather
 * the riffs, shift their times and send them together. mLastBar links the two: once either has
 * sounded a bar, PlayBar passes over it and the bars before it. PhraseNeutralizer works through
 * the same PhraseMgr bar by bar, then announces the totals for each player.
 */
#include "vorn/gameplay/phrases/PhrasePlayer.h"

#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/game/players/Player.h"
#include "vorn/gameplay/phrases/PhraseMgr.h"
#include "vorn/music/level/Quantizer.h"
#include "vorn/music/level/TrackData.h"
#include "vorn/music/muse/TickObj.h"
#include "vorn/music/playmap/PlayMap.h"
#include "vorn/net/Packets.h"

PhrasePlayer::PhrasePlayer(PhraseMgr& phraseMgr, const Quantizer& quantizer, const TrackData& track)
    : mPhraseMgr(phraseMgr), mQuantizer(quantizer), mTrack(track), mTrackMode(track.GetMode()) {}

void PhrasePlayer::PlayBar(int bar) {
  // Applied before the check below, so a bar that PlayFrom has already sounded still gets its
  // effects.
  if (mEffectTarget) mEffectTarget->ApplyMask(mPhraseMgr.GetSectionEffect(bar));
  if (mLastBar >= bar) return;
  const Phrase* phrase = mPhraseMgr.GetPhrase(bar);
  if (!phrase) return;
  switch (mTrackMode) {
    case TrackMode::Axe:
    case TrackMode::Vocal:
      if (phrase->GetMusic()) Send(MultiMuseMsg(phrase->GetMusic()));
      mLastBar = bar;
      break;
    case TrackMode::Pitch:
    case TrackMode::Scratch:
      PlayPhraseGems(bar, *phrase, -1, 0);
      break;
    case TrackMode::Catch:
      PlayTrackGems(bar, *phrase, -1, 0);
      break;
  }
}

void PhrasePlayer::PlayFrom(int bar, Sch::Tick from, Sch::Tick offset) {
  const Phrase* phrase = mPhraseMgr.GetPhrase(bar);
  if (!phrase) return;
  if (mTrackMode == TrackMode::Pitch) {
    PlayPhraseGems(bar, *phrase, from, offset);
  } else {
    PlayTrackGems(bar, *phrase, from, offset);
  }
}

void PhrasePlayer::PlayPhraseGems(int bar, const Phrase& phrase, Sch::Tick from, Sch::Tick offset) {
  auto music = MakeRef<MultiMuse>();
  for (const Phrase::PhraseGem& gem : phrase.Gems()) {
    if (gem.tick < from) continue;
    Riff* riff = mTrack.RiffInBar(bar, gem.tick, gem.gem);
    if (!riff) return;
    RefPtr<MultiMuse> sound = gem.trans != 0 ? ShiftMultiMuse(*riff, gem.trans) : RefPtr<MultiMuse>(riff);
    // With an offset of 300, a gem at tick 480 sounds at 180. The offset is widened before it is
    // negated, so the negation cannot overflow.
    music->Add(MultiMuseMsg(sound), AddTicks(gem.tick, -int64_t{offset}));
  }
  Send(MultiMuseMsg(music));
  mLastBar = bar;
}

void PhrasePlayer::PlayTrackGems(int bar, const Phrase& phrase, Sch::Tick from, Sch::Tick offset) {
  // A bar that nobody owns leaves mLastBar alone, so it can still be sounded once it has an owner.
  if (phrase.GetOwner()->IsNull()) return;
  auto music = MakeRef<MultiMuse>();
  // The riff lookup below is given the song bar, while GemsAt is given the play bar.
  const int songBar = mTrack.GetPlayMap().Normalize(bar);
  for (const TrackGem& gem : mTrack.GemsAt(bar)) {
    if (gem.tick < from) continue;
    // A gem without a riff has nothing to sound.
    if (Riff* riff = mTrack.RiffInRecord(songBar, gem.tick, gem.value)) {
      music->Add(MultiMuseMsg(riff), AddTicks(gem.tick, -int64_t{offset}));
    }
  }
  Send(MultiMuseMsg(music));
  mLastBar = bar;
}

void PhrasePlayer::Silence(Sch::Tick tick) {
  constexpr uint8_t kMuteController = 46;
  constexpr uint8_t kMuted = 127;
  if (mTrackMode == TrackMode::Vocal) {
    Send(StdMidiMsg(MidiStatus(MidiCommand::Control, mTrack.GetChannel()), kMuteController, kMuted));
  } else {
    Send(AllNotesOffMsg(tick));
  }
}

PhraseNeutralizer::PhraseNeutralizer(const TrackData& track, PhraseMgr& phraseMgr)
    : mTrack(track.GetNumber()), mPlayLength(phraseMgr.GetPlayMap().PlayLength()), mPhraseMgr(phraseMgr) {}

void PhraseNeutralizer::OnMsg(Message& message) {
  auto* neutralize = message.As<NeutralizeMsg>();
  if (!neutralize || neutralize->track != mTrack) return;
  const int from = neutralize->bar;
  // From bar 98 of a 100-bar play this gives 100, so two bars are covered rather than five.
  const int to = std::min(mPlayLength, from + kBars);
  std::array<int, Player::kMaxPlayers> changes{};
  std::array<Player*, Player::kMaxPlayers> owners{};
  bool taken = false;
  for (int bar = from; bar < to; ++bar) {
    Player* owner = mPhraseMgr.GetOwner(bar);
    if (owner->IsNull()) continue;
    // The points are read while the phrase is still there; DeletePhrase comes after.
    const int points = mPhraseMgr.GetPoints(bar);
    owner->AddPoints(-points, true);
    mPhraseMgr.DeletePhrase(bar, true, true);
    taken = true;
    // A negative id becomes a large unsigned number and fails the range check, so it never indexes
    // the arrays.
    const auto id = static_cast<unsigned>(owner->GetId());
    if (id < owners.size()) {
      changes[id] -= points;
      owners[id] = owner;
    }
  }
  // When no bar had an owner, the message stays unhandled and nothing is announced.
  if (!taken) return;
  neutralize->handled = true;
  Send(DeployedPowerupMsg(PowerupType::Neutralizer, neutralize->player, nullptr, from, to - from, mTrack));
  NeutralizePacket packet(from, to - from, mTrack);
  for (size_t id = 0; id < owners.size(); ++id) {
    if (!owners[id]) continue;
    Send(PlayersTrackNeutralizedMsg(owners[id], changes[id]));
    packet.Add(owners[id], changes[id]);
  }
  Send(packet);
}
