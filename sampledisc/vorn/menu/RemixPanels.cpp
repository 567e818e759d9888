// The panels of the remix screens.

#include <algorithm>
#include <string>

#include "sampledisc/vorn/menu/Panel.h"
#include "sampledisc/vorn/menu/PanelRegistry.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/View.h"

namespace sampledisc {
namespace {

using namespace menu;

// The last frame of the slide keys that both button layouts get below.
constexpr float kEnterFrames = 150;

/// NEW REMIX and LOAD REMIX in the two-button layout; the three-button layout stays hidden.
void AddRemixTypeMenu(VornFiles& files) {
  // The panel is built through a PanelWriter instead of AddPanel, because the layouts need slide
  // keys of their own between adding the table's elements and writing the file.
  constexpr float kTop = 40;
  // Two rows need 40 + 30 + 28 = 98 units. The face's middle is halfway between the buttons, at y
  // 20, so it spans -29 to 69 and leaves 14 units above the upper button and below the lower one.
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
  // The constructor makes only the root view and the enter animation, so the layouts must be added
  // here before the Find calls below can return them.
  writer.AddAll(panel);
  Scene& scene = writer.GetScene();
  // The constructor made this view from the prefix "smrt"; a changed prefix must be changed here
  // too.
  Rnd::View* enter = Rnd::Manager::Find<Rnd::View>("smrt_EE.anim");
  // The layout is at its own place on frame 0 and a full screen width, 640 units, to the right on
  // frame 150.
  scene.Keys("smrt_2but.tnm", enter, writer.Find("smrt_2but.view"),
             {{0, {0, 0, 0}}, {kEnterFrames, {kScreenWidth, 0, 0}}});
  // The hidden layout has the same keys, but under a view of its own, so the panel's enter
  // animation does not hold them.
  scene.Keys("smrt_3but.tnm", scene.View("smrt_3but_anim.view"), writer.Find("smrt_3but.view"),
             {{0, {0, 0, 0}}, {kEnterFrames, {kScreenWidth, 0, 0}}});
  writer.AddTo(files);
}

/// The left half of the remix lists: a framed column with a row template, its highlight and two scroll arrows.
struct RemixList {
  std::string prefix;  ///< "mcrl" or "mcrd"
  float firstRow;      ///< the middle of the first row
  // The distance between the middles of two rows; the highlight is 2 units lower than this.
  float rowPitch;
  // Used only to place the down arrow. The panel holds a single row text, not one for each row.
  int rows;
};

// The column spans x -300 to -12 and y -170 to 108. The data panel mirrors it from 12 to 300, so a
// change of width here narrows or widens the gap of 24 units between them.
constexpr float kListX = -156;
constexpr float kListWidth = 288;
constexpr float kListBottom = -170;
constexpr float kListTop = 108;

// Appends to the panel and replaces nothing, so a caller can add its own buttons or titles before
// or after. Object names are global, so each list needs a prefix of its own.
void AddListTo(Panel& panel, const RemixList& list) {
  // Only the row's text goes into this view. The frame, the highlight and the arrows belong to the
  // panel's own view.
  const std::string line = list.prefix + "_line.view";
  panel.views.push_back({.name = line});
  panel.boxes.push_back(
      {.x = kListX, .y = (kListTop + kListBottom) / 2, .w = kListWidth, .h = kListTop - kListBottom, .framed = true});
  // The highlight starts on the first row, 8 units in from either side of the frame. With a pitch
  // of 24 it is 22 high.
  panel.boxes.push_back({.name = list.prefix + "_hilite.mesh",
                         .x = kListX,
                         .y = list.firstRow,
                         .w = kListWidth - 16,
                         .h = list.rowPitch - 2,
                         .tone = Tone::Blue,
                         .alpha = 0.35f});
  // The arrows' middle is 10 units inside the frame's right edge: -156 + 144 - 10 = -22.
  const float right = kListX + kListWidth / 2 - 10;
  const float lastRow = list.firstRow - list.rowPitch * static_cast<float>(list.rows - 1);
  panel.boxes.push_back(
      {.name = list.prefix + "_up.mesh", .x = right, .y = list.firstRow, .w = 8, .h = 8, .tone = Tone::Yellow});
  // The arrow stands at the last row but never lower than 8 units above the frame's foot. For the
  // load list the last row comes to 66 - 24 * 12 = -222, so the limit of -162 applies; the delete
  // list's -240 gives the same.
  panel.boxes.push_back({.name = list.prefix + "_down.mesh",
                         .x = right,
                         .y = std::max(lastRow, kListBottom + 8),
                         .w = 8,
                         .h = 8,
                         .tone = Tone::Yellow});
  // The row template: its left edge is 14 units inside the frame, at x -286, level with the
  // highlight.
  panel.texts.push_back({.name = list.prefix + "_line_name.txt",
                         .x = kListX - kListWidth / 2 + 14,
                         .y = list.firstRow,
                         .type = Type::ListPink,
                         .align = kLeft | kMiddle,
                         .parent = line});
}

/// A list screen shows its view alone, and its texts and buttons itself.
void AddListPanel(VornFiles& files, const Panel& panel) {
  PanelWriter writer(panel);
  writer.AddAll(panel);
  // This has to follow AddAll, which creates the drawables below the root, and precede AddTo,
  // which writes the file. No text names are passed, so all texts stay out of the shared pack.
  writer.KeepPartsInPack(writer.Root());
  writer.AddTo(files);
}

/// The remixes to load, SAVED or FACTORY.
void AddRemixLoad(VornFiles& files) {
  // The same "mcrl" names the enter animation here and the list's objects in the next call.
  Panel panel{.folder = "metagame/Shared", .panel = "memcard_remix_load", .prefix = "mcrl", .enter = Enter::FromLeft};
  AddListTo(panel, {.prefix = "mcrl", .firstRow = 66, .rowPitch = 24, .rows = 13});
  // The two buttons stand at x -220 and -92, with 8 units between them. They cover y 80 to 104,
  // between the frame's top at 108 and the first row's highlight, which reaches up to 77.
  for (int n = 0; n < 2; ++n) {
    panel.buttons.push_back({.name = n == 0 ? "mcrl_SAVED.but" : "mcrl_FACTORY.but",
                             .x = kListX - 64 + 128 * static_cast<float>(n),
                             .y = 92,
                             .w = 120,
                             .h = 24});
  }
  AddListPanel(files, panel);
}

/// The remixes of one card, to delete or copy.
void AddRemixDelete(VornFiles& files) {
  Panel panel{.folder = "metagame/Shared", .panel = "memcard_remix_del", .prefix = "mcrd", .enter = Enter::FromLeft};
  // The first row's highlight reaches up to 78, which leaves the strip above it for the title at
  // 92.
  AddListTo(panel, {.prefix = "mcrd", .firstRow = 68, .rowPitch = 22, .rows = 15});
  panel.texts.push_back(
      {.name = "mcrd_listpan_title.txt", .x = kListX, .y = 92, .type = Type::Title, .align = kCenter | kMiddle});
  AddListPanel(files, panel);
}

/// The highlighted remix beside either list: song, pictures, date and makers.
void AddRemixData(VornFiles& files) {
  // The pictures span x 30 to 150 and the texts beside them start at 164; the song title wraps
  // after 126 units, at 290, still inside the frame's right edge at 300.
  constexpr float kX = 156, kPictureX = 90, kTextX = 164, kMakerTop = -62, kMakerStep = 28;
  // The objects carry the load list's "mcrl" although the prefix is "mcdat". The prefix keeps this
  // enter animation, "mcdat_EE.anim", apart from the list's "mcrl_EE.anim". New names here must
  // also differ from those of the load list.
  Panel panel{
      .folder = "metagame/Shared",
      .panel = "memcard_remix_data",
      .prefix = "mcdat",
      .enter = Enter::FromRight,
      .boxes =
          {{.x = kX, .y = (kListTop + kListBottom) / 2, .w = kListWidth, .h = kListTop - kListBottom, .framed = true}},
      .pictures = {{.name = "mcrl_logo.mesh",
                    .x = kPictureX,
                    .y = 56,
                    .w = 120,
                    .h = 24,
                    .material = "mcrl_logo.mat",
                    .oneStage = true},
                   {.name = "mcrl_label.mesh",
                    .x = kPictureX,
                    .y = 10,
                    .w = 120,
                    .h = 60,
                    .material = "mcrl_photo.mat",
                    .oneStage = true}},
      .texts = {{.name = "mcrl_remixpan_title.txt", .x = kX, .y = 90, .type = Type::Title, .align = kCenter | kMiddle},
                {.name = "mcrl_songtitle.txt",
                 .x = kTextX,
                 .y = 50,
                 .type = Type::Pink,
                 .align = kLeft | kMiddle,
                 .wrap = 126},
                {.name = "mcrl_dob.txt", .x = kTextX, .y = 24, .type = Type::Small, .align = kLeft | kMiddle},
                {.name = "mcrl_remixunavail.txt",
                 .x = kX,
                 .y = 30,
                 .type = Type::Pink,
                 .align = kCenter | kMiddle,
                 .wrap = 250}}};
  // The makers stand at y -62, -90, -118 and -146, so the last picture ends at -158, above the
  // frame's foot at -170. Materials are numbered without the zero: "mcrl_player1.mat" belongs to
  // "mcrl_vorn_01.mesh".
  for (int n = 1; n <= 4; ++n) {
    const std::string id = "0" + std::to_string(n);
    const float y = kMakerTop - kMakerStep * static_cast<float>(n - 1);
    panel.pictures.push_back({.name = "mcrl_vorn_" + id + ".mesh",
                              .x = 50,
                              .y = y,
                              .w = 24,
                              .h = 24,
                              .material = "mcrl_player" + std::to_string(n) + ".mat"});
    panel.texts.push_back({.name = "mcrl_name_" + id + ".txt", .x = 70, .y = y, .align = kLeft | kMiddle});
  }
  AddPanel(files, panel);
}

/// Naming a remix, over the lower half of the remix's data after the game.
void AddSaveRemix(VornFiles& files) {
  constexpr float kLabelX = -205, kFieldX = -80;
  // The field holds the widest song name with " 01", and its right end stands past it, so that it never scrolls.
  constexpr float kFieldWidth = 300;
  // The field runs from -80 to 220, 10 units short of the frame's right edge at 230. The
  // underline, the wrap width and the last cursor all follow from these constants, so they move
  // together.
  constexpr float kFieldEnd = kFieldX + kFieldWidth;
  // The name and its cursor start at the same point, the field's left end. The "ers" names are
  // shared in style with the end_remix panel, so a new object must not repeat one of that panel's.
  const Panel panel{
      .folder = "metagame/_Solo",
      .panel = "save_remix",
      .prefix = "ers",
      .enter = Enter::FromBelow,
      .boxes = {{.x = 0, .y = -84, .w = 460, .h = 160, .framed = true},
                {.x = kFieldX + kFieldWidth / 2, .y = -60, .w = kFieldWidth, .h = 2, .tone = Tone::Blue}},
      .texts = {{.name = "ers_player_pan.txt", .x = kLabelX, .y = -20, .type = Type::Blue, .align = kLeft | kMiddle},
                {.name = "ers_vornname_player.txt", .x = kFieldX, .y = -20, .align = kLeft | kMiddle},
                {.name = "ers_remix_title.txt", .x = kLabelX, .y = -48, .type = Type::Blue, .align = kLeft | kMiddle},
                {.name = "ers_newtext.txt",
                 .x = kFieldX,
                 .y = -48,
                 .type = Type::Pink,
                 .align = kLeft | kMiddle,
                 .wrap = kFieldWidth},
                {.name = "ers_cursor.txt",
                 .text = "_",
                 .x = kFieldX,
                 .y = -48,
                 .type = Type::Pink,
                 .align = kLeft | kMiddle},
                {.name = "ers_lastcursor.txt", .text = "_", .x = kFieldEnd, .y = -48, .align = kLeft | kMiddle},
                {.name = "ers_instructions.txt",
                 .x = 0,
                 .y = -86,
                 .type = Type::Small,
                 .align = kCenter | kMiddle,
                 .wrap = 420}},
      .buttons = {{.name = "save_copy.but", .label = "SAVE", .x = 0, .y = -132, .w = 140, .h = 28}}};
  AddPanel(files, panel);
}

// The two lists, the data panel beside them and the naming panel are separate files, each written
// by its own call.
void AddRemixPanels(VornFiles& files) {
  AddRemixTypeMenu(files);
  AddRemixLoad(files);
  AddRemixDelete(files);
  AddRemixData(files);
  AddSaveRemix(files);
}

// Initialising this constant is what registers the panels; nothing reads its value, hence the
// attribute.
[[maybe_unused]] const bool kAdded = RegisterPanels(&AddRemixPanels);

}  // namespace
}  // namespace sampledisc
