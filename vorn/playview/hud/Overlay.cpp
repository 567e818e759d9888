/*
 * Builds the HUD when a game starts, turns game messages into changes of its elements, and steps
 * those elements each frame. The constructor picks the name prefix and the layout first, because
 * the elements are found by names built from the prefix. After that, messages set states, texts
 * and targets, while Update turns the song tick into milliseconds and moves the elements on. The
 * selected track and the last bar seen link the two paths, since they decide which bar cell fills
 * an effect panel. The count-in and the win sequence dim the screen through the device's one set
 * of fade settings.
 */
#include "vorn/playview/hud/Overlay.h"

#include <algorithm>

#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/players/LocalPlayer.h"
#include "vorn/game/players/Player.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/music/level/LevelData.h"
#include "vorn/music/level/TrackData.h"
#include "vorn/music/playmap/PlayMap.h"
#include "vorn/net/Packets.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/playview/AnimFilters.h"
#include "vorn/playview/Renderer.h"
#include "vorn/playview/SongTicks.h"
#include "vorn/playview/hud/HudFind.h"
#include "vorn/playview/hud/HudTexts.h"
#include "vorn/playview/tunnel/TnlColours.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/script/ScriptEval.h"

namespace {

Overlay* gOverlay = nullptr;

constexpr int kTracks = 8;
/// The id that a chat packet gives the null player.
constexpr int kNullPlayerId = -2;
constexpr float kHoldMs = 1500;
constexpr float kSmallText = 0.8f;
constexpr int kMissesBeforeHint = 3;
/// Compared in double precision, so that a fill of exactly 680 of 800 lies above it.
constexpr double kPulseEnergy = 0.85;
constexpr float kWinSize = 2;
constexpr float kWinHoldMs = 3000;
constexpr float kLoopTextAfter = -1000;
constexpr int kGhostNotes = static_cast<int>(PowerupType::GhostNotes);

/// The count-in dims the screen, until the dimming lifts between these two ticks.
constexpr float kCountInLift = -5500;
constexpr float kCountInClear = -2000;
constexpr float kCountInDim = 0.6f;
constexpr int kCountInInset = 75;
constexpr int kFullInset = 100;

/// The assembly and the label swap each play a span of this many frames in the render file.
constexpr float kHudAnimFrames = 100;
constexpr float kHudAnimMs = 480;

/// One rank text for each difficulty; the hardest gives no hints.
constexpr int kRanks = 3;
constexpr int kHardest = 2;
constexpr float kWinDim = 0.9f;
constexpr float kRankSize = 2.5f;
constexpr float kThanksSize = 2.0f;
constexpr float kHopeSize = 1.7f;
constexpr float kWinTextHoldMs = 8000;
/// From one text of the win sequence to the next.
constexpr float kWinTextGapMs = 10000;

Ps::Box FullScreen() { return {0, 0, 1, 1}; }

/// The label of a track: its instrument, or its mode where the mode has a word of its own.
ZuStr TrackLabel(const TrackData* track) {
  if (!track) return "";
  switch (track->GetMode()) {
    case TrackMode::Axe:
      return MetGetText(hudtext::kAxe);
    case TrackMode::Scratch:
      return MetGetText(hudtext::kScratch);
    case TrackMode::Vocal:
      return MetGetText(hudtext::kDrums + static_cast<int>(InstrumentCode::Vocal));
    default:
      break;
  }
  // The instruments' words stand in the order of their codes.
  const int kind = static_cast<int>(track->GetInstrumentCode());
  return kind >= 0 && kind <= static_cast<int>(InstrumentCode::Effects) ? MetGetText(hudtext::kDrums + kind)
                                                                        : ZuStr("");
}

ZuStr PowerupFailedText(PowerupType type) {
  // Has to follow the order of the PowerupType values, which index it; a type past the fifth has
  // no failure text and gives an empty string.
  static constexpr int kTexts[] = {hudtext::kNeutralizerFailed, hudtext::kCripplerFailed, hudtext::kFreestylerFailed,
                                   hudtext::kAutocatcherFailed, hudtext::kBumperFailed};
  const int kind = static_cast<int>(type);
  return kind >= 0 && kind < std::ssize(kTexts) ? MetGetText(kTexts[kind]) : ZuStr("");
}

// Counts in bars, as InPlay multiplies it by the ticks of a bar. Without a play map it is 0, and
// InPlay then holds only before tick 0.
int PlayMapEnd() {
  PlayMap* map = TheApp().GetPlayMap();
  return map ? map->PlayLength() : 0;
}

}  // namespace

