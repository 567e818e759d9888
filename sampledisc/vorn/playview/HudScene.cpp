#include <algorithm>
#include <cmath>
#include <string>

#include "sampledisc/vorn/playview/PlayScenes.h"
#include "sampledisc/vorn/scene/Scene.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/objects/camera/Environ.h"
#include "vorn/render/objects/effects/Blur.h"
#include "vorn/render/objects/material/MatAnim.h"
#include "vorn/render/objects/mesh/MeshAnim.h"

namespace sampledisc {
namespace {

/// The HUD camera looks from far away through a narrow angle, so that the HUD lies flat: the screen, 640 by 448,
/// spans ±kHalfWidth by ±kHalfHeight on the plane y = 0.
constexpr float kEyeDistance = 1333;
constexpr float kFov = 0.08f;
constexpr float kHalfWidth = 53.35f;
constexpr float kHalfHeight = kHalfWidth * 448 / 640;
/// Texts stand a little in front of their panels.
constexpr float kFront = -1;
/// When the HUD appears, in milliseconds from the song's start, and how long it takes to grow to its size.
constexpr float kHudAppearsMs = -2500;
constexpr float kHudGrowMs = 250;
/// The rim of the large glyphs, in pixels of their 32-pixel cells.
constexpr int kGlyphRim = 2;
/// The player's messages: their size, and where their middle stands, as a fraction of the player's part of the
/// screen from its top.
constexpr float kCaptionSize = 5.5f;
constexpr float kCaptionHeight = 0.22f;
/// The countdown's trail: its copies, one a frame, and the share of the number's alpha with which the newest starts.
constexpr int kCountdownTrail = 3;
constexpr float kCountdownTrailAlpha = 0.5f;

constexpr int kLayouts[] = {1, 2, 4};
constexpr int kTagSlots = 4;
constexpr int kFxEntries = 6;
constexpr const char* kColours[] = {"green", "red", "yellow", "purple", "null"};

const Vector4 kPanel{0.03f, 0.06f, 0.14f, 0.78f};
const Vector4 kAccent{0.25f, 0.85f, 1, 1};
const Vector4 kWhite{1, 1, 1, 1};

std::string Printable() {
  std::string text;
  for (char c = ' '; c <= '~'; ++c) text += c;
  return text;
}

std::string Name(int layout, const char* what, int slot = -1, const char* suffix = "") {
  std::string name = "HUD" + std::to_string(layout) + " " + what;
  if (slot >= 0) name += std::to_string(slot);
  return name + suffix;
}

/// A player's part of the screen, as fractions: left, top, width, height.
struct Area {
  float x, y, w, h;

  /// The point at fractions (u, v) of the area, on the HUD plane.
  Vector3 At(float u, float v, float depth = 0) const {
    return {((x + u * w) - 0.5f) * 2 * kHalfWidth, depth, (0.5f - (y + v * h)) * 2 * kHalfHeight};
  }
};

Area SlotArea(int layout, int slot) {
  if (layout == 1) return {0, 0, 1, 1};
  if (layout == 2) return {0.5f * static_cast<float>(slot), 0, 0.5f, 1};
  return {0.5f * static_cast<float>(slot % 2), 0.5f * static_cast<float>(slot / 2), 0.5f, 0.5f};
}

float LayoutScale(int layout) { return layout == 1 ? 1.0f : 0.56f; }

/// Scale keys scale the rotation that the rotation keys give; without one, every update would scale the result of the
/// last again and the target would grow without end. So the animation holds its target's upright rest too.
void SetScaleKeys(Rnd::TransAnim* anim, std::vector<TcbKey> keys) {
  anim->ScaleKeys() = std::move(keys);
  anim->SortScaleKeys();
  anim->RotKeys() = {{.value = Quat{}, .frame = anim->ScaleKeys().front().frame}};
  anim->SortRotKeys();
}

class HudBuilder {
 public:
  explicit HudBuilder(Scene& scene) : mScene(scene) {}

  void Build() {
    mRoot = mScene.View("hud.view");
    mCam = mScene.Camera("hud.cam", nullptr, {0, -kEyeDistance, 0}, kFov, 2 * kEyeDistance);
    mRoot->AddTrans(mCam);
    mEnv = Rnd::Create<Rnd::Environ>("hud.env").release();
    MakeFonts();
    MakeMaterials();
    MakeShared();
    for (int layout : kLayouts) MakeLayout(layout);
  }

