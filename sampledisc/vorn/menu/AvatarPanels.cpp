// The panels of the avatar choice before a game: the profile on show with its picture, arrows and three buttons, and
// the choice of how a new avatar starts.

#include "sampledisc/vorn/VornFiles.h"
#include "sampledisc/vorn/menu/Panel.h"
#include "sampledisc/vorn/menu/PanelRegistry.h"

namespace sampledisc {
namespace {

using namespace menu;

/// The picture's face stands between the left-hand panel (whose right edge is at -260) and the column of buttons,
/// clear of both.
constexpr float kPictureX = -132;
constexpr float kPictureY = 10;
constexpr float kPictureSize = 150;
constexpr float kPictureFaceWidth = kPictureSize + 86;
/// The avatar screens' column stands further right, with more room between its buttons.
constexpr float kAvatarColumnX = 142;
constexpr float kAvatarRowStep = 44;

/// The picture between its two arrows, on a framed face.
void AddPicture(std::vector<Box>& boxes, std::vector<Picture>& pictures, std::vector<Button>& buttons,
                const std::string& prefix) {
  boxes.push_back({.x = kPictureX, .y = kPictureY - 4, .w = kPictureFaceWidth, .h = kPictureSize + 40, .framed = true});
  pictures.push_back({.name = prefix + "_char.mesh",
                      .x = kPictureX,
                      .y = kPictureY,
                      .w = kPictureSize,
                      .h = kPictureSize,
                      .tone = Tone::Blue,
                      .material = prefix + "_char.mat",
                      .lit = true});
  const float arrowY = kPictureY;
  const float arrowX = kPictureSize / 2 + 22;
  buttons.push_back({.name = prefix + "_left.but", .label = "<", .x = kPictureX - arrowX, .y = arrowY, .w = 28});
  buttons.push_back({.name = prefix + "_right.but", .label = ">", .x = kPictureX + arrowX, .y = arrowY, .w = 28});
}

/// The column of buttons right of the picture, from `top`.
void AddColumn(std::vector<Box>& boxes, std::vector<Button>& buttons, const std::vector<std::string>& names,
               const std::vector<std::string>& labels, float top) {
  const float bottom = top - kAvatarRowStep * static_cast<float>(names.size() - 1);
  boxes.push_back({.x = kAvatarColumnX,
                   .y = (top + bottom) / 2,
                   .w = kButtonWidth + 32,
                   .h = top - bottom + kButtonHeight + 28,
                   .framed = true});
  for (size_t n = 0; n < names.size(); ++n) {
    buttons.push_back({.name = names[n],
                       .label = labels[n],
                       .x = kAvatarColumnX,
                       .y = top - kAvatarRowStep * static_cast<float>(n),
                       .w = kButtonWidth,
                       .h = kButtonHeight});
  }
}

void AddLoadVornPanel(VornFiles& files) {
  Panel panel{.folder = "metagame/_Solo", .panel = "create_id", .prefix = "cid", .enter = Enter::FromRight};
  AddPicture(panel.boxes, panel.pictures, panel.buttons, "cid");
  AddColumn(panel.boxes, panel.buttons, {"cid_01.but", "cid_02.but", "cid_03.but"}, {"PLAY", "EDIT", "CREATE NEW VORN"},
            kPictureY + kAvatarRowStep);
  AddPanel(files, panel);
}

void AddCreateVornPanel(VornFiles& files) {
  Panel panel{.folder = "metagame/_Solo", .panel = "create_vorn", .prefix = "cf", .enter = Enter::FromRight};
  AddPicture(panel.boxes, panel.pictures, panel.buttons, "cf");
  AddColumn(panel.boxes, panel.buttons, {"cf_prefab.but", "cf_create.but"}, {"MODIFY BASIC VORN", "VORNMAKER"},
            kPictureY + kAvatarRowStep / 2);
  AddPanel(files, panel);
}

void AddAvatarPanels(VornFiles& files) {
  AddLoadVornPanel(files);
  AddCreateVornPanel(files);
}

[[maybe_unused]] const bool kAdded = menu::RegisterPanels(&AddAvatarPanels);

}  // namespace
}  // namespace sampledisc