Overlay* TheOverlay() { return gOverlay; }

HudPlayer::HudPlayer(Player& player, int slot, int mapEnd, bool countdownOff, const std::vector<int>& fxKinds)
    : mPowerups(slot),
      mTextMsg(MakeString("%s textmsg%d", HudPrefix(), slot)),
      mLoop(slot),
      mTrack(slot),
      mFx(slot, fxKinds),
      mPoints(slot),
      mCountdown(slot, mapEnd, countdownOff),
      mPlayer(&player) {}

void HudTag::Update(float tick, float ms) {
  mAvatar.Update(tick);
  mScore.Update(ms);
}

void HudPlayer::Update(float tick, float ms) {
  mEnergy.Update(tick);
  mTextMsg.Update(ms);
  mPoints.Update(ms);
  mCountdown.Update(tick);
}

HudCommon::HudCommon(int gemDifficulty, PlayMap* map, Player* author)
    : mPos(map), mWinMsg(gemDifficulty), mChat(author) {
  // Both hold the same text object, so a line set by the overlay and one set by the win sequence
  // replace each other.
  mGenMsg = mWinMsg.mGenMsg;
  mAssembly = HudFind<Rnd::Animatable>(MakeString("%s assembly.view", HudPrefix()));
  if (mAssembly) mAssembly->SetFrame(0);
  mAssemblyRamp.SetRange(0, kHudAnimFrames, kHudAnimMs);
  mLabelSwap = HudFindOptional<Rnd::Animatable>("HUD1 label swap.tnm");
  if (mLabelSwap) mLabelSwap->SetFrame(0);
  mLabelSwapRamp.SetRange(kHudAnimFrames, 2 * kHudAnimFrames, kHudAnimMs);
}

void HudCommon::Update(float tick, float ms) {
  mPos.Tick(tick);
  mScreenRect.Update();
  // The ramp stands first in the condition so that it is stepped even without an animatable.
  if (mAssemblyRamp.Update(ms) && mAssembly) mAssembly->SetFrame(mAssemblyRamp.Value());
  if (mLabelSwapRamp.Update(ms) && mLabelSwap) mLabelSwap->SetFrame(mLabelSwapRamp.Value());
  mHilite.Update(tick);
  mLetterbox.Update(tick);
  mWinMsg.Update(ms);
  UpdateCountIn(tick);
  mChat.Update(ms);
}

void HudCommon::UpdateCountIn(float tick) {
  // The stored tick starts at 1, which no tick that passes the first test can equal, so the first
  // call sets the fade. Later calls with an unmoved tick change nothing, and after tick 0 the fade
  // settings are left to the win sequence.
  if (tick > 0 || tick == mCountIn) return;
  mCountIn = tick;
  Ps::Fade& fade = Ps::Device().FadeSettings();
  if (tick > kCountInClear) {
    fade.on = false;
    return;
  }
  fade.on = true;
  fade.area = FullScreen();
  if (tick > kCountInLift) {
    // Runs from 0 to 1 over 3500 ticks: at tick -3750 it is 0.5, which gives an amount of 0.3 and
    // an inset of 50.
    const float lifted = (tick - kCountInLift) / (kCountInClear - kCountInLift);
    fade.amount = (1 - lifted) * kCountInDim;
    fade.inset = static_cast<int>((1 - lifted) * kFullInset);
  } else {
    fade.amount = kCountInDim;
    fade.inset = kCountInInset;
  }
}

