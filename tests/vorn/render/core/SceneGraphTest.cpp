#include "tests/vorn/render/core/Scenery.h"
#include "vorn/render/core/Arena.h"

namespace test {
namespace {

using namespace Rnd;
using SceneGraph = SceneryTest;

/// Holds plain pointers as the render classes do, and counts the `Replace` calls it gets.
class Holder : public Object {
 public:
  explicit Holder(const char* name) : Object(ZuStr(name)) {}
  ~Holder() override {
    NotifyDeleted();
    for (Object* held : mHeld) {
      if (held) held->Release(this);
    }
  }

  void Hold(Object* target) {
    mHeld.push_back(target);
    target->AddRef(this);
  }
  ZuStr ClassName() const override { return "Holder"; }
  void Save(Stream&) const override {}
  void Load(Stream&) override {}
  void Copy(const Object*, int) override {}
  void Replace(Object* from, Object*) override {
    ++replaced;
    if (deleteSelf) {
      delete this;
      return;
    }
    delete std::exchange(victim, nullptr);
    for (Object*& held : mHeld) {
      if (held != from) continue;
      from->Release(this);
      held = nullptr;
    }
  }

  int replaced = 0;
  Holder* victim = nullptr;  ///< Deleted by the first `Replace`.
  bool deleteSelf = false;   ///< The first `Replace` deletes this holder.

