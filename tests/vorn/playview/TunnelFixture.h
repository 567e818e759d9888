#pragma once

// A game of the sample disc with its play view, whose tunnel the tests drive by hand.

#include <gtest/gtest.h>

#include "tests/support/vorn/GameTest.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/game/GameManagerImpl.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/players/Player.h"
#include "vorn/menu/MetaGameWorld.h"
#include "vorn/playview/Renderer.h"
#include "vorn/playview/tunnel/AppTunnel.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/objects/mesh/MultiMesh.h"

namespace test {

/// A solo game of the sample disc with its play view; the tests drive its tunnel by hand.
class Tunnel : public GameTest {
 protected:
  Tunnel() { Start(1); }
  ~Tunnel() override {
    TheApp().Destroy();
    Renderer::UnloadAll();
    Rnd::Manager::DeleteAll();
  }

  void Start(int players, GameKind kind = GameKind::Game) {
    BeginGame("neon", players, kind);
    mRenderer = Manager().GetWorld()->GetRenderer();
    mTunnel = mRenderer->GetTunnel();
    mPlayer = Manager().GetWorld()->GetPlayers().front();
    mNow = mRenderer->GetTick();
  }

  /// Ends the running game through the game manager.
  static void EndGame() {
    Manager().PostMsg(EndGameMsg());
    Manager().Update();
  }

  static size_t Instances(const char* multiMesh) { return Rnd::MultiMesh::Find(multiMesh)->Transforms().size(); }
  Sch::Tick Ahead(float ticks) const { return static_cast<Sch::Tick>(mNow + ticks); }

  Renderer* mRenderer = nullptr;
  AppTunnel* mTunnel = nullptr;
  Player* mPlayer = nullptr;
  float mNow = 0;
};

}  // namespace test
