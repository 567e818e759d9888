#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "host/base/Bytes.h"
#include "host/movie/Macroblock.h"
#include "host/movie/ProgramStream.h"

namespace host::movie {

/// What the decoder's input queue holds: the quadwords pulled from the channel and not yet used up, and the bits
/// already taken from the first of them.
struct IpuInputState {
  uint32_t queuedQuadwords = 0;
  uint32_t bitPointer = 0;
};

/// Decodes MPEG-2 video, which it pulls from the DMA channel `gfx::Channel::ToIpu` a quadword at a time, into an input
/// queue of one quadword. It stops taking bytes as soon as a picture is out. Converting a picture to RGBA is other
/// work of the decoding unit, so the channel is stopped around it when the stop and restart callbacks are given.
/// The thread that is inside GetPicture may be terminated.
class PictureDecoder {
 public:
  struct Callbacks {
    std::function<void(std::string_view message)> error;
    /// The channel has run dry: let others run, and extend its chain.
    std::function<void()> noData;
    /// The start code of a picture has just been taken; InputState tells where it ended. Optional.
    std::function<TimeStamps()> timeStamp;
    /// Stop the channel and keep its registers with InputState. Optional, but given with `restartDma`.
    std::function<void()> stopDma;
    /// Resume the channel, rewound over what the input queue held; the bit pointer to go on from, in the first
    /// quadword that comes again.
    std::function<uint32_t()> restartDma;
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

  /// The input queue now.
  IpuInputState InputState() const;

 private:
  struct Stream;
  struct InputQueue {
    std::array<uint8_t, 16> bytes{};
    size_t size = 0, next = 0;
    /// Bytes of the next quadword pulled that were taken before the channel was rewound.
    size_t skip = 0;
  };

  void PullInput();
  /// Empties the input queue after the channel was rewound over it.
  void ResetInput(uint32_t bitPointer);
  /// Takes the input queue's next bytes into the stream, up to and with the first that ends a start code or makes
  /// the unit too long.
  void TakeInput();
  void DecodeUnit(size_t size);
  void CollectPictures();
  bool Fail(std::string_view message) const;

  Callbacks mCallbacks;
  std::unique_ptr<Stream> mStream;
  InputQueue mInput;
  int mWidth = 0;
  int mHeight = 0;
  uint64_t mFlags = 0;
  int mPicturesOut = 0;
  TimeStamps mStamps;
};

}  // namespace host::movie