 private:
  /// A quad of the HUD, drawn by `drawer` and placed by `placer`.
  Rnd::Mesh* Panel(const std::string& name, Rnd::Drawable* drawer, Rnd::Transformable* placer, float width,
                   float height, Rnd::Mat* mat, const Vector3& pos) {
    Rnd::Mesh* mesh = mScene.Quad(name.c_str(), nullptr, width, height, mat, pos);
    // The HUD lies over whatever the views drew, in the order of its lists.
    mesh->SetZMode(Rnd::Mesh::ZMode::Disable, Rnd::Mesh::ZFunc::Always);
    if (drawer) drawer->AddDraw(mesh);
    if (placer) placer->AddTrans(mesh);
    return mesh;
  }

  Rnd::Text* Label(const std::string& name, Rnd::Drawable* drawer, Rnd::Transformable* placer, Rnd::Font* font,
                   const std::string& text, const Vector3& pos, int align = Rnd::Text::kCenter | Rnd::Text::kMiddle) {
    Rnd::Text* label = mScene.Text(name.c_str(), nullptr, font, text, {pos.x, kFront, pos.z}, align);
    label->SetZTest(false);
    if (drawer) drawer->AddDraw(label);
    if (placer) placer->AddTrans(label);
    return label;
  }

  void MakeFonts() {
    const std::string chars = Printable();
    // The large texts stand over the moving tunnel, so their glyphs carry a dark rim.
    mBig = mScene.OutlinedFont("HUD big.font", "hud_big.bmp", "DejaVuSans-Bold.ttf", chars, 8, 16, 32, 5, kGlyphRim);
    mSmall = mScene.GlyphFont("HUD small.font", "hud_small.bmp", "DejaVuSans-Bold.ttf", chars, 8, 16, 16, 2.4f);
    mSmallTex = Rnd::Manager::Find<Rnd::Tex>("HUD small.font.tex");
    mBigTex = Rnd::Manager::Find<Rnd::Tex>("HUD big.font.tex");
    auto glyphs = [&](const char* name, const Vector4& colour, Rnd::Tex* tex, float size) {
      Rnd::Mat* mat = mScene.Material((std::string(name) + ".mat").c_str(), colour, tex);
      return mScene.Font(name, mat, chars, 8, 16, size);
    };
    mFxOnFont = glyphs("HUD fx_on.font", {1, 0.95f, 0.4f, 1}, mSmallTex, 2.2f);
    mFxOffFont = glyphs("HUD fx_off.font", {0.55f, 0.6f, 0.7f, 1}, mSmallTex, 2.2f);
    mMessageFont = glyphs("HUD message.font", {1, 1, 1, 1}, mBigTex, 5);
    mCaptionFont = glyphs("HUD caption.font", {1, 1, 1, 1}, mBigTex, kCaptionSize);
  }

  void MakeMaterials() {
    mPanelMat = mScene.Material("HUD panel.mat", kPanel);
    mAccentMat = mScene.Material("HUD accent.mat", kAccent);
    mScene.Material("HUD fx_on.mat", {0.85f, 0.45f, 0.05f, 0.9f});
    mFxOff = mScene.Material("HUD fx_off.mat", {0.12f, 0.16f, 0.25f, 0.75f});
    mScene.Material("HUD ptstmp.mat", {0.6f, 0.9f, 1, 1});
    mScene.Material("HUD ptstmphot.mat", {1, 0.5f, 0.1f, 1});
    static const Vector4 kScoreColours[] = {
        {0.4f, 1, 0.4f, 1}, {1, 0.4f, 0.4f, 1}, {1, 1, 0.35f, 1}, {0.8f, 0.45f, 1, 1}, {0.9f, 0.9f, 0.9f, 1}};
    for (int i = 0; i < 5; ++i) {
      mScene.Material(("HUD score font " + std::string(kColours[i]) + ".mat").c_str(), kScoreColours[i], mSmallTex);
    }
    for (int i = 0; i < kTagSlots; ++i) {
      Rnd::Mat* mat = mScene.Material(("HUD vorn" + std::to_string(i) + ".mat").c_str(), {0, 1, 1, 1});
      // The first stage is the icon's face, the second the player's name.
      mat->AddStage();
      mat->AddStage();
    }
    auto* pulse = Rnd::Create<Rnd::MatAnim>("HUD vorn pulse.mnm").release();
    pulse->AlphaKeys() = {{1.0f, 0}, {0.35f, 160}, {1.0f, 480}};
    mFrameMat = mScene.Material("HUD frame.mat", {0.5f, 0.8f, 1, 0.35f});
    mRimMat = mScene.Material("HUD rim.mat", {0.5f, 0.8f, 1, 0.8f});
    mEnergyMat = mScene.Material("HUD energy.mat", {0.2f, 1, 0.55f, 0.95f});
    mPulseMat = mScene.Material("HUD score pulse.mat", {1, 0.85f, 0.2f, 0.55f});
  }