void HudWinMsg::Update(float ms) {
  if (mState == Stage::Off) return;
  mText.Update(ms);
  switch (mState) {
    case Stage::Starting:
      ShowRank(ms);
      mState = Stage::Ranked;
      break;
    case Stage::Ranked:
    case Stage::Thanked:
      if (ms - mTime <= kWinTextGapMs) break;
      mTime = ms;
      if (mState == Stage::Ranked) {
        mText.Show(MetGetText(hudtext::kThanks), kThanksSize, kWinTextHoldMs);
        mState = Stage::Thanked;
      } else {
        mText.Show(MetGetText(hudtext::kHopeYouEnjoyed), kHopeSize, kWinTextHoldMs);
        mState = Stage::Hoped;
      }
      break;
    case Stage::Hoped:
      if (ms - mTime <= kWinTextHoldMs) break;
      if (mGenMsg) {
        mGenMsg->SetText(MetGetText(hudtext::kPressStartToExit));
        mGenMsg->SetShowing(true);
      }
      mState = Stage::Done;
      break;
    default:
      break;
  }
}

// Starts the clock of the sequence and sets the fade that Draw paints. The fade's on flag is not
// touched, as Draw calls DrawFade itself.
void HudWinMsg::ShowRank(float ms) {
  mTime = ms;
  Ps::Fade& fade = Ps::Device().FadeSettings();
  fade.area = FullScreen();
  fade.amount = kWinDim;
  fade.inset = kFullInset;
  // Difficulties 0 to 2 pick consecutive texts, so 1 takes the second; other values get the
  // fallback text instead of reading past the ranks.
  const bool ranked = mDifficulty >= 0 && mDifficulty < kRanks;
  mText.Show(MetGetText(ranked ? hudtext::kTrueVorn + mDifficulty : hudtext::kYup), kRankSize, kWinTextHoldMs);
}

Overlay::Overlay(Renderer* renderer) : mRenderer(renderer) {
  Globals& app = TheApp();
  mIsTutorial = ScriptEvalBool(ExprId::IsTutorial);
  mPlayMode = app.GetPlayMode();
  mGameKind = app.GetGameKind();
  mMapEnd = PlayMapEnd();
  mMsPerTick = static_cast<float>(app.GetTempo() / double{kTempoPerMsPerTick});
  GameManager* manager = app.GetGameManager();
  mGemDifficulty = manager ? manager->GetDifficulty() : 0;
  GrooveWorld* world = app.GetWorld();
  std::vector<Player*> players;
  if (world) players = world->GetPlayers();

  const int locals = static_cast<int>(
      std::count_if(players.begin(), players.end(), [](Player* p) { return p->GetController() != -1; }));
  // Three local players use the layout for four. None still gets the layout for one, and more than
  // four are held at four.
  mLayout = locals == 3 ? 4 : std::clamp(locals, 1, 4);
  SetHudPrefix(mLayout);
  ChooseLayout();

  std::vector<int> fxKinds;
  ScriptEvalIntList(fxKinds, ExprId::MfdPowerups);
  const bool countdownOff = !IsGame() || mIsTutorial;
  int slot = 0;
  // Local players take the first slots, so a player's HUD part and tag share a number. With local
  // A, remote B and local C, A gets 0, C gets 1 and, in the second loop, B gets 2.
  for (Player* player : players) {
    if (player->GetController() == -1) continue;
    mPlayerHuds.push_back(std::make_unique<HudPlayer>(*player, slot, mMapEnd, countdownOff, fxKinds));
    mPlayerTags.push_back(std::make_unique<HudTag>(*player, slot));
    ++slot;
  }
  for (Player* player : players)
    if (player->GetController() == -1) mPlayerTags.push_back(std::make_unique<HudTag>(*player, slot++));
  Player* author = world && !world->GetLocalPlayers().empty() ? world->GetLocalPlayers().front() : nullptr;
  mCommon = std::make_unique<HudCommon>(mGemDifficulty, app.GetPlayMap(), author);

  LevelData* level = app.GetLevelData();
  for (int i = 0; i < kTracks; ++i) {
    // Fills all eight entries, with an empty label and mode 0 where the level has fewer tracks, so
    // OnTrackSelect can index by any number from 0 to 7.
    TrackData* track = level && i < level->GetNumTracks() ? level->GetTrack(i) : nullptr;
    mTrackNames.push_back(TrackLabel(track));
    mTrackModes.push_back(track ? static_cast<int>(track->GetMode()) : 0);
  }
  if (app.GetJukeboxMode()) {
    if (mCommon->mGenMsg) {
      mCommon->mGenMsg->SetText(MetGetText(hudtext::kJukebox));
      mCommon->mGenMsg->SetShowing(true);
    }
    // The assembly is held at its start and the letterbox sent to 1, the same pair of targets that
    // playback mode uses.
    mCommon->mAssemblyRamp.SetTargetNear(0);
    mCommon->mLetterbox.SetTargetNear(1);
    ShowJukeboxLabels(world, manager);
  } else {
    mCommon->mAssemblyRamp.SetTarget(1);
  }
  // The value already rests at 0, so a plain target of 0 would report no change and leave the
  // animatable at frame 0. Starting a millionth short makes the next update move it to about frame
  // 100, where the swap's range begins.
  mCommon->mLabelSwapRamp.SetTargetNear(0);
  if (IsJam())
    for (auto& tag : mPlayerTags) tag->mAvatar.SetPulse(true);
  gOverlay = this;
}

