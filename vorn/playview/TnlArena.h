#pragma once

#include "vorn/core/msg/MsgSink.h"

class Renderer;

/// The arena around the tunnel and its screen animations. The renderer owns it and passes it every game message.
// TODO(arena): the arena's screens and animations. Until they exist the arena shows as its render file has it.
class TnlArena : public MsgSink {
 public:
  explicit TnlArena(Renderer* renderer) : mRenderer(renderer) {}

  void OnMsg(Message&) override {}
  void Update(float /*tick*/) {}

 private:
  [[maybe_unused]] Renderer* mRenderer;
};