  /// What every layout shares hangs under "hud.env", which each layout draws last.
  void MakeShared() {
    Rnd::Mat* black = mScene.Material("HUD screen rect.mat", {0, 0, 0, 1});
    Rnd::Mat::Lighting unlit;
    unlit.enable = false;
    black->SetLighting(unlit);
    Panel("HUD screen rect", mEnv, mRoot, 2 * kHalfWidth + 20, 2 * kHalfHeight + 20, black, {0, -3, 0});
    Rnd::Text* gen = Label("HUD genmsg.txt", mEnv, mRoot, mSmall, "", {0, 0, -24});
    gen->SetShowing(false);
    Rnd::Text* win = Label("HUD winmsg.txt", mEnv, mRoot, mMessageFont, "", {0, 0, 4});
    MessageAnim("HUD winmsg.tnm", win, {0, kFront, 4});

    MakeHighlight();
    MakePositionParts();
    MakeLetterbox();
    MakeChat();
    // The title and the artist of a jukebox song.
    Label("HUD juke1.txt", mEnv, mRoot, mSmall, "", {0, 0, 30})->SetShowing(false);
    Label("HUD juke2.txt", mEnv, mRoot, mSmall, "", {0, 0, 26.5f})->SetShowing(false);
    Rnd::Mesh* stick = Panel("HUD1 analog_stick.mesh", mEnv, mRoot, 8, 8,
                             mScene.Material("HUD in_out_stick.mat", {0.3f, 0.9f, 0.6f, 0.9f}), {-40, 0, -14});
    mScene.Material("HUD up_down_stick.mat", {0.9f, 0.7f, 0.3f, 0.9f});
    stick->SetShowing(false);
    Rnd::View* controller = mScene.View("tc_hi_group.view");
    mEnv->AddDraw(controller);
    mRoot->AddTrans(controller);
    controller->SetShowing(false);
    Rnd::Mesh* pad = Panel("tc_pad.mesh", controller, controller, 22, 9, mPanelMat, {0, 0, -14});
    Label("tc_pan.txt", pad, controller, mSmall, "", {0, 0, -14});

    static constexpr const char* kIcons[] = {"auto", "neut", "bump", "crip", "free", "mult"};
    static constexpr const char* kLetters[] = {"A", "N", "B", "C", "F", "x2"};
    static const Vector4 kIconColours[] = {{0.2f, 0.8f, 0.3f, 1}, {0.3f, 0.5f, 1, 1}, {1, 0.6f, 0.1f, 1},
                                           {0.9f, 0.2f, 0.3f, 1}, {0.8f, 0.3f, 1, 1}, {1, 0.9f, 0.2f, 1}};
    for (int i = 0; i < 6; ++i) {
      Rnd::Mat* mat = mScene.Material(("HUD pup " + std::string(kIcons[i]) + ".mat").c_str(), kIconColours[i]);
      for (int slot = 0; slot < kTagSlots; ++slot) {
        const std::string name = "HUD pup " + std::string(kIcons[i]) + std::to_string(slot);
        Rnd::View* icon = mScene.View((name + ".view").c_str());
        Panel(name + ".mesh", icon, icon, 6, 6, mat, {0, -0.3f, 0});
        Label(name + ".txt", icon, icon, mSmall, kLetters[i], {0, 0, 0});
      }
    }
  }

