/*
 * Renders queued avatars into the persona textures. A request copies the avatar into the one
 * shared burner and shows the camera; the next UpdateBurnedNameTextures empties the filled slots,
 * draws each through view and camera, and reduces the camera's target to the slot's palette image.
 * The camera's showing flag links the two halves: while it is hidden, nothing is drawn.
 */
#include "vorn/profile/avatar/PersonaTextures.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "vorn/core/Console.h"
#include "vorn/core/Quantize.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/profile/avatar/VornAppearance.h"
#include "vorn/profile/avatar/VornAssetManager.h"
#include "vorn/render/core/View.h"
#include "vorn/render/image/ACanvas.h"
#include "vorn/render/objects/camera/Cam.h"
#include "vorn/render/objects/material/Tex.h"

namespace {

constexpr char kCamera[] = "persona_texburn_1.cam";
constexpr char kHangPoint[] = "0_vorn_hangpoint.view";

struct NameBurner {
  bool setUp = false;
  Rnd::WeakRef<Rnd::Cam> camera;
  Rnd::WeakRef<Rnd::View> view;
  /// Copies, so that nobody has to keep an appearance alive until the frame that draws it.
  std::array<std::optional<MetVornAvatar>, VornAppearance::kSlots> slots;
};

// Made on first use; requests, drawing and reset share this one state.
NameBurner& Burner() {
  static NameBurner burner;
  return burner;
}

std::string TextureName(int player) { return "persona_texburn_texture_" + std::to_string(player + 1) + ".tex"; }

/// Draws the avatar through the camera into its target and turns the picture into the slot's palette image.
void Burn(int slot, MetVornAvatar& avatar, Rnd::Cam& camera, Rnd::View& view) {
  // From here the view draws this avatar in place of its own content and holds a pointer to it,
  // which UpdateBurnedNameTextures takes off again.
  avatar.AttachTo(&view);
  camera.UpdateWorldXfm(nullptr, true);
  camera.Draw();
  Ps::Device().Flush();
  camera.Draw();
  Ps::Device().Flush();

  std::vector<BaseColour> colours;
  VornAssetManager* assets = VornAssetManager::Instance();
  for (int i = 0; i < avatar.GetNumInstances(); ++i) {
    const VornAssetInstance& piece = avatar.GetInstance(i);
    // Sampled afresh when the manager exists; otherwise the colour the piece already carries
    // serves.
    const Vector4 colour = assets ? assets->GetColour(piece.u, piece.v) : piece.colour;
    colours.push_back({colour.x, colour.y, colour.z});
  }
  Rnd::Tex* persona = GetPersonaNameTexture(slot);
  Rnd::Tex* target = camera.TargetTex();
  // Tested before either lock is taken, so this exit leaves nothing locked.
  if (!persona || !target) return;
  ACanvas* drawn = target->LockImage(0, Rnd::Tex::Lock::ReadBack);
  ACanvas* picture = persona->LockImage(0, Rnd::Tex::Lock::Read);
  ImageDesc* mip = persona->Mip(0);
  if (drawn && picture && mip) {
    ImageDesc& image = *mip;
    const ImageDesc& source = drawn->Desc();
    // The slot's texture may be larger than the picture but not smaller: a 64 by 64 picture fits a
    // 128 by 64 texture, not a 64 by 32 one.
    if (source.format == ImageFormat::Rgba32 && image.format == ImageFormat::Indexed8 && image.width >= source.width &&
        image.height >= source.height) {
      // Extra colours beyond the palette's sixteen are left out by the quantiser.
      QuantizeImage(source, image, colours);
    } else {
      ConsolePrintf("Persona texture %d does not fit its camera's picture\n", slot + 1);
    }
  }
  if (drawn) target->UnlockImage();
  if (picture) {
    persona->UnlockImage();
    if (mip) persona->SetPalette(mip->palette.get());
  }
}

}  // namespace

void SetupNameBurner() {
  NameBurner& burner = Burner();
  // The references are tested beside the flag, so a camera or view that has gone is looked up
  // again.
  if (burner.setUp && burner.camera && burner.view) return;
  if (VornAssetManager* assets = VornAssetManager::Instance()) assets->Poll();
  burner.camera = Rnd::Cam::Find(kCamera);
  burner.view = Rnd::View::Find(kHangPoint);
  if (burner.camera) burner.camera->SetShowing(false);
  if (burner.view) burner.view->SetShowing(true);
  // Stays false while either is missing, and the next call searches again.
  burner.setUp = burner.camera && burner.view;
}

void RequestNameBurn(int slot, const MetVornAvatar& avatar) {
  if (slot < 0 || slot >= VornAppearance::kSlots) return;
  SetupNameBurner();
  NameBurner& burner = Burner();
  // The slot keeps its own copy: a profile list emptied before the next menu frame must not leave it pointing at an
  // avatar that is gone.
  burner.slots[slot] = avatar;
  // Marks work as pending. This has to follow SetupNameBurner, which hides a camera it has just
  // found.
  if (burner.camera) burner.camera->SetShowing(true);
}

void UpdateBurnedNameTextures() {
  NameBurner& burner = Burner();
  if (!burner.setUp || !burner.camera || !burner.view || !burner.camera->Showing()) return;
  for (int slot = 0; slot < VornAppearance::kSlots; ++slot) {
    // The exchange empties the slot before the drawing, so a request is drawn once.
    if (std::optional<MetVornAvatar> avatar = std::exchange(burner.slots[slot], std::nullopt))
      Burn(slot, *avatar, *burner.camera, *burner.view);
  }
  // The avatars drawn were local to the loop and are gone by now; the view must drop its pointer
  // to the last one.
  burner.view->SetCallback(nullptr);
  burner.camera->SetShowing(false);
}

Rnd::Tex* GetPersonaNameTexture(int player) { return Rnd::Tex::Find(ZuStr(TextureName(player))); }

void ResetNameBurner() { Burner() = NameBurner(); }

void VornAppearance::BurnName(int slot) const { RequestNameBurn(slot, mAvatar); }
