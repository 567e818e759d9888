// The panels of the online screens that stand alone: the lobby server's settings.

#include "sampledisc/vorn/VornFiles.h"
#include "sampledisc/vorn/menu/Panel.h"
#include "sampledisc/vorn/menu/PanelRegistry.h"

namespace sampledisc {
namespace {

using namespace menu;

constexpr const char* kFolder = "metagame/_Net";

/// The address and the port, one button each, beside the left gizmo like the main menu's buttons.
void AddSettings(VornFiles& files) {
  AddPanel(files, {.folder = kFolder,
                   .panel = "net_settings",
                   .prefix = "nsip",
                   .enter = Enter::FromRight,
                   .boxes = {{.x = 40, .y = 40, .w = 272, .h = 110, .framed = true}},
                   .buttons = {{.name = "nsip_01.but", .x = 40, .y = 60, .w = 240, .h = 30},
                               {.name = "nsip_02.but", .x = 40, .y = 20, .w = 240, .h = 30}}});
}

void AddNetPanels(VornFiles& files) { AddSettings(files); }

[[maybe_unused]] const bool kAdded = RegisterPanels(&AddNetPanels);

}  // namespace
}  // namespace sampledisc
