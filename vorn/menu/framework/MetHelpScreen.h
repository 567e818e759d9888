#pragma once

#include <vector>

#include "vorn/menu/framework/MetScreen.h"
#include "vorn/render/core/math/Vector.h"

namespace Rnd {
class Animatable;
class Text;
}  // namespace Rnd

/// The strip at the foot of the menus: the controller legend, and one line of information about the highlighted
/// item, which changes with a short out-and-in animation. Screens show and hide it by name and feed it through
/// `SetLegend` and `ShowInfo`.
///
/// Its texts carry font escapes: "<F1>" the plain font, "<F2>" the blue one, "<FC>" the controller-button glyphs.
/// Each run of one font goes into a line object of its own, the runs follow one another and the whole line is
/// centred on the first object's place. The info has six objects, the legend four; further runs are dropped.
class MetHelpScreen : public MetScreen {
 public:
  static constexpr const char* kName = "MetHelpScreen";
  static constexpr int kInfoLines = 6;
  static constexpr int kLegendLines = 4;

  /// A text cut at its font escapes: pairs of a font name and the characters in it.
  struct Run {
    ZuStr font;
    ZuStr text;
    bool operator==(const Run&) const = default;
  };
  static std::vector<Run> SplitRuns(const ZuStr& text);

  MetHelpScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  /// Lays the legend out at once when the overlay's view is loaded; before that it is only kept.
  static void SetLegend(const ZuStr& text);
  /// Asks for another info line; `now` is the menu clock. A text waits for a running animation to end, and of
  /// several that wait only the last is shown.
  static void ShowInfo(const ZuStr& text, float now);

  void RequestInfo(const ZuStr& text, float now);
  void SetLegendText(const ZuStr& text);
  const ZuStr& GetInfo() const { return info; }
  const ZuStr& GetLegend() const { return legend; }
  bool IsAnimatingInfo() const { return inStart != 0.0f || outStart != 0.0f; }

  void HandleEvent(const MetMenuEvent& event) override;
  void Update(float now) override;
  void OnExitDone() override;
  void LoadView() override;

 private:
  void LayOut(const ZuStr& text, const std::vector<Rnd::Text*>& lines, const Vector3& base, bool updateView);
  void ClearInfo();
  void StartIn(float now);
  void StartOut(float now);

  float inStart = 0.0f;
  float outStart = 0.0f;
  ZuStr info;
  ZuStr nextInfo;
  std::vector<Rnd::Text*> infoLines;
  Vector3 infoBase;
  std::vector<Rnd::Text*> legendLines;
  Vector3 legendBase;
  ZuStr legend;
  Rnd::Animatable* inAnim = nullptr;
  float inLength = 0.0f;
  Rnd::Animatable* outAnim = nullptr;
  float outLength = 0.0f;
  /// A new text arrived while another came in.
  bool outWaiting = false;
};