// The fade settings belong to the device and outlive the overlay, so the fade is switched off
// here; otherwise dimming left over from the count-in would stay on after the game.
Overlay::~Overlay() {
  gOverlay = nullptr;
  mPlayerTags.clear();
  mPlayerHuds.clear();
  mCommon.reset();
  Ps::Device().FadeSettings().on = false;
}

void Overlay::ShowJukeboxLabels(GrooveWorld* world, GameManager* manager) {
  if (Rnd::Text* title = HudFind<Rnd::Text>("HUD juke1.txt")) {
    title->SetText(world ? world->GetRemixName() : ZuStr(""));
    title->SetShowing(true);
  }
  if (Rnd::Text* artist = HudFind<Rnd::Text>("HUD juke2.txt")) {
    // The level's name goes into the expression as a quoted string, never as code.
    const ZuStr level = manager ? manager->GetGameParams()->level : ZuStr("");
    artist->SetText(ScriptEvalString(ExprId::LevelArtist, level));
    artist->SetShowing(true);
  }
}

void Overlay::ChooseLayout() {
  Rnd::View* hud = HudFind<Rnd::View>("hud.view");
  if (!hud) return;
  for (const char* name : {"hud1.view", "hud2.view", "hud4.view"})
    if (Rnd::View* layout = HudFind<Rnd::View>(name)) RemoveFromView(*hud, *layout);
  Rnd::View* layout = HudFind<Rnd::View>(MakeString("hud%d.view", mLayout));
  if (!layout) return;
  AddToView(*hud, *layout);
  SetAnimSpeed(*layout, mMsPerTick);
  if (Rnd::View* test = HudFindOptional<Rnd::View>(MakeString("%s test.anim", HudPrefix())))
    RemoveFromView(*layout, *test);
  // Everything but the two named objects starts hidden. This has to run before the elements are
  // made, or it would hide again what they had already shown.
  for (const auto& child : layout->Draws()) {
    Rnd::Drawable* drawable = child.Get();
    if (!(drawable->Name() == "hud.cam") && !(drawable->Name() == "hud.env")) drawable->SetShowing(false);
  }
}

bool Overlay::IsGame() const { return mGameKind == static_cast<int>(GameKind::Game); }
bool Overlay::IsJam() const { return mGameKind == static_cast<int>(GameKind::Jam); }
bool Overlay::IsSolo() const { return mPlayMode == static_cast<int>(PlayMode::Solo); }
// False without a renderer. The map's length counts bars, so the product is the first tick after
// the song.
bool Overlay::InPlay() const { return mRenderer && mRenderer->GetTick() < static_cast<float>(mMapEnd) * kBarTicks; }

