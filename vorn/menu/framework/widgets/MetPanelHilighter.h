#pragma once

namespace Rnd {
class Drawable;
class Mat;
class Mesh;
}  // namespace Rnd

/// The lit or unlit material of a panel mesh, and its blink: four material changes, the first one period after the
/// start and each later one two periods after the one before, after which the steady state is flipped.
class MetPanelHilighter {
 public:
  static constexpr const char* kLitMat = "sub_box_hi.mat";
  static constexpr const char* kUnlitMat = "sub_box.mat";

  /// Null materials are found by name.
  void Init(Rnd::Mesh* mesh, Rnd::Drawable* steady, Rnd::Drawable* blink, Rnd::Mat* lit = nullptr,
            Rnd::Mat* unlit = nullptr);
  void SetLit(bool lit);
  void StartBlink(float now);
  void Update(float now);
  void ShowSteady();
  void Toggle();
  void StopBlink();

  bool IsLit() const { return lit != 0; }
  bool IsBlinking() const { return blinking != 0; }

 private:
  Rnd::Mesh* mesh = nullptr;
  int lit = 0;
  int blinking = 0;
  int blinkCount = 0;
  int blinkLimit = 4;
  Rnd::Mat* unlitMat = nullptr;
  Rnd::Mat* litMat = nullptr;
  float nextBlink = 0.0f;
  float blinkPeriod = 30.0f;
  Rnd::Drawable* steadyObject = nullptr;
  Rnd::Drawable* blinkObject = nullptr;
};
