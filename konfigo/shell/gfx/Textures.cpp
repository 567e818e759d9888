/*
 * Loads BMP and GIF pictures into main memory, keeps them in a numbered table and sends them to
 * video memory for drawing. A loader reads the file into the shared staging buffer, checks it,
 * converts it into a buffer of its own and registers that; the index returned is what TexUse
 * takes. TexUse uploads the pixels, and the palette if there is one, on every call and sets the
 * texture registers of one drawing context. GifDecode can instead fill a shared pair of buffers
 * once TexLateInit has made them.
 */
#include "konfigo/shell/gfx/Textures.h"

#include <array>
#include <vector>

#include "host/base/ByteReader.h"
#include "host/gfx/Registers.h"
#include "host/kernel/Device.h"
#include "host/kernel/System.h"
#include "konfigo/shell/app/System.h"
#include "konfigo/shell/gfx/Gfx.h"

namespace konfigo {
namespace {

using namespace host::gfx;

// 286720 bytes, enough for 640 x 448 pixels of one byte. TakeBuffers refuses a larger picture for
// the shared buffer.
constexpr size_t kGifPixelBytes = 0x46000;
constexpr size_t kPaletteEntries = 256;
constexpr size_t kPaletteBytes = kPaletteEntries * 4;
constexpr int kOpaque = 0x80;
// Codes grow to at most 12 bits, which gives 4096 values.
constexpr int kMaxCodes = 4096;
/// The shell reads bitmaps of 24 bits, uncompressed, with rows that need no padding.
constexpr size_t kBmpHeaderBytes = 54;
constexpr int32_t kBmpLargestSide = 2048;
constexpr uint16_t kBmpBits = 24;

// A texture's number is its index in `textures`. The staging buffer serves one file at a time, and
// the GIF buffers are null until TexLateInit.
struct TextureTable {
  std::vector<Texture> textures;
  host::EeBuffer staging{kStagingBytes};
  std::shared_ptr<host::EeBuffer> gifPixels, gifPalette;
};

TextureTable& Table() { return host::Device<TextureTable>(); }

// Sizes go up to a multiple of 128, so 1000 bytes take 1024, and a request for none still gets
// 128. Halts when memory runs out, so callers need not check the result.
std::shared_ptr<host::EeBuffer> NewBuffer(size_t bytes) {
  auto buffer = std::make_shared<host::EeBuffer>(host::RoundUp<size_t>(std::max<size_t>(bytes, 16), 128));
  if (!*buffer) ShellHalt("TexRegister(): out of memory\n");
  return buffer;
}

// The hardware computes (A - B) * C + D, so blend 2 gives (0 - source) * alpha + frame, which
// darkens what is there. Values other than 1 and 2 blend over.
Alpha BlendOf(int blend) {
  Alpha alpha = kBlendOver;
  if (blend == 1) alpha = kBlendAdd;
  if (blend == 2) alpha = {BlendColour::Zero, BlendColour::Source, BlendFactor::SourceAlpha, BlendColour::Frame};
  alpha.fix = kOpaque;
  return alpha;
}

// Depths other than 8 and 24 come out as Ct32; TexUse turns away unsupported ones beforehand.
Psm PsmOf(int depth) { return depth == 8 ? Psm::T8 : depth == 24 ? Psm::Ct24 : Psm::Ct32; }

/// Reads the LZW codes of a GIF image, least significant bit first, from its chained data blocks.
class CodeReader {
 public:
  explicit CodeReader(std::vector<uint8_t> bits) : mBits(std::move(bits)) {}
  // Gives nothing, and does not move, when fewer than `size` bits remain. The byte 0x8C read three
  // bits at a time gives 4 and then 1.
  std::optional<int> Next(int size) {
    if (mPosition + size > mBits.size() * 8) return std::nullopt;
    int code = 0;
    for (int i = 0; i < size; ++i, ++mPosition) code |= (mBits[mPosition / 8] >> (mPosition % 8) & 1) << i;
    return code;
  }

