#pragma once

// A movie's sound on its way to the speakers: the PCM stream's bytes collect in a ring of the main processor, and the
// pump moves them in whole 1024-byte blocks into a buffer of the I/O processor that the sound processor plays round
// and round. The pump keeps one block between where it writes and where the sound processor plays.
//
// The first 40 bytes of the stream are its header, which is printed and otherwise ignored; the data is played as it
// comes. Display and sound start together once the sound side's buffer has been filled once.

#include <array>
#include <cstdint>
#include <vector>

#include "host/memory/Memory.h"
#include "host/movie/StreamRings.h"

namespace kioska {

class AudioOut {
 public:
  enum class State { Header = 0, Priming = 1, Playing = 2, Stopped = 3 };

  static constexpr uint32_t kRingSize = 49152;
  static constexpr uint32_t kSoundSideSize = 24576;
  static constexpr uint32_t kHeaderSize = 40;
  static constexpr uint32_t kBlock = 1024;

  /// Allocates the sound side's buffers and sets the master volumes. Without them, which Ok tells, the sound is never
  /// sent or started, and the movie plays silent.
  AudioOut();
  /// Frees the sound side's buffers and mutes core 1, as the menu expects after a movie.
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  bool Ok() const { return static_cast<bool>(mSoundSide) && static_cast<bool>(mZeroBlock); }

  /// Where the next bytes go: the rest of the header, then the ring.
  host::movie::RingPieces BeginPut();
  void EndPut(uint32_t size);
  /// Moves what it can to the sound side; once a pass of the player's loop.
  void Pump();
  /// Starts or resumes the sound processor's playing.
  void Start();
  void Pause();
  /// Pauses and forgets everything, for the next movie.
  void Stop();
  /// The sound side has been filled once (or there is nowhere to play).
  bool Primed() const { return !Ok() || mSent >= kSoundSideSize; }

  State GetState() const { return mState; }
  uint64_t Received() const { return mReceived; }
  uint64_t Sent() const { return mSent; }
  uint32_t RingCount() const { return mCount; }

 private:
  void PrintHeader() const;
  /// The free part of the sound side from its write position on, in whole blocks.
  uint32_t SoundSideFree();

  State mState = State::Header;
  std::array<uint8_t, kHeaderSize> mHeader{};
  uint32_t mHeaderBytes = 0;
  std::vector<uint8_t> mRing = std::vector<uint8_t>(kRingSize);
  uint32_t mWrite = 0;
  uint32_t mCount = 0;
  uint64_t mReceived = 0;
  host::IopBuffer mSoundSide;
  uint32_t mSoundWrite = 0;
  uint32_t mResumeOffset = 0;
  uint64_t mSent = 0;
  host::IopBuffer mZeroBlock;
};

}  // namespace kioska
