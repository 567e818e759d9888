/*
 * Turns a Panel description into scene objects. The PanelWriter constructor makes the root view
 * and its enter animation, then AddAll adds views, boxes, pictures, texts and buttons, and AddTo
 * comes last; AddPanel runs this whole sequence. Parents are given by name and resolved by Find,
 * so a view has to exist before anything is put in it. Quads are drawn without a depth test, which
 * makes the order of adding the order of drawing. Materials are also looked up by name, so that
 * parts of a panel can share them.
 */
#include "sampledisc/vorn/menu/Panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "sampledisc/kioska/RgbaCanvas.h"
#include "sampledisc/vorn/VornFiles.h"
#include "vorn/render/core/Manager.h"

namespace sampledisc::menu {
namespace {

/// Frames of the menu clock (500 a second) that a panel takes to come in.
constexpr float kEnterFrames = 150;

struct FontStyle {
  Type type;
  const char* name;
  float lineHeight;
};

// StyleOf searches by type, so the order of the rows is free, but a Type without a row makes
// LineHeight and FontName throw.
constexpr FontStyle kFontStyles[] = {
    {Type::Plain, "font1_plain_3", 20},
    {Type::Blue, "font1_blue_1", 20},
    {Type::Pink, "font1_pink_3", 20},
    {Type::Title, "font2_blue_1", 26},
    {Type::Controller, "big_controller.font", 22},
    {Type::Grey, "font1_grey.font", 20},
    {Type::Small, "font1_small.font", 13},
    {Type::ListPink, "font1_pink_2", 18},
    {Type::ListGrey, "font1_pinkgrey_2", 18},
    {Type::Chat, "font1_chat.font", 13},
    {Type::Tinted, "font1_tinted.font", 20},
    {Type::Key, "font1_key.font", 16},
    {Type::Cell, "font1_cell.font", 16},
    {Type::CellGrey, "font1_cell_grey.font", 16},
};

const FontStyle& StyleOf(Type type) {
  for (const FontStyle& style : kFontStyles)
    if (style.type == type) return style;
  throw std::logic_error("a text style without a font");
}

/// The button state materials of the menu pack, in state order: plain, highlighted, pressed, disabled.
constexpr const char* kButtonMats[Rnd::Button::kNumStates] = {"menu_but_plain.mat", "menu_but_hi.mat",
                                                              "menu_but_press.mat", "menu_but_off.mat"};

// Screen x and y become the scene's x and z; the middle value, the depth, stays 0.
Vector3 At(float x, float y) { return {x, 0, y}; }

}  // namespace

float LineHeight(Type type) { return StyleOf(type).lineHeight; }

const char* FontName(Type type) { return StyleOf(type).name; }

Vector4 Colour(Tone tone, float alpha) {
  Vector4 colour;
  switch (tone) {
    case Tone::Ground:
      colour = {0.03f, 0.04f, 0.12f, 1};
      break;
    case Tone::Panel:
      colour = {0.07f, 0.10f, 0.25f, 1};
      break;
    case Tone::Frame:
      colour = {0.25f, 0.75f, 1, 1};
      break;
    case Tone::Shade:
      colour = {0, 0, 0, 0.5f};
      break;
    case Tone::Blue:
      colour = {0.25f, 0.75f, 1, 1};
      break;
    case Tone::Pink:
      colour = {0.95f, 0.2f, 0.6f, 1};
      break;
    case Tone::Yellow:
      colour = {1, 0.85f, 0.2f, 1};
      break;
    case Tone::Green:
      colour = {0.3f, 0.95f, 0.4f, 1};
      break;
    case Tone::Orange:
      colour = {1, 0.55f, 0.1f, 1};
      break;
    case Tone::White:
      colour = {1, 1, 1, 1};
      break;
    case Tone::Dim:
      colour = {0.35f, 0.37f, 0.45f, 1};
      break;
    case Tone::Light:
      colour = {0.72f, 0.76f, 0.86f, 1};
      break;
    case Tone::Faded:
      colour = {0.62f, 0.64f, 0.74f, 1};
      break;
  }
  // Scales the tone's own alpha instead of replacing it: Shade has 0.5, so an `alpha` of 0.5 gives
  // 0.25.
  colour.w *= alpha;
  return colour;
}

// Folder metagame/shared and panel dzx_config give the scene dzx_config.rnd in metagame/shared/,
// with dzx_config.view as its root unless viewName is set. The animation moves the root, so
// everything added under it comes in together.
PanelWriter::PanelWriter(const Panel& panel) : mScene(panel.folder + "/", panel.panel + ".rnd"), mPanel(panel.panel) {
  mRoot = mScene.View((panel.viewName.empty() ? panel.panel + ".view" : panel.viewName).c_str());
  AddEnterAnim(panel.prefix, mRoot, panel.enter);
}

// The writer owns the objects in mExternals, so pointers to them must not be used after it is
// gone.
PanelWriter::~PanelWriter() {
  for (Rnd::Object* object : mExternals) delete object;
}

// Makes no animation for an empty prefix or Enter::None. `from` is an offset added to the target's
// present position, so the target has to be in its final place before this call.
void PanelWriter::AddEnterAnim(const std::string& prefix, Rnd::View* target, Enter enter) {
  if (prefix.empty() || enter == Enter::None) return;
  Vector3 from;
  switch (enter) {
    case Enter::FromBelow:
      from = At(0, -kScreenHeight);
      break;
    case Enter::FromAbove:
      from = At(0, kScreenHeight);
      break;
    case Enter::FromLeft:
      from = At(-kScreenWidth, 0);
      break;
    case Enter::FromRight:
      from = At(kScreenWidth, 0);
      break;
    case Enter::Drop:
      from = At(0, kScreenHeight / 6);
      break;
    case Enter::None:
      break;
  }
  Rnd::View* anim = mScene.View((prefix + "_EE.anim").c_str());
  // Frame 0 is the panel in place: the enter plays from the last frame down to it, the exit back up.
  const Vector3 home = target->LocalXfm().pos;
  // The far key is at frame 150, which the clock of 500 frames a second reaches in 0.3 seconds.
  mScene.Keys((prefix + "_EE.keys").c_str(), anim, target, {{0, home}, {kEnterFrames, home + from}});
}

// Gives the target two equal keys in the panel's enter animation, so that it stays at its present
// position while that plays. AddEnterAnim must have made the animation for this prefix first, or
// Find throws. The target's name is part of the key name, which keeps several held views apart.
void PanelWriter::HoldInEnterAnim(const std::string& prefix, Rnd::View* target) {
  const Vector3 rest = target->LocalXfm().pos;
  mScene.Keys((prefix + "_" + target->Name().c_str() + "_EE.keys").c_str(), Find(prefix + "_EE.anim"), target,
              {{0, rest}, {kEnterFrames, rest}});
}

// An empty name means the root. Any other is looked up by name alone, with no check that the view
// belongs to this panel, so view names have to be distinct among the panels alive at the same
// time.
Rnd::View* PanelWriter::Find(const std::string& name) const {
  if (name.empty()) return mRoot;
  Rnd::View* view = Rnd::View::Find(name.c_str());
  if (!view) throw std::logic_error(mPanel + " has no view " + name);
  return view;
}

Rnd::View* PanelWriter::AddView(const View& view) {
  Rnd::View* made = mScene.View(view.name.c_str(), Find(view.parent));
  if (view.hidden) made->SetShowing(false);
  return made;
}

// The name holds the tone's number and the alpha in hundredths, and a material already made under
// it is reused. Alphas that round alike share one material: 0.5 and 0.504 both end in _50.mat, and
// the first one made sets the look.
Rnd::Mat* PanelWriter::ToneMaterial(Tone tone, float alpha) {
  const std::string name = mPanel + ".tone" + std::to_string(static_cast<int>(tone)) + "_" +
                           std::to_string(static_cast<int>(std::lround(alpha * 100))) + ".mat";
  if (auto* known = Rnd::Manager::Find<Rnd::Mat>(name.c_str())) return known;
  return mScene.Material(name.c_str(), Colour(tone, alpha));
}

namespace {

/// Flat on the screen, drawn in list order whatever its depth.
void Flatten(Rnd::Mesh* mesh) { mesh->SetZMode(Rnd::Mesh::ZMode::Disable, Rnd::Mesh::ZFunc::Always); }

}  // namespace

Rnd::Mesh* PanelWriter::AddBox(const Box& box) {
  const std::string name = box.name.empty() ? mPanel + ".box" + std::to_string(++mBoxes) + ".mesh" : box.name;
  Rnd::View* parent = Find(box.parent);
  if (box.framed) {
    constexpr float kEdge = 2;
    // The frame is a larger quad behind the box, not an outline: 300 by 214 gets one of 304 by
    // 218, so 2 units show on each side. It has to be added first, or it would cover the box.
    Flatten(mScene.Quad((name + ".frame").c_str(), parent, box.w + 2 * kEdge, box.h + 2 * kEdge,
                        ToneMaterial(Tone::Frame), At(box.x, box.y)));
  }
  Rnd::Mesh* mesh =
      mScene.Quad(name.c_str(), parent, box.w, box.h, ToneMaterial(box.tone, box.alpha), At(box.x, box.y));
  Flatten(mesh);
  return mesh;
}

// The image points into `storage` and does not own its pixels, so the caller has to keep the
// vector alive and unresized while the image is in use, as StageTexture does across its
// ImageTexture call.
ImageDesc CanvasImage(const RgbaCanvas& canvas, std::vector<uint8_t>& storage) {
  ImageDesc image;
  image.InitEmpty(ImageFormat::Rgba32, canvas.Width(), canvas.Height());
  storage.assign(image.size, 0);
  // Clamps before rounding, so a value above 1 gives 255 and does not wrap round in the byte; 0.42
  // gives 107.
  const auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const Rgba& p = canvas.At(x, y);
      uint8_t* pixel = &storage[(static_cast<size_t>(y) * canvas.Width() + x) * 4];
      pixel[0] = byte(p.r), pixel[1] = byte(p.g), pixel[2] = byte(p.b), pixel[3] = byte(p.a);
    }
  }
  image.pixels = storage.data();
  return image;
}