  /// What the song position bar copies for each section: a segment of 8 vertices, whose length its shape animation
  /// sets from the frame (the last vertex marks the length), and a label; and its materials, fonts and repeat mark.
  void MakePositionParts() {
    constexpr float kHalfWidth = 0.9f, kGap = 0.35f, kLengthPerFrame = 0.12f, kFrames = 410;
    auto* segment = Rnd::Create<Rnd::Mesh>("HUD pos_norm.mesh").release();
    const auto shape = [&](float length) {
      const float middle = (kGap + std::max(length, kGap)) / 2, top = std::max(length, kGap);
      return std::vector<Vector3>{{-kHalfWidth, kGap, 0},  {kHalfWidth, kGap, 0},    {-kHalfWidth, middle, 0},
                                  {kHalfWidth, middle, 0}, {-kHalfWidth, middle, 0}, {kHalfWidth, middle, 0},
                                  {-kHalfWidth, top, 0},   {kHalfWidth, top, 0}};
    };
    segment->Verts().resize(8);
    const std::vector<Vector3> rest = shape(kFrames * kLengthPerFrame / 5);
    for (int i = 0; i < 8; ++i) segment->Verts()[i].p = rest[i];
    for (int quad : {0, 4}) {
      segment->AddFace(quad, quad + 1, quad + 2);
      segment->AddFace(quad + 2, quad + 1, quad + 3);
    }
    segment->SetMat(mScene.Material("pos_norm.mat", {0.25f, 0.4f, 0.7f, 0.9f}));
    segment->SetZMode(Rnd::Mesh::ZMode::Disable, Rnd::Mesh::ZFunc::Always);
    segment->SetSphere(segment->ComputeSphere());
    auto* grow = Rnd::Create<Rnd::MeshAnim>("HUD pos.msnm").release();
    grow->PointKeys() = {{shape(0), 0}, {shape(kFrames * kLengthPerFrame), kFrames}};
    mScene.Material("pos_past.mat", {0.12f, 0.14f, 0.2f, 0.9f});
    mScene.Material("pos_current.mat", {0.35f, 0.95f, 1, 1});
    const std::string chars = Printable();
    mScene.Font("HUD pos_black.font", mScene.Material("HUD pos_black.mat", {0, 0, 0, 1}, mSmallTex), chars, 8, 16,
                1.6f);
    Rnd::Font* white = mScene.Font("HUD pos_white.font", mScene.Material("HUD pos_white.mat", {1, 1, 1, 1}, mSmallTex),
                                   chars, 8, 16, 1.6f);
    Rnd::Text* label = mScene.Text("HUD pos.txt", nullptr, white, "", {}, Rnd::Text::kLeft | Rnd::Text::kMiddle);
    label->SetZTest(false);
    Rnd::View* repeat = mScene.View("HUD pos_repeat.view");
    Panel("HUD pos_repeat.mesh", repeat, repeat, 3.4f, 1, mScene.Material("HUD pos_repeat.mat", {1, 0.6f, 0.1f, 1}),
          {0, 0, 0});
  }

  /// The bar runs down the left of the player's part of the screen, first section on top.
  void MakePositionBar(Rnd::View* layout, int number) {
    Rnd::View* bar = mScene.View(Name(number, "pos.view").c_str());
    layout->AddDraw(bar);
    layout->AddTrans(bar);
    const float k = LayoutScale(number);
    const Vector3 top = SlotArea(number, 0).At(0.025f, 0.16f);
    bar->SetLocalXfm({Matrix3{{k, 0, 0}, {0, 0, -k}, {0, k, 0}}, top});
  }

