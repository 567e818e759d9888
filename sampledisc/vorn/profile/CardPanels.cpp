// The panels of the memory-card screens.

#include "sampledisc/vorn/VornFiles.h"
#include "sampledisc/vorn/menu/Panel.h"
#include "sampledisc/vorn/menu/PanelRegistry.h"

namespace sampledisc {
namespace {

using namespace menu;

/// Behind the start-up card check: the ground, with the dialogue box over it.
void AddCardCheckPanel(VornFiles& files) {
  AddPanel(files, {
                      .folder = "metagame/Shared",
                      .panel = "memdetect1",
                      .enter = Enter::None,
                      .boxes = {{.w = kScreenWidth + 8, .h = kScreenHeight + 8, .tone = Tone::Ground},
                                {.x = 0, .y = -170, .w = 220, .h = 3, .tone = Tone::Blue}},
                  });
}

void AddCardPanels(VornFiles& files) { AddCardCheckPanel(files); }

[[maybe_unused]] const bool kAdded = RegisterPanels(&AddCardPanels);

}  // namespace
}  // namespace sampledisc
