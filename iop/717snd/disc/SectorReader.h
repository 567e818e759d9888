#pragma once

#include "host/disc/Drive.h"
#include "iop/717snd/engine/Resources.h"

namespace snd717 {

class Engine;

/// Reads disc sectors for the main processor, the loader and other modules. While streaming runs, the streamer's reader
/// does the work, a chunk at a time between its own reads; otherwise the drive is asked directly.
class SectorReader {
 public:
  explicit SectorReader(Engine& engine) : mEngine(engine) {}

  /// Where the SndStatusBlock is.
  void SetStatusBlock(host::EeAddress address);
  /// The outcome goes to the status block.
  void ReadForEe(uint32_t sector, uint32_t count, host::EeAddress target);

  /// Starts a read of whole sectors; false while another is running.
  bool Start(uint32_t sector, ByteSpan target);
  /// Whether the read is still running, after waiting for it if asked to.
  bool Sync(bool wait);
  void Break();
  host::disc::Error LastError() const;

  /// Reads any bytes, and waits. Gives 0 or a code of the status block; kReadNotStarted, with nothing else done, to a
  /// caller that comes while another one's bytes are on their way.
  int ReadBytes(uint32_t sector, uint64_t offset, ByteSpan target);

  /// For the streamer's threads: a read is pending until its last chunk has been read, or it has been cancelled.
  bool Pending() const { return mRequest.has_value(); }
  /// False when the drive refused, which ends the read.
  bool StartChunk();
  void FinishChunk(host::disc::Error error);
  void EndIfCancelled();

 private:
  struct Request {
    uint32_t sector, count;
    host::EeAddress eeTarget;  ///< none for a read into `target`
    ByteSpan target;
    bool cancelled = false;
    uint32_t chunk = 0;  ///< sectors in flight
  };

  int ReadBytesThroughCache(uint32_t sector, uint64_t offset, ByteSpan target);
  int ReadAndWait(uint32_t sector, ByteSpan target);
  /// Without the check for a second waiter, which only callers from outside get.
  void AwaitEnd();
  /// Waits until the bytes have arrived; false when the transfer could not be queued for a whole second.
  bool SendToEe(host::EeAddress target, ByteView bytes) const;
  void SendStatusWord(size_t offset, uint32_t value) const;
  void EndStatus(uint32_t code) const;
  void End();

  Engine& mEngine;
  host::EeAddress mStatusBlock;
  std::optional<Request> mRequest;
  host::WaitQueue mEnded{"a sector read"};
  bool mWaiting = false;
  bool mReadingBytes = false;
  host::disc::Error mLastError = host::disc::Error::None;
  std::array<uint8_t, host::disc::kSectorSize> mCache{};
  std::optional<uint32_t> mCachedSector;
};

}  // namespace snd717