  /// Four corner pieces of a frame, in the plane of the mesh's x and y; the mesh turns that plane to face the eye.
  void MakeHighlight() {
    auto* box = Rnd::Create<Rnd::Mesh>("HUD1 hilite_box.mesh").release();
    constexpr float kPiece = 2.5f;
    constexpr float kLeft = -20, kRight = 20, kTop = 12, kBottom = -12;
    // The placed vertex of each piece sits on its corner, the others lie inwards.
    const struct {
      uint8_t verts[4];
      float x, y, sx, sy;
    } pieces[] = {{{8, 9, 13, 12}, kLeft, kTop, 1, -1},
                  {{10, 14, 15, 11}, kRight, kTop, -1, -1},
                  {{5, 7, 6, 4}, kRight, kBottom, -1, 1},
                  {{2, 1, 0, 3}, kLeft, kBottom, 1, 1}};
    box->Verts().resize(16);
    for (const auto& piece : pieces) {
      const Vector3 corners[4] = {{piece.x, piece.y, 0},
                                  {piece.x + piece.sx * kPiece, piece.y, 0},
                                  {piece.x + piece.sx * kPiece, piece.y + piece.sy * kPiece, 0},
                                  {piece.x, piece.y + piece.sy * kPiece, 0}};
      for (int i = 0; i < 4; ++i) box->Verts()[piece.verts[i]].p = corners[i];
      box->AddFace(piece.verts[0], piece.verts[1], piece.verts[2]);
      box->AddFace(piece.verts[0], piece.verts[2], piece.verts[3]);
    }
    box->SetMat(mScene.Material("HUD hilite_box.mat", {1, 0.85f, 0.2f, 1}));
    box->SetZMode(Rnd::Mesh::ZMode::Disable, Rnd::Mesh::ZFunc::Always);
    box->SetLocalRot(Matrix3{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}});
    box->SetLocalPos({0, kFront, 0});
    box->SetSphere(box->ComputeSphere());
    box->SetShowing(false);
    mEnv->AddDraw(box);
    mRoot->AddTrans(box);
  }

  /// Grows in over 250 ms, holds at frame 250 and shrinks away by 500.
  /// Two black bands that slide in from above and below over the frames 0 to 100 of their view.
  void MakeLetterbox() {
    Rnd::View* letterbox = mScene.View("HUD letterbox.view");
    mEnv->AddDraw(letterbox);
    mRoot->AddTrans(letterbox);
    Rnd::Mat* black = mScene.Material("HUD letterbox.mat", {0, 0, 0, 1});
    constexpr float kBand = 6;
    for (const float side : {1.0f, -1.0f}) {
      const Vector3 out = {0, 0, side * (kHalfHeight + kBand / 2)};
      const Vector3 in = {0, 0, side * (kHalfHeight - kBand / 2)};
      Rnd::Mesh* band = Panel(side > 0 ? "HUD letterbox top.mesh" : "HUD letterbox bottom.mesh", letterbox, letterbox,
                              2 * kHalfWidth + 4, kBand, black, out);
      mScene.Keys(side > 0 ? "HUD letterbox top.tnm" : "HUD letterbox bottom.tnm", letterbox, band,
                  {{0, {out.x, kFront, out.z}}, {100, {in.x, kFront, in.z}}});
    }
  }

  /// The chat of network jams: four lines over a dark box at the left, which slides in over the frames 0 to 100 of
  /// "HUD chat.tnm". The lines are laid out in the chat's own units, 550 to the box's width.
  void MakeChat() {
    constexpr int kLines = 4;
    constexpr float kWidth = 44;
    constexpr float kUnit = kWidth / 600;
    Rnd::View* chat = mScene.View("HUD chat.view");
    mEnv->AddDraw(chat);
    mRoot->AddTrans(chat);
    const Vector3 shown = {-kHalfWidth + kWidth / 2 + 2, 0, 6}, hidden = {-kHalfWidth - kWidth / 2 - 2, 0, 6};
    mScene.Keys("HUD chat.tnm", nullptr, chat, {{0, hidden}, {100, shown}});
    chat->SetLocalPos(hidden);
    Panel("HUD chat.mesh", chat, chat, kWidth, 3.2f * kLines + 1, mScene.Material("HUD chat box.mat", {0, 0, 0, 0.6f}),
          {0, 0, 0});
    Rnd::Mat* mat = mScene.Material("HUD chat.font.mat", {1, 1, 1, 1}, mSmallTex);
    Rnd::Mat::Lighting painted;
    painted.vertEmissive = true;
    mat->SetLighting(painted);
    Rnd::Font* font = mScene.Font("HUD chat.font", mat, Printable(), 8, 16, 2.4f / kUnit);
    for (int i = 0; i < kLines; ++i) {
      Rnd::Text* line =
          Label("HUD chat" + std::to_string(i) + ".txt", chat, chat, font, "",
                {-kWidth / 2 + 1, 0, 3.2f * (kLines / 2.0f - i - 0.5f)}, Rnd::Text::kLeft | Rnd::Text::kMiddle);
      line->SetLocalXfm({ScaleMatrixRows({kUnit, kUnit, kUnit}, Matrix3{}), line->LocalXfm().pos});
    }
  }

