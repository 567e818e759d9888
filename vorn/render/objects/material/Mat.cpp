/*
 * Stores a material, that is a list of texture stages plus colours, lighting switches and cull
 * mode, and reads every file layout from revision 0 to the present one. Load sizes the stage list,
 * has LoadStage fill each stage, and turns old blend numbers into present blends through two
 * tables. Save writes the newest layout only, so a new field needs a higher kRevision and a
 * matching test in Load. Load and Copy write into the stages directly and therefore finish with
 * SyncStages, which reports each stage as changed.
 */
#include "vorn/render/objects/material/Mat.h"

#include "vorn/core/Console.h"
#include "vorn/render/objects/EnumNames.h"
#include "vorn/render/objects/material/Tex.h"

namespace Rnd {
namespace {

using enum Mat::Blend;

constexpr int kRevision = 7;

// Names are picked by the number of the enum value, so the order here must follow the enum.
constexpr const char* kBlendNames[] = {
    "Dest",   "Src",         "Add",       "Multiply",     "Multiply2",      "SrcAlpha",      "SrcAlphaAdd",
    "SrcAdd", "InvSrcAlpha", "DestAlpha", "InvDestAlpha", "SrcAlphaOpaque", "SrcAlphaCutout"};
constexpr const char* kCullNames[] = {"CW", "CCW", "NoCull"};
constexpr const char* kTexGenNames[] = {"Fixed", "Sphere", "Planar", "OrthoCube", "LocalCube"};
constexpr const char* kTexWrapNames[] = {"Clamp", "Repeat", "Mirror"};

/// Before revision 3 a blend was a source factor and a destination factor.
constexpr struct {
  int source, destination;
  Mat::Blend blend;
} kOldBlends[] = {{0, 1, Dest},        {1, 0, Src},       {1, 1, Add},         {6, 0, Multiply},
                  {6, 2, Multiply2},   {4, 5, SrcAlpha},  {4, 1, SrcAlphaAdd}, {2, 1, SrcAdd},
                  {5, 4, InvSrcAlpha}, {8, 9, DestAlpha}, {9, 8, InvDestAlpha}};
// The number in the file is the position in this table: 2 gives Multiply and 4 gives DestAlpha.
constexpr Mat::Blend kOldStageBlends[] = {Dest, Src, Multiply, Add, DestAlpha, SrcAlpha, InvDestAlpha};

void LoadOldBlend(Stream& in, Mat::Blend& blend) {
  // Separate initialisers run from left to right, so the source is sure to be read first; as two
  // arguments of one call the order would be open.
  const int source = ReadValue<int32_t>(in), destination = ReadValue<int32_t>(in);
  for (const auto& old : kOldBlends) {
    // The pair 4, 5 gives SrcAlpha. A pair that is not in the table leaves the blend as it was.
    if (old.source == source && old.destination == destination) blend = old.blend;
  }
}

void LoadStage(Stream& in, int revision, Mat::Stage& stage) {
  if (revision >= 3) {
    in >> stage.blend;
  } else {
    // Read as unsigned, so a negative number turns into a huge one and fails the same bounds test.
    // The stage then keeps the blend it had.
    if (const auto old = ReadValue<uint32_t>(in); old < std::size(kOldStageBlends)) stage.blend = kOldStageBlends[old];
    // This value has no use any more, but it must be read to bring the stream to the next field.
    // The same goes for the string of revision 0 below.
    ReadValue<int32_t>(in);
  }
  in >> stage.coordIndex >> stage.genMode >> stage.xfm >> stage.useXfm >> stage.wrap;
  if (revision == 0) ReadValue<ZuStr>(in);
  in >> stage.tex;
}

// Grows through AddStage because a stage is constructed with a pointer to its material. Stages
// within the new count are kept, not made afresh.
void Resize(Mat& mat, size_t count) {
  while (mat.Stages().size() > count) mat.Stages().pop_back();
  while (mat.Stages().size() < count) mat.AddStage();
}

}  // namespace

void Mat::Stage::SetTex(Tex* texture) { tex = texture; }

Mat::Mat(const ZuStr& name) : Object(name) {}

Mat::~Mat() { NotifyDeleted(); }

void Mat::Print(Debug& out) const {
  Object::Print(out);
  if (out.DetailLevel() < 1) return;
  PrintList(out << "[Mat]\nstages:", mStages, [&](const Stage& stage) {
    out << "\n\tblend:" << NameIn(kBlendNames, stage.blend) << " coordIndex:" << stage.coordIndex;
    out << " genMode:" << NameIn(kTexGenNames, stage.genMode) << " xfm:" << stage.xfm << "useXfm:" << stage.useXfm;
    out << " wrap:" << NameIn(kTexWrapNames, stage.wrap) << " mat:" << this << " tex:" << stage.tex;
  });
  out << "\nblend:" << NameIn(kBlendNames, mBlend) << " enable:" << mLighting.enable;
  out << "\nambient:" << AsColor{mAmbient} << "diffuse:" << AsColor{mDiffuse};
  out << "\nspecular:" << AsColor{mSpecular} << " emissive:" << AsColor{mEmissive};
  out << "\nvertAmbient:" << mLighting.vertAmbient << " vertDiffuse:" << mLighting.vertDiffuse
      << " vertSpecular:" << mLighting.vertSpecular;
  out << "\nvertEmissive:" << mLighting.vertEmissive << " vertAlpha:" << mLighting.vertAlpha;
  out << "\ncull:" << NameIn(kCullNames, mCull) << " multiPass:" << mMultiPass << " normalize:" << mLighting.normalize;
  out << " flat:" << mFlat << "\n";
}

void Mat::Save(Stream& out) const {
  WriteCount(out << kRevision, mStages.size());
  for (const Stage& stage : mStages) {
    // LoadStage reads these in the same order, so the two have to change together.
    out << stage.blend << stage.coordIndex << stage.genMode << stage.xfm << stage.useXfm << stage.wrap << stage.tex;
  }
  out << mBlend << mAmbient << mDiffuse << mSpecular << mEmissive;
  out << mLighting.enable << mLighting.vertAmbient << mLighting.vertDiffuse << mLighting.vertSpecular;
  out << mLighting.vertEmissive << mLighting.vertAlpha << mCull << mMultiPass << mLighting.normalize << mFlat;
}

void Mat::Load(Stream& in) {
  const auto revision = ReadUnsignedRevision(in, kRevision, kClassName);
  if (!revision) return;
  Resize(*this, ReadCount(in, sizeof(Transform)));
  for (Stage& stage : mStages) LoadStage(in, *revision, stage);
  if (*revision >= 3) {
    in >> mBlend;
  } else {
    LoadOldBlend(in, mBlend);
  }
  in >> mAmbient >> mDiffuse >> mSpecular >> mEmissive;
  // Up to revision 5 these two values followed the colours, and they override the fourth
  // components that were just read with them.
  if (*revision <= 5) in >> mSpecular.w >> mDiffuse.w;
  in >> mLighting.enable >> mLighting.vertAmbient >> mLighting.vertDiffuse >> mLighting.vertSpecular;
  in >> mLighting.vertEmissive >> mLighting.vertAlpha >> mCull;
  // Revisions 2 to 6 hold a bool, where true becomes 1, and later ones a 32-bit number. Reading
  // the wrong width would shift every field after it.
  if (*revision >= 2) mMultiPass = *revision >= 7 ? ReadValue<int32_t>(in) : ReadValue<bool>(in);
  if (*revision >= 4) in >> mLighting.normalize;
  if (*revision >= 5) in >> mFlat;
  // Waits until all fields are in, so that no stage is reported while the material is half loaded.
  SyncStages();
}

void Mat::Copy(const Object* source, int) {
  const auto& from = dynamic_cast<const Mat&>(*source);
  // The copy below writes over existing elements, so the list must have its full size first.
  Resize(*this, from.mStages.size());
  std::copy(from.mStages.begin(), from.mStages.end(), mStages.begin());
  mBlend = from.mBlend;
  mEmissive = from.mEmissive;
  mAmbient = from.mAmbient;
  mDiffuse = from.mDiffuse;
  mSpecular = from.mSpecular;
  mLighting = from.mLighting;
  mCull = from.mCull;
  SyncStages();
}

void Mat::Replace(Object* from, Object* to) {
  // Goes through every stage, as several may use the same texture.
  for (Stage& stage : mStages) stage.tex.Replace(from, to);
}

Mat::Stage& Mat::GetStage(int index) {
  // With two stages, 0 and 1 are valid and 2 is fatal. The signed size lets a negative index be
  // compared as it is.
  if (index < 0 || index >= std::ssize(mStages)) Fatal("Material %s has no stage %d\n", Name().c_str(), index);
  return mStages[index];
}

Mat::Stage& Mat::AddStage() { return mStages.emplace_back(this); }

void Mat::RemoveStage(int index) {
  // An index out of range is ignored here, whereas GetStage treats it as fatal. Later stages move
  // down, so after removing stage 0 the former stage 1 answers to 0.
  if (index >= 0 && index < std::ssize(mStages)) mStages.erase(mStages.begin() + index);
}

void Mat::SyncStages() {
  for (int index = 0; index < std::ssize(mStages); ++index) StageChanged(index);
}

}  // namespace Rnd
