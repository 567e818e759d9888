#pragma once

#include <vector>

#include "vorn/menu/framework/MetScreen.h"

/// A decorative panel at the edge of the menus or behind the results: animated views that run on the menu clock
/// itself, so that a panel shown again goes on where the clock has got to. It takes no input.
class MetGizmoPanel : public MetScreen {
 public:
  MetGizmoPanel(MetRenderer* renderer, int loadZone, const ZuStr& prefix, const ZuStr& panel,
                std::vector<ZuStr> viewNames);

  void Update(float now) override;
  void IdleUpdate(float now) override { Update(now); }
  void LoadView() override;

  const std::vector<Rnd::View*>& Views() const { return views; }

 protected:
  std::vector<ZuStr> viewNames;
  std::vector<Rnd::View*> views;
};

/// The large gadget at the left edge.
class MetLeftGizmoScreen : public MetGizmoPanel {
 public:
  MetLeftGizmoScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);
};

/// The small gadget at the left edge.
class MetLeftGizmoSmallScreen : public MetGizmoPanel {
 public:
  MetLeftGizmoSmallScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);
};

/// A panel whose equaliser view shows only from the end of its enter until it is asked to leave.
class MetEqualiserPanel : public MetGizmoPanel {
 public:
  MetEqualiserPanel(MetRenderer* renderer, int loadZone, const ZuStr& prefix, const ZuStr& panel,
                    std::vector<ZuStr> viewNames, ZuStr equaliser);

  /// The enter shows the whole panel; the equaliser waits for the end of the entrance.
  void Enter() override;
  void Leave() override;
  void OnEnterDone() override;

 private:
  void ShowEqualiser(bool show);

  ZuStr equaliser;
};

/// The large gadget at the right edge.
class MetRightGizmoScreen : public MetEqualiserPanel {
 public:
  MetRightGizmoScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);
};

/// The gadget behind the end-of-game results.
class MetEndGameGizmoScreen : public MetEqualiserPanel {
 public:
  MetEndGameGizmoScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);
};
