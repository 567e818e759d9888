#pragma once

#include <filesystem>
#include <fstream>
#include <span>

#include "host/sound/SoundTypes.h"

namespace host {

/// Records the console's output as a WAV file. Failures throw `std::runtime_error`.
class WavWriter {
 public:
  static constexpr size_t kHeaderBytes = 44;

  /// Continue goes on at the end of a file that an earlier writer has finished.
  enum class Mode { Create, Continue };

  WavWriter(const std::filesystem::path& path, Mode mode);
  ~WavWriter() { WriteHeader(); }

  void Write(std::span<const StereoSample> frames);
  /// Makes the file complete as it stands. Needed before the process ends or is replaced without destructors.
  void Finish();

 private:
  void WriteHeader();
  void Check() const;

  std::filesystem::path mPath;
  std::ofstream mFile;
};

}  // namespace host