  void MessageAnim(const char* name, Rnd::Transformable* target, const Vector3& pos) {
    Rnd::TransAnim* anim = mScene.Keys(name, nullptr, target, {{0, pos}, {500, pos}});
    SetScaleKeys(anim, {{{0.3f, 1, 0.3f}, 0}, {{1.15f, 1, 1.15f}, 160}, {{1, 1, 1}, 250}, {{0.01f, 1, 0.01f}, 500}});
  }

  void MakeLayout(int layout) {
    Rnd::View* view = mScene.View(("hud" + std::to_string(layout) + ".view").c_str(), mRoot);
    view->AddScaleOffset(1, 0);
    view->AddDrawFirst(mCam);
    // Through most of the count-in the screen lies under the last picture, enlarged, which would leave echoes of
    // whatever stands still; the HUD grows out of the middle of the screen as that ends.
    Rnd::TransAnim* grow = mScene.Keys(Name(layout, "grow.tnm").c_str(), view, view, {{kHudAppearsMs, {}}});
    SetScaleKeys(grow, {{{0.01f, 1, 0.01f}, kHudAppearsMs}, {{1, 1, 1}, kHudAppearsMs + kHudGrowMs}});
    mScene.View(Name(layout, "assembly.view").c_str());
    if (layout == 1) MakeEnergy(view);
    MakePositionBar(view, layout);
    Panel(Name(layout, "score pulse.mesh"), view, view, 19, 6, mPulseMat, {0, 1, 0});
    for (int slot = 0; slot < layout; ++slot) MakePlayer(view, layout, slot);
    for (int slot = 0; slot < kTagSlots; ++slot) MakeTag(view, layout, slot);
    view->AddDraw(mEnv);
  }

  /// A panel with the word "ENERGY" and a bar that fills from its left end.
  void MakeEnergy(Rnd::View* view) {
    const Vector3 corner = SlotArea(1, 0).At(0.03f, 0.93f);
    constexpr float kWidth = 28, kHeight = 2.2f, kLabel = 11;
    Rnd::Mesh* frame = Panel("HUD1 energy.mesh", view, view, kLabel + kWidth + 2.4f, kHeight + 2.4f, mPanelMat,
                             corner + Vector3{(kLabel + kWidth) / 2 + 1.2f, 0, 0});
    Label("HUD1 energy.txt", frame, view, mSmall, "ENERGY", corner + Vector3{1.2f, 0, 0},
          Rnd::Text::kLeft | Rnd::Text::kMiddle);
    const Vector3 left = corner + Vector3{kLabel + 1.2f, 0, 0};
    Panel("HUD1 energy slot.mesh", frame, view, kWidth, kHeight, mFxOff, left + Vector3{kWidth / 2, 0, 0});
    Rnd::Mesh* bar = Panel("HUD1 energy bar.mesh", frame, view, kWidth, kHeight, mEnergyMat, left);
    for (auto& vert : bar->Verts()) vert.p.x += kWidth / 2;
    bar->SetSphere(bar->ComputeSphere());
    Rnd::TransAnim* fill = mScene.Keys("HUD1 energy bar.msnm", nullptr, bar, {{0, left}, {100, left}});
    SetScaleKeys(fill, {{{0.001f, 1, 1}, 0}, {{1, 1, 1}, 100}});
  }

