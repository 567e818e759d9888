// Commands that save what is being drawn.

#include "host/gfx/Display.h"
#include "host/kernel/Device.h"
#include "vorn/core/BootConfig.h"
#include "vorn/core/Console.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/image/ACanvas.h"
#include "vorn/render/image/AGfxFile.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/script/ZuModule.h"

namespace {

struct Screenshots {
  int taken = 0;
};

void SaveScreenshotBmp(const char* prefix) {
  host::gfx::Picture screen = host::gfx::CaptureScreen();
  ImageDesc image;
  image.Init(nullptr, ImageFormat::Rgb24, false, screen.width, screen.height);
  ACanvas::Create(image, false)
      ->Blit(ImageDesc().Init(screen.pixels.data(), ImageFormat::Rgba32, false, screen.width, screen.height), 0, 0);
  image.SwapRedBlue();
  const ZuStr name = FormatZuStr("%s_%d.bmp", prefix, ++host::Device<Screenshots>().taken);
  if (SaveImageFile(name.c_str(), image) != ImageError::None) RaiseRuntimeError("cannot write " + name);
}

void SaveRenderObjects() {
  Rnd::Tex::SetMipPath(MakeDataPath("tunnel"));
  const ZuStr name = MakeDataPath("tunnel/livegame.rnd");
  if (!Rnd::Manager::SaveFile(name)) RaiseRuntimeError("cannot write " + name);
}

const ZuCommand kScreenDump("screen_dump", [] { SaveScreenshotBmp("scrndump"); });
const ZuCommand kSaveRnd("save_rnd", SaveRenderObjects);

}  // namespace
