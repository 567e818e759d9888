// Commands that save what is being drawn. A file that cannot be written is reported by the code that writes it, and
// the command answers None all the same.

#include <vector>

#include "host/kernel/Device.h"
#include "vorn/core/BootConfig.h"
#include "vorn/core/Console.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/platform/gfx/VramMgr.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/image/AGfxFile.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/script/ZuModule.h"

namespace {

struct Screenshots {
  int taken = 0;
};

/// Where the first of the two display buffers starts in video memory.
constexpr int kFirstDisplayBuffer = 0;

void SaveScreenshotBmp(const char* prefix) {
  const Ps& device = Ps::Device();
  // The frame does not fit into the "temp" zone, whose allocation would stop the console; it takes the ordinary heap,
  // as with zones off.
  std::vector<uint8_t> buffer(static_cast<size_t>(device.Width()) * device.Height() * 2);
  ImageDesc image;
  image.Init(buffer.data(), ImageFormat::Rgba16, false, device.Width(), device.Height());
  VramMgr::ReadBack(image, kFirstDisplayBuffer);
  image.SwapRedBlue();
  const ZuStr name = FormatZuStr("%s_%d.bmp", prefix, ++host::Device<Screenshots>().taken);
  SaveImageFile(name.c_str(), image);
}

void SaveRenderObjects() {
  Rnd::Tex::SetMipPath(MakeDataPath("tunnel"));
  Rnd::Manager::SaveFile(MakeDataPath("tunnel/livegame.rnd"));
}

const ZuCommand kScreenDump("screen_dump", [] { SaveScreenshotBmp("scrndump"); });
const ZuCommand kSaveRnd("save_rnd", SaveRenderObjects);

}  // namespace
