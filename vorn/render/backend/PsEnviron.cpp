/*
 * Keeps one program-wide set of fog factors and light records, which drawing an environment
 * rebuilds in world space. For an object drawn afterwards, TransformLights takes all the records
 * into the object's space, while SelectLight picks a single light and mixes it with the material's
 * colours. Both use the records of the environment drawn last, so the environment has to be drawn
 * before the objects it lights. SelectLight also reads the state of PsMat, so the material's pass
 * must be selected before it.
 */
#include "vorn/render/backend/PsEnviron.h"

#include <memory>

#include "host/base/Float.h"
#include "host/gfx/StandardProgram.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/render/backend/GfxVector.h"
#include "vorn/render/backend/PsMat.h"
#include "vorn/render/core/Light.h"

namespace Rnd {
namespace {

namespace gfx = host::gfx;
namespace program = gfx::program;
using gfx::Vector;

constexpr float kFullFog = 255;
constexpr uint64_t kFogColourMask = 0xFFFFFF;

struct Shared {
  bool fogOn = false;
  float fogScale = 0;
  float fogOffset = kFullFog;
  std::vector<PsEnviron::DirLightRecord> directional;
  std::vector<PsEnviron::PointLightRecord> point;
  std::unique_ptr<Environ> defaultEnviron;
  std::unique_ptr<Light> defaultLight;
};

Shared& GetShared() {
  static Shared shared;
  return shared;
}

/// The inverse of a rotation and translation: the rotation transposed.
Transform RigidInverse(const Transform& world) {
  const Matrix3 unturn = world.rot.Transposed();
  // Points are row vectors, p' = p * R + t, so p = p' * Rt - t * Rt. This holds only while the
  // rotation carries no scale.
  return {unturn, -(world.pos * unturn)};
}

Vector LocalPosition(const PsEnviron::PointLightRecord& record, const Transform& toLocal) {
  const Vector3 local = Vector3{record.position.x, record.position.y, record.position.z} * toLocal;
  return ToGfx(local, record.position.w);
}

// A missing sphere, or one of radius 0, means no known bounds and counts as reached. Otherwise a
// light 12 away with range 10 reaches a sphere of radius 3, since 12 <= 10 + 3.
bool Reaches(const Vector& local, const Sphere* sphere) {
  if (!sphere || sphere->radius == 0) return true;
  const Vector3 offset = Vector3{local.x, local.y, local.z} - sphere->centre;
  return Length(offset) <= local.w + sphere->radius;
}

/// The material's colour, or the light's when the vertices give the material's part.
void Combine(Vector& colour, const Vector& light, bool fromVertices) {
  // The material's own w is put back at the end, so the light's w never changes it.
  const float w = colour.w;
  colour = fromVertices ? light : colour * light;
  colour.w = w;
}

}  // namespace

void PsEnviron::Init(Transformable& defaultCamera, Drawable& drawnUnder) {
  // The hook comes first so that the default environment is made as a PsEnviron, which the cast in
  // DefaultEnviron needs.
  SetCreateHook<Environ, PsEnviron>();
  Shared& shared = GetShared();
  shared.defaultEnviron = CreateInternal<Environ>("[default environ]");
  drawnUnder.AddDraw(shared.defaultEnviron.get());
  shared.defaultLight = CreateInternal<Light>("[default light]");
  shared.defaultEnviron->AddLight(shared.defaultLight.get());
  defaultCamera.AddTrans(shared.defaultLight.get());
}

void PsEnviron::Terminate() {
  Shared& shared = GetShared();
  // The environment goes before the light, because it was given a raw pointer to it.
  shared.defaultEnviron.reset();
  shared.defaultLight.reset();
  shared.directional.clear();
  shared.point.clear();
  Register<Environ>();
}

PsEnviron* PsEnviron::DefaultEnviron() { return dynamic_cast<PsEnviron*>(GetShared().defaultEnviron.get()); }

bool PsEnviron::DrawShowing() {
  Shared& shared = GetShared();
  const Fog& fog = GetFog();
  shared.fogOn = fog.mode != FogMode::None;
  if (shared.fogOn) {
    // 255, no fog, at the start; 0, all fog, at the end.
    shared.fogScale = host::Divide(kFullFog, fog.start - fog.end);
    // With start 100 and end 500 the scale is 255 / -400 = -0.6375 and the offset 318.75, so depth
    // 100 gives 255 and depth 500 gives 0.
    shared.fogOffset = host::Finite(-fog.end * shared.fogScale);
  } else {
    // These factors give 255 at any depth, so applying them without asking FogOn still adds no
    // fog.
    shared.fogScale = 0;
    shared.fogOffset = kFullFog;
  }
  const auto channel = [](float value) { return static_cast<uint64_t>(host::ToInt<uint8_t>(value * 255)); };
  Ps::Device().SetReg(host::gfx::Reg::FogCol,
                      channel(fog.color.x) | channel(fog.color.y) << 8 | channel(fog.color.z) << 16, kFogColourMask);

  // The spans handed out by TransformLights point into these vectors, so they must not be kept
  // past this point.
  shared.directional.clear();
  shared.point.clear();
  for (const Light* light : Lights()) {
    if (!light) continue;
    const Transform& world = light->WorldXfm();
    if (light->GetType() == Light::Type::Directional) {
      shared.directional.push_back({ToGfx(-world.rot.row1, 1), {}, ToGfx(light->Ambient()), ToGfx(light->Diffuse())});
    } else if (light->GetType() == Light::Type::Point) {
      shared.point.push_back(
          {ToGfx(world.pos, light->Range()), {}, ToGfx(light->Ambient()), ToGfx(light->Diffuse()), false});
    }
  }
  Environ::DrawShowing();
  return true;
}

int PsEnviron::TransformLights(LightRecords& records, const Transform& world, const Sphere* sphere) {
  Shared& shared = GetShared();
  records = {shared.directional, shared.point};
  const Transform toLocal = RigidInverse(world);
  int reaching = 0;
  for (DirLightRecord& record : shared.directional) {
    // A direction takes the rotation alone, and w goes from 1 to 0.
    record.localDirection = ToGfx(Vector3{record.direction.x, record.direction.y, record.direction.z} * toLocal.rot, 0);
    ++reaching;
  }
  for (PointLightRecord& record : shared.point) {
    record.localPosition = LocalPosition(record, toLocal);
    // A light out of reach stays in the span, so users of the records must check this flag; the
    // returned count leaves it out.
    record.outOfReach = !Reaches(record.localPosition, sphere);
    reaching += !record.outOfReach;
  }
  return reaching;
}

// On entry `ambient` and `diffuse` hold the material's colours, which the chosen light then scales
// or replaces. A directional light wins over point lights. With the unlit and emissive results all
// three outputs are left as they were.
int PsEnviron::SelectLight(Vector& light, Vector& ambient, Vector& diffuse, const Transform& world,
                           const Sphere* sphere) {
  const PsMat::State& state = PsMat::GetState();
  if (!state.lit) return program::kUnlit;
  // `lit` can still be true with no current material, since PsMat::Forget clears only the pointer.
  const Mat::Lighting lighting = state.curMat ? state.curMat->GetLighting() : Mat::Lighting{};
  Shared& shared = GetShared();
  const Transform toLocal = RigidInverse(world);
  if (!shared.directional.empty()) {
    const DirLightRecord& first = shared.directional.front();
    light = ToGfx(Vector3{first.direction.x, first.direction.y, first.direction.z} * toLocal.rot, 0);
    Combine(ambient, first.ambient, lighting.vertAmbient);
    Combine(diffuse, first.diffuse, lighting.vertDiffuse);
    return program::kDirectional;
  }
  // The first light in list order that reaches the object is taken, not the nearest.
  for (PointLightRecord& record : shared.point) {
    record.localPosition = LocalPosition(record, toLocal);
    if (!Reaches(record.localPosition, sphere)) continue;
    light = record.localPosition;
    Combine(ambient, record.ambient, lighting.vertAmbient);
    Combine(diffuse, record.diffuse, lighting.vertDiffuse);
    return program::kPoint;
  }
  return program::kEmissive;
}

bool PsEnviron::FogOn() { return GetShared().fogOn; }
float PsEnviron::FogScale() { return GetShared().fogScale; }
float PsEnviron::FogOffset() { return GetShared().fogOffset; }

Vector4 PsEnviron::CurrentAmbient() {
  const Environ* current = Environ::Current();
  return current ? current->Ambient() : Vector4{};
}

}  // namespace Rnd
