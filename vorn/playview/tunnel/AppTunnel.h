#pragma once

#include "vorn/core/msg/MsgSink.h"

class Player;
class Renderer;

/// The playing tunnel: gems, strings, activators, catchers, the now ring, the beat grid, the lattice, the cameras and
/// the powerup effects on the level's tunnel object. The renderer owns it and passes it every game message.
// TODO(tunnel): the playing tunnel itself. Until it exists the tunnel object shows as the render file has it.
class AppTunnel : public MsgSink {
 public:
  explicit AppTunnel(Renderer* renderer) : mRenderer(renderer) {}

  void OnMsg(Message&) override {}
  void Update(float /*tick*/) {}
  /// Turns the part that all local views share towards the player of controller `view`, before that view is drawn.
  void SetNowRingView(int /*view*/) {}
  /// A bar panel changed: its owner, powerup or enabled state, or the cell took another bar.
  void ShowPanel(int /*track*/, int /*bar*/, int /*refresh*/, Player* /*owner*/, int /*powerup*/, int /*enabled*/) {}
  void SetLeader(Player* /*from*/, Player* /*to*/) {}

 private:
  [[maybe_unused]] Renderer* mRenderer;
};
