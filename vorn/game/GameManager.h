#pragma once

#include "vorn/core/time/Tick.h"

/// The game controller, as the frame loop drives it.
// TODO(game): the worlds, the network manager, the game parameters and GameManagerImpl.
class GameManager {
 public:
  virtual ~GameManager() = default;

  /// A whole frame: messages, worlds and renderers are updated, and the picture is drawn.
  virtual void Update() = 0;
  /// The input tick, every 4 ms and often from inside drawing. `next` is the scheduler time of the one after.
  virtual void TimedUpdate(Sch::Time next) = 0;
  /// Keeps the menus moving while a load blocks the frame loop.
  virtual void DrawMenus() = 0;
};
