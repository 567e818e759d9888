#pragma once

#include "vorn/core/RendererBase.h"

class GameParams;

/// The play view's renderer, which shows a running game, and the loading of the game's render files.
// TODO(playview): the play view itself. Until it exists a world has no renderer, nothing is loaded and the loads
// report themselves complete.
class Renderer : public RendererBase {
 public:
  static void LoadCommon();
  static void LoadLevel(const GameParams& params);
  static void UnloadLevel();
  static void UnloadAll();
  /// 1.0 once loaded.
  static float CommonLoadProgress();
  static float LevelLoadProgress();
};
