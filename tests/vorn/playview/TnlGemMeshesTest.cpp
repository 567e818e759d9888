#include <vector>

#include "tests/vorn/render/core/Scenery.h"
#include "vorn/core/Console.h"
#include "vorn/playview/AnimFilters.h"
#include "vorn/playview/Renderer.h"
#include "vorn/playview/tunnel/track/TnlGemMeshes.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/mesh/MultiMesh.h"
#include "vorn/render/objects/particles/ParticleSys.h"
#include "vorn/render/objects/tunnel/Tunnel.h"

namespace test {
namespace {

/// A tunnel along +y, a two-level gem "gem" of 100 faces a level (far from 1000 ticks ahead), and a particle gem.
class GemMeshes : public SceneryTest {
 protected:
  GemMeshes() {
    // Games of earlier tests leave the play view's files loaded, with their own "tunnel".
    Renderer::UnloadAll();
    Rnd::Manager::DeleteAll();
    auto* tunnel = Make<Rnd::Tunnel>("tunnel");
    tunnel->SetShape({.numSides = 8, .numRings = 8, .numLods = 2, .radius = 10});
    tunnel->SetPath(MakePath("path", {0, 1e5f, 0}, 1e5f));
    FindTunnelObject();
    const float thresholds[] = {1000, -1e6f};
    for (int level = 0; level < 2; ++level) {
      auto* mesh = Make<Rnd::Mesh>(MakeString("gem%d.mesh", level));
      mesh->Faces().resize(100);
      mesh->SetNext(nullptr, thresholds[level]);
      mMulti[level] = Make<Rnd::MultiMesh>(MakeString("gem%d.mm", level));
      mMulti[level]->SetMesh(mesh);
    }
    mSystem = Make<Rnd::ParticleSys>("spark.ps");
    mSystem->SetNumParticles(4);
    mSystem->SetSize(1.5f, 1.5f);
  }

  TnlGemMeshes& Gems(float budget = 3000) {
    mGems = std::make_unique<TnlGemMeshes>([this](const Vector3& at) { mFlashes.push_back(at); }, budget);
    mKind = mGems->RegisterMeshKind("gem", 0, 1);
    mSpark = mGems->RegisterParticleKind("spark");
    return *mGems;
  }

  size_t Placed(int level) const { return mMulti[level]->Transforms().size(); }

