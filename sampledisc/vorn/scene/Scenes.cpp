/*
 * Builds one small render file under a single view and adds it, packed, to the caller's disc
 * files.
 */
#include "sampledisc/vorn/scene/Scenes.h"

#include <string>

#include "sampledisc/vorn/scene/Scene.h"

namespace sampledisc {

void AddLoadingScene(VornFiles& files) {
  Scene scene("loading/", "loading.rnd");
  Rnd::View* view = scene.View("view");
  scene.Camera("loading.cam", view, {0, -20, 0});
  scene.Quad("backdrop.mesh", view, 40, 30, scene.Material("backdrop.mat", {0.05f, 0.05f, 0.2f, 1}), {0, 10, 0});
  scene.Quad("bar.mesh", view, 12, 0.6f, scene.Material("bar.mat", {0.9f, 0.6f, 0.1f, 1}), {0, 0, -2.3f});
  Rnd::Mesh* box =
      scene.Box("box.mesh", view, 2, scene.Material("loading_box.mat", {0.3f, 0.8f, 0.9f, 1}), {0, 0, 1.5f});
  std::string printable;
  for (char character = ' '; character <= '~'; ++character) printable += character;
  // The 95 characters from space to tilde fit the 128 cells, and the sheet is 256 by 128 pixels.
  Rnd::Font* font =
      scene.GlyphFont("loading.font", "loading_font.bmp", "DejaVuSans-Bold.ttf", printable, 8, 16, 16, 1.5f);
  scene.Text("loading.text", view, font, "Loading", {0, 0, -4});
  // The single position key keeps the box in place; after half a turn it looks as it did at frame
  // 0.
  scene.Keys("box.anim", view, box, {{0, {0, 0, 1.5f}}}, {{0, 0}, {60, 3.1415925f}});
  scene.AddTo(files);
}

}  // namespace sampledisc
