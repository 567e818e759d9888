#pragma once

#include "vorn/core/RendererBase.h"
#include "vorn/game/GameParams.h"

struct RawControllerMsg;

/// Stands in for the menus when the scripts skip them. Cross reads the next game's set-up from the scripts, loads its
/// render files and starts a solo or local game; cross during a game aborts it. Square unloads the render files.
class MetNullRenderer : public RendererBase {
 public:
  static constexpr int kStartButton = 3;
  static constexpr int kUnloadButton = 4;

  MetNullRenderer();
  ~MetNullRenderer() override;

  void OnMsg(Message& message) override;
  void Update() override {}
  void Draw() override;

  static int ParseRuleset(const ZuStr& ruleset);

 private:
  void OnRawController(const RawControllerMsg& message);
  void ReadGame();

  GameParams mParams;
  bool mStartRequested = false;
  int mPlayerCount = 0;
};