Rnd::Tex* PanelWriter::StageTexture() {
  // Drawn on first need and kept, so the lit pictures of one writer share a single texture.
  if (mStage) return mStage;
  constexpr int kSide = 64;
  RgbaCanvas canvas(kSide, kSide);
  canvas.VerticalGradient({0.42f, 0.42f, 0.42f, 1}, {0.10f, 0.10f, 0.10f, 1});
  canvas.Glow(kSide / 2.0f, 8, 40, 22, {0.62f, 0.62f, 0.62f, 0.55f});
  canvas.Glow(kSide / 2.0f, 55, 26, 7, {0.85f, 0.85f, 0.85f, 0.8f});
  std::vector<uint8_t> pixels;
  mStage = mScene.ImageTexture((mPanel + "_stage.tex").c_str(), mPanel + "_stage.bmp", CanvasImage(canvas, pixels));
  return mStage;
}

// A material that already exists under the name is used as it stands, and the picture's tone, lit,
// oneStage and overTone then have no effect. Pictures that share a material therefore take the
// look of the first one added.
Rnd::Mesh* PanelWriter::AddPicture(const Picture& picture) {
  const std::string matName = picture.material.empty() ? picture.name + ".mat" : picture.material;
  Rnd::Mat* mat = Rnd::Manager::Find<Rnd::Mat>(matName.c_str());
  if (!mat && picture.lit) {
    mat = mScene.Material(matName.c_str(), Colour(picture.tone), StageTexture());
    mat->AddStage().blend = Rnd::Mat::Blend::SrcAlpha;
  } else if (!mat) {
    mat = mScene.Material(matName.c_str(), Colour(picture.tone));
    // The first stage holds the frame's look, the second the picture that the screen puts in.
    mat->AddStage();
    if (!picture.oneStage) mat->AddStage();
    // Index 1 exists only if the second stage was added, hence the repeated test of oneStage.
    if (picture.overTone && !picture.oneStage) mat->Stages()[1].blend = Rnd::Mat::Blend::SrcAlpha;
  }
  Rnd::Mesh* mesh =
      mScene.Quad(picture.name.c_str(), Find(picture.parent), picture.w, picture.h, mat, At(picture.x, picture.y));
  Flatten(mesh);
  return mesh;
}

