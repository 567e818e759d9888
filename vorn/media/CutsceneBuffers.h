#pragma once

// The buffers between a cutscene's file and its decoders: the read ring of raw program stream, the video ring that
// the picture decoder pulls through the to-IPU DMA channel, and the audio stream that gathers the PCM packets and
// moves them into a buffer of the I/O processor, which the sound processor plays round and round.

#include <array>
#include <cstdint>
#include <vector>

#include "host/base/Bytes.h"
#include "host/memory/Memory.h"
#include "host/movie/IpuInputRing.h"
#include "host/movie/StreamRings.h"

/// Reports a cutscene's problem on the console.
void CutsceneError(const char* text);

/// The ring that file reads land in. Reads of 65536 bytes never cross its end, which is five of them.
using CutsceneReadRing = host::movie::ReadRing;

/// The video elementary stream on its way to the decoder, through the to-IPU DMA channel. Both threads of the player
/// use it, under its lock.
using CutsceneVideoRing = host::movie::IpuInputRing;
inline constexpr uint32_t kCutsceneVideoUnits = 256;
inline constexpr uint32_t kCutsceneStamps = 512;

/// A cutscene's sound: the first 40 bytes of the PCM stream are its header, which is set aside; the rest collects in a
/// ring and moves in whole 1024-byte blocks into the I/O processor's buffer, keeping a block between where it writes
/// and where the sound processor plays. The main thread alone uses it.
class CutsceneAudioStream {
 public:
  enum class State { Header = 0, Preloading = 1, Playing = 2, Stopping = 3 };

  static constexpr uint32_t kHeaderBytes = 40;
  static constexpr uint32_t kRingSize = 49152;
  static constexpr uint32_t kIopSize = 24576;
  static constexpr uint32_t kBlock = 1024;

  /// False, with a message, when the I/O processor has no room.
  bool Create();
  /// Frees the I/O processor's buffers and leaves the master volumes at 0.
  ~CutsceneAudioStream();

  host::movie::RingPieces BeginPut();
  void EndPut(uint32_t count);
  bool IsPreloaded() const { return mSent >= kIopSize; }
  void Service();
  /// Starts the sound processor where it last stopped.
  void Start();
  /// Stops the sound and empties the stream.
  void Stop();
  /// Stops the sound and keeps the stream and the play position; `Resume` plays on from there.
  void Pause();
  void Resume() { Start(); }
  State GetState() const { return mState; }

 private:
  /// The free bytes of the I/O processor's buffer from the write position, in whole blocks.
  uint32_t IopFree() const;

  State mState = State::Header;
  std::array<uint8_t, kHeaderBytes> mHeader{};
  uint32_t mHeaderCount = 0;
  std::vector<uint8_t> mRing = std::vector<uint8_t>(kRingSize);
  uint32_t mPut = 0;
  uint32_t mCount = 0;
  uint32_t mTotalBytes = 0;
  host::IopBuffer mIopBuffer;
  host::IopBuffer mIopSilence;
  uint32_t mIopPos = 0;
  uint32_t mResumePos = 0;
  uint32_t mSent = 0;
  bool mCreated = false;
};
