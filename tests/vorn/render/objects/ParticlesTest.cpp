/*
 * Steps particle systems through chosen frames and checks how many particles live, how they move
 * and which pool records they use. SetFrame emits for the time since the frame before it, so a
 * starting frame comes ahead of the one that emits. Records pass between a pool and the active
 * list of a system; systems may share a pool, but their active lists stay apart. Low and high ends
 * are set equal where a value matters, which keeps chance out of the results.
 */
#include "tests/vorn/render/core/Scenery.h"
#include "vorn/render/objects/particles/ParticleSys.h"

namespace test {
namespace {

using namespace Rnd;

class Particles : public SceneryTest {
 protected:
  /// A system of fixed values: every particle lives `life` frames and leaves the emitter at speed 1.
  static ParticleSys* Steady(const char* name, float rate, float life = 100, int pool = 10) {
    auto* system = Make<ParticleSys>(name);
    system->SetNumParticles(pool);
    system->SetEmitRate(rate, rate);
    system->SetLife(life, life);
    return system;
  }

  static int ActiveAfter(ParticleSys* system, std::initializer_list<float> frames) {
    for (const float frame : frames) system->SetFrame(frame);
    return system->NumActiveParticles();
  }
};

TEST_F(Particles, EmitWhatTheirRateOwesAndDropWhatThePoolCannotHold) {
  // Three steps at rate 0.5 owe 1.5 particles: one is born and half of one stays owed.
  EXPECT_EQ(ActiveAfter(Steady("half", 0.5f), {0, 1, 2, 3}), 1) << "a fraction carries over";
  EXPECT_EQ(ActiveAfter(Steady("again", 10), {0, 1, 1}), 10) << "the same frame twice emits nothing";
  ParticleSys* flood = Steady("flood", 20);
  EXPECT_EQ(ActiveAfter(flood, {0, 1}), 10);
  flood->FreeAllParticles();
  // A quarter of a frame at rate 20 owes 5. Had the 10 refused at frame 1 still been owed, the
  // pool would be full.
  EXPECT_EQ(ActiveAfter(flood, {1.25f}), 5) << "what the full pool could not hold was not owed any more";
  EXPECT_EQ(ActiveAfter(flood, {150}), 10) << "the dead make room for the newborn in the same step";
  EXPECT_EQ(flood->FirstParticle()->birthFrame, 150);
  EXPECT_EQ(ActiveAfter(Steady("back", 10), {0, 1, 0.5f}), 0) << "a step back frees those born later";
}

TEST_F(Particles, LiveTheirLifeAndFadeToTheirEndColour) {
  ParticleSys* system = Steady("life", 1, 100, 1);
  system->SetEndColor({1, 1, 1, 0}, {1, 1, 1, 0});
  system->SetFrame(0);
  system->SetFrame(1);
  const Particle* particle = system->FirstParticle();
  ASSERT_TRUE(particle);
  // Alpha falls from 1 to 0 over 100 frames, so by 0.01 a frame.
  EXPECT_FLOAT_EQ(particle->colVel.w, -0.01f);
  // Born at frame 1, the particle is 99.5 frames old here and reaches its life of 100 at frame
  // 101. The pool has one record, so no newer particle can take the first place meanwhile.
  system->SetFrame(100.5f);
  EXPECT_EQ(system->NumActiveParticles(), 1);
  EXPECT_NEAR(particle->col.w, 1 - 0.01f * 99.5f, 1e-5f);
  system->SetFrame(101);
  // Half a frame at rate 1 owes half a particle, so the freed record is not filled again in the
  // same step.
  EXPECT_EQ(system->NumActiveParticles(), 0);
}

TEST_F(Particles, TakeAndGiveBackTheRecordsOfOnePoolAmongItsSharers) {
  auto* owner = Make<ParticleSys>("owner");
  std::vector<Particle*> taken;
  while (Particle* particle = owner->AllocParticle()) taken.push_back(particle);
  EXPECT_EQ(taken.size(), 10u) << "a new system has ten records";
  EXPECT_EQ(owner->NumActiveParticles(), 10);
  EXPECT_EQ(owner->FirstParticle(), taken.back()) << "the newest stands first";

  EXPECT_EQ(owner->FreeParticle(nullptr), nullptr);
  EXPECT_EQ(owner->FreeParticle(taken[9]), taken[8]) << "freeing answers the one that followed";
  // The list runs from newest to oldest, so taken[5] is followed by taken[4].
  EXPECT_EQ(owner->FreeParticle(taken[5]), taken[4]);
  EXPECT_EQ(owner->FirstParticle(), taken[8]);
  EXPECT_EQ(owner->NumActiveParticles(), 8);
  EXPECT_EQ(owner->FreeParticle(taken[5]), nullptr);
  EXPECT_EQ(owner->NumActiveParticles(), 8) << "a record freed twice changes nothing";
  EXPECT_EQ(owner->AllocParticle(), taken[5]) << "the last record freed is the first taken again";
  owner->FreeAllParticles();
  EXPECT_EQ(owner->NumActiveParticles(), 0);

  auto* left = Make<ParticleSys>("left");
  auto* right = Make<ParticleSys>("right");
  left->SetParticlesOwner(owner);
  right->SetParticlesOwner(owner);
  EXPECT_EQ(left->NumParticles(), 10) << "a sharer counts its owner's records";
  for (int count = 0; count < 4; ++count) ASSERT_TRUE(left->AllocParticle());
  for (int count = 0; count < 6; ++count) ASSERT_TRUE(right->AllocParticle());
  EXPECT_EQ(owner->AllocParticle(), nullptr) << "the sharers have taken the whole pool";
  // An active list belongs to its system even when the pool is shared, so the owner counts none of
  // the ten taken.
  EXPECT_EQ(owner->NumActiveParticles(), 0);

  // Resizing empties the active lists of all three systems, whichever of them asked for it.
  right->SetNumParticles(3);
  EXPECT_EQ(owner->NumParticles(), 3) << "a sharer resizes its owner's pool";
  for (const ParticleSys* system : {owner, left, right}) EXPECT_EQ(system->NumActiveParticles(), 0);
  for (int count = 0; count < 3; ++count) ASSERT_TRUE(left->AllocParticle());
  EXPECT_EQ(right->AllocParticle(), nullptr);

  // A copy owns records like its source's unless it is told to share them, and keeps its own line length.
  auto* shared = Make<ParticleSys>("shared");
  shared->SetLineLength(0);
  shared->Copy(owner, ParticleSys::kCopySharePool);
  EXPECT_EQ(shared->ParticlesOwner(), owner);
  EXPECT_EQ(shared->LineLength(), 0);
  auto* own = Make<ParticleSys>("own");
  own->Copy(owner, 0);
  EXPECT_EQ(own->ParticlesOwner(), own);
  EXPECT_EQ(own->NumParticles(), 3);
  for (const auto& [length, stored] : {std::pair{5, 1}, {2, 1}, {1, 1}, {0, 0}, {-1, -1}}) {
    own->SetLineLength(length);
    EXPECT_EQ(own->LineLength(), stored) << length;
  }
}

TEST_F(Particles, NewPoolsKeepOrCopyTheRecordsAndFreeThemAll) {
  // Draining the pool shows its records in order, since taking one leaves the old position in it.
  const auto takeAll = [](ParticleSys* system) {
    std::vector<float> xs;
    while (Particle* particle = system->AllocParticle()) xs.push_back(particle->pos.x);
    return xs;
  };
  ParticleSys* source = Steady("source", 0, 100, 3);
  for (const float x : {1.0f, 2.0f, 3.0f}) source->AllocParticle()->pos.x = x;

  auto* copy = Make<ParticleSys>("copy");
  copy->Copy(source, 0);
  EXPECT_EQ(copy->NumActiveParticles(), 0);
  EXPECT_EQ(takeAll(copy), (std::vector<float>{1, 2, 3})) << "a copy takes the records as they are";
  copy->SetNumParticles(4);
  EXPECT_EQ(copy->NumActiveParticles(), 0);
  EXPECT_EQ(takeAll(copy), (std::vector<float>{1, 2, 3, 0})) << "growing keeps the records and adds a blank one";

  auto* sharer = Make<ParticleSys>("sharer");
  sharer->SetParticlesOwner(source);
  delete source;
  EXPECT_EQ(sharer->NumActiveParticles(), 0);
  EXPECT_EQ(takeAll(sharer), (std::vector<float>{1, 2, 3})) << "the owner's records outlive it";
}

TEST_F(Particles, LeaveByPitchAndYawAndBounceOffTheirPlane) {
  struct Case {
    float pitch, yaw;
    Vector3 direction;
  };
  // The directions fit (-cos pitch * sin yaw, cos pitch * cos yaw, sin pitch), so a quarter turn
  // of yaw points along -x.
  for (const auto& [pitch, yaw, direction] :
       {Case{kHalfPi, 0, {0, 0, 1}}, Case{0, 0, {0, 1, 0}}, Case{0, kHalfPi, {-1, 0, 0}}}) {
    // The name is used again in each round; in the first there is nothing to find, and deleting
    // null does nothing.
    delete ParticleSys::Find("aim");
    ParticleSys* system = Steady("aim", 1, 100, 1);
    system->SetPitch(pitch, pitch);
    system->SetYaw(yaw, yaw);
    system->SetFrame(0);
    system->SetFrame(1);
    ASSERT_TRUE(system->FirstParticle());
    EXPECT_TRUE(Near(system->FirstParticle()->vel, direction)) << pitch << " " << yaw;
  }

  ParticleSys* falling = Steady("falling", 1, 100, 1);
  falling->SetPos({0, 0, 1}, {0, 0, 1});
  falling->SetSpeed(0, 0);
  falling->SetForce({0, 0, -0.5f});
  falling->SetCollide(true);
  falling->SetFrame(0);
  falling->SetFrame(1);
  std::vector<float> heights;
  // A step moves by the old speed before it adds the force. From rest at 1, the height stays 1
  // with speed -0.5, then is 0.5 with speed -1. The next move would reach -0.5, so the height
  // stays 0.5 and the speed becomes 1 - 0.5 = 0.5, which lifts it to 1.
  for (float frame = 2; frame <= 5; ++frame) {
    falling->SetFrame(frame);
    heights.push_back(falling->FirstParticle()->pos.z);
  }
  // It gathers speed, would pass through the plane, is put back where it was with its speed turned up, and rises.
  EXPECT_EQ(heights, (std::vector<float>{1, 0.5f, 0.5f, 1}));
}

}  // namespace
}  // namespace test
