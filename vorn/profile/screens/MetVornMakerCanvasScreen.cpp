/*
 * Shows the avatar being edited by installing it as the draw callback of one view, with its name
 * as a text object. LoadView finds that view, SetAvatar attaches the avatar, and OnExitDone
 * detaches it. The screen does not own the avatar and never deletes it.
 */
#include "vorn/profile/screens/MetVornMakerCanvasScreen.h"

#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/profile/avatar/VornAppearance.h"
#include "vorn/profile/avatar/VornAssetManager.h"
#include "vorn/render/core/View.h"

MET_REGISTER_SCREEN(MetVornMakerCanvasScreen);

namespace {

constexpr int kCanvasHeading = 525;
constexpr const char* kCanvasView = "canvas_vornart.view";

}  // namespace

MetVornMakerCanvasScreen::MetVornMakerCanvasScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "fm_canvas", "metagame/persona", "vorn_maker_canvas") {}

MetScreen* MetVornMakerCanvasScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetVornMakerCanvasScreen(renderer, loadZone);
}

void MetVornMakerCanvasScreen::SetAvatar(Vorn* newAvatar) {
  avatar = newAvatar;
  // Before LoadView there is no view to attach to, so the call then only stores the pointer.
  if (canvasView) canvasView->SetCallback(avatar);
}

void MetVornMakerCanvasScreen::SetName(const ZuStr& name) { MetUi::SetText(MetUi::FindText("VORN_NAME.txt"), name); }

bool MetVornMakerCanvasScreen::IsReady() {
  if (!VornAssetsLoaded()) return false;
  return MetScreen::IsReady();
}

void MetVornMakerCanvasScreen::OnExitDone() {
  // The avatar need only live until the screen has left, so a callback kept after this point could
  // draw through a dangling pointer.
  if (canvasView) canvasView->SetCallback(nullptr);
}

void MetVornMakerCanvasScreen::LoadView() {
  MetScreen::LoadView();
  canvasView = Rnd::View::Find(kCanvasView);
  MetUi::SetText(MetUi::FindText("VORN CANVAS.txt"), MetGetText(kCanvasHeading));
}
