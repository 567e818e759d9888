// The panels after a remix: the solo remix's data and the local remix's song and players.

#include <string>
#include <vector>

#include "sampledisc/vorn/VornFiles.h"
#include "sampledisc/vorn/menu/Panel.h"
#include "sampledisc/vorn/menu/PanelRegistry.h"

namespace sampledisc {
namespace {

using namespace menu;

/// The frame of a remix's data, whose left column shows the remix's logo above its photo.
const Box kDataFrame{.x = 0, .y = -18, .w = 500, .h = 244, .framed = true};
// The pictures' column spans x -230 to -70, inside the frame's left edge at -250 and clear of the
// texts, which start at -30.
constexpr float kPictureX = -150, kPictureWidth = 160;

/// The logo and the photo, as meshes "<prefix>_logo.mesh" and "<prefix>_photo.mesh" with materials of those names.
std::vector<Picture> LogoAndPhoto(const std::string& prefix) {
  // The meshes and materials share a stem, so "ers" and "logo" give "ers_logo.mesh" and
  // "ers_logo.mat". Each picture goes into the only stage of its material.
  const auto picture = [&](const std::string& what, float y, float h) {
    return Picture{.name = prefix + "_" + what + ".mesh",
                   .x = kPictureX,
                   .y = y,
                   .w = kPictureWidth,
                   .h = h,
                   .material = prefix + "_" + what + ".mat",
                   .oneStage = true};
  };
  // The logo covers y 24 to 56 and the photo -75 to 15, which leaves 9 units between them.
  return {picture("logo", 40, 32), picture("photo", -30, 90)};
}

// The prefix "erss" names only the enter animation, while the objects start with "ers". The
// save_remix panel already takes "ers" as its prefix, and object names are global, so the two
// animations need different ones.
void AddSoloRemixData(VornFiles& files) {
  // This kTop is a height and hides the alignment flag menu::kTop within the function. The title
  // stands at 84, the song title at 50, and the lines below it step down by 24 to 26, 2, -22 and
  // -46.
  constexpr float kTop = 84, kStep = 24, kTextX = -30;
  Panel panel{
      .folder = "metagame/_Solo",
      .panel = "end_remix",
      .prefix = "erss",
      .enter = Enter::FromLeft,
      .boxes = {kDataFrame},
      .pictures = LogoAndPhoto("ers"),
      .texts = {
          {.name = "ers_remix_pan.txt", .x = 0, .y = kTop, .type = Type::Title, .align = kCenter | kMiddle},
          {.name = "ers_title.txt",
           .x = kTextX,
           .y = kTop - 34,
           .type = Type::Pink,
           .align = kLeft | kMiddle,
           .wrap = 260},
          {.name = "ers_artist.txt", .x = kTextX, .y = kTop - 34 - kStep, .align = kLeft | kMiddle},
          {.name = "ers_genre.txt",
           .x = kTextX,
           .y = kTop - 34 - kStep * 2,
           .type = Type::Small,
           .align = kLeft | kMiddle},
          {.name = "ers_bpm.txt",
           .x = kTextX,
           .y = kTop - 34 - kStep * 3,
           .type = Type::Small,
           .align = kLeft | kMiddle},
          {.name = "ers_date.txt",
           .x = kTextX,
           .y = kTop - 34 - kStep * 4,
           .type = Type::Small,
           .align = kLeft | kMiddle},
          {.name = "ers_vornname_remix.txt", .x = -120, .y = -106, .type = Type::Blue, .align = kLeft | kMiddle}}};
  // Added after the table because LogoAndPhoto fills the whole picture list. The face spans x -172
  // to -128, so the name beside it starts 8 units to its right at -120.
  panel.pictures.push_back(
      {.name = "ers_face.mesh", .x = kPictureX, .y = -106, .w = 44, .h = 44, .material = "ers_face.mat"});
  AddPanel(files, panel);
}

void AddLocalRemixData(VornFiles& files) {
  constexpr float kTop = 84;
  Panel panel{
      .folder = "metagame/Shared",
      .panel = "end_multi_remix",
      .prefix = "erm",
      .enter = Enter::FromLeft,
      .boxes = {kDataFrame},
      .pictures = LogoAndPhoto("erm"),
      .texts = {{.name = "erm_remixpan_title.txt", .x = 0, .y = kTop, .type = Type::Title, .align = kCenter | kMiddle},
                {.name = "erm_genre.txt", .x = -30, .y = kTop - 34, .type = Type::Small, .align = kLeft | kMiddle},
                {.name = "erm_bpm.txt", .x = -30, .y = kTop - 52, .type = Type::Small, .align = kLeft | kMiddle}}};
  // The four rows stand at y 0, -30, -60 and -90, inside the frame's foot at -140. Mesh and text
  // names carry two digits but material names one: row 1 has "erm_vorn_01.mesh", "erm_name_01.txt"
  // and "erm_player1.mat".
  for (int n = 1; n <= 4; ++n) {
    const std::string id = "0" + std::to_string(n);
    const float y = kTop - 84 - 30 * static_cast<float>(n - 1);
    panel.pictures.push_back({.name = "erm_vorn_" + id + ".mesh",
                              .x = -18,
                              .y = y,
                              .w = 26,
                              .h = 26,
                              .material = "erm_player" + std::to_string(n) + ".mat"});
    panel.texts.push_back({.name = "erm_name_" + id + ".txt", .x = 4, .y = y, .align = kLeft | kMiddle});
  }
  AddPanel(files, panel);
}

void AddRemixEndPanels(VornFiles& files) {
  AddSoloRemixData(files);
  AddLocalRemixData(files);
}

// Only the function's address is stored during static initialisation; the panels are written when
// the function is called with the files.
[[maybe_unused]] const bool kAdded = RegisterPanels(&AddRemixEndPanels);

}  // namespace
}  // namespace sampledisc
