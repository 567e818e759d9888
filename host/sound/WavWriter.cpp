/*
 * Streams frames into a WAV file behind a header that is rewritten in place from the file's
 * length. Construction writes it first, which reserves its space and exposes a failed open at
 * once. Later writes leave its sizes behind until `Finish` or the destructor, which skips the
 * check because an exception must not leave it.
 */
#include "host/sound/WavWriter.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "host/base/ByteWriter.h"

namespace host {
namespace {

constexpr uint32_t kFormatChunkBytes = 16;
constexpr uint32_t kChunkHeadBytes = 8;
constexpr uint16_t kPcm = 1, kChannels = 2, kSampleBits = 16;

}  // namespace

// `in` keeps the stream from truncating the existing file; `ate` puts it at the end, where
// `WriteHeader` measures.
WavWriter::WavWriter(const std::filesystem::path& path, Mode mode)
    : mPath(path),
      mFile(path, std::ios::binary | (mode == Mode::Continue ? std::ios::in | std::ios::ate : std::ios::trunc)) {
  Finish();
}

void WavWriter::Write(std::span<const StereoSample> frames) {
  ByteWriter bytes;
  for (StereoSample frame : frames) bytes.I16(frame.left).I16(frame.right);
  mFile << AsText(bytes.View());
  Check();
}

void WavWriter::Finish() {
  WriteHeader();
  Check();
}

void WavWriter::WriteHeader() {
  // The position must be the file's end here. After 100 frames it is 444, so the RIFF size is 436
  // and the data size 400. A failed stream gives -1, which the clamp lifts to 44 before the
  // subtractions.
  const auto fileBytes = static_cast<uint32_t>(std::clamp<int64_t>(mFile.tellp(), kHeaderBytes, UINT32_MAX));
  ByteWriter header;
  header.Text("RIFF").U32(fileBytes - kChunkHeadBytes).Text("WAVE");
  header.Text("fmt ").U32(kFormatChunkBytes).U16(kPcm).U16(kChannels).U32(kSampleRate);
  header.U32(kSampleRate * sizeof(StereoSample)).U16(sizeof(StereoSample)).U16(kSampleBits);
  header.Text("data").U32(fileBytes - kHeaderBytes);
  mFile.seekp(0) << AsText(header.View());
  mFile.seekp(0, std::ios::end).flush();
}

void WavWriter::Check() const {
  if (mFile) return;
  // The stream keeps no cause of its own; the system's last error is the failed open's or write's, if it set one.
  const int cause = errno;
  throw std::runtime_error("cannot write the sound file " + mPath.string() +
                           (cause ? std::string(": ") + std::strerror(cause) : ""));
}

}  // namespace host
