/*
 * Plays vertex animation by writing interpolated key values straight into a mesh's vertices and
 * then telling the mesh which part changed. Positions, texture coordinates and colours have
 * separate key lists, so each may have its own timing or be empty. Playing and editing go through
 * the key owner's lists, while saving and printing use the animation's own. The vertex edits
 * mirror changes to the mesh, because a value belongs to a vertex by index alone.
 */
#include "vorn/render/objects/mesh/MeshAnim.h"

#include <type_traits>

#include "vorn/render/objects/mesh/Mesh.h"

namespace Rnd {
namespace {

constexpr int kRevision = 0;

/// Positions and colours are weighed between their keys; texture coordinates move from the earlier key towards the
/// later one. Both give a key's own values at its frame.
template <class Value>
Value Between(const Value& a, const Value& b, float t) {
  if constexpr (std::is_same_v<Value, Vector2>) {
    // The ends are returned as they are, since a + (b - a) can differ from b by a rounding error.
    // Between them, 0.2 and 0.6 at t = 0.25 give 0.3.
    if (t == 0) return a;
    if (t == 1) return b;
    return a + (b - a) * t;
  } else {
    return Blend(a, b, t);
  }
}

template <class Value>
void Animate(Mesh& mesh, Value Mesh::Vert::*field, int what, const Keys<std::vector<Value>>& keys, float frame) {
  const auto at = BracketKeys(keys, frame);
  if (!at) return;
  // A key may hold fewer or more values than the mesh has vertices. Vertices beyond the shortest
  // of the three keep what they have.
  const size_t count = std::min({mesh.Verts().size(), at->prev.value.size(), at->next.value.size()});
  for (size_t index = 0; index < count; ++index) {
    mesh.Verts()[index].*field = Between(at->prev.value[index], at->next.value[index], at->t);
  }
  mesh.Sync(what);
}

}  // namespace

MeshAnim::MeshAnim(const ZuStr& name) : Object(name) {}

MeshAnim::~MeshAnim() { NotifyDeleted(); }

void MeshAnim::Print(Debug& out) const {
  Object::Print(out);
  Animatable::Print(out);
  if (out.DetailLevel() < 1) return;
  out << "[MeshAnim]\nlight:" << mMesh << " keysOwner:" << KeysOwner() << "\nvertPointsKeys:" << mKeys.Own().points;
  out << "\nvertTexsKeys:" << mKeys.Own().texs << "\nvertColorsKeys:" << mKeys.Own().colors << "\n";
}

void MeshAnim::Save(Stream& out) const {
  Animatable::Save(out << kRevision);
  const KeyLists& keys = mKeys.Own();
  out << mMesh << keys.points << keys.texs << keys.colors << KeysOwner();
}

void MeshAnim::Load(Stream& in) {
  if (!ReadRevision(in, kRevision, kClassName)) return;
  Animatable::Load(in);
  KeyLists& keys = mKeys.Own();
  in >> mMesh >> keys.points >> keys.texs >> keys.colors;
  // The owner is set after the lists are read, so that a foreign owner empties them. The other way
  // round they would be filled again.
  SetKeysOwner(ReadObject<MeshAnim>(in));
}

void MeshAnim::Copy(const Object* source, int flags) {
  const auto& from = dynamic_cast<const MeshAnim&>(*source);
  Animatable::Copy(source, flags);
  mMesh = from.mMesh;
  mKeys.Copy(from.mKeys, flags & kCopyShareKeys);
}

void MeshAnim::Replace(Object* from, Object* to) {
  Animatable::Replace(from, to);
  mMesh.Replace(from, to);
  mKeys.Replace(from, to);
}

float MeshAnim::EndFrame() const {
  const KeyLists& keys = mKeys.Played();
  return LastFrame(keys.points, keys.texs, keys.colors);
}

void MeshAnim::UpdateFrame(float frame) {
  if (!mMesh) return;
  Animate(*mMesh, &Mesh::Vert::p, Mesh::kSyncPoints, PointKeys(), frame);
  Animate(*mMesh, &Mesh::Vert::t1, Mesh::kSyncTexs, TexKeys(), frame);
  Animate(*mMesh, &Mesh::Vert::c, Mesh::kSyncColors, ColorKeys(), frame);
}

void MeshAnim::SetMesh(Mesh* mesh) { mMesh = mesh; }

// The visitor must be generic, as the three lists differ in value type. These are the played
// lists, so an edit reaches every animation that shares them.
void MeshAnim::ForEachList(auto visit) {
  visit(PointKeys());
  visit(TexKeys());
  visit(ColorKeys());
}

void MeshAnim::MoveVert(size_t from, size_t to) {
  ForEachList([&](auto& keys) {
    for (auto& key : keys) {
      // Both indices must exist in the key: one with 5 values ignores a move from 7 to 2.
      if (std::max(from, to) < key.value.size()) key.value[to] = key.value[from];
    }
  });
}

void MeshAnim::DupVert(size_t index) {
  ForEachList([&](auto& keys) {
    for (auto& key : keys) {
      // The copy goes to the end, where the mesh appends its new vertex. In a key of 8 values,
      // duplicating 3 puts the copy at 8, which matches a mesh that had 8 vertices.
      if (index < key.value.size()) key.value.push_back(key.value[index]);
    }
  });
}

void MeshAnim::TruncateVerts(size_t count) {
  ForEachList([&](auto& keys) {
    // The minimum keeps a short key from growing: 5 values cut to 8 stay 5.
    for (auto& key : keys) key.value.resize(std::min(key.value.size(), count));
  });
}

void MeshAnim::DropConstantKeys() {
  ForEachList([](auto& keys) {
    // A single key counts as constant and is dropped too. For an empty list the test is true
    // without `front` being called. The values are not written to the mesh here.
    if (std::ranges::all_of(keys, [&](const auto& key) { return key.value == keys.front().value; })) keys.clear();
  });
}

}  // namespace Rnd
