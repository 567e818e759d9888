// The one place that names every render class.

#include <utility>

#include "vorn/render/core/Arena.h"
#include "vorn/render/core/Light.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/Profiler.h"
#include "vorn/render/core/TransAnim.h"
#include "vorn/render/core/View.h"

namespace Rnd {
namespace {

constexpr std::pair<Profiler::Slot, const char*> kTimerNames[] = {
    {Profiler::kCallback, "callback"}, {Profiler::kAnim, "anim"}, {Profiler::kUpdateWorldXfm, "updateworldxfm"},
    {Profiler::kDraw, "draw"},         {Profiler::kSwap, "swap"}, {Profiler::kFrame, "frame"}};

}  // namespace

void Manager::Init() {
  TheProfiler.RestartFrame();
  for (const auto& [slot, name] : kTimerNames) TheProfiler[slot].name = name;

  Register<Light>();
  Register<TransAnim>();
  View::Init();
  Register<Arena>();
}

}  // namespace Rnd