 private:
  std::vector<Object*> mHeld;
};

TEST_F(SceneGraph, ADeletedObjectTellsEachReferrerOncePerPlaceApart) {
  auto* target = new Holder("target");
  auto *apart = new Holder("apart"), *inARow = new Holder("inARow"), *between = new Holder("between");
  auto *doomed = new Holder("doomed"), *suicidal = new Holder("suicidal");
  for (Holder* holder : {apart, between, apart, suicidal, inARow, inARow, doomed, suicidal}) holder->Hold(target);
  target->AddRef(target);
  EXPECT_EQ(Names(target->References()), "apart between apart suicidal inARow inARow doomed suicidal ");

  // A referrer that deletes another as it lets go, or itself: neither deleted one is called again.
  between->victim = doomed;
  suicidal->deleteSelf = true;
  delete target;
  EXPECT_EQ(apart->replaced, 2);
  EXPECT_EQ(between->replaced, 1);
  EXPECT_EQ(inARow->replaced, 1);
  EXPECT_EQ(Manager::Find("target"), nullptr);

  // Outside a deletion a release takes the first entry only.
  auto* shared = new Holder("shared");
  apart->Hold(shared);
  apart->Hold(shared);
  inARow->Hold(shared);
  shared->Release(apart);
  shared->Release(between);
  EXPECT_EQ(Names(shared->References()), "apart inARow ");
}

TEST_F(SceneGraph, FiltersDriveAnAnimationAndDeletionUnlinksItsTarget) {
  View *root = Make("root"), *target = Make("target");
  TransAnim* anim = MakePath("anim", {10, 0, 0}, 10);
  anim->SetTrans(target);
  root->AddScaleOffset(2, 1);
  root->AddMinMaxLoop(0, 15, true);
  root->AddAnim(anim);
  root->AddTrans(target);
  root->AddDraw(target);
  root->SetFrame(10);
  EXPECT_TRUE(root->UpdateWorldXfm());
  EXPECT_TRUE(Near(target->WorldXfm().pos, {6, 0, 0}));
  EXPECT_FALSE(root->UpdateWorldXfm());

  delete target;
  EXPECT_TRUE(root->Draws().empty() && root->TransList().empty());
  EXPECT_EQ(anim->Trans(), nullptr);
}

TEST_F(SceneGraph, DrawsInListOrderAndRefusesRepeatsAndCycles) {
  View *root = Make("root"), *a = Make("a"), *b = Make("b"), *c = Make("c");
  root->AddDraw(a);
  root->AddDrawFirst(b);
  root->AddDraw(c, a);
  root->MoveDraw(b, 9);
  root->AddDraw(a);
  a->AddDraw(root);
  EXPECT_EQ(TakeNotices(), "a already in root\nroot in a would form a cycle\n");
  for (View* view : {a, b, c}) Watch(view);
  root->Draw();
  EXPECT_EQ(Names(mDrawn), "c a b ");
  EXPECT_EQ(Names(a->References()), "root ");
  EXPECT_NE(HaltMessage([] { View twin("a"); }).find("a already exists"), std::string::npos);
}

TEST_F(SceneGraph, ClonesASharedChildOnceAndJoinsTheParent) {
  View *parent = Make("parent"), *top = Make("top"), *leaf = Make("leaf");
  parent->AddDraw(top);
  top->AddDraw(leaf);
  top->AddTrans(leaf);
  auto* clone = dynamic_cast<View*>(Manager::CloneTree(top, "v_00_", kCopyChildren, true, true));
  EXPECT_EQ(Names(Manager::NewObjects()), "v_00_leaf v_00_top ");
  EXPECT_EQ(Names(clone->Draws()) + Names(clone->TransList()), "v_00_leaf v_00_leaf ");
  EXPECT_EQ(Names(parent->Draws()), "top v_00_top ");
  EXPECT_EQ(Names(leaf->References()), "top top ");
}

TEST_F(SceneGraph, ConstraintsFaceTheCameraAndMayKeepScale) {
  View* view = Make("view");
  view->SetLocalXfm({ScaleMatrixRows({2, 2, 2}, {}), {5, 0, 0}});
  view->SetOrigin({0, 0, 1});
  using enum Transformable::Constraint;
  for (const auto& [constraint, size] : {std::pair{XYZ, 1.0f}, {ScaleXYZ, 2.0f}, {ScaleZ, 2.0f}}) {
    view->SetTransConstraint(constraint);
    view->UpdateWorldXfm();
    EXPECT_TRUE(Near(view->ConstrainedXfm({}).rot.row1, {size, 0, 0}));
    EXPECT_TRUE(Near(view->ConstrainedXfm({}).pos, {5, 0, -size}));
  }
}

TEST_F(SceneGraph, APathRepeatsFollowsAndOutlivesItsOwner) {
  TransAnim *owner = MakePath("owner", {10, 0, 0}, 10), *path = Make<TransAnim>("path");
  path->Copy(owner, kCopyShareTransKeys);
  path->SetRepeatTrans(true);
  path->SetFollowPath(true);
  EXPECT_EQ(path->FramesOwner(), owner);
  delete owner;
  for (auto interp : {TransAnim::Interp::Linear, TransAnim::Interp::TCB}) {
    path->SetTransInterp(interp);
    for (float frame : {2.5f, 12.5f, -2.5f}) {
      EXPECT_TRUE(Near(path->MakeTransform(frame).pos, {frame, 0, 0}));
      EXPECT_TRUE(Near(path->MakeTransform(frame).rot.row1, {1, 0, 0}));
    }
  }
  path->TransKeys() = {{{1, 2, 3}, 0}};
  EXPECT_TRUE(Near(path->MakeTransform(-5).pos, {1, 2, 3}));
}

TEST_F(SceneGraph, ScaleKeysWithoutRotationKeysMultiplyOnEveryUpdate) {
  View* target = Make("target");
  auto* anim = Make<TransAnim>("anim");
  EXPECT_EQ(anim->StartFrame(), 0);
  EXPECT_EQ(anim->EndFrame(), 0);
  anim->SetTrans(target);
  anim->SetScaleInterp(TransAnim::Interp::Linear);
  anim->ScaleKeys() = {{{2, 2, 2}, 5}};
  anim->SortScaleKeys();
  EXPECT_EQ(anim->StartFrame(), 0) << "the empty lists still count as frame 0";
  EXPECT_EQ(anim->EndFrame(), 5);
  for (float scale : {2.0f, 4.0f, 8.0f}) {
    anim->UpdateFrame(5);
    EXPECT_NEAR(target->LocalXfm().rot.row0.x, scale, 1e-5f) << "the scale goes into the transform again";
  }
  anim->RotKeys() = {{{}, 0}};
  anim->SortRotKeys();
  anim->UpdateFrame(5);
  anim->UpdateFrame(5);
  EXPECT_NEAR(target->LocalXfm().rot.row0.x, 2, 1e-5f) << "a rotation key resets the matrix first";
}

TEST_F(SceneGraph, AnArenaSectionShowsInItsWindowAndMovesOn) {
  auto* arena = Make<Arena>("arena");
  View* view = Make("view");
  arena->SetLoopFrames(100);
  arena->SetLoopDist({0, 7, 0});
  arena->SetNumSections(1);
  arena->SetSectionFrames(0, 50, 80);
  arena->SetSectionView(0, view);
  const struct {
    float frame;
    bool showing;
    float y, local;
  } steps[] = {{60, true, 0, 60}, {85, false, 7, 60}, {170, true, 7, 70}, {55, true, 0, 55}};
  for (const auto& step : steps) {
    arena->SetFrame(step.frame);
    EXPECT_EQ(view->Showing(), step.showing) << step.frame;
    EXPECT_EQ(view->LocalXfm().pos.y, step.y) << step.frame;
    EXPECT_EQ(view->Frame(), step.local) << step.frame;
  }

  view->AddDraw(arena);
  Watch(view);
  arena->Draw();
  arena->SetSectionView(0, nullptr);
  arena->Draw();
  EXPECT_EQ(Names(mDrawn), "view ");
}

}  // namespace
}  // namespace test
