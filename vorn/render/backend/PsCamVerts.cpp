// The vertex work of drawing without a frame: transforming, lighting and projecting on the main processor, and
// cutting triangles at the near plane and the window.

#include <algorithm>
#include <cmath>

#include "host/base/Float.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/render/backend/GfxVector.h"
#include "vorn/render/backend/PsCam.h"
#include "vorn/render/backend/PsEnviron.h"
#include "vorn/render/backend/PsMat.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/objects/particles/ParticleSys.h"

namespace Rnd {
namespace {

namespace gfx = host::gfx;
using gfx::Matrix;
using gfx::Quadword;
using gfx::Vector;
using host::Divide;
using host::ToInt;

// TransformVerts calls DrawCallback after this many vertices: 1000 vertices call it twice, before
// the 401st and the 801st.
constexpr int kChunk = 400;
constexpr float kMaxFog = 255;
constexpr float kTrailAlpha = 0.1f;

// A comparison yields 0 or 1, and multiplying turns it into its flag without a branch. The tests
// are strict, so a point exactly on a plane counts as inside.
int ClipFlags(const Vector& q) {
  int flags = 0;
  flags |= (q.x > q.w) * PsCam::kRightOfW | (q.x < -q.w) * PsCam::kLeftOfW;
  flags |= (q.y > q.w) * PsCam::kBelowW | (q.y < -q.w) * PsCam::kAboveW;
  flags |= (q.z > q.w) * PsCam::kBeyondFar | (q.z < -q.w) * PsCam::kBeforeNear;
  return flags;
}

Vector ColourScale() {
  const PsMat::State& state = PsMat::GetState();
  const float s = !state.textured || state.doubleColour ? 255.0f : 128.0f;
  return {s, s, s, 128};
}

Quadword Colour(const Vector& colour, const Vector& scale) {
  const Vector c = colour * scale;
  return Quadword::OfInts(ToInt(c.x), ToInt(c.y), ToInt(c.z), ToInt(c.w));
}

// With sixteen steps a pixel, window position 2048.5 becomes 32776. The clipping code below reads
// these integers back, so its arithmetic has to use the same scale.
Quadword Sixteenths(float x, float y, float z, float f) {
  const float s = gfx::kSubpixels;
  return Quadword::OfInts(ToInt(x * s), ToInt(y * s), ToInt(z * s), ToInt(f * s));
}

/// Texture coordinates by the stage's generation mode, before the texture matrix.
struct TexGen {
  bool sphere = false;
  Vector3 eye;
  Matrix3 rot;
  const Matrix* matrix = nullptr;

  explicit TexGen(const Transform& xfm) {
    const PsMat::State& state = PsMat::GetState();
    matrix = state.texMatrix;
    sphere = state.genMode == Mat::TexGen::Sphere;
    if (!sphere) return;
    const Cam* cam = Cam::Current();
    // Points from the scene back towards the camera, row 1 being its forward axis; without a
    // current camera, it is the direction an unturned camera would give.
    eye = cam ? -cam->WorldXfm().rot.row1 : Vector3{0, -1, 0};
    rot = xfm.rot;
    if (state.sphereXfm) {
      // A rotation's transpose is its inverse, so this takes the eye and the normals into the
      // frame of sphereXfm.
      const Matrix3 turn = state.sphereXfm->rot.Transposed();
      eye = eye * turn;
      rot = rot * turn;
    }
  }

  Vector2 At(const Mesh::Vert& vert) const {
    Vector2 uv = vert.t1;
    if (sphere) {
      const Vector3 m = vert.n * rot;
      Vector3 r = m * Dot(eye, m) - eye;
      r.y -= 1;
      const float length = Length(r);
      uv = {Divide(r.x, length), Divide(r.z, length)};
    }
    // Applies in either mode, after generation. Rows 0, 1 and 3 are used, the same three that
    // WriteTextureMatrix sends up.
    if (matrix) {
      const Matrix& t = *matrix;
      uv = {uv.x * t[0].x + uv.y * t[1].x + t[3].x, uv.x * t[0].y + uv.y * t[1].y + t[3].y};
    }
    return uv;
  }
};

/// The colour of a lit vertex from the material, the scene's ambient and the lights that reach the object.
struct Shader {
  bool lit = false;
  Mat::Lighting flags;
  Vector emissive, ambient, diffuse, sceneAmbient;
  PsEnviron::LightRecords lights;

