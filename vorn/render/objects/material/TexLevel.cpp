/*
 * Names the file of one mip level and converts between its bytes and an image. Reader and writer
 * must agree on the order of descriptor, palette colours, unused bytes, colour count and pixels.
 * Reading copies the palette but not the pixels, so the caller has to keep the bytes alive as long
 * as the image.
 */
#include "vorn/render/objects/material/TexLevel.h"

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "vorn/core/Console.h"
#include "vorn/core/GenFile.h"

namespace Rnd {
namespace {

/// Between a palette's colours and its count.
constexpr int kUnusedPaletteBytes = 4;

std::shared_ptr<APalette> ReadPalette(host::ByteReader& reader) {
  auto palette = std::make_shared<APalette>();
  // The whole table is stored, however few entries are in use.
  for (uint32_t& colour : palette->colours) colour = reader.U32();
  reader.Skip(kUnusedPaletteBytes);
  palette->count = reader.I32();
  // Users of the palette take its first `count` entries, so a count outside the table fails the
  // reader, which `ReadTexLevel` checks at the end.
  if (palette->count < 0 || palette->count > APalette::kSize) reader.Fail();
  return palette;
}

}  // namespace

ZuStr TexLevelPath(const ZuStr& file, int level) {
  ZuStr path = file;
  if (level > 0) InsertBeforeExtension(path, MakeString("_m%d", level));
  GenFilePath(path, ".abm.gz");
  return path;
}

std::optional<ImageDesc> ReadTexLevel(host::ByteSpan bytes) {
  host::ByteReader reader(bytes);
  const host::ByteView header = reader.Take(ImageDesc::kStoredSize);
  if (!reader.Ok()) return std::nullopt;
  ImageDesc image;
  image.ReadStored(header.first<ImageDesc::kStoredSize>());
  if (image.IsIndexed()) image.palette = ReadPalette(reader);
  // Nothing is read through this pointer here; the skip below finds out whether that many bytes
  // follow.
  image.pixels = bytes.data() + reader.Position();
  reader.Skip(image.size);
  if (!reader.Ok() || !image.IsSound()) return std::nullopt;
  return image;
}

host::Bytes WriteTexLevel(const ImageDesc& image) {
  std::array<uint8_t, ImageDesc::kStoredSize> header{};
  image.WriteStored(header);
  host::ByteWriter writer;
  writer.Append(header);
  if (image.IsIndexed()) {
    for (const uint32_t colour : image.palette->colours) writer.U32(colour);
    writer.Fill(kUnusedPaletteBytes).I32(image.palette->count);
  }
  return writer.Append({image.pixels, static_cast<size_t>(image.size)}).Release();
}

}  // namespace Rnd