// Null for a remote player, for null and for any player not in the world when the overlay was
// built; callers rely on this to drop messages about players without a display here.
HudPlayer* Overlay::FindHudPlayer(const Player* player) const {
  for (const auto& hud : mPlayerHuds)
    if (hud->mPlayer == player) return hud.get();
  return nullptr;
}

HudTag* Overlay::FindHudTag(const Player* player) const {
  for (const auto& tag : mPlayerTags)
    if (tag->mPlayer == player) return tag.get();
  return nullptr;
}

void Overlay::ShowText(Player* player, const ZuStr& text, float size) {
  if (HudPlayer* hud = FindHudPlayer(player)) hud->mTextMsg.Show(text, size, kHoldMs);
}

void Overlay::ShowTextToAll(const ZuStr& text, float size) {
  for (auto& hud : mPlayerHuds) hud->mTextMsg.Show(text, size, kHoldMs);
}

void Overlay::OnMsg(Message& message) {
  // A message class has its handler in one group only, so the first group that takes it ends the search.
  const bool handled = OnSessionMsg(message) || OnPowerupMsg(message) || OnScoringMsg(message);
  if (!handled) OnPlayingMsg(message);
}

// A handler that returns early has still taken its message, so the mode tests inside do not pass
// it on to another group.
bool Overlay::OnSessionMsg(Message& message) {
  return Dispatch(
      message, [&](const TrackSelectMsg& m) { OnTrackSelect(m.track, m.player); },
      [&](const GameOverMsg&) {
        if (mIsTutorial) ScriptExec(ExprId::OnGameOver);
      },
      [&](const WinMsg& m) { OnWin(m.winners); },
      [&](const TextMsg& m) {
        if (!mPlayerHuds.empty()) mPlayerHuds.front()->mTextMsg.Show(m.text, 1, kHoldMs);
      },
      [&](const FadeGameMsg& m) {
        mCommon->mScreenRect.Start(static_cast<float>(m.milliseconds), m.fadeIn);
        if (!m.fadeIn) mCommon->mWinMsg.HideGenMsg();
      },
      [&](const RawControllerMsg& m) {
        if (mPlayMode == static_cast<int>(PlayMode::Net) && IsJam()) mCommon->mChat.OnKey(m.event.button);
      },
      [&](const GameChatPacket& m) {
        if (mPlayMode == static_cast<int>(PlayMode::Net) && IsJam()) OnGameChat(m);
      });
}

bool Overlay::OnPowerupMsg(Message& message) {
  return Dispatch(
      message,
      [&](const ChoosePowerupMsg& m) {
        HudPlayer* hud = FindHudPlayer(m.player);
        if (!hud) return;
        const int kind = static_cast<int>(m.type);
        if (IsGame()) {
          hud->mPowerups.Show(kind);
        } else {
          hud->mFx.SetChosen(kind);
        }
        if (mIsTutorial) ScriptExec(ExprId::OnChoosePowerup, kind);
      },
      [&](const CaughtPowerbarMsg& m) {
        ShowText(m.player, FxName(static_cast<int>(m.type)) + MetGetText(hudtext::kCaptured));
      },
      [&](const DeployedPowerupMsg& m) {
        if (!IsGame() || !FindHudPlayer(m.player)) return;
        ShowText(m.player, FxName(static_cast<int>(m.type)) + MetGetText(hudtext::kDeployed));
        if (m.type == PowerupType::Bumper) ShowText(m.victim, MetGetText(hudtext::kBumped));
      },
      [&](const PlayersTrackNeutralizedMsg& m) {
        ShowText(m.player, HudTextWithNumber(hudtext::kNeutralized, m.points));
      },
      [&](const PowerupFailedMsg& m) { ShowText(m.player, PowerupFailedText(m.type), kSmallText); });
}

