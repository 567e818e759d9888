#include "tests/support/vorn/MenuFixture.h"

#include <chrono>

#include "host/modules/Loader.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/playview/Renderer.h"
#include "vorn/profile/memcard/MemcardFrontEnd.h"
#include "vorn/render/backend/ConsoleBackEnd.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/files/RndAsyncLoader.h"

namespace test {

MenuFixture::MenuFixture(Start start) : drawn(start.drawn) {
  MountSampleDisc();
  Rnd::Manager::Init();
  if (drawn) Ps::Device().Init(640, 448, 32, std::make_unique<Rnd::ConsoleBackEnd>());
  StartPython();
  host::LoadModule("cdrom0:\\VORN\\IOP\\EZMIDI.IRX;1");
  // Each test has a console of its own: the play view's files, which the program keeps for the whole run, are not
  // those of an earlier test, so that every boot loads them and runs alike.
  Renderer::UnloadAll();
  TheApp().Create(start.manager);
  MetRenderer::ResetFirstReturn();
  MetKeloScreen::ResetRunFlags();
}

MenuFixture::~MenuFixture() {
  renderer.reset();
  Renderer::UnloadAll();
  TheApp().Destroy();
  // The back end's objects go with its device.
  if (drawn) {
    Rnd::Manager::DeleteAll();
    Ps::Device().Deinit();
  }
}

void MenuFixture::Frame() {
  RunFor(std::chrono::microseconds(16667));
  RndAsyncLoader::Poll();
  renderer->FlushMessages();
  renderer->Update();
  // The game manager's frame runs the memory-card tasks while the menus are up.
  MemcardFrontEnd::Get().Update();
}

bool MenuFixture::FramesUntil(const std::function<bool()>& done, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    Frame();
  }
  return done();
}

void MenuFixture::Frames(int count) {
  for (int i = 0; i < count; ++i) Frame();
}

void MenuFixture::FramesFor(float units) {
  const float until = renderer->GetClock() + units;
  while (renderer->GetClock() <= until) Frame();
}

bool MenuFixture::Shown(const char* name) const {
  MetScreen* screen = MetScreen::FindScreen(name);
  return screen && renderer->IsVisible(screen) && screen->IsActive();
}

bool MenuFixture::Focused(const char* name) const {
  MetScreen* screen = MetScreen::FindScreen(name);
  return screen && renderer->GetFocusScreen() == screen && screen->IsActive() && renderer->GetInputEnabled();
}

}  // namespace test
