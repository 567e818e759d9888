// The objects that work on other objects: generators, buttons and light animations.

#include "tests/vorn/render/core/Scenery.h"
#include "vorn/core/Random.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/core/Generator.h"
#include "vorn/render/core/anim/LightAnim.h"
#include "vorn/render/core/files/Streams.h"
#include "vorn/render/objects/camera/Cam.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/mesh/MultiMesh.h"
#include "vorn/render/objects/particles/ParticleSys.h"

namespace test {
namespace {

using namespace Rnd;
using Controllers = SceneryTest;

/// Moves the generator to the frame and gives the frames at which its live copies were born, newest first.
std::vector<float> BirthsAt(Generator& generator, float frame) {
  // Births and deaths happen inside SetFrame, so the result depends on the frames set before as
  // well as on this one.
  generator.SetFrame(frame);
  std::vector<float> births;
  for (const auto& instance : generator.Instances()) births.push_back(instance.frameOrg);
  return births;
}

TEST_F(Controllers, AGeneratorSendsCopiesAlongItsPath) {
  Make<Generator>("gen")->SetPath(MakePath("path", {500, 0, 0}, 500));
  Generator::Find("gen")->SetMesh(Make<Mesh>("mesh"));
  const host::Bytes file = SaveAll();
  // The checks run on objects read back from the file, so the links to path and mesh must survive
  // saving. Pointers from before this call are dangling, hence the Find below.
  Manager::DeleteAll();
  ASSERT_TRUE(Load(file));
  Generator* generator = Generator::Find("gen");
  const auto birthsAt = [&](float frame) { return BirthsAt(*generator, frame); };

  // The first frame set starts the clock without a birth; the copy of frame 0 appears with the
  // next step.
  EXPECT_TRUE(birthsAt(0).empty());
  EXPECT_EQ(birthsAt(250), (std::vector<float>{200, 100, 0}));
  Watch(generator->GetMesh());
  generator->Draw();
  EXPECT_EQ(mDrawn.size(), 3u);
  // The copies share one mesh, which is moved and drawn for each in turn. It is left where the
  // last one stood, the oldest, 250 frames along the path.
  EXPECT_TRUE(Near(generator->GetMesh()->WorldXfm().pos, {250, 0, 0}));
  // Going back in time removes copies born later than the new frame, here the one of 200.
  EXPECT_EQ(birthsAt(150), (std::vector<float>{100, 0}));
  generator->SetRateGen(0, 0);
  // An interval of 0 gives a single birth and no endless run of them. It falls at 10000 - 500 =
  // 9500, the earliest birth whose copy has not yet reached the end of the path.
  EXPECT_EQ(birthsAt(10000), (std::vector<float>{9500}));
}

TEST_F(Controllers, AGeneratorWaitsForItsCameraAndMayRunThePathBackwards) {
  auto* generator = Make<Generator>("gen");
  generator->SetPath(MakePath("path", {500, 0, 0}, 500), 500, 0);
  generator->SetMesh(Make<Mesh>("mesh"));
  auto* cam = Make<Cam>("cam");
  cam->UpdateWorldXfm();
  generator->SetBirthCam(cam);
  generator->SetBirthFrontOnly(true);
  // The camera sits at the origin looking along +y, so y = -10 is behind it and y = 10 in front.
  generator->SetLocalPos({0, -10, 0});
  generator->UpdateWorldXfm();
  const auto birthsAt = [&](float frame) { return BirthsAt(*generator, frame); };

  EXPECT_TRUE(birthsAt(0).empty());
  EXPECT_TRUE(birthsAt(250).empty()) << "the generator is behind the camera";
  generator->SetLocalPos({0, 10, 0});
  generator->UpdateWorldXfm();
  // Births held back are made up for once the generator is in view, and one falling exactly on the
  // current frame counts.
  EXPECT_EQ(birthsAt(300), (std::vector<float>{300, 200, 100, 0})) << "the births kept their frames";
  generator->Draw();
  EXPECT_TRUE(Near(generator->GetMesh()->WorldXfm().pos, {200, 10, 0})) << "the oldest copy, 300 frames from the end";

  // A copy lives for the path's 500 frames inclusive: at 600 the one of 100 is still there, and
  // half a frame later it is gone.
  EXPECT_EQ(birthsAt(600), (std::vector<float>{600, 500, 400, 300, 200, 100}));
  EXPECT_EQ(birthsAt(600.5f), (std::vector<float>{600, 500, 400, 300, 200}));
}

TEST_F(Controllers, AGeneratorGivesEachCopyAMultimeshEntryOrAParticle) {
  auto* generator = Make<Generator>("gen");
  generator->SetPath(MakePath("path", {500, 0, 0}, 500));
  auto* multiMesh = Make<MultiMesh>("multi");
  generator->SetMultiMesh(multiMesh);
  generator->SetFrame(0);
  generator->SetFrame(250);
  ASSERT_EQ(generator->NumInstances(), 3);
  // Five entries for three copies: Draw has to cut the list to the number of copies, as the
  // comparison below also checks its length.
  multiMesh->Transforms().resize(5);
  generator->Draw();
  std::vector<float> placed;
  for (const Transform& xfm : multiMesh->Transforms()) placed.push_back(xfm.pos.x);
  EXPECT_EQ(placed, (std::vector<float>{50, 150, 250})) << "newest first, one entry a copy";

  // A pool of two leaves the oldest copy without a particle.
  auto* particles = Make<ParticleSys>("particles");
  particles->SetNumParticles(2);
  // Switching takes effect at once: the multimesh is released and the copies already alive get
  // particles, newest first, until the pool runs out.
  generator->SetParticleSys(particles);
  EXPECT_EQ(generator->GetMultiMesh(), nullptr);
  EXPECT_EQ(particles->NumActiveParticles(), 2);
  generator->Draw();
  const Particle* first = particles->FirstParticle();
  ASSERT_TRUE(first && first->next);
  EXPECT_TRUE(Near(first->pos, {50, 0, 0}));
  EXPECT_TRUE(Near(first->next->pos, {150, 0, 0}));
  generator->SetFrame(600.5f);
  // At 600.5 a copy must be born at 100.5 or later, which leaves 200, 300, 400, 500 and 600.
  EXPECT_EQ(generator->NumInstances(), 5) << "the copies of 0 and 100 died, four were born from 300 on";
  EXPECT_EQ(particles->NumActiveParticles(), 2) << "a death gave its particle back for a birth";
}

TEST_F(Controllers, AGeneratorDrawsOnlyTheRandomNumbersItsSettingsNeed) {
  // Every birth draws its interval; a turn about an axis and a range of scales draw one more each.
  const struct {
    Vector3 pathVarMax;
    Generator::Range scale;
    // A nonzero pathVarMax costs one number per axis, so {10, 0, 5} makes 1 + 2 = 3. Scales cost
    // one when low is below high; the reversed {2, 1} costs none, leaving interval and y axis, 2.
    int drawsPerBirth;
  } cases[] = {{{0, 0, 0}, {1, 1}, 1}, {{10, 0, 5}, {1, 1}, 3}, {{0, 0, 0}, {0.5f, 2}, 2}, {{0, 3, 0}, {2, 1}, 2}};
  int made = 0;
  for (const auto& c : cases) {
    auto* generator = Make<Generator>(("gen" + std::to_string(made++)).c_str());
    generator->SetPath(MakePath(("path" + std::to_string(made)).c_str(), {500, 0, 0}, 500));
    generator->SetPathVarMax(c.pathVarMax.x, c.pathVarMax.y, c.pathVarMax.z);
    generator->SetScaleGen(c.scale.low, c.scale.high);
    generator->SetFrame(0);
    // Seeded after the first SetFrame, so that just the three births at 0, 100 and 200 use numbers
    // from here on.
    QuickRandSeed(1234);
    generator->SetFrame(250);
    ASSERT_EQ(generator->NumInstances(), 3);
    uint32_t seed = 1234;
    // Steps the generator's recurrence once per expected draw and, through <=, once more for the
    // QuickRand below. With one draw per birth that is 3 + 1 = 4 steps. The product may wrap at 32
    // bits, which leaves the 31 bits that are kept unchanged.
    for (int draw = 0; draw <= 3 * c.drawsPerBirth; ++draw) seed = seed * 65539u & 0x7FFFFFFF;
    EXPECT_EQ(QuickRand(), static_cast<int32_t>(seed)) << made;
  }
}

TEST_F(Controllers, AButtonDressesItsMeshForItsState) {
  auto* button = Make<Button>("button");
  auto* mesh = Make<Mesh>("mesh");
  auto* lit = Make<Mat>("lit");
  button->SetMesh(mesh);
  button->SetStateMat(Button::kHighlighted, lit);
  // 9 is no valid state, so this material is dropped. SetState below does keep the 9 but then
  // finds no material and undresses the mesh.
  button->SetStateMat(9, lit);
  EXPECT_EQ(mesh->GetMat(), nullptr);
  button->SetState(Button::kHighlighted);
  EXPECT_EQ(mesh->GetMat(), lit);
  button->SetState(9);
  EXPECT_EQ(mesh->GetMat(), nullptr);

  auto* copy = Make<Button>("copy");
  copy->Copy(button, 0);
  EXPECT_EQ(copy->GetMesh(), nullptr) << "a copy dresses no mesh until it is given one";
  EXPECT_EQ(copy->GetState(), 9);
  EXPECT_EQ(copy->GetStateMat(Button::kHighlighted), lit);

  const host::Bytes file = SaveAll();
  delete lit;
  // Deleting a material clears the button's reference to it.
  EXPECT_EQ(button->GetStateMat(Button::kHighlighted), nullptr);
  // Loads over the living objects: button stays valid and is filled again, and its link goes to
  // the new material named lit.
  ASSERT_TRUE(Load(file));
  EXPECT_EQ(Names(std::array{button->GetStateMat(Button::kHighlighted)}), "lit ");
}

TEST_F(Controllers, ALightAnimationKeepsSharedKeysWhenTheirOwnerGoes) {
  auto* owner = Make<LightAnim>("owner");
  owner->SetLight(Make<Light>("lamp"));
  owner->AmbientKeys() = {{{0, 0, 0, 1}, 0}, {{1, 1, 0, 1}, 10}};
  Make<LightAnim>("user")->Copy(owner, kCopyShareLightKeys);
  const host::Bytes file = SaveAll();
  Manager::DeleteAll();
  ASSERT_TRUE(Load(file));
  // The user must hold the shared keys itself from here on. Frame 5 lies halfway between the keys,
  // so ambient is {0.5, 0.5, 0}, and diffuse, without keys, keeps its default white.
  delete LightAnim::Find("owner");
  LightAnim::Find("user")->SetFrame(5);
  EXPECT_EQ(Light::Find("lamp")->Ambient(), (Vector4{0.5f, 0.5f, 0, 1}));
  EXPECT_EQ(Light::Find("lamp")->Diffuse(), (Vector4{1, 1, 1, 1}));
}

TEST_F(Controllers, ALightAnimationHitsItsKeysExactlyAndLeavesEmptyListsAlone) {
  auto* lamp = Make<Light>("lamp");
  lamp->SetColors({0, 0, 0, 1}, {1, 1, 1, 1}, {0.3f, 0.3f, 0.3f, 1});
  auto* anim = Make<LightAnim>("anim");
  anim->SetLight(lamp);
  anim->DiffuseKeys() = {{{0, 0, 0, 1}, 0}, {{1, 0, 0, 1}, 10}, {{1, 1, 1, 1}, 20}};
  anim->AmbientKeys() = {{{0.2f, 0.2f, 0.2f, 1}, 5}};
  const struct {
    float frame;
    // Frames before the first key or after the last take that key's value. 15 is halfway between
    // {1, 0, 0} and {1, 1, 1}, giving {1, 0.5, 0.5}.
    Vector4 diffuse;
  } cases[] = {{-5, {0, 0, 0, 1}}, {10, {1, 0, 0, 1}}, {15, {1, 0.5f, 0.5f, 1}}, {25, {1, 1, 1, 1}}};
  for (const auto& c : cases) {
    anim->UpdateFrame(c.frame);
    EXPECT_EQ(lamp->Diffuse(), c.diffuse) << c.frame;
    // A list with a single key gives its value at any frame, before the key as well as after.
    EXPECT_EQ(lamp->Ambient(), (Vector4{0.2f, 0.2f, 0.2f, 1})) << c.frame;
    EXPECT_EQ(lamp->Specular(), (Vector4{0.3f, 0.3f, 0.3f, 1})) << c.frame;
  }
  EXPECT_EQ(anim->EndFrame(), 20);

  // A keys owner's name that finds no light animation costs the record its own keys, and the light is left alone.
  MemStream saved;
  anim->Save(saved);
  const host::Bytes animRecord(saved.Bytes().begin(), saved.Bytes().end());
  const std::string ownName("anim");
  // The record must end with the owner's name and a zero byte, because the loop below cuts off
  // exactly that and appends another name.
  ASSERT_TRUE(std::equal(ownName.rbegin(), ownName.rend(), animRecord.rbegin() + 1));
  // One name finds the animation, one finds nothing, one finds an object of another class, and one
  // is empty.
  for (const std::string owner : {"anim", "gone", "lamp", ""}) {
    SCOPED_TRACE(owner);
    host::Bytes changed(animRecord.begin(), animRecord.end() - static_cast<std::ptrdiff_t>(ownName.size() + 1));
    changed.insert(changed.end(), owner.begin(), owner.end());
    changed.push_back(0);
    auto* loaded = Make<LightAnim>("anim2");
    BufStream in(changed);
    loaded->Load(in);
    // The record is read to its end even when the owner is not found, so whatever follows it in a
    // stream would still line up.
    EXPECT_EQ(in.Remaining(), 0);
    // Blue is in none of the keys, so a light left alone can be told from one that was animated.
    lamp->SetColors({0, 0, 0, 1}, {0, 0, 1, 1}, {0.3f, 0.3f, 0.3f, 1});
    loaded->UpdateFrame(10);
    const bool keeps = owner == "anim";
    EXPECT_EQ(lamp->Diffuse(), (keeps ? Vector4{1, 0, 0, 1} : Vector4{0, 0, 1, 1}));
    EXPECT_EQ(lamp->Ambient(), (keeps ? Vector4{0.2f, 0.2f, 0.2f, 1} : Vector4{0, 0, 0, 1}));
    EXPECT_EQ(loaded->EndFrame(), keeps ? 20 : 0);
    delete loaded;
  }

  // The first light records had no type.
  MemStream out;
  lamp->Save(out);
  // Removes the type, the last four bytes of the record; the 0 in the first byte then marks it as
  // one of that early kind.
  host::Bytes record(out.Bytes().begin(), out.Bytes().end() - 4);
  record[0] = 0;
  // Changed after saving, so that a Load that wrote a type would show. Without one in the record,
  // the light keeps the type it has.
  lamp->SetType(Light::Type::Spot);
  BufStream in(record);
  lamp->Load(in);
  EXPECT_EQ(lamp->GetType(), Light::Type::Spot);
  EXPECT_EQ(in.Remaining(), 0);
}

}  // namespace
}  // namespace test