bool Overlay::OnScoringMsg(Message& message) {
  return Dispatch(
      message,
      [&](const PointAmountMsg& m) {
        // Looks for a tag and not a HUD part, so that remote players' scores change too.
        if (HudTag* tag = FindHudTag(m.player)) tag->mScore.SetScore(m.Points());
      },
      [&](const JuiceAmountMsg& m) {
        if (!IsSolo() || !IsGame()) return;
        HudPlayer* hud = FindHudPlayer(m.player);
        if (!hud) return;
        const float fraction = m.GetFraction();
        hud->mEnergy.SetValue(fraction);
        // The widening matters at the edge: 0.85 as a float is about 0.85000002, which lies above
        // the double 0.85 but would only equal a float limit.
        if (HudTag* tag = FindHudTag(m.player)) tag->mAvatar.SetPulse(static_cast<double>(fraction) > kPulseEnergy);
      },
      [&](const PhraseCapturedMsg& m) {
        if (mIsTutorial) {
          ScriptExec(ExprId::OnPhraseCapture, static_cast<unsigned>(m.track));
        } else if (IsGame() && InPlay() && m.points != 0) {
          if (HudPlayer* hud = FindHudPlayer(m.player)) hud->mPoints.ShowExit(m.points);
        }
      },
      [&](const CatchMsg& m) {
        if (IsGame() && InPlay()) OnCatch(static_cast<int>(m.time), m.track, m.hit, m.player, m.gemIndex, m.gemCount);
      },
      [&](const PhraseMuffedMsg& m) {
        if (!IsGame() || mIsTutorial) return;
        if (HudPlayer* hud = FindHudPlayer(m.player)) hud->mPoints.Cash();
      },
      [&](const BeginPhraseCatchMsg& m) {
        if (!IsGame() || !InPlay() || mIsTutorial || m.points == 0) return;
        if (HudPlayer* hud = FindHudPlayer(m.player)) {
          hud->mPoints.SetPoints(m.points);
          hud->mPoints.SetMultiplier(m.multiplier);
        }
      },
      [&](const MultiplierStateMsg& m) {
        if (mIsTutorial || !InPlay()) return;
        if (HudPlayer* hud = FindHudPlayer(m.player)) {
          // Level 3 with a bonus of 1 shows as 4, and any bonus other than 0 marks the points hot.
          hud->mPoints.SetMultiplier(m.level + m.bonus);
          hud->mPoints.mHot = m.bonus != 0;
        }
      });
}

bool Overlay::OnPlayingMsg(Message& message) {
  return Dispatch(
      message,
      [&](const LoopToggleMsg& m) {
        if (IsGame()) return;
        HudPlayer* hud = FindHudPlayer(m.player);
        if (!hud) return;
        if (mIsTutorial) ScriptExec(ExprId::OnToggleLoop);
        if (hud->mLoop.mLoop) hud->mLoop.mLoop->SetShowing(m.on);
        if (mRenderer && mRenderer->GetTick() > kLoopTextAfter)
          hud->mTextMsg.Show(MetGetText(m.on ? hudtext::kLoopOn : hudtext::kLoopOff), 1, kHoldMs);
      },
      [&](const AdvanceSectionToggleMsg& m) {
        if (mIsTutorial) return;
        mCommon->mPos.Refresh();
        if (mPlaybackMode) return;
        ShowTextToAll(MetGetText(m.advanced ? hudtext::kAdvance : hudtext::kRepeat));
      },
      [&](const PlaybackToggleMsg& m) { OnPlaybackToggle(m.on); },
      [&](const ToggleGhostMsg& m) {
        HudPlayer* hud = FindHudPlayer(m.player);
        if (!hud || IsGame()) return;
        hud->mFx.SetState(kGhostNotes, m.on);
        if (mIsTutorial) ScriptExec(ExprId::OnToggleGhosts);
      },
      [&](const JamEffectMsg&) {
        if (mIsTutorial && IsJam()) ScriptExec(ExprId::OnJamEffect);
      },
      [&](const ShowEraseEffectMsg& m) {
        // A difference of 0 or 1 counts as one bar: 4 to 5 reports an erased bar, 4 to 8 an erased
        // track.
        ShowText(m.player, MetGetText(m.endBar - m.firstBar < 2 ? hudtext::kBarErased : hudtext::kTrackErased));
      });
}