 private:
  std::vector<uint8_t> mBits;
  size_t mPosition = 0;
};

/// The rows of an interlaced picture in the order they are stored.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  // The four passes of an interlaced GIF. A height of 10 gives rows 0, 8, then 4, then 2, 6, then
  // 1, 3, 5, 7, 9, so each row appears once.
  for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
    for (int y = first; y < height; y += step) rows.push_back(y);
  }
  return rows;
}

// Each code above the end code stands for the string of an earlier code, its prefix, plus one
// pixel, its suffix; `first` keeps the string's first pixel. GifDecode limits minimumSize to 2 to
// 9 before the call, which keeps the starting codes within the tables.
bool DecodeLzw(int minimumSize, std::vector<uint8_t> data, host::ByteSpan out) {
  const int clear = 1 << minimumSize, end = clear + 1;
  std::array<uint16_t, kMaxCodes> prefix{};
  std::array<uint8_t, kMaxCodes> suffix{}, first{};
  for (int i = 0; i < clear; ++i) suffix[i] = first[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> stack;
  CodeReader reader(std::move(data));
  // For a minimum size of 8, clear is 256, end is 257, the first free code is 258 and codes start
  // at 9 bits. A clear code brings this state back.
  int size = minimumSize + 1, next = clear + 2, previous = -1;
  size_t written = 0;
  while (written < out.size()) {
    const auto read = reader.Next(size);
    if (!read || *read == end) break;
    const int code = *read;
    if (code == clear) {
      size = minimumSize + 1;
      next = clear + 2;
      previous = -1;
      continue;
    }
    // A code may be at most the one about to be defined, and that one only when there is a
    // previous string to build it from.
    if (code > next || (code == next && previous < 0)) return false;
    int walk = code;
    stack.clear();
    // The code is not in the table yet: it means the previous string followed by that string's own
    // first pixel. After code 5, code 258 at next = 258 gives 5, 5.
    if (code == next) {
      stack.push_back(first[previous]);
      walk = previous;
    }
    // Following the prefixes yields the pixels last to first, so they are stacked and written out
    // in reverse. It ends because a prefix is smaller than the code that uses it. `walk` is then
    // the string's first pixel.
    while (walk >= clear) {
      stack.push_back(suffix[walk]);
      walk = prefix[walk];
    }
    stack.push_back(static_cast<uint8_t>(walk));
    // Pixels beyond the end of the picture are dropped.
    for (auto c = stack.rbegin(); c != stack.rend() && written < out.size(); ++c) out[written++] = *c;
    // The first code after a clear has no previous string and so defines nothing. A full table
    // stays as it is until the next clear.
    if (previous >= 0 && next < kMaxCodes) {
      prefix[next] = static_cast<uint16_t>(previous);
      suffix[next] = static_cast<uint8_t>(walk);
      first[next] = first[previous];
      ++next;
      // Codes widen as soon as the next free one no longer fits: when next reaches 512, 9 bits
      // become 10. At 12 bits the width stays.
      if (next == 1 << size && size < 12) ++size;
    }
    previous = code;
  }
  // Data that ends early, by an end code or by running out, is a failure and not a partial
  // picture.
  return written == out.size();
}

// ---- GIF steps

constexpr size_t kGifSignatureBytes = 6;
/// The signature and the logical screen descriptor.
constexpr size_t kGifHeaderBytes = kGifSignatureBytes + 7;
/// Bits of a descriptor's packed byte.
constexpr uint8_t kGifHasTable = 0x80, kGifInterlaced = 0x40, kGifTableSize = 7;
constexpr uint8_t kGifExtension = 0x21, kGifImageSeparator = 0x2C;
/// A graphic control extension after its introducer; 89a files carry one before the image.
constexpr size_t kGifControlBytes = 7;
/// An image descriptor after its separator: position, size and packed byte.
constexpr size_t kGifDescriptorBytes = 9;
constexpr int kMinCodeSize = 2, kMaxCodeSize = 9;
/// The screen descriptor's last byte, the aspect, must be 0: a picture of the shell with another stops the program.
constexpr size_t kGifAspectAt = kGifHeaderBytes - 1;
constexpr std::string_view kGifBadAspect = "GifParseScreenDescriptor() error: bad file format - screen.pad != 0\n";

// The low three bits n stand for 2 << n colours: 0 gives 2 and 7 gives 256.
size_t TableColours(uint8_t packed) { return size_t{2} << (packed & kGifTableSize); }

/// Fresh buffers, or the shell's shared ones when they are large enough.
bool TakeBuffers(GifImage& image, size_t pixelBytes, bool freshBuffers) {
  TextureTable& table = Table();
  // Before TexLateInit there is nothing to share, so new buffers are made even when the caller did
  // not ask for them.
  if (freshBuffers || !table.gifPixels) {
    image.pixels = NewBuffer(pixelBytes);
    image.palette = NewBuffer(kPaletteBytes);
    return true;
  }
  if (pixelBytes > table.gifPixels->Size()) return false;
  // The image now shares ownership of the common buffers, and the next decode into them overwrites
  // its pixels and palette.
  image.pixels = table.gifPixels;
  image.palette = table.gifPalette;
  return true;
}

/// The global colour table, in the order the hardware looks colours up; black is transparent.
void ReadPalette(host::ByteReader& reader, size_t colours, host::ByteSpan palette) {
  // Entries past the file's colour count stay zero and so are transparent.
  std::fill(palette.begin(), palette.end(), 0);
  const auto& order = System().paletteOrder;
  for (size_t i = 0; i < colours; ++i) {
    const uint8_t r = reader.U8(), g = reader.U8(), b = reader.U8();
    uint8_t* slot = &palette[order[i] * 4];
    slot[0] = r, slot[1] = g, slot[2] = b;
    slot[3] = r == 0 && g == 0 && b == 0 ? 0 : kOpaque;
  }
}

/// Reads up to the image data: the packed byte of the one image, which must fill the screen.
std::optional<uint8_t> ReadImageDescriptor(host::ByteReader& reader, bool is87a, const GifImage& image) {
  if (!is87a) {
    // The + 1 is the introducer byte itself. A file not marked 87a must have exactly one extension
    // of this length here; if another follows, the separator test below fails.
    if (reader.Remaining() < kGifControlBytes + 1 || reader.U8() != kGifExtension) return std::nullopt;
    reader.Skip(kGifControlBytes);
  }
  if (reader.Remaining() < kGifDescriptorBytes + 1 || reader.U8() != kGifImageSeparator) return std::nullopt;
  // The image's position is passed over. As its size must equal the screen's, it is taken to cover
  // all of it.
  reader.Skip(4);
  const int width = reader.U16(), height = reader.U16();
  const uint8_t packed = reader.U8();
  if (width != image.width || height != image.height) return std::nullopt;
  // A local colour table is stepped over and not used; the palette comes from the global one.
  if (packed & kGifHasTable) {
    const size_t local = 3 * TableColours(packed);
    if (reader.Remaining() < local) return std::nullopt;
    reader.Skip(local);
  }
  return packed;
}

/// The image's sub-blocks joined, up to the terminator or the end of the file.
std::vector<uint8_t> ReadDataBlocks(host::ByteReader& reader) {
  std::vector<uint8_t> codes;
  while (reader.Remaining() > 0) {
    const uint8_t length = reader.U8();
    // A block cut short by the end of the file is left out whole. DecodeLzw then decides whether
    // the codes suffice.
    if (length == 0 || reader.Remaining() < length) break;
    const host::ByteView block = reader.Take(length);
    codes.insert(codes.end(), block.begin(), block.end());
  }
  return codes;
}

}  // namespace

