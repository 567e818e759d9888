// The constant blocks that the microprogram reads before it draws an object.

#include "host/base/Float.h"
#include "host/gfx/Packet.h"
#include "host/gfx/StandardProgram.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/render/backend/GfxVector.h"
#include "vorn/render/backend/PsCam.h"
#include "vorn/render/backend/PsEnviron.h"
#include "vorn/render/backend/PsMat.h"
#include "vorn/render/backend/PsMesh.h"
#include "vorn/render/backend/PsMultiMesh.h"

namespace Rnd {
namespace {

namespace gfx = host::gfx;
namespace vif = gfx::vif;
namespace program = gfx::program;
using gfx::Matrix;
using gfx::Quadword;
using gfx::Reg;
using gfx::Vector;

/// Where the standard microprogram reads each constant, in quadwords from the start of the half.
namespace triangles {
// Offsets have to leave room for what is written at them: the matrix takes quadwords 1 to 4, the
// texture matrix 8 to 10 and the material 14 to 17, which makes kSize 18.
constexpr int kGuardRatios = 0, kObjectToClip = 1, kColourScale = 5, kScreenScale = 6, kScreenOffset = 7;
constexpr int kTextureMatrix = 8, kTriangleTag = 11, kFanTag = 12, kLight = 13, kMaterial = 14;
constexpr int kAmbient = kMaterial + 1, kDiffuse = kMaterial + 2;
/// The constants up to and including the material's flags; the batch's counts follow them.
constexpr int kSize = 18;
}  // namespace triangles
namespace lines {
constexpr int kObjectToClip = 0, kTag = 4, kScreenScale = 5, kScreenOffset = 6, kColour = 7, kSize = 8;
}
namespace sprites {
constexpr int kWorldToClip = 0, kColourScale = 4, kTag = 5, kScreenScale = 6, kScreenOffset = 7, kClipScale = 8;
constexpr int kSize = 9;
}  // namespace sprites
namespace instances {
constexpr int kWorldToClip = 0, kColourScale = 4, kScreenScale = 5, kScreenOffset = 6, kTextureMatrix = 7, kTag = 10;
constexpr int kMaterial = 11, kCounts = 15, kVerts = 16;
}  // namespace instances
constexpr int kMatrixRows = 4, kTextureMatrixRows = 3, kMaterialQuadwords = 4, kVertQuadwords = 4;
/// Triangle corners go up as 16-bit triples, eight entries a quadword.
constexpr int kCornersPerTriangle = 3, kIndicesPerQuadword = 8;
/// Line colours go up as integers, on the scale that the GS takes for full alpha at 128.
constexpr float kColourFull = 255, kAlphaFull = 128;

Quadword WithW(Vector v, float w) {
  v.w = w;
  return ToQuadword(v);
}

/// The unpack code that puts `count` quadwords at `address` of the current half.
Quadword UnpackHeader(vif::Format format, int count, int address) {
  // The code sits in the fourth word because its data starts right after it, and so on a quadword
  // boundary.
  return {{vif::kNop, vif::kNop, vif::kNop, vif::Unpack(format, count, address, {.relative = true})}};
}

// Takes colours of 0 to 1 to the GS's scale. Texturing treats 128 as one, so a textured colour
// gets half the range unless doubleColour asks for the whole: 0.5 becomes 63.5 textured and 127
// untextured.
Vector ColourScale() {
  const PsMat::State& state = PsMat::GetState();
  const float s = !state.textured || state.doubleColour ? 254.0f : 127.0f;
  return {s, s, s, 128};
}

void WriteMatrix(std::span<Quadword> out, const Matrix& m) {
  for (int row = 0; row < kMatrixRows; ++row) out[row] = ToQuadword(m[row]);
}

// Sends rows 0, 1 and 3, since a texture coordinate has no third part for row 2 to act on. Without
// a matrix the rows form the identity, so the block has the same shape either way.
void WriteTextureMatrix(std::span<Quadword> out) {
  const Matrix* m = PsMat::GetState().texMatrix;
  out[0] = m ? ToQuadword((*m)[0]) : Quadword::OfFloats(1, 0, 0, 0);
  out[1] = m ? ToQuadword((*m)[1]) : Quadword::OfFloats(0, 1, 0, 0);
  out[2] = m ? ToQuadword((*m)[3]) : Quadword::OfFloats(0, 0, 0, 0);
}

gfx::Prim PrimOf(gfx::PrimType type, bool fog) {
  const PsMat::State& state = PsMat::GetState();
  return {.type = type, .iip = !state.flat, .tme = state.textured, .fge = fog, .abe = state.alphaBlend};
}

// In packed mode successive quadwords go to the listed registers in turn, so this list fixes the
// order in which output has to follow the tag.
Quadword Tag(const gfx::Prim& prim, std::initializer_list<Reg> registers) {
  return gfx::GifTag::Of(gfx::GifMode::Packed, registers, 0, true).WithPrim(prim).Encode();
}

// A textured triangle takes nine quadwords, three a corner. Untextured, fillUntextured keeps that
// spacing with Nop in the place of St, as WriteMultiMeshBlock asks; without it the triangle
// shrinks to six, as in WriteMeshBlock.
Quadword TriangleTag(const gfx::Prim& prim, bool fillUntextured) {
  if (prim.tme)
    return Tag(prim,
               {Reg::St, Reg::Rgbaq, Reg::Xyzf2, Reg::St, Reg::Rgbaq, Reg::Xyzf2, Reg::St, Reg::Rgbaq, Reg::Xyzf2});
  if (fillUntextured)
    return Tag(prim,
               {Reg::Nop, Reg::Rgbaq, Reg::Xyzf2, Reg::Nop, Reg::Rgbaq, Reg::Xyzf2, Reg::Nop, Reg::Rgbaq, Reg::Xyzf2});
  return Tag(prim, {Reg::Rgbaq, Reg::Xyzf2, Reg::Rgbaq, Reg::Xyzf2, Reg::Rgbaq, Reg::Xyzf2});
}

void WriteMaterial(std::span<Quadword> out, const Mat& mat) {
  const Mat::Lighting& lighting = mat.GetLighting();
  out[0] = ToQuadword(mat.Emissive());
  out[1] = ToQuadword(mat.Ambient());
  out[2] = ToQuadword(mat.Diffuse());
  out[3] = Quadword::OfInts(lighting.vertEmissive, lighting.vertAmbient, lighting.vertDiffuse, lighting.vertAlpha);
}

Vector VectorOf(const Quadword& q) { return {q.Float(0), q.Float(1), q.Float(2), q.Float(3)}; }

}  // namespace

int PsCam::WriteMeshBlock(const Transform& xfm, const Sphere& sphere) {
  const Shared& shared = GetShared();
  const PsMat::State& state = PsMat::GetState();
  using namespace triangles;
  const std::span<Quadword> out = Ps::Device().Append(1 + kSize);
  out[0] = UnpackHeader(vif::Format::V4_32, kSize, 0);
  const std::span<Quadword> block = out.subspan(1);
  block[kGuardRatios] = ToQuadword(shared.guardScaleInv);
  // worldClip belongs with viewportScreen, and guardWorldClip with guardScreen or biasScreen.
  // Mixing the pairs would leave x and y wrong by the guard scale.
  WriteMatrix(block.subspan(kObjectToClip, kMatrixRows), ToMatrix(xfm) * shared.worldClip);
  block[kColourScale] = ToQuadword(ColourScale());
  // The fourth words carry the fog line, which is w times FogScale plus FogOffset, as
  // TransformVerts computes it.
  block[kScreenScale] = WithW(shared.viewportScreen.scale, PsEnviron::FogScale());
  block[kScreenOffset] = WithW(shared.viewportScreen.offset, PsEnviron::FogOffset());
  WriteTextureMatrix(block.subspan(kTextureMatrix, kTextureMatrixRows));
  const bool fog = PsEnviron::FogOn();
  block[kTriangleTag] = TriangleTag(PrimOf(gfx::PrimType::Triangle, fog), false);
  const gfx::Prim fan = PrimOf(gfx::PrimType::TriangleFan, fog);
  block[kFanTag] = Tag(fan, {fan.tme ? Reg::St : Reg::Nop, Reg::Rgbaq, Reg::Xyzf2});
  // An unlit object stops here: the header has already counted 18 quadwords, but the light and the
  // material are not filled in.
  if (!state.lit || !state.curMat) return program::kUnlit;
  WriteMaterial(block.subspan(kMaterial, kMaterialQuadwords), *state.curMat);
  // The light folds into the material's colours as the environment chooses it for this object.
  Vector light, ambient = VectorOf(block[kAmbient]), diffuse = VectorOf(block[kDiffuse]);
  // WriteMaterial has to run first, because the colours handed in are read back from its
  // quadwords; the results then replace them.
  const int entry = PsEnviron::SelectLight(light, ambient, diffuse, xfm, &sphere);
  block[kLight] = ToQuadword(light);
  block[kAmbient] = ToQuadword(ambient);
  block[kDiffuse] = ToQuadword(diffuse);
  return entry;
}

void PsCam::WriteLineBlock(const Transform& xfm, const Vector4& colour) {
  const Shared& shared = GetShared();
  using namespace lines;
  const std::span<Quadword> out = Ps::Device().Append(1 + kSize);
  out[0] = UnpackHeader(vif::Format::V4_32, kSize, 0);
  const std::span<Quadword> block = out.subspan(1);
  WriteMatrix(block.subspan(kObjectToClip, kMatrixRows), ToMatrix(xfm) * shared.guardWorldClip);
  const gfx::Prim line{.type = gfx::PrimType::Line, .fge = PsEnviron::FogOn(), .aa1 = true};
  // One colour serves both ends, so a line is three quadwords: a colour and two positions.
  block[kTag] = Tag(line, {Reg::Rgbaq, Reg::Xyzf2, Reg::Xyzf2});
  // biasScreen is guardScreen with the depth moved slightly nearer for a rising ZRange, so that a
  // line lies in front of a surface at the same place.
  block[kScreenScale] = WithW(shared.biasScreen.scale, PsEnviron::FogScale());
  block[kScreenOffset] = WithW(shared.biasScreen.offset, PsEnviron::FogOffset());
  // A colour of 1 becomes 255 and an alpha of 1 becomes 128; nothing here clamps, so larger inputs
  // give larger integers.
  block[kColour] = Quadword::OfInts(host::ToInt(colour.x * kColourFull), host::ToInt(colour.y * kColourFull),
                                    host::ToInt(colour.z * kColourFull), host::ToInt(colour.w * kAlphaFull));
}

host::gfx::Quadword* PsCam::WriteSpriteBlock() {
  const Shared& shared = GetShared();
  const PsMat::State& state = PsMat::GetState();
  using namespace sprites;
  const std::span<Quadword> out = Ps::Device().Append(1 + kSize);
  out[0] = UnpackHeader(vif::Format::V4_32, kSize, 0);
  const std::span<Quadword> block = out.subspan(1);
  // Sprite positions are already in the world, so no object transform comes before the clip
  // matrix.
  WriteMatrix(block.subspan(kWorldToClip, kMatrixRows), shared.guardWorldClip);
  block[kColourScale] = ToQuadword(ColourScale());
  const gfx::Prim sprite{.type = gfx::PrimType::Sprite, .iip = true, .tme = state.textured, .abe = state.alphaBlend};
  const Reg st = state.textured ? Reg::St : Reg::Nop;
  block[kTag] = Tag(sprite, {st, Reg::Rgbaq, Reg::Xyzf2, st, Reg::Rgbaq, Reg::Xyzf2});
  block[kScreenScale] = WithW(shared.guardScreen.scale, 0);
  block[kScreenOffset] = WithW(shared.guardScreen.offset, 0);
  block[kClipScale] = ToQuadword(shared.spriteClipScale);
  return block.data() + block.size();
}

int PsCam::WriteMultiMeshBlock(const PsMultiMesh& multiMesh) {
  const Shared& shared = GetShared();
  const PsMat::State& state = PsMat::GetState();
  const Mesh& mesh = *multiMesh.GetMesh();
  // The caller must pass a multimesh whose mesh is set and has at least one face batch, since both
  // are taken for granted here.
  const PsMesh::Batch& batch = PsMesh::FaceBatchesOf(mesh).front();
  const int count = static_cast<int>(batch.vertIndices.size());
  const int triangles = batch.numIndices / kCornersPerTriangle;
  const std::vector<Mesh::Vert>& verts = mesh.Verts();
  const bool lit = state.lit && state.curMat;
  Ps& ps = Ps::Device();

  using namespace instances;
  // Each vertex takes four quadwords after the 16 of constants. With 24 vertices and 60 indices,
  // the 20 triangles start at 112 and the address returned is 132. The last word of kCounts then
  // holds 116, the same address measured from kVerts.
  const int triangleStart = kVerts + kVertQuadwords * count;
  const std::span<Quadword> out = ps.Append(1 + triangleStart);
  out[0] = UnpackHeader(vif::Format::V4_32, triangleStart, 0);
  const std::span<Quadword> block = out.subspan(1);
  WriteMatrix(block.subspan(kWorldToClip, kMatrixRows), shared.guardWorldClip);
  block[kColourScale] = ToQuadword(ColourScale());
  block[kScreenScale] = WithW(shared.guardScreen.scale, 0);
  block[kScreenOffset] = WithW(shared.guardScreen.offset, 0);
  WriteTextureMatrix(block.subspan(kTextureMatrix, kTextureMatrixRows));
  block[kTag] = TriangleTag(PrimOf(gfx::PrimType::Triangle, false), true);
  if (lit) WriteMaterial(block.subspan(kMaterial, kMaterialQuadwords), *state.curMat);
  // The last says where each packet of transforms has its count: just after the triangles.
  block[kCounts] = Quadword::OfInts(count, triangles, lit ? program::kEmissive : program::kUnlit,
                                    kVertQuadwords * count + triangles);
  // Vertices are gathered in batch order, so the mesh's own numbering does not survive in the
  // block.
  for (int i = 0; i < count; ++i) {
    PsMesh::WriteVert(block.subspan(kVerts + kVertQuadwords * i, kVertQuadwords), verts[batch.vertIndices[i]]);
  }

  // Rounds up to whole quadwords: 60 indices take (60 + 7) / 8 = 8, with four slots to spare.
  const int quadwords = (batch.numIndices + kIndicesPerQuadword - 1) / kIndicesPerQuadword;
  const std::span<Quadword> indices = ps.Append(1 + quadwords);
  // V3_16 widens each packed triple to a quadword of its own, so the count is in triangles, not in
  // the quadwords copied.
  indices[0] = UnpackHeader(vif::Format::V3_16, triangles, triangleStart);
  std::copy_n(batch.indices.begin(), quadwords, indices.begin() + 1);
  return triangleStart + triangles;
}

}  // namespace Rnd