  void MakePlayer(Rnd::View* view, int layout, int slot) {
    const Area area = SlotArea(layout, slot);
    const float k = LayoutScale(layout);

    Rnd::Mesh* track =
        Panel(Name(layout, "track", slot, ".mesh"), view, view, 24 * k, 4.6f * k, mPanelMat, area.At(0.5f, 0.06f));
    Label(Name(layout, "track", slot, ".txt"), track, view, mSmall, "", area.At(0.5f, 0.06f));
    Panel(Name(layout, "loop", slot, ".mesh"), view, view, 24 * k, 0.5f * k, mAccentMat,
          area.At(0.5f, 0.06f) + Vector3{0, 0, -2.6f * k});
    Panel(Name(layout, "loopwires", slot, ".mesh"), view, view, 26 * k, 6 * k, mFrameMat, area.At(0.5f, 0.06f, 0.5f));

    const std::string message = Name(layout, "textmsg", slot);
    // The player's messages, such as a tutorial's hints, stand between the track's name and the count-in's START.
    Rnd::Text* text = Label(message + ".txt", view, view, mCaptionFont, "", area.At(0.5f, kCaptionHeight));
    MessageAnim((message + ".tnm").c_str(), text, text->LocalXfm().pos);

    // The HUD writes the points text's whole transform as it grows, so its place is held by a view that carries it.
    const Vector3 pointsAt = area.At(0.84f, 0.5f);
    Rnd::View* pointsPlace = mScene.View(Name(layout, "pts", slot, ".view").c_str());
    pointsPlace->SetLocalPos({pointsAt.x, kFront, pointsAt.z});
    view->AddTrans(pointsPlace);
    Label(Name(layout, "pts", slot, ".txt"), view, pointsPlace, mMessageFont, "", {})->SetLocalPos({});
    Label(Name(layout, "ptsmult", slot, ".txt"), view, view, mSmall, "", area.At(0.84f, 0.6f));
    MakePointsExit(view, layout, slot, area);

    // The number of bars left is drawn by its blur, which trails fading copies behind it as it shrinks into place.
    Rnd::Text* count =
        Label(Name(layout, "countdown", slot, ".txt"), nullptr, view, mMessageFont, "", area.At(0.5f, 0.7f));
    Rnd::TransAnim* pop =
        mScene.Keys(Name(layout, "countdown", slot, ".tnm").c_str(), nullptr, count, {{0, count->LocalXfm().pos}});
    SetScaleKeys(pop, {{{2.2f, 1, 2.2f}, 0}, {{1, 1, 1}, 240}});
    auto* trail = Rnd::Create<Rnd::Blur>(Name(layout, "countdown", slot, ".blur").c_str()).release();
    trail->SetText(count);
    trail->SetLength(kCountdownTrail);
    trail->SetFalloff(kCountdownTrailAlpha);
    view->AddDraw(trail);

    // The powerup slot: a dark square in a thin rim, named below, which holds the icon of the powerup caught.
    const float side = 9 * k, rim = 0.35f * k;
    const Vector3 middle = area.At(0.9f, 0.84f, 0.5f);
    Rnd::Mesh* frame = Panel(Name(layout, "pup", slot, ".mesh"), view, view, side, side, mPanelMat, middle);
    const struct {
      float width, height, x, z;
    } edges[] = {{side, rim, 0, (side - rim) / 2},
                 {side, rim, 0, -(side - rim) / 2},
                 {rim, side, -(side - rim) / 2, 0},
                 {rim, side, (side - rim) / 2, 0}};
    for (int e = 0; e < 4; ++e) {
      Panel(Name(layout, "pup rim", slot * 4 + e, ".mesh"), frame, view, edges[e].width, edges[e].height, mRimMat,
            middle + Vector3{edges[e].x, 0, edges[e].z});
    }
    Label(Name(layout, "pup", slot, ".txt"), frame, view, mFxOffFont, "POWERUP",
          area.At(0.9f, 0.84f) + Vector3{0, 0, -(side / 2 + 1.8f * k)});
    Rnd::View* holder = mScene.View(Name(layout, "pup", slot, ".view").c_str());
    holder->SetLocalPos(area.At(0.9f, 0.84f));
    frame->AddDraw(holder);
    view->AddTrans(holder);

    Rnd::Mesh* wires =
        Panel(Name(layout, "fxwires", slot, ".mesh"), view, view, 17 * k, 27 * k, mPanelMat, area.At(0.1f, 0.5f, 0.5f));
    for (int e = 0; e < kFxEntries; ++e) {
      const Vector3 pos = area.At(0.1f, 0.5f) + Vector3{0, 0, (10.5f - 4.2f * static_cast<float>(e)) * k};
      const std::string entry = Name(layout, "fx", slot) + std::to_string(e);
      Rnd::Mesh* mesh = Panel(entry + ".mesh", wires, view, 15 * k, 3.6f * k, mFxOff, pos);
      Label(entry + ".txt", mesh, view, mFxOffFont, "", pos);
    }
  }

