// The one place that names every render class.

#include <utility>

#include "vorn/media/Movie.h"
#include "vorn/render/core/Arena.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/core/Generator.h"
#include "vorn/render/core/Light.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/Profiler.h"
#include "vorn/render/core/View.h"
#include "vorn/render/core/anim/LightAnim.h"
#include "vorn/render/core/anim/TransAnim.h"
#include "vorn/render/objects/camera/Cam.h"
#include "vorn/render/objects/camera/Environ.h"
#include "vorn/render/objects/effects/Blur.h"
#include "vorn/render/objects/effects/String.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/MatAnim.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/mesh/MeshAnim.h"
#include "vorn/render/objects/mesh/MultiMesh.h"
#include "vorn/render/objects/particles/ParticleSys.h"
#include "vorn/render/objects/particles/ParticleSysAnim.h"
#include "vorn/render/objects/text/Font.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/render/objects/tunnel/Tunnel.h"

namespace Rnd {
namespace {

// Each label is paired with its slot by name, so the rows may stand in any order. A slot without a
// row gets no label from `Init`.
constexpr std::pair<Profiler::Slot, const char*> kTimerNames[] = {
    {Profiler::kCallback, "callback"}, {Profiler::kAnim, "anim"}, {Profiler::kUpdateWorldXfm, "updateworldxfm"},
    {Profiler::kDraw, "draw"},         {Profiler::kSwap, "swap"}, {Profiler::kFrame, "frame"}};

}  // namespace

// Labels the profiler's slots, then registers the classes one by one. A class without a line here
// is not registered by this call, so a new render class needs one.
void Manager::Init() {
  TheProfiler.RestartFrame();
  // The labels are string literals and live as long as the program, so a bare pointer to one stays
  // valid.
  for (const auto& [slot, name] : kTimerNames) TheProfiler[slot].name = name;

  Register<Blur>();
  // This is Cam's own static function, not the template its neighbours use; `Register<Cam>()`
  // would bypass it.
  Cam::Register();
  Register<Mesh>();
  Register<Text>();
  Register<Font>();
  Register<Light>();
  Register<Environ>();
  Register<Mat>();
  Register<Tex>();
  Register<Movie>();
  Register<TransAnim>();
  Register<LightAnim>();
  Register<MeshAnim>();
  Register<MatAnim>();
  // View also goes through a function of its own, so changes to its setup belong there.
  View::Init();
  Register<Tunnel>();
  Register<String>();
  Register<Generator>();
  Register<Button>();
  Register<Arena>();
  Register<ParticleSys>();
  Register<ParticleSysAnim>();
  Register<MultiMesh>();
}

}  // namespace Rnd