// The smallest of these widths that holds `size`: 640 gives 1024, and anything above 1024 gives
// 2048. TexUse divides by 64, so each step has to be a multiple of it.
int TexBufWidth(int size) {
  for (const int width : {64, 128, 256, 512, 1024}) {
    if (size <= width) return width;
  }
  return 2048;
}

// The exponent rounded up, within 6 to 10: 448 gives 9, 640 gives 10, and sizes below 64 still
// give 6.
int TexSizeLog2(int size) {
  for (int exponent = 6; exponent < 10; ++exponent) {
    if (size <= 1 << exponent) return exponent;
  }
  return 10;
}

void TexInit() {
  host::Printf("TexInit(): Free VRAM = %i bytes\n", static_cast<int>(kFreeVram));
  Table();
}

void TexLateInit() {
  TextureTable& table = Table();
  table.gifPixels = NewBuffer(kGifPixelBytes);
  table.gifPalette = NewBuffer(kPaletteBytes);
}

// TexLoadBMP and TexLoadGIF read their files into this same memory, so what a caller puts here
// lasts only until the next load.
host::ByteSpan TexStaging() { return Table().staging.Span(); }

// The table shares ownership of the buffers, which TexUse later refers to in place. `palette` is
// null for pictures without one.
int TexRegister(std::shared_ptr<host::EeBuffer> pixels, int width, int height, int depth,
                std::shared_ptr<host::EeBuffer> palette) {
  TextureTable& table = Table();
  if (table.textures.size() >= kMaxTextures) {
    ShellHalt("TexRegister() error: maximum number of textures (" + std::to_string(kMaxTextures) + ") reached!\n");
  }
  table.textures.push_back(
      {std::move(pixels), std::move(palette), static_cast<uint16_t>(width), static_cast<uint16_t>(height), depth});
  return static_cast<int>(table.textures.size()) - 1;
}