  /// The points fly from their place up to the player's score and shrink on the way.
  void MakePointsExit(Rnd::View* view, int layout, int slot, const Area& area) {
    const std::string name = Name(layout, "pts_exit", slot);
    Rnd::View* exit = mScene.View((name + ".view").c_str());
    view->AddDraw(exit);
    view->AddTrans(exit);
    Label(name + ".txt", exit, exit, mMessageFont, "", {0, 0, 0});
    const Vector3 from = area.At(0.84f, 0.5f);
    const Vector3 to = area.At(0.86f, 0.05f);
    Rnd::TransAnim* fly =
        mScene.Keys((name + ".tnm").c_str(), nullptr, exit, {{0, from}, {100, to}, {200, from}, {300, to}});
    SetScaleKeys(fly, {{{1.6f, 1, 1.6f}, 0}, {{0.4f, 1, 0.4f}, 100}, {{1, 1, 1}, 200}, {{0.4f, 1, 0.4f}, 300}});
    exit->AddAnim(fly);
  }

  void MakeTag(Rnd::View* view, int layout, int slot) {
    const float k = LayoutScale(layout);
    Vector3 pos;
    if (slot < layout) {
      pos = SlotArea(layout, slot).At(0.86f, 0.06f);
    } else {
      pos = SlotArea(1, 0).At(0.86f, 0.06f + 0.08f * static_cast<float>(slot));
    }
    const float kk = slot < layout ? k : 0.8f;
    Rnd::Mesh* score = Panel(Name(layout, "score", slot, ".mesh"), view, view, 17 * kk, 4.6f * kk, mPanelMat, pos);
    const std::string fontName = Name(layout, "score", slot, ".font");
    Rnd::Mat* fontMat = Rnd::Manager::Find<Rnd::Mat>("HUD score font null.mat");
    Rnd::Font* font = mScene.Font(fontName.c_str(), fontMat, Printable(), 8, 16, 3 * kk);
    Label(Name(layout, "score", slot, ".txt"), score, view, font, "0", pos + Vector3{7.5f * kk, 0, 0},
          Rnd::Text::kRight | Rnd::Text::kMiddle);
    const Vector3 icon = pos + Vector3{-6 * kk, 0, 0};
    Rnd::Mesh* avatar = Panel(Name(layout, "vorn", slot, ".mesh"), view, view, 3.2f * kk, 3.2f * kk,
                              Rnd::Manager::Find<Rnd::Mat>("HUD vorn0.mat"), icon + Vector3{0, -0.5f, 0});
    mScene.Keys(Name(layout, "vorn", slot, ".tnm").c_str(), nullptr, avatar,
                {{-6000, icon + Vector3{14, -0.5f, 0}}, {-3000, icon + Vector3{0, -0.5f, 0}}});
  }

  Scene& mScene;
  Rnd::View* mRoot = nullptr;
  Rnd::Cam* mCam = nullptr;
  Rnd::Environ* mEnv = nullptr;
  Rnd::Font* mBig = nullptr;
  Rnd::Font* mSmall = nullptr;
  Rnd::Font* mFxOnFont = nullptr;
  Rnd::Font* mFxOffFont = nullptr;
  Rnd::Font* mMessageFont = nullptr;
  Rnd::Font* mCaptionFont = nullptr;
  Rnd::Tex* mSmallTex = nullptr;
  Rnd::Tex* mBigTex = nullptr;
  Rnd::Mat* mPanelMat = nullptr;
  Rnd::Mat* mAccentMat = nullptr;
  Rnd::Mat* mFxOff = nullptr;
  Rnd::Mat* mFrameMat = nullptr;
  Rnd::Mat* mRimMat = nullptr;
  Rnd::Mat* mEnergyMat = nullptr;
  Rnd::Mat* mPulseMat = nullptr;
};

}  // namespace

void AddHudScene(VornFiles& files) {
  Scene scene("hud/", "hud.rnd");
  HudBuilder(scene).Build();
  scene.AddTo(files);
}

}  // namespace sampledisc