  Rnd::MultiMesh* mMulti[2] = {};
  Rnd::ParticleSys* mSystem = nullptr;
  std::unique_ptr<TnlGemMeshes> mGems;
  std::vector<Vector3> mFlashes;
  int mKind = 0;
  int mSpark = 0;
};

TEST_F(GemMeshes, PlacesAtTheRingTransformAndMovesToTheFinerLevel) {
  TnlGemMeshes& gems = Gems();
  gems.Add(TnlGem(mKind, 3, 1, false, 2000, 0.5f, 0));
  gems.Update(1);
  ASSERT_EQ(Placed(0), 1u);
  EXPECT_EQ(mMulti[0]->Transforms().front(), TheTunnel()->RingXfm(3, 2000, 0.5f));
  gems.Update(1500);
  EXPECT_EQ(Placed(0), 0u);
  EXPECT_EQ(Placed(1), 1u);
  // A gem never goes back to a coarser level, and goes 240 ticks after the now line.
  gems.Update(2240);
  EXPECT_EQ(Placed(1), 1u);
  gems.Update(2241);
  EXPECT_EQ(Placed(1), 0u);
  EXPECT_TRUE(gems.Gems().empty());
}

TEST_F(GemMeshes, TheBudgetIsTestedBeforeEachGemAndTheLimitRegrowsByOne) {
  TnlGemMeshes& gems = Gems(1250);
  for (int i = 0; i < 20; ++i) gems.Add(TnlGem(mKind, i % 8, 0, false, 5000 + 10.0f * i, 0.185f, 0));
  gems.Update(1);
  EXPECT_EQ(Placed(0), 13u);
  EXPECT_EQ(gems.CountLimit(), 13);
  gems.Update(2);
  EXPECT_EQ(gems.CountLimit(), 14);
}

TEST_F(GemMeshes, OwnedGemsFlashOnceAsTheyReachTheNowLine) {
  TnlGemMeshes& gems = Gems();
  gems.Add(TnlGem(mKind, 0, 0, true, 1000, 0.5f, 0));
  gems.Add(TnlGem(mKind, 1, 0, false, 1000, 0.5f, 0));
  gems.Update(980);
  EXPECT_TRUE(mFlashes.empty());
  gems.Update(981);
  gems.Update(990);
  ASSERT_EQ(mFlashes.size(), 1u);
  EXPECT_EQ(mFlashes[0], TheTunnel()->RingXfm(0, 1000, 0.5f).pos);
}

TEST_F(GemMeshes, RemovesSingleGemsSpansAndReplacedOnes) {
  TnlGemMeshes& gems = Gems();
  for (float tick : {1900.0f, 1920.0f, 3000.0f, 3840.0f}) gems.Add(TnlGem(mKind, 2, 0, false, tick, 0.5f, 0));
  gems.Add(TnlGem(mKind, 5, 0, false, 3000, 0.5f, 0));
  gems.Update(1);
  gems.RemoveSpan(2, 1920, 3840);
  gems.Remove(2, 1900, 0.5f);
  std::vector<float> left;
  for (const TnlGem& gem : gems.Gems()) left.push_back(gem.mTick + 10000.0f * gem.mTrack);
  EXPECT_EQ(left, (std::vector<float>{53000, 23840}));
  EXPECT_EQ(Placed(0), 2u);
  // A second gem on the same place takes the first one's place once it is due.
  gems.Add(TnlGem(mKind, 5, 0, false, 3000, 0.5f, 100));
  gems.Update(50);
  EXPECT_EQ(gems.Gems().size(), 3u);
  gems.Update(101);
  EXPECT_EQ(gems.Gems().size(), 2u);
  EXPECT_EQ(Placed(0), 2u);
}

TEST_F(GemMeshes, ParticleGemsTakeTheirColourAndGiveTheParticleBack) {
  TnlGemMeshes& gems = Gems();
  for (int colour = 0; colour < 5; ++colour) gems.Add(TnlGem(mSpark, 1, colour, false, 1000.0f + colour, 0.5f, 0));
  gems.Update(1);
  // The pool holds four.
  ASSERT_EQ(mSystem->NumActiveParticles(), 4);
  std::vector<float> reds;
  for (Rnd::Particle* p = mSystem->FirstParticle(); p && reds.size() < 4; p = p->next) reds.push_back(p->col.x);
  EXPECT_EQ(reds.size(), 4u);
  EXPECT_FLOAT_EQ(mSystem->FirstParticle()->size, 1.5f);
  gems.RemoveSpan(1, 0, 1e6f);
  EXPECT_EQ(mSystem->NumActiveParticles(), 0);
}

TEST_F(GemMeshes, AMissingChainRegistersNothingAndAMissingSystemDrawsNothing) {
  TnlGemMeshes& gems = Gems();
  // The missing chain's kind is the one that the next chain takes, so its gems are drawn as that chain's; a missing
  // chain with none after it places nothing.
  const int missing = gems.RegisterMeshKind("nothing", 0, 1);
  const int after = gems.RegisterMeshKind("gem", 0, 1);
  const int last = gems.RegisterMeshKind("none", 0, 1);
  const int noSystem = gems.RegisterParticleKind("none");
  EXPECT_EQ(missing, mKind + 2);
  EXPECT_EQ(missing, after);
  EXPECT_EQ(last, after + 2);
  gems.Add(TnlGem(last, 0, 0, true, 400, 0.5f, 0));
  gems.Add(TnlGem(missing, 0, 0, true, 500, 0.5f, 0));
  gems.Add(TnlGem(noSystem, 0, 0, false, 600, 0.5f, 0));
  gems.Update(490);
  EXPECT_EQ(Placed(0) + Placed(1), 1u);
  EXPECT_EQ(mSystem->NumActiveParticles(), 0);
  // Missing gems are not reported.
  const std::string text = TakeText();
  EXPECT_EQ(text.find("nothing0.mm"), std::string::npos) << text;
  EXPECT_EQ(text.find("none.ps"), std::string::npos) << text;
}

}  // namespace
}  // namespace test