// The reference points into a growing vector, so it must not be kept across a call of TexRegister.
const Texture& TexGet(int texture) {
  const TextureTable& table = Table();
  if (texture < 0 || static_cast<size_t>(texture) >= table.textures.size()) {
    ShellHalt("TexGet() error: no texture #" + std::to_string(texture) + "\n");
  }
  return table.textures[static_cast<size_t>(texture)];
}

void TexSetFlags(int texture, uint32_t flags) {
  // Called for its range check alone, which halts on a bad number before the table is indexed. The
  // flags are then replaced, not added to.
  TexGet(texture);
  Table().textures[static_cast<size_t>(texture)].flags = flags;
}

int TexCount() { return static_cast<int>(Table().textures.size()); }

// `place` counts 32-bit words from the start of the texture area, 64 to a block. Place 0 sets up
// the first drawing context and another place the second, so two textures can be set up at once.
void TexUse(int texture, int place, int blend) {
  const Texture& entry = TexGet(texture);
  if (entry.depth != 8 && entry.depth != 24 && entry.depth != 32) {
    ShellHalt("TexUse() error: texture #" + std::to_string(texture) + " depth = " + std::to_string(entry.depth) +
              "!\n");
  }
  const int block = kTextureAreaBlock + place / 64;
  const int bufferWidth = TexBufWidth(entry.width) / 64;
  const Psm psm = PsmOf(entry.depth);
  const size_t bytes = size_t{entry.width} * entry.height * entry.depth / 8;
  // A 640 x 448 picture of 24 bits has 860160 bytes, or 53760 quadwords. A last partial quadword
  // counts as a whole one.
  const size_t quadwords = (bytes + 15) / 16;
  const Context context = place ? Context::Second : Context::First;

  const size_t blocks = size_t{(entry.width + 15u) / 16u} * ((entry.height + 15u) / 16u);
  const size_t uploadQuadwords = entry.flags & kTexBlockLayout ? blocks * 8 : quadwords / GifTag::kMaxLoops * 8;
  PacketWriter packet = GfxAlloc(uploadQuadwords + 80);
  packet.OpenGif(GifTag::Writes()).Set(Reg::TexFlush, 0).CloseGif(false);
  if (entry.flags & kTexBlockLayout) {
    GfxUploadBlocks(packet, entry.pixels->Start(), {.dbp = block, .dbw = bufferWidth, .dpsm = psm}, {},
                    {entry.width, entry.height});
  } else {
    GfxUploadImage(packet, entry.pixels->Start(), quadwords, {.dbp = block, .dbw = bufferWidth, .dpsm = psm}, {},
                   {entry.width, entry.height});
  }
  // The 256 entries of 4 bytes go up as a 16 x 16 picture of 64 quadwords. There is one place for
  // palettes, so each paletted texture replaces the palette uploaded before it.
  if (entry.palette) {
    GfxUploadImage(packet, entry.palette->Start(), kPaletteBytes / 16, {.dbp = kPaletteBlock, .dbw = 1}, {}, {16, 16});
  }
  // cld makes the write of Tex0 load the palette, so this must follow the palette's upload.
  const Tex0 tex0{.tbp0 = block,
                  .tbw = bufferWidth,
                  .psm = psm,
                  .tw = TexSizeLog2(entry.width),
                  .th = TexSizeLog2(entry.height),
                  .tcc = true,
                  .tfx = TexFunction::Modulate,
                  .cbp = entry.palette ? kPaletteBlock : 0,
                  .cpsm = Psm::Ct32,
                  .cld = entry.palette ? 1 : 0};
  // The flush comes after the upload, so that drawing does not use texels cached from the area's
  // former content. TexA supplies the alpha that 24-bit texels lack: opaque, except that black
  // becomes transparent.
  packet.OpenGif(GifTag::Writes())
      .Set(Reg::TexFlush, 0)
      .Set(InContext(Reg::Tex0_1, context), tex0)
      .Set(InContext(Reg::Tex1_1, context), Tex1{.mmag = Filter::Linear, .mmin = Filter::Linear})
      .Set(InContext(Reg::Alpha_1, context), BlendOf(blend))
      .Set(Reg::ColClamp, 1)
      .Set(Reg::TexA, TexA{.ta0 = kOpaque, .aem = true, .ta1 = kOpaque})
      .CloseGif(true);
  GfxCommit(packet);
}