namespace {

/// An average glyph of ordinary words in the text fonts, as a share of the line height.
constexpr float kAverageGlyph = 0.39f;

/// Wrapping measures the glyphs alone, while each drawn character also takes the font's space after it. So that a
/// wrapped line of ordinary words is drawn no wider than `width`, the wrap width is smaller by that share.
float WrapWidthFor(float width) { return std::floor(width * kAverageGlyph / (kAverageGlyph + kLetterSpacing)); }

}  // namespace

Rnd::Text* PanelWriter::AddText(const Text& text) {
  Rnd::Text* made =
      mScene.Text(text.name.c_str(), Find(text.parent), Font(text.type), text.text, At(text.x, text.y), text.align);
  if (text.wrap > 0) {
    made->SetWrapWidth(WrapWidthFor(text.wrap));
    made->SetWordWrap(true);
  }
  return made;
}

Rnd::Button* PanelWriter::AddButton(const Button& button) {
  // Such a button carries state materials and fonts but no mesh or label, so its position, size
  // and parent are not read.
  if (button.fontsOnly) {
    auto* made = Rnd::Create<Rnd::Button>(button.name.c_str()).release();
    for (int state = 0; state < Rnd::Button::kNumStates; ++state) {
      made->SetStateMat(state, External<Rnd::Mat>(kButtonMats[state]));
      made->SetStateFont(state, Font(button.fonts[state]));
    }
    return made;
  }
  Rnd::View* parent = Find(button.parent);
  Rnd::Mesh* mesh = mScene.Quad((button.name + ".mesh").c_str(), parent, button.w, button.h,
                                External<Rnd::Mat>(kButtonMats[Rnd::Button::kPlain]), At(button.x, button.y));
  Flatten(mesh);
  float labelX = button.x;
  // Moves the label's anchor 10 units in from the edge it is aligned to: a button at -160 and 176
  // wide has its left-aligned label at -238. Without either flag the anchor is the button's
  // middle.
  if (button.align & kLeft) labelX = button.x - button.w / 2 + 10;
  if (button.align & kRight) labelX = button.x + button.w / 2 - 10;
  const std::string labelName = button.textName.empty() ? button.name + ".txt" : button.textName;
  Rnd::Text* label = mScene.Text(labelName.c_str(), parent, Font(button.fonts[Rnd::Button::kPlain]), button.label,
                                 At(labelX, button.y), button.align);
  auto* made = Rnd::Create<Rnd::Button>(button.name.c_str()).release();
  made->SetMesh(mesh);
  made->SetText(label);
  for (int state = 0; state < Rnd::Button::kNumStates; ++state) {
    made->SetStateMat(state, External<Rnd::Mat>(kButtonMats[state]));
    made->SetStateFont(state, Font(button.fonts[state]));
  }
  return made;
}

