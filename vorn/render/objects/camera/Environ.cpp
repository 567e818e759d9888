/*
 * Keeps a scene's lights, ambient colour and fog, and one pointer shared by all environments, to
 * the one drawn last. DrawShowing only sets that pointer and submits no geometry; whatever draws
 * later asks Current for it. Save and Load must name the fields in the same order, as nothing in
 * the stream marks them. Of the methods that change the light list, only AddLight turns a
 * duplicate away.
 */
#include "vorn/render/objects/camera/Environ.h"

#include <algorithm>

#include "vorn/render/core/Light.h"
#include "vorn/render/objects/EnumNames.h"

namespace Rnd {
namespace {

constexpr int kRevision = 0;

constexpr const char* kFogModeNames[] = {"None",     "VertExp",   "VertExp2",   "VertLinear",
                                         "PixelExp", "PixelExp2", "PixelLinear"};

Environ* currentEnviron = nullptr;

/// Notices a light that is listed already.
bool AlreadyListed(const Environ& environment, const Object* light) {
  if (std::ranges::none_of(environment.Lights(), [&](const Ref<Light>& entry) { return entry.Is(light); }))
    return false;
  DebugNotify(TheDebug, "%s already in %s\n", light->Name().c_str(), environment.Name().c_str());
  return true;
}

}  // namespace

Environ::Environ(const ZuStr& name) : Object(name) {}

Environ::~Environ() {
  // Without this, Current would go on returning a deleted object. If another environment has been
  // drawn since, the pointer is that one's and stays.
  if (currentEnviron == this) currentEnviron = nullptr;
  NotifyDeleted();
}

Environ* Environ::Current() { return currentEnviron; }

void Environ::Print(Debug& out) const {
  Object::Print(out);
  Drawable::Print(out);
  if (out.DetailLevel() < 1) return;
  out << "[Environ]\nlights:" << mLights << "\nambient:" << AsColor{mAmbient} << " fogStart:" << mFog.start;
  out << "\nfogEnd:" << mFog.end << " fogDensity:" << mFog.density;
  out << "\nfogColor:" << AsColor{mFog.color} << " fogMode:" << NameIn(kFogModeNames, mFog.mode) << "\n";
}

void Environ::Save(Stream& out) const {
  Drawable::Save(out << kRevision);
  out << mLights << mAmbient << mFog.start << mFog.end << mFog.density << mFog.color << mFog.mode;
}

void Environ::Load(Stream& in) {
  // A refused revision ends the load before any member is touched.
  if (!ReadUnsignedRevision(in, kRevision, kClassName)) return;
  Drawable::Load(in);
  in >> mLights >> mAmbient >> mFog.start >> mFog.end >> mFog.density >> mFog.color >> mFog.mode;
}

void Environ::Copy(const Object* source, int flags) {
  const auto& from = dynamic_cast<const Environ&>(*source);
  Drawable::Copy(source, flags);
  // The flag spares the light list alone; ambient and fog are copied either way.
  if (!(flags & kCopyKeepLights)) mLights = from.mLights;
  mAmbient = from.mAmbient;
  mFog = from.mFog;
}

void Environ::Replace(Object* from, Object* to) {
  Drawable::Replace(from, to);
  // Each place that already holds the newcomer is noticed, and so, when a light goes, is each empty place.
  for (const Ref<Light>& entry : mLights) {
    if (entry.Is(to) || (!entry && !to))
      DebugNotify(TheDebug, "%s already in %s\n", to ? to->Name().c_str() : "", Name().c_str());
  }
  mLights.Replace(from, to);
  // Has to follow the replacement, since replacing a light with null is what can empty a place.
  mLights.Remove(nullptr);
}

bool Environ::DrawShowing() {
  currentEnviron = this;
  return true;
}

void Environ::AddLight(Light* light) {
  if (!AlreadyListed(*this, light)) mLights.push_back(light);
}

// A file may list a light twice; each call takes one of its places.
void Environ::RemoveLight(Light* light) {
  const auto found = std::ranges::find_if(mLights, [&](const Ref<Light>& entry) { return entry.Get() == light; });
  if (found == mLights.end()) return;
  // Moves each later light down one place, which keeps their order. Removing B from A B C D gives
  // A C D D, and the resize then drops the spare last entry.
  for (auto entry = found; entry + 1 != mLights.end(); ++entry) *entry = entry[1].Get();
  mLights.resize(mLights.size() - 1);
}

void Environ::ClearLights() { mLights.clear(); }

}  // namespace Rnd