int TexLoadBMP(std::string_view name) {
  const std::string text(name);
  const host::ByteSpan staging = TexStaging();
  const auto size = FileLoad(name, staging);
  if (!size) ShellHalt("TexLoadBMP(): Can't load " + text + "\n");
  const host::ByteView file = staging.first(*size);
  host::ByteReader header(file);
  const bool signature = file.size() >= kBmpHeaderBytes && file[0] == 'B' && file[1] == 'M';
  // Fields are read by position: the pixel offset at 10, width at 18, height at 22, bits at 28 and
  // compression at 30.
  header.Skip(10);
  const uint32_t offset = signature ? header.U32() : 0;
  header.Skip(4);
  const int32_t width = signature ? header.I32() : 0;
  const int32_t height = signature ? header.I32() : 0;
  header.Skip(2);
  const uint16_t bits = signature ? header.U16() : 0;
  const uint32_t compression = signature ? header.U32() : 1;
  // Clamping keeps a negative width from turning into a huge unsigned size before the checks below
  // refuse it.
  const size_t rowBytes = size_t(std::max(width, 0)) * 3;
  // Three bytes a pixel divide by 4 only if the width does, so 640 passes and 642 fails. A
  // negative height, which marks rows stored top to bottom, is refused too.
  if (!signature || width <= 0 || height <= 0 || width > kBmpLargestSide || height > kBmpLargestSide ||
      bits != kBmpBits || compression != 0 || rowBytes % 4 != 0 || offset + rowBytes * size_t(height) > file.size()) {
    ShellHalt("TexLoadBMP(): " + text + " is no uncompressed 24-bit picture with unpadded rows\n");
  }
  auto pixels = NewBuffer(rowBytes * height);
  const host::ByteSpan out = pixels->Span();
  for (int row = 0; row < height; ++row) {
    // The file stores the bottom row first, so with 448 rows, row 0 is taken from stored row 447.
    const uint8_t* from = &file[offset + (height - 1 - row) * rowBytes];
    uint8_t* to = &out[row * rowBytes];
    for (int x = 0; x < width; ++x) {
      // The file holds blue, green, red; the texture needs red first, so the outer bytes change
      // places.
      to[3 * x] = from[3 * x + 2];
      to[3 * x + 1] = from[3 * x + 1];
      to[3 * x + 2] = from[3 * x];
    }
  }
  // The count before registering is the number that the new texture will get.
  host::Printf("TexLoadBMP(): %3i x %3i [%4i] %s\n", width, height, TexCount(), text.c_str());
  return TexRegister(std::move(pixels), width, height, 24, nullptr);
}