// One list for the whole program, made on first use, to which the KeepPartsInPack calls of all
// writers add.
std::vector<PackedPart>& PackedParts() {
  static std::vector<PackedPart> parts;
  return parts;
}

// Records the class and name of each drawable under `root`, except texts whose names are not in
// `texts`. A name already in the list is skipped even if its class differs, so repeated calls add
// no duplicates.
void PanelWriter::KeepPartsInPack(Rnd::View* root, const std::vector<std::string>& texts) {
  std::vector<PackedPart>& parts = PackedParts();
  for (Rnd::Drawable* part : root->Draws().Descendants()) {
    const std::string name(part->Name().View());
    if (dynamic_cast<Rnd::Text*>(part) && std::find(texts.begin(), texts.end(), name) == texts.end()) continue;
    const auto same = [&](const PackedPart& known) { return known.name == name; };
    if (std::find_if(parts.begin(), parts.end(), same) == parts.end())
      parts.push_back({std::string(part->ClassName().View()), name});
  }
}

// Views come first because the other parts look up their parents by name, and a nested view has to
// follow its parent in the list. Among parts with the same parent, boxes lie under pictures, and
// both under texts and buttons.
void PanelWriter::AddAll(const Panel& panel) {
  for (const View& view : panel.views) AddView(view);
  for (const Box& box : panel.boxes) AddBox(box);
  for (const Picture& picture : panel.pictures) AddPicture(picture);
  for (const Text& text : panel.texts) AddText(text);
  for (const Button& button : panel.buttons) AddButton(button);
}

void AddPanel(VornFiles& files, const Panel& panel) {
  PanelWriter writer(panel);
  writer.AddAll(panel);
  writer.AddTo(files);
}

}  // namespace sampledisc::menu
