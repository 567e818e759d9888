#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace host::gfx {

/// An opaque image, rows from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  ///< 0x00BBGGRR

  uint32_t At(int x, int y) const { return pixels.at(y * width + x); }
  bool operator==(const Picture&) const = default;
};

/// False when the file cannot be written.
[[nodiscard]] bool SavePng(const Picture& picture, const std::filesystem::path& path);
std::optional<Picture> LoadPng(const std::filesystem::path& path);

}  // namespace host::gfx
