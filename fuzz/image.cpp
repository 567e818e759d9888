// The image files that vorn reads by their extension.

#include <string>

#include "fuzz/Fuzz.h"
#include "vorn/platform/file/SysFile.h"
#include "vorn/render/image/AGfxFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartConsole();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kExtensions[] = {"bmp", "rle", "tga", "gif"};
  const fuzz::Choice choice(data, size, 4);
  fuzz::Guard([&] {
    const std::string path = std::string("host0:fuzz.") + kExtensions[choice.which];
    if (!SysSaveFile(path.c_str(), choice.input.data(), choice.input.size())) return;
    ImageError error;
    auto file = AGfxFile::Open(path.c_str(), error, true);
    if (!file || file->ReadHeader() != ImageError::None) return;
    // Every image of an animation, as far as the file goes.
    for (int i = 0; i < 64; ++i) {
      ImageDesc image;
      bool done = false;
      if (file->ReadImage(image, done) != ImageError::None || done) break;
    }
  });
  return 0;
}
