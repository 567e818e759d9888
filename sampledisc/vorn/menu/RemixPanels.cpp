// The panels of the remix screens.

#include "sampledisc/vorn/menu/Panel.h"
#include "sampledisc/vorn/menu/PanelRegistry.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/View.h"

namespace sampledisc {
namespace {

using namespace menu;

constexpr float kColumnX = 40;
constexpr float kButtonWidth = 240;
constexpr float kButtonHeight = 30;
constexpr float kRowStep = 40;
constexpr float kEnterFrames = 150;

/// NEW REMIX and LOAD REMIX in the two-button layout; the three-button layout stays hidden.
void AddRemixTypeMenu(VornFiles& files) {
  constexpr float kTop = 40;
  const float faceHeight = kRowStep + kButtonHeight + 28;
  const Panel panel{.folder = "metagame/Shared",
                    .panel = "sm_remixtype",
                    .prefix = "smrt",
                    .enter = Enter::FromRight,
                    .views = {{.name = "smrt_2but.view"}, {.name = "smrt_3but.view", .hidden = true}},
                    .boxes = {{.x = kColumnX,
                               .y = kTop - kRowStep / 2,
                               .w = kButtonWidth + 32,
                               .h = faceHeight,
                               .parent = "smrt_2but.view",
                               .framed = true}},
                    .buttons = {{.name = "smrt_01.but",
                                 .x = kColumnX,
                                 .y = kTop,
                                 .w = kButtonWidth,
                                 .h = kButtonHeight,
                                 .parent = "smrt_2but.view"},
                                {.name = "smrt_02.but",
                                 .x = kColumnX,
                                 .y = kTop - kRowStep,
                                 .w = kButtonWidth,
                                 .h = kButtonHeight,
                                 .parent = "smrt_2but.view"}}};
  PanelWriter writer(panel);
  writer.AddAll(panel);
  Scene& scene = writer.GetScene();
  Rnd::View* enter = Rnd::Manager::Find<Rnd::View>("smrt_EE.anim");
  scene.Keys("smrt_2but.tnm", enter, writer.Find("smrt_2but.view"),
             {{0, {0, 0, 0}}, {kEnterFrames, {kScreenWidth, 0, 0}}});
  scene.Keys("smrt_3but.tnm", scene.View("smrt_3but_anim.view"), writer.Find("smrt_3but.view"),
             {{0, {0, 0, 0}}, {kEnterFrames, {kScreenWidth, 0, 0}}});
  writer.AddTo(files);
}

void AddRemixPanels(VornFiles& files) { AddRemixTypeMenu(files); }

[[maybe_unused]] const bool kAdded = RegisterPanels(&AddRemixPanels);

}  // namespace
}  // namespace sampledisc
