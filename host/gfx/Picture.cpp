/*
 * Converts between Picture's packed pixels and PNG files through libpng's simplified API; both
 * directions pass whole images with tightly packed rows from the top.
 */
#include "host/gfx/Picture.h"

#include <png.h>

#include "host/base/Bytes.h"

namespace host::gfx {

bool SavePng(const Picture& picture, const std::filesystem::path& path) {
  Bytes rgb;
  rgb.reserve(3 * picture.pixels.size());
  for (const uint32_t pixel : picture.pixels) {
    // Red sits in the low byte, so 0x00332211 is written as 11, 22, 33.
    for (const int shift : {0, 8, 16}) rgb.push_back(static_cast<uint8_t>(pixel >> shift));
  }
  png_image image{.version = PNG_IMAGE_VERSION,
                  .width = static_cast<uint32_t>(picture.width),
                  .height = static_cast<uint32_t>(picture.height),
                  .format = PNG_FORMAT_RGB,
                  .flags = PNG_IMAGE_FLAG_FAST};
  return png_image_write_to_file(&image, path.c_str(), false, rgb.data(), 0, nullptr);
}

std::optional<Picture> LoadPng(const std::filesystem::path& path) {
  png_image image{.version = PNG_IMAGE_VERSION};
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  Picture picture{static_cast<int>(image.width), static_cast<int>(image.height),
                  std::vector<uint32_t>(size_t{image.width} * image.height)};
  if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) return std::nullopt;
  // Alpha is dropped, not blended: the cleared high byte keeps loaded pixels in the 0x00BBGGRR
  // form that equality compares.
  for (uint32_t& pixel : picture.pixels) pixel &= 0x00FF'FFFF;
  return picture;
}

}  // namespace host::gfx
