// The constant blocks that the microprogram reads before it draws an object.

#include "host/base/Float.h"
#include "host/gfx/Packet.h"
#include "host/gfx/StandardProgram.h"
#include "vorn/platform/gfx/Ps.h"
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

Quadword Q(const Vector& v) { return Quadword::OfFloats(v.x, v.y, v.z, v.w); }
Quadword Q(const Vector4& v) { return Quadword::OfFloats(v.x, v.y, v.z, v.w); }
Quadword WithW(Vector v, float w) {
  v.w = w;
  return Q(v);
}

/// The unpack code that puts `count` quadwords at `address` of the current half.
Quadword UnpackHeader(vif::Format format, int count, int address) {
  return {{vif::kNop, vif::kNop, vif::kNop, vif::Unpack(format, count, address, {.relative = true})}};
}

Vector ColourScale() {
  const PsMat::State& state = PsMat::GetState();
  const float s = !state.textured || state.doubleColour ? 254.0f : 127.0f;
  return {s, s, s, 128};
}

void WriteMatrix(std::span<Quadword> out, const Matrix& m) {
  for (int row = 0; row < 4; ++row) out[row] = Q(m[row]);
}

void WriteTextureMatrix(std::span<Quadword> out) {
  const Matrix* m = PsMat::GetState().texMatrix;
  out[0] = m ? Q((*m)[0]) : Quadword::OfFloats(1, 0, 0, 0);
  out[1] = m ? Q((*m)[1]) : Quadword::OfFloats(0, 1, 0, 0);
  out[2] = m ? Q((*m)[3]) : Quadword::OfFloats(0, 0, 0, 0);
}

gfx::Prim PrimOf(gfx::PrimType type, bool fog) {
  const PsMat::State& state = PsMat::GetState();
  return {.type = type, .iip = !state.flat, .tme = state.textured, .fge = fog, .abe = state.alphaBlend};
}

Quadword Tag(const gfx::Prim& prim, std::initializer_list<Reg> registers) {
  return gfx::GifTag::Of(gfx::GifMode::Packed, registers, 0, true).WithPrim(prim).Encode();
}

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
  out[0] = Q(mat.Emissive());
  out[1] = Q(mat.Ambient());
  out[2] = Q(mat.Diffuse());
  out[3] = Quadword::OfInts(lighting.vertEmissive, lighting.vertAmbient, lighting.vertDiffuse, lighting.vertAlpha);
}

Vector VectorOf(const Quadword& q) { return {q.Float(0), q.Float(1), q.Float(2), q.Float(3)}; }

}  // namespace

int PsCam::WriteMeshBlock(const Transform& xfm, const Sphere& sphere) {
  const Shared& shared = GetShared();
  const PsMat::State& state = PsMat::GetState();
  const std::span<Quadword> out = Ps::Device().Append(19);
  out[0] = UnpackHeader(vif::Format::V4_32, 18, 0);
  const std::span<Quadword> block = out.subspan(1);
  block[0] = Q(shared.guardScaleInv);
  WriteMatrix(block.subspan(1, 4), ToMatrix(xfm) * shared.worldClip);
  block[5] = Q(ColourScale());
  block[6] = WithW(shared.viewportScreen.scale, PsEnviron::FogScale());
  block[7] = WithW(shared.viewportScreen.offset, PsEnviron::FogOffset());
  WriteTextureMatrix(block.subspan(8, 3));
  const bool fog = PsEnviron::FogOn();
  block[11] = TriangleTag(PrimOf(gfx::PrimType::Triangle, fog), false);
  const gfx::Prim fan = PrimOf(gfx::PrimType::TriangleFan, fog);
  block[12] = Tag(fan, {fan.tme ? Reg::St : Reg::Nop, Reg::Rgbaq, Reg::Xyzf2});
  if (!state.lit || !state.curMat) return program::kUnlit;
  WriteMaterial(block.subspan(14, 4), *state.curMat);
  Vector light, ambient = VectorOf(block[15]), diffuse = VectorOf(block[16]);
  const int entry = PsEnviron::SelectLight(light, ambient, diffuse, xfm, &sphere);
  block[13] = Q(light);
  block[15] = Q(ambient);
  block[16] = Q(diffuse);
  return entry;
}

