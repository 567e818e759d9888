#pragma once

// The texture table: every picture konfigo draws is a numbered texture in main memory, sent to the one texture area
// of video memory each time it is used. Pictures come from 24-bit BMP files and palette GIF files.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "host/base/Bytes.h"
#include "host/memory/Memory.h"

namespace konfigo {

inline constexpr int kMaxTextures = 2048;
inline constexpr int kTextureAreaBlock = 2867200 / 256;
inline constexpr int kPaletteBlock = 16380;
inline constexpr uint32_t kFreeVram = 0x144000;
inline constexpr size_t kStagingBytes = 2 << 20;
/// A texture flag: the pixels are 32-bit 16 x 16 blocks, as the picture decoder leaves them.
inline constexpr uint32_t kTexBlockLayout = 1;

struct Texture {
  std::shared_ptr<host::EeBuffer> pixels;
  std::shared_ptr<host::EeBuffer> palette;  ///< 256 entries of red, green, blue, alpha, in the palette order
  uint16_t width = 0, height = 0;
  int depth = 0;  ///< 8, 24 or 32 bits a pixel
  uint32_t flags = 0;
  std::shared_ptr<host::EeBuffer> stream;  ///< a coded picture stream, for pictures that animate
  std::vector<uint32_t> frameEnds;         ///< per frame of the stream, the offset at which it ends
};

/// 64 up to 2048: the buffer width for a size.
int TexBufWidth(int size);
/// 6 up to 10: the exponent of a size.
int TexSizeLog2(int size);

void TexInit();
/// The work buffers of the GIF decoder.
void TexLateInit();
/// Halts past the table's end.
int TexRegister(std::shared_ptr<host::EeBuffer> pixels, int width, int height, int depth,
                std::shared_ptr<host::EeBuffer> palette);
const Texture& TexGet(int texture);
void TexSetFlags(int texture, uint32_t flags);
int TexCount();
/// Sends the texture to video memory and sets the texture and blending registers: blend 1 adds, 2 subtracts, others
/// blend over. A non-zero `place` puts it that many pixels further in, for the second context.
void TexUse(int texture, int place, int blend);
/// Both halt, with the file's name, when the file is missing or outside the accepted kind.
int TexLoadBMP(std::string_view name);
int TexLoadGIF(std::string_view name);

struct GifImage {
  int width = 0, height = 0;
  std::shared_ptr<host::EeBuffer> pixels, palette;
};
/// Nothing when the data is not a GIF of the accepted kind: global palette, aspect 0, one image of the screen's size,
/// and in 89a exactly one 8-byte extension before it.
std::optional<GifImage> GifDecode(host::ByteView data, bool freshBuffers);

/// Where whole files are read before they are decoded.
host::ByteSpan TexStaging();

}  // namespace konfigo
