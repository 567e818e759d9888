#pragma once

#include "vorn/menu/framework/MetScreen.h"

/// A screen whose moves up, down, left and right make none of the base's cues: its HandleEvent answers them, with a
/// cue of its own where a move does something, and in silence where it does not.
class MetQuietMovesScreen : public MetScreen {
 public:
  using MetScreen::MetScreen;

  void OnUpDown(int) override {}
  void OnLeft(int) override {}
  void OnRight(int) override {}
};
