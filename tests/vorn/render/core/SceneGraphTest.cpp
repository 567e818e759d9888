/*
 * Checks how scene objects are linked and how frames, transforms, drawing and queries travel along
 * those links. Objects hold plain pointers to one another, and a target keeps a list of its
 * referrers, so that deleting it can call Replace on them and no pointer is left dangling. A view
 * has separate lists for drawing, transforms, animations and collisions, and passes each kind of
 * call to the matching one. The tests set a frame or a local transform first and then update the
 * world transforms, since reading them earlier gives old values. Records of several revisions are
 * loaded as well, with a marker behind them to show where reading stopped.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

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
    // Has to come first: referrers are told while this is still a complete Holder with its list.
    // After that it leaves the lists of its own targets, so that they don't call a dead object.
    NotifyDeleted();
    for (Object* held : mHeld) {
      // Replace leaves null entries behind.
      if (held) held->Release(this);
    }
  }

  // The same target may be held several times. Each entry adds one reference, and each is released
  // separately.
  void Hold(Object* target) {
    mHeld.push_back(target);
    target->AddRef(this);
  }
  ZuStr ClassName() const override { return "Holder"; }
  void Save(Stream&) const override {}
  void Load(Stream&) override {}
  void Copy(const Object*, int) override {}
  // The replacement is ignored, so entries for `from` become null whatever is offered in its
  // place. One call clears them all, even when the target lists this holder more than once.
  void Replace(Object* from, Object*) override {
    ++replaced;
    if (deleteSelf) {
      delete this;
      // The members are gone after the deletion, so nothing below may run.
      return;
    }
    // The pointer is cleared before the deletion, so a second call deletes null, which does
    // nothing.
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
  // The order of this list is the order of the target's references, and so of the calls when it is
  // deleted.
  for (Holder* holder : {apart, between, apart, suicidal, inARow, inARow, doomed, suicidal}) holder->Hold(target);
  // An object's reference to itself is not recorded, as the list of names below shows.
  target->AddRef(target);
  EXPECT_EQ(Names(target->References()), "apart between apart suicidal inARow inARow doomed suicidal ");

  // A referrer that deletes another as it lets go, or itself: neither deleted one is called again.
  between->victim = doomed;
  suicidal->deleteSelf = true;
  // The calls go to apart, between, apart, suicidal and inARow. The neighbouring entries of inARow
  // count as one, while apart has two places and gets two calls, although its first already
  // released both entries. doomed and the second suicidal are skipped, as both are deleted by
  // then.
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
  // Releasing a holder that isn't on the list changes nothing.
  shared->Release(between);
  EXPECT_EQ(Names(shared->References()), "apart inARow ");
}

TEST_F(SceneGraph, FiltersDriveAnAnimationAndDeletionUnlinksItsTarget) {
  View *root = Make("root"), *target = Make("target");
  TransAnim* anim = MakePath("anim", {10, 0, 0}, 10);
  anim->SetTrans(target);
  // The filters act in the order they are added: frame 10 becomes 10 * 2 + 1 = 21, and the loop
  // over 0 to 15 turns that into 6. The path moves one unit per frame, so the target is at x = 6.
  root->AddScaleOffset(2, 1);
  root->AddMinMaxLoop(0, 15, true);
  root->AddAnim(anim);
  root->AddTrans(target);
  root->AddDraw(target);
  root->SetFrame(10);
  // The result tells whether something changed, so a second call without a new frame gives false.
  EXPECT_TRUE(root->UpdateWorldXfm());
  EXPECT_TRUE(Near(target->WorldXfm().pos, {6, 0, 0}));
  EXPECT_FALSE(root->UpdateWorldXfm());

  // The target is on two lists of the root and is also the animation's target. All three links
  // must be gone afterwards.
  delete target;
  EXPECT_TRUE(root->Draws().empty() && root->TransList().empty());
  EXPECT_EQ(anim->Trans(), nullptr);
}

TEST_F(SceneGraph, DrawsInListOrderAndRefusesRepeatsAndCycles) {
  View *root = Make("root"), *a = Make("a"), *b = Make("b"), *c = Make("c");
  // The list grows as a; b a; b c a, since c goes in before a. Moving b to position 9, past the
  // end, puts it last: c a b. The two calls after that are refused.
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
  // The refused second entry must not leave a second reference either.
  EXPECT_EQ(Names(a->References()), "root ");

  // A null entry is drawn as nothing, listed once, and swept out by the next replacement.
  root->AddDraw(nullptr);
  root->AddDraw(nullptr);
  // The null entry has no name, so the notice starts with a space.
  EXPECT_EQ(TakeNotices(), " already in root\n");
  ASSERT_EQ(root->Draws().size(), 4u);
  EXPECT_EQ(root->Draws()[3], nullptr);
  mDrawn.clear();
  root->Draw();
  EXPECT_EQ(Names(mDrawn), "c a b ");
  // Replacing null by null matches the empty entry and removes it.
  root->Replace(nullptr, nullptr);
  EXPECT_EQ(root->Draws().size(), 3u);
  EXPECT_NE(HaltMessage([] { View twin("a"); }).find("a already exists"), std::string::npos);
}

TEST_F(SceneGraph, ALaterRegistrationReplacesTheFactoryAndAnUnknownClassMakesNothing) {
  Manager::RegisterClass("Probe", [](const ZuStr& name) -> Object* { return new Holder(name.c_str()); });
  Manager::RegisterClass("Probe", [](const ZuStr& name) -> Object* { return Create<View>(name).release(); });
  Object* made = Manager::CreateObject("Probe", "probe");
  // The first factory would have made a Holder, so the cast shows which of the two was used.
  EXPECT_NE(dynamic_cast<View*>(made), nullptr);
  EXPECT_EQ(Manager::Find("probe"), made);
  delete made;
  EXPECT_EQ(Manager::Find("probe"), nullptr);

  // Taking the notices also clears them, so only those of the next call are compared.
  TakeNotices();
  const size_t before = Manager::Objects().size();
  EXPECT_EQ(Manager::CreateObject("Nowhere", "ghost"), nullptr);
  EXPECT_EQ(TakeNotices(), "Class Nowhere is unregistered\n");
  EXPECT_EQ(Manager::Objects().size(), before);
}

TEST_F(SceneGraph, ClonesASharedChildOnceAndJoinsTheParent) {
  View *parent = Make("parent"), *top = Make("top"), *leaf = Make("leaf");
  parent->AddDraw(top);
  top->AddDraw(leaf);
  // The leaf is on two lists of its parent. Both lists of the clone must name the same single
  // copy.
  top->AddTrans(leaf);
  auto* clone = dynamic_cast<View*>(Manager::CloneTree(top, "v_00_", kCopyChildren, true, true));
  EXPECT_EQ(Names(Manager::NewObjects()), "v_00_leaf v_00_top ");
  EXPECT_EQ(Names(clone->Draws()) + Names(clone->TransList()), "v_00_leaf v_00_leaf ");
  // The last argument adds the clone to the parents of the original, behind the entries that are
  // there.
  EXPECT_EQ(Names(parent->Draws()), "top v_00_top ");
  // The original leaf is still referred to by its own parent only, once for each list.
  EXPECT_EQ(Names(leaf->References()), "top top ");

  // The clones are made in the order of their sources' addresses, whatever the order of the lists.
  View* group = Make("group");
  std::vector<View*> members = {Make("m1"), Make("m2"), Make("m3")};
  // Sorted by falling address, so that the list order is the opposite of the expected order of
  // creation. std::greater gives a total order even for unrelated pointers, which a plain
  // comparison doesn't promise.
  std::ranges::sort(members, std::greater<>());
  for (View* member : members) group->AddDraw(member);
  // Also on a second list, so that a clone made twice would show up.
  group->AddAnim(members[0]);
  Manager::CloneTree(group, "v_01_", kCopyChildren, true, false);
  std::string expected;
  for (auto member = members.rbegin(); member != members.rend(); ++member)
    expected += "v_01_" + std::string((*member)->Name().View()) + " ";
  // The group's clone comes after those of its members.
  EXPECT_EQ(Names(Manager::NewObjects()), expected + "v_01_group ");
}

TEST_F(SceneGraph, ConstraintsFaceTheCameraAndMayKeepScale) {
  View* view = Make("view");
  view->SetLocalXfm({ScaleMatrixRows({2, 2, 2}, {}), {5, 0, 0}});
  view->SetOrigin({0, 0, 1});
  using enum Transformable::Constraint;
  // With the camera at the origin and the view at x = 5, the view's y row points away from the
  // camera, along x. XYZ brings the doubled scale back to 1, while the other two keep it. The
  // origin is scaled too, so it lowers z by 1 or by 2.
  for (const auto& [constraint, size] : {std::pair{XYZ, 1.0f}, {ScaleXYZ, 2.0f}, {ScaleZ, 2.0f}}) {
    view->SetTransConstraint(constraint);
    view->UpdateWorldXfm();
    EXPECT_TRUE(Near(view->ConstrainedXfm({}).rot.row1, {size, 0, 0}));
    EXPECT_TRUE(Near(view->ConstrainedXfm({}).pos, {5, 0, -size}));
  }
}

TEST_F(SceneGraph, ChildrenTakeTheirParentsWholeTransformOrOnlyItsPosition) {
  View *parent = Make("parent"), *child = Make("child");
  parent->SetLocalXfm({Matrix3::FromEuler({0, 0, kHalfPi}), {1, 0, 0}});
  child->SetLocalPos({1, 0, 0});
  parent->AddTrans(child);
  EXPECT_TRUE(parent->UpdateWorldXfm());
  // The quarter turn takes the child's (1, 0, 0) to (0, 1, 0), and the parent's position adds 1 to
  // x.
  EXPECT_TRUE(Near(child->WorldXfm().pos, {1, 1, 0}));
  EXPECT_TRUE(Near(child->WorldXfm().rot.row0, {0, 1, 0}));
  EXPECT_FALSE(parent->UpdateWorldXfm()) << "nothing changed";
  EXPECT_FALSE(child->NeedUpdate());

  child->SetTransConstraint(Transformable::Constraint::LocalRotate);
  parent->UpdateWorldXfm();
  // Even with this constraint the position still goes through the parent's rotation. Only the
  // child's own axes are left unturned.
  EXPECT_TRUE(Near(child->WorldXfm().pos, {1, 1, 0}));
  EXPECT_TRUE(Near(child->WorldXfm().rot.row0, {1, 0, 0})) << "the child keeps its own rotation";

  // Without a constraint the origin is in the world transform; with one it waits for a camera.
  View* lone = Make("lone");
  lone->SetOrigin({0, 0, 1});
  lone->UpdateWorldXfm();
  EXPECT_TRUE(Near(lone->WorldXfm().pos, {0, 0, -1}));
  lone->SetTransConstraint(Transformable::Constraint::LocalRotate);
  lone->UpdateWorldXfm();
  EXPECT_TRUE(Near(lone->WorldXfm().pos, {0, 0, 0}));
  EXPECT_TRUE(Near(lone->ConstrainedXfm().pos, {0, 0, 0})) << "no camera has been selected";
  EXPECT_TRUE(Near(lone->ConstrainedXfm(Transform{}).pos, {0, 0, -1}));
}

/// The bytes that `write` puts out, followed by a marker that tells where the reading stopped.
template <class Write>
host::Bytes RecordOf(Write write) {
  MemStream out;
  write(out);
  out << int32_t{0x4B52414D};
  return {out.Bytes().begin(), out.Bytes().end()};
}

TEST_F(SceneGraph, OlderTransformRecordsConvertOrKeepTheirConstraint) {
  using enum Transformable::Constraint;
  const struct {
    int revision;
    int32_t constraint;
    Transformable::Constraint expected;
    Vector3 origin;
  } cases[] = {{0, 0, XZ, {4, 5, 6}},  {1, 3, Z, {1, 2, 3}},           {1, 9, None, {1, 2, 3}},
               {2, 5, XYZ, {1, 2, 3}}, {4, 0x90, ScaleXYZ, {1, 2, 3}}, {5, 0x40, LocalRotate, {1, 2, 3}}};
  for (const auto& c : cases) {
    const host::Bytes record = RecordOf([&](Stream& out) {
      // The first transform is the local one and the second the world one, followed by an empty
      // child list. The 7 in the second must come out of WorldXfm unchanged.
      out << c.revision << Transform{} << Transform{{}, {7, 0, 0}} << int32_t{0};
      // Revision 0 stores no constraint and no origin, so the values set on the view before
      // loading have to survive.
      if (c.revision >= 1) out << c.constraint << Vector3{1, 2, 3};
      // Only revisions 2 to 4 carry this extra byte. Reading it in revision 1 or 5 would eat into
      // the marker.
      if (c.revision >= 2 && c.revision <= 4) out << true;
    });
    View view("view", View::Record::TransformableOnly);
    // These values differ from those in the records, which tells a kept value from one that was
    // read.
    view.SetTransConstraint(XZ);
    view.SetOrigin({4, 5, 6});
    BufStream in(record);
    view.Load(in);
    EXPECT_EQ(view.TransConstraint(), c.expected) << c.revision << " " << c.constraint;
    EXPECT_EQ(view.Origin(), c.origin) << c.revision;
    EXPECT_EQ(view.WorldXfm().pos, (Vector3{7, 0, 0}));
    EXPECT_EQ(ReadValue<int32_t>(in), 0x4B52414D) << "revision " << c.revision << " read too much or too little";
  }
}

/// A view that enters itself, with the query's x, before it hands the query on.
class HitView : public View {
 public:
  // Object is a virtual base, so the most derived class has to construct it. Without this
  // initialiser, the name given to View would not reach it.
  explicit HitView(const char* name) : Object(ZuStr(name)), View(ZuStr(name)) {}

  void Collide(const Segment& segment, HitList& hits) override {
    hits.push_back({this, segment.end.x});
    // The qualified call runs the base version, which goes on to the view's own list. An
    // unqualified one would call this method again without end.
    View::Collide(segment, hits);
  }
  void CollideScreen(const Vector2& point, HitList& hits) override {
    hits.push_back({this, point.x});
    View::CollideScreen(point, hits);
  }
};

TEST_F(SceneGraph, QueriesReachTheCollidesListInOrderAndACopyKeepsItsOwnList) {
  View *root = Make("root"), *copy = Make("copy");
  auto *a = new HitView("a"), *b = new HitView("b"), *inner = new HitView("inner");
  root->AddCollide(a);
  root->AddCollide(b);
  a->AddCollide(inner);
  root->AddCollide(a);
  EXPECT_EQ(TakeNotices(), "a already in root\n");
  EXPECT_EQ(inner->CollideParent(), a);

  HitList hits;
  root->Collide({{0, 0, 0}, {7, 0, 0}}, hits);
  root->CollideScreen({0.25f, 0.5f}, hits);
  std::vector<Collideable*> found;
  std::vector<float> values;
  for (const Hit& hit : hits) {
    found.push_back(hit.collideable);
    values.push_back(hit.value);
  }
  // A view enters itself before its children, so inner stands between a and b. The first three
  // hits are from the segment, with x = 7, and the other three from the screen point, with x =
  // 0.25.
  EXPECT_EQ(Names(found), "a inner b a inner b ");
  EXPECT_EQ(values, (std::vector<float>{7, 7, 7, 0.25f, 0.25f, 0.25f}));
  HitList none;
  copy->Collide({{0, 0, 0}, {7, 0, 0}}, none);
  EXPECT_TRUE(none.empty());

  copy->AddCollide(b);
  // Without the children flag the copy keeps its own list. With it the list becomes a b, and b
  // still has just one reference from the copy.
  copy->Copy(root, 0);
  EXPECT_EQ(Names(copy->Collides()) + "/ " + Names(b->References()), "b / root copy ");
  copy->Copy(root, kCopyChildren);
  EXPECT_EQ(Names(copy->Collides()) + "/ " + Names(b->References()), "a b / root copy ");

  // Both lists that hold the view must drop it.
  delete a;
  EXPECT_EQ(Names(root->Collides()) + "/ " + Names(copy->Collides()), "b / b ");
}

TEST_F(SceneGraph, ViewsReadOldCameraNamesAndStandInsSaveWholeViews) {
  View* source = Make("source");
  source->SetLocalPos({0, 3, 0});
  source->SetShowing(false);
  host::Bytes old = RecordOf([&](Stream& out) { source->Save(out); });
  // Removes the four bytes of the marker, so that the old camera name can follow the record
  // directly. The marker is put back behind the name.
  old.resize(old.size() - 4);
  // Changes the low byte of the revision from 3 to 2. In a record of revision 2 a camera name
  // comes last, and the reader has to pass over it.
  old[0] = 2;
  const std::string camera = "camera.cam";
  // The extra 1 takes the string's terminator along.
  old.insert(old.end(), camera.c_str(), camera.c_str() + camera.size() + 1);
  for (uint8_t byte : RecordOf([](Stream&) {})) old.push_back(byte);
  View* oldView = Make("old");
  BufStream in(old);
  oldView->Load(in);
  EXPECT_EQ(oldView->LocalXfm().pos, (Vector3{0, 3, 0}));
  EXPECT_FALSE(oldView->Showing());
  EXPECT_EQ(ReadValue<int32_t>(in), 0x4B52414D) << "the camera name was not read past";

  // A stand-in for one interface reads that record alone, and saves itself as a whole view.
  const host::Bytes drawable = RecordOf([&](Stream& out) { source->Drawable::Save(out); });
  View standIn("drawable", View::Record::DrawableOnly);
  BufStream drawableIn(drawable);
  standIn.Load(drawableIn);
  EXPECT_FALSE(standIn.Showing());
  EXPECT_EQ(ReadValue<int32_t>(drawableIn), 0x4B52414D);
  EXPECT_EQ(standIn.ClassName(), ZuStr("View"));
  const host::Bytes saved = RecordOf([&](Stream& out) { standIn.Save(out); });
  EXPECT_EQ(saved[0], 3);
  EXPECT_EQ(saved.size(), RecordOf([](Stream& out) { View("whole").Save(out); }).size());
}

TEST_F(SceneGraph, APathRepeatsFollowsAndOutlivesItsOwner) {
  TransAnim *owner = MakePath("owner", {10, 0, 0}, 10), *path = Make<TransAnim>("path");
  // The copy shares the owner's keys instead of having its own, so deleting the owner must not
  // take them away from the path.
  path->Copy(owner, kCopyShareTransKeys);
  path->SetRepeatTrans(true);
  path->SetFollowPath(true);
  EXPECT_EQ(path->FramesOwner(), owner);
  delete owner;
  for (auto interp : {TransAnim::Interp::Linear, TransAnim::Interp::TCB}) {
    path->SetTransInterp(interp);
    // The keys run from 0 to 10 at one unit per frame, and a repeat adds the whole distance. Frame
    // 12.5 is 10 + 2.5 and frame -2.5 is 7.5 - 10, so the position always equals the frame.
    for (float frame : {2.5f, 12.5f, -2.5f}) {
      EXPECT_TRUE(Near(path->MakeTransform(frame).pos, {frame, 0, 0}));
      EXPECT_TRUE(Near(path->MakeTransform(frame).rot.row1, {1, 0, 0}));
    }
  }
  // With a single key the path is no frames long. The repeat is still switched on and must not
  // divide by that length.
  path->TransKeys() = {{{1, 2, 3}, 0}};
  EXPECT_TRUE(Near(path->MakeTransform(-5).pos, {1, 2, 3}));
}

TEST_F(SceneGraph, APathRecordOfANegativeRevisionHasNoneOfTheOldOrNewerParts) {
  TransAnim* path = MakePath("path", {10, 0, 0}, 10);
  MemStream saved;
  path->Save(saved);
  std::vector<uint8_t> record(saved.Bytes().begin(), saved.Bytes().end());
  // Neither the old key lists of revisions 0 and 1 nor the scale keys and the heading of later ones: the scale
  // keys' count, their interpolation and the heading flag stay unread.
  std::fill_n(record.begin(), 4, 0xFF);
  // Different keys and a set flag before the load: the path must get its keys from the record, but
  // keep the flag, which stays unread.
  path->TransKeys() = {{{1, 2, 3}, 0}};
  path->SetFollowPath(true);
  BufStream in(record);
  path->Load(in);
  EXPECT_FALSE(in.Fail());
  // Four bytes for the count, four for the interpolation and one for the flag.
  EXPECT_EQ(in.Remaining(), 9);
  EXPECT_EQ(path->FramesOwner(), path);
  EXPECT_TRUE(Near(path->MakeTransform(2.5f).pos, {2.5f, 0, 0}));
  EXPECT_TRUE(path->FollowPath());
  EXPECT_EQ(TakeNotices(), "");

  // Revision 3 is too new. Only the four bytes of the revision are read, and the notice tells that
  // the rest was refused.
  record[0] = 3;
  std::fill_n(record.begin() + 1, 3, 0);
  BufStream newer(record);
  path->Load(newer);
  EXPECT_EQ(newer.Remaining(), static_cast<int>(record.size()) - 4);
  EXPECT_EQ(TakeNotices(), "Can't load new TransAnim\n");
}

TEST_F(SceneGraph, RotationKeysTurnAndAPathHeadsAlongItsTravel) {
  View* target = Make("target");
  target->SetLocalRot(Matrix3::FromEuler({0, 0, kHalfPi}));
  TransAnim* anim = MakePath("anim", {10, 0, 0}, 10);
  // Moves the keys to frames 10 and 20, so that the animation begins later than frame 0.
  for (TcbKey& key : anim->TransKeys()) key.frame += 10;
  EXPECT_EQ(anim->StartFrame(), 0) << "the empty rotation list counts as frame 0";
  EXPECT_EQ(anim->EndFrame(), 20);
  anim->SetTrans(target);
  anim->UpdateFrame(15);
  // Frame 15 is halfway between the two keys, and so is the position.
  EXPECT_TRUE(Near(target->LocalXfm().pos, {5, 0, 0}));
  EXPECT_TRUE(Near(target->LocalXfm().rot.row0, {0, 1, 0})) << "no rotation keys leave the target's own";

  anim->RotKeys() = {{{}, 0}, {Quat::FromAxisAngle({0, 0, 1}, kHalfPi), 10}};
  // Keys written straight into the list have to be sorted before they are used.
  anim->SortRotKeys();
  // Halfway through a quarter turn is 45 degrees, so both parts are the square root of one half.
  EXPECT_TRUE(Near(anim->MakeTransform(5).rot.row0, {std::sqrt(0.5f), std::sqrt(0.5f), 0}));

  // From here the direction of travel sets the rotation, with the y row along x. The rotation keys
  // no longer count: at frame 10 they would give a quarter turn, but the result is the identity.
  anim->SetFollowPath(true);
  const Transform inside = anim->MakeTransform(15);
  EXPECT_TRUE(Near(inside.rot.row1, {1, 0, 0}));
  EXPECT_TRUE(Near(inside.rot.row2, {0, 0, 1}));
  for (float end : {10.0f, 5.0f, 20.0f, 30.0f}) {
    EXPECT_EQ(anim->MakeTransform(end).rot, Matrix3{}) << "at or beyond an end, frame " << end;
  }
}

TEST_F(SceneGraph, ArenaSectionsDrawFurthestAheadFirstAndTeleportBackAndForth) {
  auto* arena = Make<Arena>("arena");
  arena->SetLoopFrames(100);
  arena->SetLoopDist({0, 7, 0});
  arena->SetNumSections(3);
  const struct {
    const char* name;
    float start, end;
    bool sortStart;
  } sections[] = {{"a", -20, 80, true}, {"b", -10, 90, false}, {"c", -110, -10, false}};
  for (int index = 0; index < 3; ++index) {
    arena->SetSectionFrames(index, sections[index].start, sections[index].end);
    arena->SetSortStart(index, sections[index].sortStart);
    arena->SetSectionView(index, Make(sections[index].name));
    Watch(arena->SectionView(index));
  }
  arena->SetFrame(50);
  arena->Draw();
  // a is sorted by its start, -20, and the other two by their end, 90. The higher value is drawn
  // first.
  EXPECT_EQ(Names(mDrawn), "b c a ") << "b and c are both at 90, and keep their order";

  View* c = arena->SectionView(2);
  EXPECT_EQ(c->LocalXfm().pos.y, 7) << "one loop";
  arena->SetTeleport(2, false);
  // Switching the teleport off takes the loop distance back at once, and switching it on applies
  // it again, without a new frame.
  EXPECT_EQ(c->LocalXfm().pos.y, 0);
  arena->SetTeleport(2, true);
  EXPECT_EQ(c->LocalXfm().pos.y, 7);
  arena->SetLoopDist({0, 7, 0});
  // Setting the same distance again must not add it twice.
  EXPECT_EQ(c->LocalXfm().pos, (Vector3{0, 7, 0}));
  arena->SetLoopDist({0, 0, 3});
  EXPECT_EQ(c->LocalXfm().pos, (Vector3{0, 0, 3})) << "taken back to loop 0, then on with the new distance";
  EXPECT_EQ(arena->SectionView(0)->LocalXfm().pos, (Vector3{}));

  delete c;
  EXPECT_EQ(arena->SectionView(2), nullptr);
  mDrawn.clear();
  arena->Draw();
  // A section whose view is gone is passed over.
  EXPECT_EQ(Names(mDrawn), "b a ");

  View* d = Make("d");
  Watch(d);
  arena->Replace(arena->SectionView(0), d);
  EXPECT_EQ(arena->SectionView(0), d);
  mDrawn.clear();
  arena->Draw();
  // The draw order is worked out in SetFrame, so a replaced view is missing until the next call.
  EXPECT_EQ(Names(mDrawn), "b ") << "the new view is drawn from the next frame update on";
  arena->SetFrame(50);
  mDrawn.clear();
  arena->Draw();
  EXPECT_EQ(Names(mDrawn), "b d ");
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
    // Without rotation keys the animation starts from the target's current matrix. The factor 2
    // therefore acts on the result of the last call: 2, 4, 8, even at an unchanged frame.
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

  // The log is written to this directory, which has to exist before it is opened.
  std::filesystem::create_directories(Directory() / "host");
  Debug out;
  out.OpenLog("dump.txt");
  out.SetDetailLevel(1);
  arena->Print(out);
  out.CloseLog();
  // The dump is made and shown to nobody: an open log stays empty.
  std::ifstream in(Directory() / "host" / "dump.txt");
  ASSERT_TRUE(in.is_open());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "");
  EXPECT_EQ(out.LastPrint(), "\n");

  // The view now draws the arena that draws it, and this circle has to end by itself. The first
  // Draw records the view once. The second finds the section empty and records nothing.
  view->AddDraw(arena);
  Watch(view);
  arena->Draw();
  arena->SetSectionView(0, nullptr);
  arena->Draw();
  EXPECT_EQ(Names(mDrawn), "view ");
}

}  // namespace
}  // namespace test
