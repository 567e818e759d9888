#pragma once

class MetRenderer;

namespace Rnd {
class Mesh;
}

/// Told when a fade has ended.
class FadeUser {
 public:
  virtual ~FadeUser() = default;
  virtual void OnFadeInDone() {}
  virtual void OnFadeOutDone() {}
};

/// The full-screen fade to and from black: the rectangle "metfade.rect" in the view "met_fade.view", which is attached
/// to the renderer's screens view while a fade runs. A new fade replaces a running one. Times are menu clock values.
class MetFader {
 public:
  static constexpr float kNone = 1.0e9f;
  static constexpr const char* kViewName = "met_fade.view";
  static constexpr const char* kRectName = "metfade.rect";

  enum class Mode { Idle = 0, FadingIn = 1, FadingOut = 2 };

  MetFader() = default;
  explicit MetFader(MetRenderer* renderer) { Init(renderer); }

  void Init(MetRenderer* renderer);
  /// From black to clear over `duration` units from `now`.
  void FadeIn(FadeUser* listener, int keepShown, float duration, float now);
  /// From clear to black; with keepShown the black rectangle stays at the end.
  void FadeOut(FadeUser* listener, int keepShown, float duration, float now);
  /// One step of the running fade; true and nothing else when idle.
  bool Update(float now);

  Mode GetMode() const { return mode; }
  /// The alpha of the last step.
  float Alpha() const { return alpha; }

 private:
  void AttachView();
  void DetachView();
  void SetRect(bool show, float rectAlpha);

  float inStart = kNone;
  float inEnd = 0;
  float outStart = kNone;
  float outEnd = 0;
  float slope = 0;
  float offset = 0;
  int keepShown = 0;
  Rnd::Mesh* rect = nullptr;
  Mode mode = Mode::Idle;
  FadeUser* listener = nullptr;
  MetRenderer* renderer = nullptr;
  float alpha = 0;
};
