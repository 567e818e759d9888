#pragma once

#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/playview/hud/Ramp.h"
#include "vorn/render/core/math/Vector.h"

class Player;
namespace Rnd {
class Text;
class TransAnim;
class View;
}  // namespace Rnd

/// The chat of a network jam: a few lines on the HUD, newest at the bottom. The local player types into the bottom
/// line with the keyboard; Enter sends the line through the lobby service's filter. The box slides in on activity and
/// out five seconds after the last.
class HudChat {
 public:
  static constexpr int kEnter = 10;
  static constexpr int kBackspace = 8;

  /// The lines "HUD chat0.txt", "HUD chat1.txt" ... up to the first missing one.
  explicit HudChat(Player* author);

  void OnKey(int c);
  void AddLine(const ZuStr& text, const Vector4& colour);
  /// The lines above `n` move up when line `n` is in use; the topmost one's text is lost.
  void Scroll(int n) const;
  void Update(float ms);

  const std::vector<Rnd::Text*>& Lines() const { return mLines; }
  bool Composing() const { return mComposing; }
  float Target() const { return mRamp.Target(); }

 private:
  static constexpr float kNewActivity = 1e9f;

  std::vector<Rnd::Text*> mLines;
  Ramp mRamp;
  Rnd::TransAnim* mAnim = nullptr;
  float mActivity = -1e9f;
  Player* mAuthor;
  bool mComposing = false;
  int mPrefixLen = 0;
  float mMaxWidth = 550;
};

/// Bands across the top and the bottom of the screen while a take plays back or a jukebox song runs.
class HudLetterbox {
 public:
  HudLetterbox();
  void SetTarget(float target) { mRamp.SetTarget(target); }
  void SetTargetNear(float target) { mRamp.SetTargetNear(target); }
  void Update(float tick);
  float Value() const { return mRamp.Value(); }

 private:
  Rnd::View* mView = nullptr;
  Ramp mRamp;
};
