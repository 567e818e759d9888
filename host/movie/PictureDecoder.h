#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "host/base/Bytes.h"
#include "host/movie/Macroblock.h"
#include "host/movie/ProgramStream.h"

namespace host::movie {

/// Decodes MPEG-2 video, which it pulls from the DMA channel `gfx::Channel::ToIpu` as it goes. It keeps no input queue
/// that a program could see, is never busy between calls, and never needs the channel stopped.
/// The thread that is inside GetPicture may be terminated.
class PictureDecoder {
 public:
  struct Callbacks {
    std::function<void(std::string_view message)> error;
    /// The channel has run dry: let others run, and extend its chain.
    std::function<void()> noData;
    /// The start of a picture has just been pulled. Optional.
    std::function<TimeStamps()> timeStamp;
  };

  enum class Format { Rgba, Raw };

  /// Bits of Flags.
  static constexpr uint64_t kFrameStructure = 3 << 3;
  static constexpr uint64_t kProgressiveFrame = 1 << 7;

  explicit PictureDecoder(Callbacks callbacks);
  ~PictureDecoder();

  /// Writes the next picture as macroblocks. False, after a call of `error`, when the picture is damaged (it is still
  /// written as well as can be), when it does not fit, or when the stream ended without one.
  bool GetPicture(ByteSpan macroblocks, Format format);

  /// Of the last picture that fitted, in whole macroblocks; 0 before the first.
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  uint64_t Flags() const { return mFlags; }
  /// The number of the last picture, counted from 0.
  int FrameCount() const { return std::max(mPicturesOut - 1, 0); }
  /// What `timeStamp` answered for the last picture.
  TimeStamps Stamps() const { return mStamps; }

  /// True once the sequence end code has been read and every picture before it is out.
  bool IsEnd() const;
  /// True when no picture is on its way through the decoder.
  bool ReferenceBuffersEmpty() const;

  /// Makes ready for another stream.
  void Reset();

 private:
  struct Stream;

  void PullInput();
  void TakeByte(uint8_t byte);
  void DecodeUnit(size_t size);
  void CollectPictures();
  bool Fail(std::string_view message) const;

  Callbacks mCallbacks;
  std::unique_ptr<Stream> mStream;
  int mWidth = 0;
  int mHeight = 0;
  uint64_t mFlags = 0;
  int mPicturesOut = 0;
  TimeStamps mStamps;
};

}  // namespace host::movie
