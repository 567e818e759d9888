/*
 * Plays keyed colours, alpha, textures and texture transforms into a material, and edits, copies
 * and stores those keys. Playback and editing work on the played lists, which are those of the
 * keys' owner, while saving, loading and printing work on the animation's own lists. Texture keys
 * are kept in frame order by the stage's edit methods, and each key's reference is held by the
 * animation that its stage names. A load therefore settles a stage's holder before its textures,
 * and the keys' owner last of all.
 */
#include "vorn/render/objects/material/MatAnim.h"

#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/Tex.h"

namespace Rnd {
namespace {

// Revision 0 has only texture keys in its stages, 1 adds the transform keys, and 2 adds the
// texture frames and the colour lists. Anything new in `Save` needs a higher number and a branch
// in `Load`.
constexpr int kRevision = 2;

// Stable, so keys on the same frame keep their order: one added at frame 5 lands behind one that
// is there already.
void SortByFrame(std::vector<MatAnim::TexKey>& keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
}

// Does not sort, so callers append in frame order or sort afterwards. `stage.matAnim` must be
// right beforehand, as it becomes the holder of the reference.
void AppendTexKey(MatAnim::Stage& stage, Tex* tex, float frame) {
  stage.texKeys.push_back({{stage.matAnim, tex}, frame});
}

/// Before revision 2 the textures stood at frames 0, 1, 2 and so on.
void LoadTexKeys(Stream& in, MatAnim::Stage& stage, bool withFrames) {
  stage.texKeys.clear();
  for (int index = 0, count = ReadCount(in); index < count; ++index) {
    // Read in a statement of its own because the texture precedes its frame in the stream, and C++
    // does not fix the order in which arguments are evaluated.
    Tex* tex = ReadObject<Tex>(in);
    AppendTexKey(stage, tex, withFrames ? ReadValue<float>(in) : static_cast<float>(index));
  }
}

void LoadStage(Stream& in, int revision, MatAnim::Stage& stage) {
  // The texture keys moved from before the transform keys to behind them in revision 2, hence the
  // two calls, of which one runs.
  if (revision < 2) LoadTexKeys(in, stage, false);
  if (revision >= 1) in >> stage.transKeys >> stage.scaleKeys >> stage.rotKeys;
  if (revision >= 2) LoadTexKeys(in, stage, true);
}

// A list that yields no value leaves its part of the material's stage as it was.
void AnimateStage(const MatAnim::Stage& keys, float frame, Mat::Stage& stage) {
  if (const auto pos = ValueAt(keys.transKeys, frame)) stage.xfm.pos = *pos;
  if (const auto angles = ValueAt(keys.rotKeys, frame)) stage.xfm.rot = Matrix3::FromEuler(*angles);
  // Has to follow the rotation, which replaces the whole matrix and would wipe out a scale applied
  // earlier.
  if (const auto scale = ValueAt(keys.scaleKeys, frame)) stage.xfm.rot = ScaleMatrixRows(*scale, stage.xfm.rot);
  if (const auto at = BracketKeys(keys.texKeys, frame)) stage.SetTex(at->prev.value);
}

}  // namespace

void MatAnim::Stage::AddTexKey(Tex* tex, float frame) {
  AppendTexKey(*this, tex, frame);
  SortByFrame(texKeys);
}

void MatAnim::Stage::RemoveTexKey(int index) { texKeys.erase(texKeys.begin() + index); }

// The sort can move the key, so `index` may name another one afterwards: with keys at 0, 10 and
// 20, moving index 0 to frame 15 makes it index 1.
void MatAnim::Stage::SetTexKeyFrame(int index, float frame) {
  texKeys[index].frame = frame;
  SortByFrame(texKeys);
}

MatAnim::MatAnim(const ZuStr& name) : Object(name) {}

MatAnim::~MatAnim() {
  mMat = nullptr;
  mKeys.SetOwner(this);
  // The textures of the own keys are let go with the keys, after the users of those keys have taken their copy.
  NotifyDeleted();
}

void MatAnim::Print(Debug& out) const {
  Object::Print(out);
  Animatable::Print(out);
  if (out.DetailLevel() < 1) return;
  const KeyLists& keys = mKeys.Own();
  PrintList(out << "[MatAnim]\nmat:" << mMat << " stages:", keys.stages, [&](const Stage& stage) {
    out << " transKeys:" << stage.transKeys << " scaleKeys:" << stage.scaleKeys << " rotKeys:" << stage.rotKeys;
    out << " texKeys:" << stage.texKeys << " matAnim:" << stage.matAnim;
  });
  const ColorLists& colors = keys.colors;
  out << "\nkeysOwner:" << KeysOwner() << " diffuseKeys:" << colors.diffuse << "\nambientKeys" << colors.ambient;
  out << "\nemissiveKeys: " << colors.emissive << "\nspecularKeys:" << colors.specular;
  out << "\nalphaKeys:" << colors.alpha << "\n";
}

void MatAnim::Save(Stream& out) const {
  Animatable::Save(out << kRevision);
  const KeyLists& keys = mKeys.Own();
  WriteCount(out << mMat, keys.stages.size());
  for (const Stage& stage : keys.stages) out << stage.transKeys << stage.scaleKeys << stage.rotKeys << stage.texKeys;
  const ColorLists& colors = keys.colors;
  out << KeysOwner() << colors.diffuse << colors.ambient << colors.emissive << colors.specular << colors.alpha;
}

void MatAnim::Load(Stream& in) {
  const auto revision = ReadUnsignedRevision(in, kRevision, kClassName);
  if (!revision) return;
  Animatable::Load(in);
  in >> mMat;
  KeyLists& keys = mKeys.Own();
  // A stage that is there already keeps the keys that an older record does not carry.
  const int count = ReadCount(in, sizeof(int32_t));
  while (std::ssize(keys.stages) > count) keys.stages.pop_back();
  while (std::ssize(keys.stages) < count) keys.stages.emplace_back(this);
  for (Stage& stage : keys.stages) {
    // Set before the keys are read, since `AppendTexKey` gives the new references this holder.
    stage.matAnim = this;
    LoadStage(in, *revision, stage);
  }
  // The owner lies between the stages and the colours in the record, but is applied only after
  // both are read: another owner empties the own lists, and colours read later would fill them
  // again.
  MatAnim* owner = ReadObject<MatAnim>(in);
  ColorLists& colors = keys.colors;
  if (*revision >= 2) in >> colors.diffuse >> colors.ambient >> colors.emissive >> colors.specular >> colors.alpha;
  SetKeysOwner(owner);
}

void MatAnim::Copy(const Object* source, int flags) {
  const auto& from = dynamic_cast<const MatAnim&>(*source);
  Animatable::Copy(source, flags);
  mMat = from.mMat;
  mKeys.Copy(from.mKeys, flags & kCopyShareKeys);
}

// Each texture key is made anew instead of being copied with its stage, so that its reference
// belongs to `holder` and not to the source's animation.
void MatAnim::KeyLists::Adopt(const KeyLists& source, MatAnim* holder) {
  std::vector<Stage> copies;
  for (const Stage& from : source.stages) {
    Stage& stage = copies.emplace_back(holder);
    stage.transKeys = from.transKeys;
    stage.scaleKeys = from.scaleKeys;
    stage.rotKeys = from.rotKeys;
    for (const TexKey& key : from.texKeys) AppendTexKey(stage, key.value, key.frame);
  }
  stages = std::move(copies);
  colors = source.colors;
}

void MatAnim::Replace(Object* from, Object* to) {
  Animatable::Replace(from, to);
  mMat.Replace(from, to);
  mKeys.Replace(from, to);
  for (Stage& stage : mKeys.Own().stages) {
    for (TexKey& key : stage.texKeys) key.value.Replace(from, to);
    // A key left without a texture is dropped, and the texture of the key before it then holds
    // until the next one. This also removes keys that had no texture before the call.
    std::erase_if(stage.texKeys, [](const TexKey& key) { return !key.value; });
  }
}

float MatAnim::EndFrame() const {
  const ColorLists& colors = mKeys.Played().colors;
  // Starting from 0 gives an animation without keys, or with negative frames only, an end of 0.
  float end = std::max(0.0f, LastFrame(colors.diffuse, colors.ambient, colors.emissive, colors.specular, colors.alpha));
  for (const Stage& stage : mKeys.Played().stages) {
    end = std::max(end, LastFrame(stage.transKeys, stage.scaleKeys, stage.rotKeys, stage.texKeys));
  }
  return end;
}

void MatAnim::UpdateFrame(float frame) {
  if (!mMat) return;
  // Stages are paired by index and the surplus on either side is ignored: three keyed stages on a
  // material with two animate just the first two.
  for (size_t index = 0; index < std::min(Stages().size(), mMat->Stages().size()); ++index) {
    AnimateStage(Stages()[index], frame, mMat->Stages()[index]);
  }
  if (const auto color = ValueAt(DiffuseKeys(), frame)) mMat->SetDiffuse(*color);
  if (const auto color = ValueAt(AmbientKeys(), frame)) mMat->SetAmbient(*color);
  if (const auto color = ValueAt(EmissiveKeys(), frame)) mMat->SetEmissive(*color);
  if (const auto color = ValueAt(SpecularKeys(), frame)) mMat->SetSpecular(*color, 0);
  if (const auto alpha = ValueAt(AlphaKeys(), frame)) mMat->SetAlpha(*alpha);
}

void MatAnim::SetMat(Mat* mat) { mMat = mat; }

// Changes the played lists, so with a shared owner it resizes that owner's stages, and new ones
// name the owner as their holder. A negative count empties the list.
void MatAnim::SetNumStages(int count) {
  std::vector<Stage>& stages = Stages();
  while (std::ssize(stages) > std::max(count, 0)) stages.pop_back();
  while (std::ssize(stages) < count) stages.emplace_back(KeysOwner());
}

}  // namespace Rnd
