/*
 * Plays keys onto a particle system and reads the result back from its settings. SetFrame writes
 * into the system given by SetParticleSys, so that link comes first. Keys may be borrowed from
 * another animation, and the borrower must keep them through saving and through the owner's
 * deletion. A record of a later revision must leave the keys alone.
 */
#include "tests/vorn/render/core/Scenery.h"
#include "vorn/render/objects/particles/ParticleSys.h"
#include "vorn/render/objects/particles/ParticleSysAnim.h"

namespace test {
namespace {

using namespace Rnd;
using ParticleAnims = SceneryTest;

TEST_F(ParticleAnims, MoveColourRangesAndScaleTheRateRange) {
  auto* system = Make<ParticleSys>("system");
  system->SetStartColor({0.2f, 0.2f, 0.2f, 0.2f}, {0.4f, 0.4f, 0.4f, 0.4f});
  system->SetEmitRate(10, 20);
  auto* anim = Make<ParticleSysAnim>("anim");
  anim->SetParticleSys(system);
  anim->StartColorKeys() = {{{1, 0, 0, 1}, 0}};
  anim->EmitRateKeys() = {{5, 0}, {8, 10}};
  anim->SetFrame(0);
  // This is a reference, so it also shows what the later SetFrame(10) writes.
  const ParticleSys::Settings& settings = system->GetSettings();
  EXPECT_TRUE(Near({settings.startColorLow.x, settings.startColorLow.y, settings.startColorLow.w}, {1, 0, 1}));
  // The low end takes the key and the high end moves by the same shift: red goes from 0.2 to 1, so
  // 0.4 becomes 1.2.
  EXPECT_TRUE(
      Near({settings.startColorHigh.x, settings.startColorHigh.y, settings.startColorHigh.w}, {1.2f, 0.2f, 1.2f}));
  EXPECT_EQ(settings.emitRate, (Vector2{5, 10}));
  anim->SetFrame(10);
  EXPECT_EQ(settings.emitRate, (Vector2{8, 16}));
  EXPECT_EQ(anim->EndFrame(), 10);

  // A rate that starts at 0 gives no ratio to keep.
  auto* fromZero = Make<ParticleSys>("fromZero");
  fromZero->SetEmitRate(0, 20);
  auto* other = Make<ParticleSysAnim>("other");
  other->SetParticleSys(fromZero);
  other->EmitRateKeys() = {{5, 0}};
  other->SetFrame(0);
  EXPECT_EQ(fromZero->GetSettings().emitRate, (Vector2{5, 0}));
}

TEST_F(ParticleAnims, ShareKeysAndKeepACopyWhenTheirOwnerGoes) {
  auto* owner = Make<ParticleSysAnim>("owner");
  owner->EmitRateKeys() = {{3, 0}, {6, 30}};
  auto* system = Make<ParticleSys>("system");
  auto* sharer = Make<ParticleSysAnim>("sharer");
  sharer->SetParticleSys(system);
  sharer->SetFramesOwner(owner);
  EXPECT_EQ(sharer->EndFrame(), 30);
  // Halfway between the keys at 0 and 30: 3 + (6 - 3) * 15 / 30 = 4.5.
  sharer->SetFrame(15);
  EXPECT_FLOAT_EQ(system->GetSettings().emitRate.x, 4.5f);

  const host::Bytes file = SaveAll();
  // The pointers taken above dangle from here on, so the animations are looked up by name again.
  Manager::DeleteAll();
  ASSERT_TRUE(Load(file));
  sharer = ParticleSysAnim::Find("sharer");
  EXPECT_EQ(sharer->FramesOwner(), ParticleSysAnim::Find("owner"));
  delete ParticleSysAnim::Find("owner");
  EXPECT_EQ(sharer->FramesOwner(), sharer);
  EXPECT_EQ(sharer->EmitRateKeys().size(), 2u);
  EXPECT_EQ(sharer->EndFrame(), 30);
}

TEST_F(ParticleAnims, RefuseEveryLaterRevisionAndStayAsTheyWere) {
  auto* source = Make<ParticleSysAnim>("source");
  source->EmitRateKeys() = {{1, 0}, {2, 5}, {3, 9}};
  Rnd::MemStream out;
  source->Save(out);
  auto* anim = Make<ParticleSysAnim>("anim");
  // One key against the record's three: a load that read on past the revision would show in the
  // size.
  anim->EmitRateKeys() = {{5, 0}};
  // The revision is an unsigned word: one with its top bit set is later than any, not earlier.
  for (const uint32_t revision : {2u, 0x80000000u, 0xFFFFFFFFu}) {
    host::Bytes record(out.Bytes().begin(), out.Bytes().end());
    // The revision fills the first four bytes, lowest first: 0x80000000 becomes 0, 0, 0, 0x80.
    for (int i = 0; i < 4; ++i) record[i] = static_cast<uint8_t>(revision >> (8 * i));
    Rnd::BufStream in(record);
    anim->Load(in);
    EXPECT_EQ(TakeNotices(), "Can't load new ParticleSysAnim\n") << revision;
    EXPECT_EQ(anim->EmitRateKeys().size(), 1u) << revision;
  }
}

}  // namespace
}  // namespace test
