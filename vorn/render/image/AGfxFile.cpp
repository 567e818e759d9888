/*
 * Picks a reader by the path's extension and ties it to a file that is either loaded whole into
 * memory or newly made for output. When reading, `mContents` owns the bytes, while `mIn` and
 * `mFile` look at them with separate positions. Loading goes through Open, ReadHeader and
 * ReadImage in that order, and saving through Open and WriteImage.
 */
#include "vorn/render/image/AGfxFile.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "vorn/render/image/ABmpFile.h"
#include "vorn/render/image/AGifFile.h"
#include "vorn/render/image/ATgaFile.h"

namespace {

std::unique_ptr<AGfxFile> MakeReader(std::string_view path) {
  const size_t dot = path.rfind('.');
  if (dot == path.npos) return nullptr;
  // At most three characters after the last dot count, so "a.bmpx" is taken for a BMP.
  std::string extension(path.substr(dot + 1, 3));
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

  if (extension == "BMP" || extension == "DIB" || extension == "RLE") return std::make_unique<ABmpFile>();
  if (extension == "TGA") return std::make_unique<ATgaFile>();
  if (extension == "GIF") return std::make_unique<AGifFile>();
  return nullptr;
}

}  // namespace

std::unique_ptr<AGfxFile> AGfxFile::Open(const char* path, ImageError& error, bool read) {
  std::unique_ptr<AGfxFile> file = MakeReader(path);
  if (read) {
    std::optional<std::vector<uint8_t>> contents = file ? SysLoadFile(path) : std::nullopt;
    if (!contents) {
      // Without a reader nothing was loaded, so the file is opened here just to tell a missing
      // file from an unsupported kind.
      error = file || !SysFile(path).IsOpen() ? ImageError::CannotOpen : ImageError::BadImage;
      return nullptr;
    }
    file->mContents = std::move(*contents);
    // Both readers refer to the storage of `mContents`, so it must be filled first and not changed
    // afterwards.
    file->mIn = host::ByteReader(file->mContents);
    file->mFile = Loose(file->mContents);
  } else {
    // The file is made before its kind is known, so a name that no writer serves is left as an empty file.
    auto output = std::make_unique<SysFile>(path, kOpenReplace);
    error = !output->IsOpen() ? ImageError::CannotOpen : ImageError::BadImage;
    if (!output->IsOpen() || !file) return nullptr;
    file->mOutput = std::move(output);
  }
  error = ImageError::None;
  return file;
}

void AGfxFile::Loose::Read(uint8_t* target, size_t count) {
  if (mPosition >= mBytes.size()) return;
  const size_t available = std::min(count, mBytes.size() - mPosition);
  std::copy_n(mBytes.data() + mPosition, available, target);
  mPosition = available < count ? mBytes.size() : mPosition + count;
}

uint64_t AGfxFile::Loose::Number(int bytes) {
  // Read leaves missing bytes untouched, so these zeros stand in for them. The lowest byte comes
  // first: 0x34, 0x12 gives 0x1234, and 0x34 alone at the end gives 0x0034.
  uint8_t raw[8] = {};
  Read(raw, bytes);
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | raw[i];
  return value;
}

bool AGfxFile::Write(std::span<const uint8_t> bytes) {
  const int length = static_cast<int>(bytes.size());
  // A short write or a failed close counts as failure. Success closes the output, so the whole
  // file must go in one call.
  return mOutput && SysWrite(mOutput->Descriptor(), bytes.data(), length) == length && mOutput->Close();
}

ImageError AGfxFile::Allocate(ImageDesc& out, ImageFormat format, int64_t width, int64_t height, int64_t rowBytes) {
  // The sizes are checked as 64-bit values, before the casts below could cut them down.
  if (std::min(width, height) < 0 || std::max({width, height, rowBytes}) > ImageDesc::kMaxExtent)
    return ImageError::BadImage;
  out.Init(nullptr, format, false, static_cast<int>(width), static_cast<int>(height), static_cast<int>(rowBytes));
  return out.pixels ? ImageError::None : ImageError::NoMemory;
}

ImageError LoadImageFile(const char* path, ImageDesc& out) {
  out = {};
  ImageError error;
  const std::unique_ptr<AGfxFile> file = AGfxFile::Open(path, error, true);
  if (!file || (error = file->ReadHeader()) != ImageError::None) return error;

  // The picture is built apart from `out`, which therefore stays empty if a later step fails.
  ImageDesc image;
  bool done = false;
  if ((error = file->ReadImage(image, done)) != ImageError::None) return error;
  if (done) return ImageError::BadImage;
  if (!imagesRedFirst) image.SwapRedBlue();
  out = std::move(image);
  return ImageError::None;
}

ImageError SaveImageFile(const char* path, const ImageDesc& image) {
  ImageError error;
  const std::unique_ptr<AGfxFile> file = AGfxFile::Open(path, error, false);
  // For a GIF path this is the base class's WriteImage, which returns `CannotWrite` although Open
  // has already made the file.
  return file ? file->WriteImage(image) : error;
}