int TexLoadGIF(std::string_view name) {
  const std::string text(name);
  const host::ByteSpan staging = TexStaging();
  const auto size = FileLoad(name, staging);
  if (!size) ShellHalt("TexLoadGIF(): Can't load " + text + "\n");
  // GifDecode only returns nothing for this byte, so it is tested here first to halt with its own
  // message.
  if (*size > kGifAspectAt && staging[kGifAspectAt] != 0) ShellHalt(kGifBadAspect);
  // A registered texture keeps its buffers, so it needs fresh ones: shared ones would change with
  // a later decode.
  const auto image = GifDecode(staging.first(*size), true);
  if (!image) ShellHalt("TexLoadGIF(): " + text + " is no GIF of the kind the shell reads\n");
  host::Printf("TexLoadGIF(): %3i x %3i [%4i] %s\n", image->width, image->height, TexCount(), text.c_str());
  return TexRegister(image->pixels, image->width, image->height, 8, image->palette);
}

// Returns nothing for a file it cannot read. An image in the shared buffers is good only until the
// next decode into them.
std::optional<GifImage> GifDecode(host::ByteView data, bool freshBuffers) {
  if (data.size() < kGifHeaderBytes || data[0] != 'G' || data[1] != 'I' || data[2] != 'F') return std::nullopt;
  const bool is87a = data[3] == '8' && data[4] == '7' && data[5] == 'a';
  host::ByteReader reader(data);
  reader.Skip(kGifSignatureBytes);
  GifImage image;
  image.width = reader.U16();
  image.height = reader.U16();
  const uint8_t packed = reader.U8();
  // Passes over the background colour's index.
  reader.U8();
  if (reader.U8() != 0) {
    host::Print(kGifBadAspect);
    return std::nullopt;
  }
  const size_t colours = TableColours(packed);
  const size_t pixelBytes = size_t(image.width) * image.height;
  if (!(packed & kGifHasTable) || pixelBytes == 0 || reader.Remaining() < colours * 3) return std::nullopt;
  // Shared buffers are taken before the rest of the file is checked, so a later failure can leave
  // a new palette beside the old pixels.
  if (!TakeBuffers(image, pixelBytes, freshBuffers)) return std::nullopt;
  ReadPalette(reader, colours, image.palette->Span());
  const auto imagePacked = ReadImageDescriptor(reader, is87a, image);
  if (!imagePacked) return std::nullopt;
  if (reader.Remaining() < 1) return std::nullopt;
  const int minimumSize = reader.U8();
  if (minimumSize < kMinCodeSize || minimumSize > kMaxCodeSize) return std::nullopt;
  // Decoded apart from the image's buffer, because an interlaced picture's rows arrive out of
  // order and a failed decode must not touch the pixels.
  std::vector<uint8_t> decoded(pixelBytes);
  if (!DecodeLzw(minimumSize, ReadDataBlocks(reader), decoded)) return std::nullopt;
  const host::ByteSpan out = image.pixels->Span();
  const std::vector<int> rows = RowOrder(image.height, (*imagePacked & kGifInterlaced) != 0);
  // Stored row 1 of an interlaced picture taller than 8 rows goes to row 8; without interlacing
  // the two numbers are the same.
  for (size_t stored = 0; stored < rows.size(); ++stored) {
    std::copy_n(&decoded[stored * image.width], image.width, &out[size_t(rows[stored]) * image.width]);
  }
  return image;
}

}  // namespace konfigo