  // Starts from the emissive colour, adds the scene's ambient and then the lights, and clamps at
  // the end so that Colour stays within its scale. Unlit, the vertex colour goes through as it is,
  // unclamped.
  Vector At(const Mesh::Vert& vert) const {
    const Vector c = ToGfx(vert.c);
    if (!lit) return c;
    const Vector a = flags.vertAmbient ? c : ambient;
    const Vector d = flags.vertDiffuse ? Vector{c.x, c.y, c.z, diffuse.w} : diffuse;
    Vector k = flags.vertEmissive ? c : emissive;
    k.w = flags.vertAlpha ? c.w : diffuse.w;
    const Vector normal = ToGfx(vert.n, 0), position = ToGfx(vert.p, 1);
    const auto add = [&](const Vector& term) { k = {k.x + term.x, k.y + term.y, k.z + term.z, k.w}; };
    add(sceneAmbient * a);
    for (const PsEnviron::DirLightRecord& light : lights.directional) {
      const float f = std::max(gfx::Dot(normal, light.localDirection), 0.0f);
      add(light.diffuse * d * f + light.ambient * a);
    }
    for (const PsEnviron::PointLightRecord& light : lights.point) {
      if (light.outOfReach) continue;
      const Vector toLight = light.localPosition - position;
      const float distance = std::sqrt(gfx::Dot(toLight, toLight));
      const float f = std::max(gfx::Dot(normal, gfx::Normalised(toLight)), 0.0f);
      // Light falls off in a straight line to zero at the range kept in localPosition.w: at
      // distance 25 of a range of 100, three quarters remain, for the ambient part as well.
      const float reach = std::max(1 - Divide(distance, light.localPosition.w), 0.0f);
      add(light.diffuse * d * (f * reach) + light.ambient * a * reach);
    }
    const auto unit = [](float value) { return std::clamp(host::Finite(value), 0.0f, 1.0f); };
    return {unit(k.x), unit(k.y), unit(k.z), unit(k.w)};
  }
};

}  // namespace

// Writes record i from vertex i, so out needs at least as many records as there are vertices. The
// matrices, fog, lights and colours come from the shared camera, environment and material state,
// so those have to be set up first.
void PsCam::TransformVerts(std::span<XformedVert> out, const Transform& xfm, std::span<const Mesh::Vert> verts,
                           bool writeClipFlags, const Sphere* sphere) {
  if (verts.empty()) return;
  PsFrameStats& stats = Ps::Device().FrameStats();
  stats.verts += static_cast<int>(verts.size());
  const Shared& shared = GetShared();
  const PsMat::State& state = PsMat::GetState();
  const Vector scale = ColourScale();
  const Matrix toClip = ToMatrix(xfm) * shared.guardWorldClip;
  const Screen& screen = shared.guardScreen;
  const float fogScale = PsEnviron::FogScale(), fogOffset = PsEnviron::FogOffset();
  const bool fogOn = PsEnviron::FogOn();

  Shader shader;
  if (state.lit && state.curMat) {
    const int reaching = PsEnviron::TransformLights(shader.lights, xfm, sphere);
    stats.litVerts += static_cast<int>(verts.size()) * reaching;
    shader.lit = true;
    shader.flags = state.curMat->GetLighting();
    shader.emissive = ToGfx(state.curMat->Emissive());
    shader.ambient = ToGfx(state.curMat->Ambient());
    shader.diffuse = ToGfx(state.curMat->Diffuse());
    shader.sceneAmbient = ToGfx(PsEnviron::CurrentAmbient());
  }
  const TexGen texGen(xfm);

  for (size_t i = 0; i < verts.size(); ++i) {
    if (i > 0 && i % kChunk == 0) DrawCallback();
    const Mesh::Vert& vert = verts[i];
    const Vector2 uv = texGen.At(vert);
    const Vector q = ToGfx(vert.p, 1) * toClip;
    const float inverse = Divide(1, q.w);
    XformedVert& record = out[i];
    // S and T are stored times Q because the GS divides by Q at each pixel, which keeps textures
    // straight in perspective. Q also keeps 1 / w, which RetexVerts and NearIntersection read
    // back.
    record.st = Quadword::OfFloats(uv.x * inverse, uv.y * inverse, inverse, 0);
    record.rgba = Colour(shader.At(vert), scale);
    float fog = q.w * fogScale + fogOffset;
    if (fogOn) fog = std::clamp(host::Finite(fog), 0.0f, kMaxFog);
    record.xyzf =
        Sixteenths(q.x * inverse * screen.scale.x + screen.offset.x, q.y * inverse * screen.scale.y + screen.offset.y,
                   q.z * inverse * screen.scale.z + screen.offset.z, fog);
    // Comes after st is assigned, as the flags share its fourth word.
    record.SetFlags(writeClipFlags ? ClipFlags(q) : 0);
  }
}

// Renews S and T alone in records that TransformVerts filled from the same vertices; position,
// colour and flags stay. Without a texture matrix it leaves the records untouched.
void PsCam::RetexVerts(std::span<XformedVert> out, std::span<const Mesh::Vert> verts, const Transform& xfm) {
  const PsMat::State& state = PsMat::GetState();
  if (!state.texMatrix || verts.empty()) return;
  Ps::Device().FrameStats().verts += static_cast<int>(verts.size());
  const TexGen texGen(xfm);
  for (size_t i = 0; i < verts.size(); ++i) {
    const Vector2 uv = texGen.At(verts[i]);
    const float q = out[i].st.Float(2);
    out[i].st.word[0] = std::bit_cast<uint32_t>(uv.x * q);
    out[i].st.word[1] = std::bit_cast<uint32_t>(uv.y * q);
  }
}

int PsCam::TransformParticles(std::span<XformedVert> out, int mode, const Particle* first, int trail) {
  if (!first) return 0;
  const Shared& shared = GetShared();
  const Vector scale = ColourScale();
  const Screen& screen = shared.guardScreen;
  int written = 0;
  struct Projected {
    float inverse, x, y;
  };
  // Particle positions are already in the world, so there is no object matrix. The position is
  // returned unrounded as well, for sprites to build on.
  const auto project = [&](const Vector3& position, Vector colour, XformedVert& record) {
    const Vector q = ToGfx(position, 1) * shared.guardWorldClip;
    const float inverse = Divide(1, q.w);
    const float x = q.x * inverse * screen.scale.x + screen.offset.x;
    const float y = q.y * inverse * screen.scale.y + screen.offset.y;
    record.rgba = Colour(colour, scale);
    record.st = Quadword::OfFloats(0, 0, inverse, 0);
    record.SetFlags(ClipFlags(q));
    record.xyzf = Sixteenths(x, y, q.z * inverse * screen.scale.z + screen.offset.z, 0);
    return Projected{inverse, x, y};
  };
  // Reserves two records for a particle whatever the mode, so five records hold two sprites or
  // four points and the fifth stays unused.
  for (const Particle* particle = first; particle && written + 2 <= std::ssize(out); particle = particle->next) {
    XformedVert head;
    const Projected centre = project(particle->pos, ToGfx(particle->col), head);
    if (head.Flags() & kVuClipFlags) continue;
    if (mode == static_cast<int>(ParticleSys::Mode::Sprite)) {
      // The corners are placed from the unrounded centre, so a sprite stays symmetric about it.
      const float inverse = centre.inverse, half = particle->size * 0.5f;
      // Half the size in world units becomes half the size in pixels: spritePixelScale gives
      // pixels a unit at w = 1, and dividing by w shrinks it with distance.
      const float hx = shared.spritePixelScale.x * inverse * half, hy = shared.spritePixelScale.y * inverse * half;
      const float s = gfx::kSubpixels;
      const float x = centre.x, y = centre.y;
      XformedVert corner = head;
      corner.st = Quadword::OfFloats(0, 0, 0, 0);
      corner.xyzf.word[0] = static_cast<uint32_t>(ToInt((x - hx) * s));
      corner.xyzf.word[1] = static_cast<uint32_t>(ToInt((y - hy) * s));
      out[written++] = corner;
      corner.st = Quadword::OfFloats(inverse, inverse, inverse, 0);
      corner.xyzf.word[0] = static_cast<uint32_t>(ToInt((x + hx) * s));
      corner.xyzf.word[1] = static_cast<uint32_t>(ToInt((y + hy) * s));
      out[written++] = corner;
    } else if (mode == static_cast<int>(ParticleSys::Mode::Line)) {
      XformedVert tail;
      Vector colour = ToGfx(particle->col);
      colour.w *= kTrailAlpha;
      project(trail >= 1 ? particle->prevPos : particle->pos, colour, tail);
      // A streak needs both ends inside; the head is written only after the tail has passed, so
      // records stay in pairs.
      if (tail.Flags() & kVuClipFlags) continue;
      out[written++] = head;
      out[written++] = tail;
    } else {
      out[written++] = head;
    }
  }
  Ps::Device().FrameStats().verts += written;
  return written;
}

namespace {

int WindowOutcodes(const XformedVert& record, const std::array<int32_t, 4>& window) {
  const int32_t x = record.xyzf.Int(0), y = record.xyzf.Int(1);
  return (x < window[0]) * PsCam::kLeftOfWindow | (x > window[1]) * PsCam::kRightOfWindow |
         (y < window[2]) * PsCam::kAboveWindow | (y > window[3]) * PsCam::kBelowWindow;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }
uint32_t LerpInt(const Quadword& a, const Quadword& b, int field, float t) {
  return static_cast<uint32_t>(ToInt(Lerp(static_cast<float>(a.Int(field)), static_cast<float>(b.Int(field)), t)));
}

// Works back from the finished records, as they no longer hold clip coordinates: 1 / Q gives w,
// and undoing the screen scale and offset gives clip x and y. The crossing is then found along w,
// which is linear in clip space.
XformedVert NearIntersection(const XformedVert& a, const XformedVert& b, const PsCam::Shared& shared) {
  const PsCam::Screen& screen = shared.guardScreen;
  const float s16 = gfx::kSubpixels;
  const float wA = Divide(1, a.st.Float(2)), wB = Divide(1, b.st.Float(2));
  const auto clipX = [&](const XformedVert& v, float w) {
    return Divide(static_cast<float>(v.xyzf.Int(0)) / s16 - screen.offset.x, screen.scale.x) * w;
  };
  const auto clipY = [&](const XformedVert& v, float w) {
    return Divide(static_cast<float>(v.xyzf.Int(1)) / s16 - screen.offset.y, screen.scale.y) * w;
  };
  const float nearClip = shared.nearClip;
  const float t = Divide(nearClip - wA, wB - wA);
  const float x = Lerp(clipX(a, wA), clipX(b, wB), t), y = Lerp(clipY(a, wA), clipY(b, wB), t);
  // Turns the clip-space share t into the share along the screen, which suits values stored times
  // Q. With w of 1 and 5 and the near plane at 2, t is 0.25 and s is 0.625; Q then goes from 1
  // towards 0.2 and reaches 0.5, which is 1 / 2.
  const float s = Divide(t, (1 - t) * Divide(wA, wB) + t);
  const float fog =
      std::clamp(std::floor(nearClip * PsEnviron::FogScale() + PsEnviron::FogOffset()) * s16, 0.0f, kMaxFog * s16);

  XformedVert result;
  result.st = Quadword::OfFloats(Lerp(a.st.Float(0), b.st.Float(0), s), Lerp(a.st.Float(1), b.st.Float(1), s),
                                 Divide(1, nearClip), 0);
  // s leaves 0 to 1 when a corner lies behind the eye: w of -1 and 5 with the near plane at 2
  // gives 1.25. S and T need that value, but a colour would overshoot.
  const float c = std::clamp(s, 0.0f, 1.0f);
  for (int field = 0; field < 4; ++field) result.rgba.word[field] = LerpInt(a.rgba, b.rgba, field, c);
  // The near plane has z = -w, so its depth is the offset minus the scale, with no interpolation.
  result.xyzf = Quadword::OfInts(ToInt(std::floor((Divide(x * screen.scale.x, nearClip) + screen.offset.x) * s16)),
                                 ToInt(std::floor((Divide(y * screen.scale.y, nearClip) + screen.offset.y) * s16)),
                                 ToInt(std::floor((screen.offset.z - screen.scale.z) * s16)), ToInt(fog));
  return result;
}

// Window coordinates, Q and the values stored times Q are linear across the screen, so one t
// serves the record. The two ends must lie on opposite sides of the edge, which keeps the divisor
// from being zero. From 100 to 300 with the edge at 150, t is 0.25. Flags are left to the caller.
XformedVert WindowIntersection(const XformedVert& a, const XformedVert& b, int field, int32_t edge) {
  const float from = static_cast<float>(a.xyzf.Int(field)), to = static_cast<float>(b.xyzf.Int(field));
  const float t = Divide(static_cast<float>(edge) - from, to - from);
  XformedVert result;
  for (int i = 0; i < 3; ++i) result.st.word[i] = std::bit_cast<uint32_t>(Lerp(a.st.Float(i), b.st.Float(i), t));
  for (int i = 0; i < 4; ++i) {
    result.rgba.word[i] = LerpInt(a.rgba, b.rgba, i, t);
    result.xyzf.word[i] = LerpInt(a.xyzf, b.xyzf, i, t);
  }
  return result;
}

}  // namespace

void PsCam::ClipTriangle(int i0, int i1, int i2, std::span<XformedVert> records, int& used) {
  Shared& shared = GetShared();
  for (const int i : {i0, i1, i2})
    records[i].SetFlags(records[i].Flags() | WindowOutcodes(records[i], shared.windowRect));
  if (records[i0].Flags() & records[i1].Flags() & records[i2].Flags()) return;
  ++Ps::Device().FrameStats().splitTris;

  std::array<XformedVert, kClipPolygonSize> next{};
  std::array<XformedVert, kClipPolygonSize>& polygon = shared.clipPolygon;
  polygon[0] = records[i0], polygon[1] = records[i1], polygon[2] = records[i2], polygon[3] = records[i0];
  if (PsMat::GetState().flat) polygon[1].rgba = polygon[2].rgba = polygon[0].rgba;
  int n = 3;
  // The near plane comes first: a corner behind the eye has mirrored window coordinates, and
  // cutting against the window would work on them.
  constexpr int kPlanes[] = {kBeforeNear, kLeftOfWindow, kRightOfWindow, kAboveWindow, kBelowWindow};
  for (const int plane : kPlanes) {
    int all = 0;
    for (int i = 0; i < n; ++i) all |= polygon[i].Flags();
    if (!(all & plane)) continue;
    // A convex polygon gains at most one corner a plane, so eight corners and the closing copy always fit.
    int count = 0;
    const auto append = [&](const XformedVert& corner) {
      if (count < kClipPolygonSize - 1) next[count++] = corner;
    };
    for (int i = 0; i < n; ++i) {
      const XformedVert &from = polygon[i], &to = polygon[i + 1];
      const bool fromOut = from.Flags() & plane, toOut = to.Flags() & plane;
      // Walks the edges in order: a crossing adds the cut, and an end inside adds itself, so an
      // edge coming in adds both. The start was handled as the previous edge's end; for the first
      // edge, the closing copy does that on the last step.
      if (fromOut != toOut) {
        XformedVert cut;
        if (plane == kBeforeNear) {
          cut = NearIntersection(from, to, shared);
        } else {
          const int field = plane == kLeftOfWindow || plane == kRightOfWindow ? 0 : 1;
          const int edge = plane == kLeftOfWindow ? 0 : plane == kRightOfWindow ? 1 : plane == kAboveWindow ? 2 : 3;
          cut = WindowIntersection(from, to, field, shared.windowRect[edge]);
        }
        cut.SetFlags(WindowOutcodes(cut, shared.windowRect));
        append(cut);
      }
      if (!toOut) append(to);
    }
    n = count;
    if (n == 0) return;
    std::copy_n(next.begin(), n, polygon.begin());
    polygon[n] = polygon[0];
  }
  // Stops when records is full. The triangle starts with three corners and five planes can add one
  // each, so eight free slots hold any result.
  for (int i = 0; i < n && used < std::ssize(records); ++i) records[used++] = polygon[i];
}

}  // namespace Rnd
