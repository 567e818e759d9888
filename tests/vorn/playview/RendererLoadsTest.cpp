/*
 * Loads the play view's files from a sample disc and checks when the renderer calls them loaded,
 * which names it refuses and which objects they bring. Loading is asynchronous: a request only
 * starts it, and polling the loader carries it on until both the common and the level progress
 * calls return true. Load state is shared through static calls, so each test must leave it
 * unloaded.
 */
#include <gmock/gmock.h>

#include "tests/support/TestConsole.h"
#include "tests/support/vorn/VornTest.h"
#include "vorn/game/GameParams.h"
#include "vorn/playview/Renderer.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/View.h"
#include "vorn/render/core/files/RndAsyncLoader.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/tunnel/Tunnel.h"

namespace test {
namespace {

class RendererLoads : public VornTest {
 protected:
  RendererLoads() {
    Rnd::Manager::Init();
    MountSampleDisc();
  }
  // Without this, the files of one test would still count as requested in the next, and the test
  // that expects no progress before a request would fail.
  ~RendererLoads() override { Renderer::UnloadAll(); }

  static GameParams Params(const char* level, const char* arena) {
    GameParams params;
    params.level = level;
    params.arena = arena;
    return params;
  }

  // Bounds the polling, so a load that never ends fails the test instead of hanging it. The level
  // is asked about only once the common files are in.
  static void WaitForAll() {
    for (int polls = 0; polls < 100000; ++polls) {
      if (Renderer::CommonLoadProgress(nullptr) && Renderer::LevelLoadProgress(nullptr)) return;
      RndAsyncLoader::Poll();
    }
    FAIL() << "the play view's files never came in";
  }
};

TEST_F(RendererLoads, ReportNothingUntilRequested) {
  float progress = 0.25f;
  EXPECT_FALSE(Renderer::CommonLoadProgress(&progress));
  EXPECT_FALSE(Renderer::LevelLoadProgress(&progress));
  // The value set beforehand shows that a call without a request leaves its output alone.
  EXPECT_EQ(progress, 0.25f);
}

// A refused name loads nothing, and its load ends as a file that cannot be read ends: whoever waits for it stops,
// also when another level was loaded before it. The next plain name loads again.
TEST_F(RendererLoads, RefuseNamesThatLeaveTheirFolderAndStopWhoeverWaitsForThem) {
  const struct {
    const char* level;
    const char* arena;
  } cases[] = {{"../neon", "grid"}, {"neon/../../x", "grid"}, {"a\\b", "grid"}, {"", "grid"}, {"neon", "c:grid"}};
  Renderer::LoadCommon();
  for (const bool loadedBefore : {false, true}) {
    for (const auto& c : cases) {
      if (loadedBefore) {
        Renderer::LoadLevel(Params("neon", "grid"));
        WaitForAll();
      }
      Renderer::LoadLevel(Params(c.level, c.arena));
      // The refusal halts when progress is asked for, not in LoadLevel, so only this call needs to
      // be caught.
      const std::string stop = HaltMessage([] { Renderer::LevelLoadProgress(nullptr); });
      EXPECT_THAT(stop, testing::HasSubstr("couldn't load level \"" + std::string(c.level) + "\" in arena \"" +
                                           c.arena + "\": not a folder name"))
          << c.level << " " << loadedBefore;
      // IsLevelLoaded takes the arena first, while Params takes the level first. On the second
      // pass this also shows that a refused request drops the level loaded before it.
      EXPECT_FALSE(Renderer::IsLevelLoaded("grid", "neon")) << c.level;
    }
  }
  Renderer::LoadLevel(Params("neon", "grid"));
  WaitForAll();
  EXPECT_TRUE(Renderer::IsLevelLoaded("grid", "neon"));
}

TEST_F(RendererLoads, SampleDiscHoldsWhatTheRendererAndTheHudNeed) {
  Renderer::LoadCommon();
  Renderer::LoadLevel(Params("neon", "grid"));
  WaitForAll();
  EXPECT_TRUE(Renderer::IsLevelLoaded("grid", "neon"));
  EXPECT_FALSE(Renderer::IsLevelLoaded("void", "neon"));
  for (const char* name : {"outer.view", "tnl.view", "hud.view", "tnl local1.view", "tnl local4.view"})
    EXPECT_NE(Rnd::Manager::Find<Rnd::View>(name), nullptr) << name;
  const Rnd::Tunnel* tunnel = Rnd::Manager::Find<Rnd::Tunnel>("tunnel");
  ASSERT_NE(tunnel, nullptr);
  EXPECT_EQ(tunnel->NumSides(), 8);
  EXPECT_GT(tunnel->NumRings(), 4);
  for (const char* name : {"hud1.view", "hud2.view", "hud4.view"}) {
    Rnd::View* layout = Rnd::Manager::Find<Rnd::View>(name);
    ASSERT_NE(layout, nullptr) << name;
    ASSERT_FALSE(layout->Filters().empty()) << name;
    EXPECT_NE(layout->Filters().front().As<Rnd::ScaleOffset>(), nullptr) << name;
  }
  for (const char* name : {"HUD1 energy bar.mesh", "HUD4 track3.mesh", "HUD2 score3.mesh", "HUD screen rect"})
    EXPECT_NE(Rnd::Manager::Find<Rnd::Mesh>(name), nullptr) << name;

  // The same level and arena again load nothing anew.
  Renderer::LoadLevel(Params("neon", "grid"));
  // Nothing polls between the request and this check, so a fresh load would still be under way
  // here.
  EXPECT_TRUE(Renderer::LevelLoadProgress(nullptr));
  Renderer::LoadLevel(Params("neon", "void"));
  // Changing only the arena is enough to make the old pair count as unloaded at once, before the
  // new files arrive.
  EXPECT_FALSE(Renderer::IsLevelLoaded("grid", "neon"));
  WaitForAll();
  EXPECT_TRUE(Renderer::IsLevelLoaded("void", "neon"));
}

}  // namespace
}  // namespace test
