#pragma once

#include "vorn/menu/framework/MetScreen.h"
#include "vorn/menu/framework/widgets/MetDoubleTex.h"

namespace Rnd {
class Mat;
class Mesh;
}  // namespace Rnd

/// One page of a chain of tips: a title, the legend, an info line and a screenshot read from the disc. Confirm shows
/// the next page, back the previous one, and square leaves the tips for the player-count screen in local play or the
/// online welcome screen otherwise. A page class names its neighbours and fills the screenshot file, title and info
/// in its LoadView, after this one's.
class MetTipsScreen : public MetScreen {
 public:
  /// What the page leaves for; kept in exitDirection.
  enum Exit { kExitBack = 0, kExitNext = 1, kExitTips = 2 };

  MetTipsScreen(MetRenderer* renderer, int loadZone, const ZuStr& prefix, const ZuStr& folder, const ZuStr& panel,
                const ZuStr& backScreen, const ZuStr& nextScreen);

  void Enter() override;
  void Leave() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnUpDown(int) override {}
  void OnLeft(int) override {}
  void OnRight(int) override {}
  void Update(float now) override;
  void OnEnterDone() override;
  void OnExitDone() override;
  void LoadView() override;

  const ZuStr& GetTitle() const { return title; }
  const ZuStr& GetInfo() const { return info; }

 protected:
  void LeaveFor(Exit exit);
  Rnd::Mesh* ScreenshotMesh() const;

  ZuStr screenshotFile;
  ZuStr title;
  ZuStr info;
  ZuStr backScreen;
  ZuStr nextScreen;
  MetDoubleTex screenshot{"gScreenShot1.tex", "gScreenShot2.tex"};
  Rnd::Mat* labelMat = nullptr;
};
