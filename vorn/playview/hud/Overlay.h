#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vorn/core/msg/MsgSink.h"
#include "vorn/playview/hud/HudChat.h"
#include "vorn/playview/hud/HudElements.h"

class GameManager;
class GrooveWorld;
class Player;
class Renderer;
struct BarStatusMsg;
namespace Rnd {
class Text;
}

/// One local player's part of the HUD.
struct HudPlayer {
  HudPlayer(Player& player, int slot, int mapEnd, bool countdownOff, const std::vector<int>& fxKinds);
  void Update(float tick, float ms);

  HudEnergy mEnergy;
  HudPowerups mPowerups;
  HudTextMsg mTextMsg;
  HudLoop mLoop;
  HudTrack mTrack;
  HudFx mFx;
  HudPoints mPoints;
  HudCountdown mCountdown;
  int mMisses = 0;
  int mSelectedTrack = 0;
  Player* mPlayer;
};

/// Any player's score and icon.
struct HudTag {
  HudTag(Player& player, int slot) : mScore(player, slot), mAvatar(player, slot), mPlayer(&player) {}
  void Update(float tick, float ms);
  HudScore mScore;
  HudAvatar mAvatar;
  Player* mPlayer;
};

/// The parts of the HUD that the whole screen shares.
struct HudCommon {
  /// The chat's author is the first local player.
  HudCommon(int gemDifficulty, PlayMap* map, Player* author);
  void Update(float tick, float ms);
  /// Dims the screen during the count-in, through the device's overlay.
  void UpdateCountIn(float tick);

  HudPos mPos;
  HudScreenRect mScreenRect;
  Rnd::Text* mGenMsg = nullptr;
  Rnd::Animatable* mAssembly = nullptr;
  Ramp mAssemblyRamp;
  Rnd::Animatable* mLabelSwap = nullptr;
  Ramp mLabelSwapRamp;
  HudHilite mHilite;
  HudStick mStick;
  HudController mController;
  HudScorePulse mScorePulse;
  HudLetterbox mLetterbox;
  HudWinMsg mWinMsg;
  float mCountIn = 1;
  HudChat mChat;
};

/// The head-up display of a running game: for each local player energy, powerup, pop-up texts, track label, effect
/// panel, the points of the phrase being caught and the countdown of the last bars; for every player a score and an
/// icon; and for the screen the fades, the general message line and the closing win sequence.
///
/// Its pictures live in the HUD's render file, in one layout for one, two or four local players; the overlay finds
/// them by name when the game starts and only shows, hides, animates, colours and labels them.
class Overlay : public MsgSink {
 public:
  explicit Overlay(Renderer* renderer);
  ~Overlay() override;

  void OnMsg(Message& message) override;
  void Update(float tick);
  /// Draws the win sequence over everything while it runs.
  void Draw();
  /// A bar's effects changed.
  void OnBarEffect(int track, int bar, uint64_t effect);
  void OnLeaderChange(Player* from, Player* to);

  /// 1, 2 or 4.
  int Layout() const { return mLayout; }
  const std::vector<std::unique_ptr<HudPlayer>>& Players() const { return mPlayerHuds; }
  const std::vector<std::unique_ptr<HudTag>>& Tags() const { return mPlayerTags; }
  HudCommon& Common() { return *mCommon; }
  float MsPerTick() const { return mMsPerTick; }

 private:
  /// The handlers of the messages, in groups; each answers whether it took the message.
  bool OnSessionMsg(Message& message);
  bool OnPowerupMsg(Message& message);
  bool OnScoringMsg(Message& message);
  bool OnPlayingMsg(Message& message);
  void ChooseLayout();
  void ShowJukeboxLabels(GrooveWorld* world, GameManager* manager);
  void OnTrackSelect(int track, Player* player);
  void OnWin(const std::vector<Player*>& winners);
  void OnPlaybackToggle(bool on);
  void OnGameChat(const struct GameChatPacket& packet);
  void OnCatch(int tick, int track, bool hit, Player* player, int index, int count);
  void ShowText(Player* player, const ZuStr& text, float size = 1);
  void ShowTextToAll(const ZuStr& text, float size = 1);
  HudPlayer* FindHudPlayer(const Player* player) const;
  HudTag* FindHudTag(const Player* player) const;
  bool InPlay() const;
  bool IsGame() const;
  bool IsJam() const;
  bool IsSolo() const;

  std::unique_ptr<HudCommon> mCommon;
  std::vector<std::unique_ptr<HudPlayer>> mPlayerHuds;
  std::vector<std::unique_ptr<HudTag>> mPlayerTags;
  std::vector<ZuStr> mTrackNames;
  std::vector<int> mTrackModes;
  Renderer* mRenderer;
  int mLayout = 1;
  int mPlayMode = 0;
  int mGameKind = 0;
  bool mIsTutorial = false;
  bool mPlaybackMode = false;
  int mLastBar = -123123;
  float mMsPerTick = 1;
  int mMapEnd = 0;
  int mGemDifficulty = 0;
};

/// The overlay of the running game, or null.
Overlay* TheOverlay();