void Overlay::OnGameChat(const GameChatPacket& packet) {
  Player* sender = packet.player.Get();
  // A null result can mean the null player or an unknown id. The id tells them apart, and the null
  // player's lines are then shown in the colour of its name.
  if (!sender && packet.player.Id() == kNullPlayerId) sender = &NullPlayer::Get();
  // An id from the network that names no player shows nothing.
  if (!sender) return;
  mCommon->mChat.AddLine(packet.text, ColourFromName(sender->GetName()));
}

// Playback clears the screen: the assembly runs back, the letterbox goes to 1, and icons and texts
// disappear. Switching it off reverses all but the texts, which are hidden either way.
void Overlay::OnPlaybackToggle(bool on) {
  mPlaybackMode = on;
  if (mCommon->mGenMsg) {
    mCommon->mGenMsg->SetText(MetGetText(hudtext::kPressSelect));
    mCommon->mGenMsg->SetShowing(on);
  }
  mCommon->mAssemblyRamp.SetTarget(on ? 0 : 1);
  mCommon->mLetterbox.SetTarget(on ? 1 : 0);
  for (auto& tag : mPlayerTags)
    if (tag->mAvatar.mMesh) tag->mAvatar.mMesh->SetShowing(!on);
  for (auto& hud : mPlayerHuds) hud->mTextMsg.Hide();
}

// Takes two kinds of news: a new track for a local player, and, with track -1, that a player,
// local or not, has left.
void Overlay::OnTrackSelect(int track, Player* player) {
  if (HudPlayer* hud = FindHudPlayer(player)) {
    // A track number outside the eight, which only a damaged message carries, has no label and no bar cells.
    if (track >= 0 && track < kTracks) {
      if (hud->mTrack.mText) hud->mTrack.mText->SetText(mTrackNames[track]);
      hud->mSelectedTrack = track;
      // The eight labels can outnumber the renderer's tracks, so the cell needs its own bound. The
      // panel is filled now because Update would do it only at the next bar.
      if (mRenderer && track < mRenderer->NumTracks()) {
        const int bar = static_cast<int>(mRenderer->GetTick() / kBarTicks);
        hud->mFx.SetStates(mRenderer->GetBarCell(track, bar)->effect);
      }
    }
    // A phrase in progress flies out, also when the player leaves the game.
    if (!mIsTutorial) hud->mPoints.Cash();
  }
  if (track != -1) return;
  HudTag* tag = FindHudTag(player);
  // A null player has no tag either, so the name below is read from a real one.
  if (!tag) return;
  if (tag->mAvatar.mMesh) tag->mAvatar.mMesh->SetShowing(false);
  if (tag->mScore.mMesh) tag->mScore.mMesh->SetShowing(false);
  ShowTextToAll(player->GetName() + "\nHAS ABORTED", kSmallText);
}

void Overlay::OnWin(const std::vector<Player*>& winners) {
  for (auto& hud : mPlayerHuds) hud->mPoints.SetMultiplier(1);
  // The win sequence replaces the pop-up texts, and only for a won solo game with the option on.
  if (GetPlayWinSequence() && IsSolo() && !winners.empty()) {
    mCommon->mWinMsg.Start();
    return;
  }
  const ZuStr separator = mPlayerHuds.size() < 2 ? " " : "\n";
  for (auto& hud : mPlayerHuds) {
    const bool won = std::find(winners.begin(), winners.end(), hud->mPlayer) != winners.end();
    ZuStr text;
    if (won) {
      text = MetGetText(hudtext::kYou) + separator + MetGetText(hudtext::kWin);
    } else if (IsSolo()) {
      text = MetGetText(hudtext::kGame) + separator + MetGetText(hudtext::kOver);
    } else {
      text = MetGetText(hudtext::kYou) + separator + MetGetText(hudtext::kLose);
    }
    hud->mTextMsg.Show(text, kWinSize, kWinHoldMs);
    if (won && IsSolo() && mCommon->mGenMsg) {
      mCommon->mGenMsg->SetText(MetGetText(hudtext::kFreestyle));
      mCommon->mGenMsg->SetShowing(true);
    }
    hud->mTextMsg.Pin();
  }
}

