// The panels of the online road: the connect screen, the lobby server's settings and the
// welcome screen.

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

/// The news on the right, the three ways on to the left of it.
void AddWelcome(VornFiles& files) {
  AddPanel(
      files,
      {.folder = kFolder,
       .panel = "net_welcome",
       .prefix = "nw",
       .enter = Enter::FromRight,
       .boxes = {{.x = -120, .y = 20, .w = 230, .h = 150, .framed = true},
                 {.x = 135, .y = -15, .w = 250, .h = 220, .framed = true}},
       .texts =
           {{.name = "nw_news_pan.txt", .x = 135, .y = 76, .type = Type::Title, .align = kCenter | kMiddle},
            {.name = "nw_news.txt", .x = 20, .y = 56, .type = Type::Small, .align = kLeft | kTop, .wrap = 230},
            {.name = "nw_demo_msg.txt", .x = -230, .y = -80, .type = Type::Small, .align = kLeft | kTop, .wrap = 220}},
       .buttons = {{.name = "nw_goto.but", .x = -120, .y = 60, .w = 200, .h = 30},
                   {.name = "nw_gtips.but", .x = -120, .y = 20, .w = 200, .h = 30},
                   {.name = "nw_rtips.but", .x = -120, .y = -20, .w = 200, .h = 30}}});
}

/// The portal: a heading, one line of instructions and the ENTER button.
void AddConnect(VornFiles& files) {
  AddPanel(files,
           {.folder = kFolder,
            .panel = "net_lobrin",
            .prefix = "nlbr",
            .enter = Enter::FromBelow,
            .boxes = {{.x = 0, .y = 0, .w = 360, .h = 150, .framed = true}},
            .texts = {{.name = "nlbr_warning.txt", .x = 0, .y = 50, .type = Type::Title, .align = kCenter | kMiddle},
                      {.name = "nlbr_message.txt",
                       .x = 0,
                       .y = 18,
                       .type = Type::Plain,
                       .align = kCenter | kMiddle,
                       .wrap = 320}},
            .buttons = {{.name = "nlbr.but", .x = 0, .y = -40, .w = 160, .h = 30}}});
}

void AddNetPanels(VornFiles& files) {
  AddConnect(files);
  AddSettings(files);
  AddWelcome(files);
}

[[maybe_unused]] const bool kAdded = RegisterPanels(&AddNetPanels);

}  // namespace
}  // namespace sampledisc
