// The image files that vorn reads by their extension.

#include <string>

#include "tests/fuzz/support/Fuzz.h"
#include "vorn/platform/file/SysFile.h"
#include "vorn/render/image/AGfxFile.h"

namespace {

constexpr const char* kExtensions[] = {"bmp", "rle", "tga", "gif"};

void Read(const fuzz::Choice& choice) {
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
}

const fuzz::Define kTarget({.choices = std::size(kExtensions), .read = Read});

}  // namespace