void PsCam::WriteLineBlock(const Transform& xfm, const Vector4& colour) {
  const Shared& shared = GetShared();
  const std::span<Quadword> out = Ps::Device().Append(9);
  out[0] = UnpackHeader(vif::Format::V4_32, 8, 0);
  WriteMatrix(out.subspan(1, 4), ToMatrix(xfm) * shared.guardWorldClip);
  const gfx::Prim line{.type = gfx::PrimType::Line, .fge = PsEnviron::FogOn(), .aa1 = true};
  out[5] = Tag(line, {Reg::Rgbaq, Reg::Xyzf2, Reg::Xyzf2});
  out[6] = WithW(shared.biasScreen.scale, PsEnviron::FogScale());
  out[7] = WithW(shared.biasScreen.offset, PsEnviron::FogOffset());
  out[8] = Quadword::OfInts(host::ToInt(colour.x * 255), host::ToInt(colour.y * 255), host::ToInt(colour.z * 255),
                            host::ToInt(colour.w * 128));
}

void PsCam::WriteSpriteBlock() {
  const Shared& shared = GetShared();
  const PsMat::State& state = PsMat::GetState();
  const std::span<Quadword> out = Ps::Device().Append(10);
  out[0] = UnpackHeader(vif::Format::V4_32, 9, 0);
  WriteMatrix(out.subspan(1, 4), shared.guardWorldClip);
  out[5] = Q(ColourScale());
  const gfx::Prim sprite{.type = gfx::PrimType::Sprite, .iip = true, .tme = state.textured, .abe = state.alphaBlend};
  const Reg st = state.textured ? Reg::St : Reg::Nop;
  out[6] = Tag(sprite, {st, Reg::Rgbaq, Reg::Xyzf2, st, Reg::Rgbaq, Reg::Xyzf2});
  out[7] = WithW(shared.guardScreen.scale, 0);
  out[8] = WithW(shared.guardScreen.offset, 0);
  out[9] = Q(shared.spriteClipScale);
}

int PsCam::WriteMultiMeshBlock(const PsMultiMesh& multiMesh) {
  const Shared& shared = GetShared();
  const PsMat::State& state = PsMat::GetState();
  const Mesh& mesh = *multiMesh.GetMesh();
  const PsMesh::Batch& batch = PsMesh::FaceBatchesOf(mesh).front();
  const int count = static_cast<int>(batch.vertIndices.size());
  const int triangles = batch.numIndices / 3;
  const std::vector<Mesh::Vert>& verts = mesh.Verts();
  const bool lit = state.lit && state.curMat;
  Ps& ps = Ps::Device();

  const std::span<Quadword> out = ps.Append(17 + 4 * count);
  out[0] = UnpackHeader(vif::Format::V4_32, 16 + 4 * count, 0);
  const std::span<Quadword> block = out.subspan(1);
  WriteMatrix(block.subspan(0, 4), shared.guardWorldClip);
  block[4] = Q(ColourScale());
  block[5] = WithW(shared.guardScreen.scale, 0);
  block[6] = WithW(shared.guardScreen.offset, 0);
  WriteTextureMatrix(block.subspan(7, 3));
  block[10] = TriangleTag(PrimOf(gfx::PrimType::Triangle, false), true);
  if (lit) WriteMaterial(block.subspan(11, 4), *state.curMat);
  block[15] = Quadword::OfInts(count, triangles, lit ? program::kEmissive : program::kUnlit, 4 * count + triangles);
  for (int i = 0; i < count; ++i) PsMesh::WriteVert(block.subspan(16 + 4 * i, 4), verts[batch.vertIndices[i]]);

  const int quadwords = (batch.numIndices + 7) / 8;
  const std::span<Quadword> indices = ps.Append(1 + quadwords);
  indices[0] = UnpackHeader(vif::Format::V3_16, triangles, 16 + 4 * count);
  std::copy_n(batch.indices.begin(), quadwords, indices.begin() + 1);
  return 16 + 4 * count + triangles;
}

}  // namespace Rnd
