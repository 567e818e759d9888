#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/playview/hud/Ramp.h"
#include "vorn/render/core/math/Vector.h"

class Player;
class PlayMap;
struct HudTag;
namespace Rnd {
class Animatable;
class Blur;
class Drawable;
class Font;
class Mat;
class Mesh;
class MeshAnim;
class Text;
class TransAnim;
class View;
}  // namespace Rnd

/// The HUD's pictures and texts, each found by name in the HUD's render file when the game starts. An element whose
/// object is missing was reported then and leaves that object alone from then on.
///
/// Times: `tick` is music time, negative in the count-in; `ms` is music time in milliseconds.

/// The fill of the solo player's energy, which blinks when it runs low.
struct HudEnergy {
  HudEnergy();
  void SetValue(float fraction) { mValue = fraction; }
  void Update(float tick);

  Rnd::Animatable* mBarAnim = nullptr;
  Rnd::Mesh* mBar = nullptr;
  float mValue = 0;
};

/// A text that pops up, holds and goes again along its animation.
struct HudTextMsg {
  explicit HudTextMsg(const ZuStr& name);
  ~HudTextMsg();
  HudTextMsg(const HudTextMsg&) = delete;
  HudTextMsg& operator=(const HudTextMsg&) = delete;

  /// Nothing while the message is pinned.
  void Show(const ZuStr& text, float size, float holdMs);
  void Update(float ms);
  void Hide();
  /// A message that shows now is kept until it has run out.
  void Pin();
  bool Showing() const;

  Rnd::Blur* mBlur = nullptr;
  Rnd::Font* mFont = nullptr;
  Rnd::Text* mText = nullptr;
  Rnd::TransAnim* mAnim = nullptr;
  float mStart = 0;
  float mBaseSize = 0;
  float mHold = 0;
  bool mBusy = false;
};

/// The loop marker, and its wiring in a jam.
struct HudLoop {
  explicit HudLoop(int slot);
  Rnd::Mesh* mLoop = nullptr;
  Rnd::Mesh* mWires = nullptr;
};

/// The label of the selected track.
struct HudTrack {
  explicit HudTrack(int slot);
  Rnd::Mesh* mMesh = nullptr;
  Rnd::Text* mText = nullptr;
};

/// The points of the phrase being caught, which grow and glow with each gem and fly out when it is captured.
struct HudPoints {
  explicit HudPoints(int slot);
  void Update(float ms);
  void SetPoints(int points);
  void SetMultiplier(int multiplier);
  void SetProgress(int index, int count);
  void ShowExit(int value);
  void Cash();

  float mHeat = 0;
  float mScale = 0;
  float mMinScale = 0;
  int mMultiplier = 1;
  int mPoints = 0;
  bool mShowing = false;
  bool mHot = false;
  Rnd::View* mExitView = nullptr;
  Rnd::Text* mExitText = nullptr;
  Rnd::Blur* mExitBlur = nullptr;
  Rnd::Text* mText = nullptr;
  Rnd::Text* mMultText = nullptr;
  Rnd::Mat* mColdMat = nullptr;
  Rnd::Mat* mHotMat = nullptr;
  FramePlayer mExit;
};

/// The number of bars left, over the last nine bars of the song. Its blur draws the number with a trail, and shows
/// exactly while a number is due.
struct HudCountdown {
  HudCountdown(int slot, int endBar, bool disabled);
  void Update(float tick);

  int mEnd = 0;
  int mShown = -123;
  float mStart = 1e9f;
  Rnd::TransAnim* mAnim = nullptr;
  Rnd::Text* mText = nullptr;
  Rnd::Blur* mBlur = nullptr;
  bool mDisabled = false;
};

/// A player's score, written 600 ms after it changes.
struct HudScore {
  HudScore(Player& player, int slot);
  void SetScore(int points);
  void Update(float ms);

  Rnd::Mesh* mMesh = nullptr;
  Rnd::Text* mText = nullptr;
  float mTime = -100000.0f;
  int mScore = 0;
};

/// A player's icon in the player's colour, which pulses on the beat while the player leads or glows with energy.
struct HudAvatar {
  HudAvatar(Player& player, int slot);
  void SetPulse(bool on) { mPulse = on; }
  void Update(float tick);

  Rnd::TransAnim* mIntro = nullptr;
  Rnd::Mesh* mMesh = nullptr;
  Rnd::Animatable* mPulseAnim = nullptr;
  Rnd::Mat* mMat = nullptr;
  bool mPulse = false;
  int mPulseBeat = -100;
};

/// The full-screen black fade at the start and the end of the game, on the system's clock.
struct HudScreenRect {
  HudScreenRect();
  void Start(float durationMs, bool fromBlack);
  void Update();

  float mStart = 1e9f;
  float mRate = 1;
  Rnd::Mesh* mMesh = nullptr;
  /// Milliseconds per tick of the system clock that the fade runs on.
  float mMsFactor = 1;
  bool mFromBlack = false;
};

/// The closing sequence of a solo game that was won to the end: over a dimmed screen, the rank that the difficulty
/// earns, two texts of thanks, and then the way out.
struct HudWinMsg {
  enum class Stage { Off, Starting, Ranked, Thanked, Hoped, Done };

  explicit HudWinMsg(int gemDifficulty);
  void Start() { mState = Stage::Starting; }
  bool Running() const { return mState != Stage::Off; }
  /// The general message line, which the win sequence shares with the rest of the HUD.
  void HideGenMsg();
  void Update(float ms);
  /// Dims the screen and shows the rank that the difficulty earns.
  void ShowRank(float ms);