// Moves the phrase's progress and counts misses in a row for the hint. The third miss shows the
// hint and starts the count again, so six straight counted misses show it twice.
void Overlay::OnCatch(int tick, int track, bool hit, Player* player, int index, int count) {
  HudPlayer* hud = FindHudPlayer(player);
  if (!hud) return;
  if (!mIsTutorial && count != 0) hud->mPoints.SetProgress(index, count);
  if (!IsSolo() || mIsTutorial || mGemDifficulty >= kHardest) return;
  if (hit) {
    hud->mMisses = 0;
    return;
  }
  if (!mRenderer || track < 0 || track >= mRenderer->NumTracks()) return;
  const BarCell& cell = *mRenderer->GetBarCell(track, static_cast<int>(static_cast<float>(tick) / kBarTicks));
  // A miss in an enabled bar that the null player owns does not count and also ends the run; the
  // owner is tested for null before it is asked.
  if (cell.enabled && cell.owner && cell.owner->IsNull()) {
    hud->mMisses = 0;
  } else if (++hud->mMisses >= kMissesBeforeHint) {
    hud->mTextMsg.Show(MetGetText(hudtext::kRotate), 1, kHoldMs);
    hud->mMisses = 0;
  }
}

void Overlay::Update(float tick) {
  // Truncation goes towards 0, so the last bar before the song and the first bar in it both count
  // as bar 0.
  const int bar = static_cast<int>(tick / kBarTicks);
  // The stored bar starts far below any that a song reaches, so the first frame counts as a new
  // bar and fills the panels.
  const bool newBar = bar != mLastBar;
  mLastBar = bar;
  const float ms = tick * mMsPerTick;
  for (auto& tag : mPlayerTags) tag->Update(tick, ms);
  for (auto& hud : mPlayerHuds) {
    hud->Update(tick, ms);
    if (newBar && mRenderer && hud->mSelectedTrack < mRenderer->NumTracks())
      hud->mFx.SetStates(mRenderer->GetBarCell(hud->mSelectedTrack, mLastBar)->effect);
  }
  mCommon->Update(tick, ms);
  // A recorded game that plays back says so, and how to leave it, every frame.
  GameManager* manager = TheApp().GetGameManager();
  // Runs after the shared update, so its line wins over one that the win sequence set in the same
  // frame.
  if (manager && manager->IsPlayingBack() && mCommon->mGenMsg) {
    mCommon->mGenMsg->SetText(MetGetText(hudtext::kDemo));
    mCommon->mGenMsg->SetShowing(true);
  }
}

// The fade goes first, so that the texts lie on top of the dimmed picture and stay readable.
void Overlay::Draw() {
  HudWinMsg& win = mCommon->mWinMsg;
  if (!win.Running()) return;
  Ps::Device().DrawFade();
  if (win.mText.mText) win.mText.mText->DrawShowing();
  if (win.mGenMsg) win.mGenMsg->Draw();
}

void Overlay::OnBarEffect(int track, int bar, uint64_t effect) {
  // Other bars need nothing here, as Update reads their cell when the song gets to them.
  if (bar != mLastBar) return;
  for (auto& hud : mPlayerHuds)
    if (hud->mSelectedTrack == track) hud->mFx.SetStates(effect);
}

// With no next leader, or one without a tag, the score pulse is hidden. The old leader's icon is
// switched off before the new one's goes on, so the same player in both places ends up pulsing.
void Overlay::OnLeaderChange(Player* from, Player* to) {
  if (HudTag* tag = to ? FindHudTag(to) : nullptr) {
    mCommon->mScorePulse.Place(*tag);
  } else {
    mCommon->mScorePulse.Hide();
  }
  if (HudTag* tag = from ? FindHudTag(from) : nullptr) tag->mAvatar.SetPulse(false);
  if (HudTag* tag = to ? FindHudTag(to) : nullptr) tag->mAvatar.SetPulse(true);
}
