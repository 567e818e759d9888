#pragma once

// A movie's sound on its way to the speakers: the PCM stream's bytes collect in a ring of the main processor, and
// Service moves them in whole 1024-byte blocks into a buffer of the I/O processor that the sound processor plays round
// and round, keeping one block between where it writes and where the sound processor plays.
//
// The first 40 bytes of the stream are its header, which is set aside and handed to the player; the data is played
// as it comes. The main thread alone uses it.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "host/memory/Memory.h"
#include "host/movie/StreamRings.h"
#include "host/sound/SoundTypes.h"

namespace host::movie {

class SoundStream {
 public:
  enum class State { Header = 0, Preloading = 1, Playing = 2, Stopping = 3 };

  static constexpr uint32_t kHeaderBytes = 40;
  static constexpr uint32_t kRingSize = 49152;
  static constexpr uint32_t kIopSize = 24576;
  static constexpr uint32_t kBlock = 1024;

  /// What tells one player's stream from another's.
  struct Setup {
    /// The sound processor's core that plays the stream.
    int core = 0;
    /// Tells the player's console that the I/O processor has no room.
    std::function<void(const char* text)> report;
    /// Told of each buffer of the I/O processor that the stream asks for, with its start or 0 when there was no room.
    std::function<void(IopAddress start, uint32_t size)> allocated = [](IopAddress, uint32_t) {};
    /// Told of the header once it is whole.
    std::function<void(ByteView header)> header = [](ByteView) {};
    /// The master volumes of the two cores once the stream is gone.
    std::array<StereoVolume, 2> volumesAfter{};
  };

  /// Allocates the I/O processor's buffers and sets the master volumes. Without the buffers, which Ok tells, the
  /// sound is never sent or started.
  explicit SoundStream(Setup setup);
  /// Frees the I/O processor's buffers and leaves the master volumes as the setup says.
  ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  bool Ok() const { return mIopBuffer && mIopSilence; }

  /// Where the next bytes go: the rest of the header, then the ring.
  RingPieces BeginPut();
  void EndPut(uint32_t count);
  /// The I/O processor's buffer has been filled once.
  bool IsPreloaded() const { return mSent >= kIopSize; }
  /// Moves what it can to the I/O processor; once a pass of the player's loop.
  void Service();
  /// Starts the sound processor where it last stopped.
  void Start();
  /// Stops the sound and keeps the stream and the play position; Resume plays on from there.
  void Pause();
  void Resume() { Start(); }
  /// Stops the sound and empties the stream, for the next movie.
  void Stop();

  State GetState() const { return mState; }
  uint64_t Received() const { return mReceived; }
  uint64_t Sent() const { return mSent; }
  uint32_t RingCount() const { return mCount; }

 private:
  /// The free bytes of the I/O processor's buffer from the write position, in whole blocks.
  uint32_t IopFree() const;

  Setup mSetup;
  State mState = State::Header;
  std::array<uint8_t, kHeaderBytes> mHeader{};
  uint32_t mHeaderCount = 0;
  std::vector<uint8_t> mRing = std::vector<uint8_t>(kRingSize);
  uint32_t mPut = 0;
  uint32_t mCount = 0;
  uint64_t mReceived = 0;
  IopBuffer mIopBuffer;
  IopBuffer mIopSilence;
  uint32_t mIopPos = 0;
  uint32_t mResumePos = 0;
  uint64_t mSent = 0;
};

}  // namespace host::movie