  float mTime = 1e9f;  ///< When the text on show came up.
  Stage mState = Stage::Off;
  int mDifficulty = 0;
  HudTextMsg mText{"HUD winmsg"};
  Rnd::Text* mGenMsg = nullptr;
};

/// The powerup the player holds, shown as its icon.
struct HudPowerups {
  explicit HudPowerups(int slot);
  /// −1 and unknown kinds empty the slot.
  void Show(int kind);

  Rnd::View* mAuto = nullptr;
  Rnd::View* mNeut = nullptr;
  Rnd::View* mBump = nullptr;
  Rnd::View* mCrip = nullptr;
  Rnd::View* mFree = nullptr;
  Rnd::View* mMult = nullptr;
  Rnd::View* mSlot = nullptr;
};

/// The row of effects or powerups of the level, each lit while it is on.
/// One entry of the effect panel.
struct HudFxEntry {
  Rnd::Mesh* mMesh = nullptr;
  Rnd::Text* mText = nullptr;
  int mKind = -1;
};

struct HudFx {
  explicit HudFx(int slot, const std::vector<int>& kinds);
  /// A bit for each kind; the ghost notes keep their own state.
  void SetStates(uint64_t mask);
  void SetState(int kind, bool on);
  void SetChosen(int kind);

  Rnd::Mesh* mWires = nullptr;
  Rnd::Mat* mOnMat = nullptr;
  Rnd::Mat* mOffMat = nullptr;
  Rnd::Font* mOnFont = nullptr;
  Rnd::Font* mOffFont = nullptr;
  std::vector<HudFxEntry> mEntries;
};

/// A frame of four corner pieces that a level script snaps or slides onto a rectangle of the screen, fading in as
/// it slides. Coordinates are those of the box mesh's vertices, y up.
struct HudHilite {
  HudHilite();
  void Snap(float x0, float y0, float x1, float y1);
  /// Over `duration` ticks, from the next update on; it takes the place of a slide that is still under way. A duration
  /// of 0 or less reaches the rectangle, fully faded in, in the update after the next.
  void Slide(float x0, float y0, float x1, float y1, float duration);
  void Update(float tick);
  void SetShowing(bool showing);

  static constexpr int kGroups = 4;
  static constexpr int kTopLeft = 0, kTopRight = 1, kBottomRight = 2, kBottomLeft = 3;
  /// The vertices of each corner piece; the first is the one that is placed.
  static constexpr uint8_t kCorners[kGroups][4] = {{8, 9, 13, 12}, {10, 14, 15, 11}, {5, 7, 6, 4}, {2, 1, 0, 3}};

  Rnd::Mesh* mMesh = nullptr;
  Rnd::Mat* mMat = nullptr;
  bool mArmed = false;
  bool mDone = true;
  float mEnd = -8000.0f;
  float mDuration = 0;
  float mLast = 0;
  /// Each placed vertex travels on the line through where it was and its corner of the rectangle, at its group's
  /// horizontal speed.
  float mSlope[kGroups] = {};
  float mIntercept[kGroups] = {};
  float mSpeedX[kGroups] = {};
  /// A corner that has no way to go sideways moves straight up or down at this speed instead.
  bool mUpright[kGroups] = {};
  float mSpeedY[kGroups] = {};
  float mFadeRate = 0;
  float mFade = 1;
  float mTarget[4] = {};

 private:
  bool Usable() const;
  /// Where the target rectangle puts the group's placed vertex.
  Vector2 Corner(int group) const;
  void MoveGroup(int group, float dx, float dy);
};

/// The analog stick picture, in one of two looks.
struct HudStick {
  HudStick();
  void SetShowing(bool showing);
  /// "in_out" or "up_down"; any other look changes nothing.
  void SetMat(const ZuStr& look);
  Rnd::Mesh* mMesh = nullptr;
  Rnd::Mat* mInOutMat = nullptr;
  Rnd::Mat* mUpDownMat = nullptr;
};

/// The controller picture, labelled with its name.
struct HudController {
  HudController();
  void SetShowing(bool showing);
  Rnd::View* mView = nullptr;
};

/// The pulse that marks the points leader's score, in the leader's colour.
struct HudScorePulse {
  HudScorePulse();
  void Place(const HudTag& tag);
  void Hide();
  Rnd::Mesh* mMesh = nullptr;
};

/// One section of the position bar: a segment and its label, both made by the bar.
struct HudPosEntry {
  std::unique_ptr<Rnd::Mesh> mMesh;
  std::unique_ptr<Rnd::Text> mText;
  int mStart = 0;
  int mLength = 0;
  float mWidthFrame = 0;
};

/// The song's sections as a bar of segments, one a section with its label, the current one wide and bright, those
/// played dim, and a mark on a section that repeats. It makes its segments and labels and deletes them again.
struct HudPos {
  explicit HudPos(PlayMap* map);
  ~HudPos();
  HudPos(const HudPos&) = delete;
  HudPos& operator=(const HudPos&) = delete;
  /// A new bar refreshes the bar.
  void Tick(float tick);
  void Refresh();

  std::vector<HudPosEntry> mEntries;
  PlayMap* mMap = nullptr;
  Rnd::View* mView = nullptr;
  Rnd::MeshAnim* mShape = nullptr;
  Rnd::Mat* mCurrentMat = nullptr;
  Rnd::Mat* mNormMat = nullptr;
  Rnd::Mat* mPastMat = nullptr;
  Rnd::Font* mBlackFont = nullptr;
  Rnd::Font* mWhiteFont = nullptr;
  Rnd::View* mRepeat = nullptr;
  float mLength = 0;
  int mCurrent = -1;
  int mBar = -99999;
};

/// The name of a powerup or effect kind; empty for an unknown one.
ZuStr FxName(int kind);
