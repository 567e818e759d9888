#pragma once

#include <memory>

#include "host/disc/Drive.h"
#include "iop/717snd/disc/StreamPart.h"

namespace snd717 {

class Engine;

/// Keeps the streams' buffers filled. One thread starts the disc's reads, streams before sector reads, and another
/// finishes them when the drive calls back; one thread starts uploads on whichever transfer channels are free, and
/// another finishes them.
class Streamer {
 public:
  explicit Streamer(Engine& engine) : mEngine(engine) {}

  bool Init(uint32_t channels, uint32_t bufferBytes, bool eeReadBuffer, int priority);
  void Shutdown();
  bool Running() const { return static_cast<bool>(mIopBuffers); }

  /// Begins to load one file or a pair; null when there are not enough free channels.
  std::shared_ptr<StreamPart> Load(std::span<const StreamFile> files, bool reverb);
  void StopAllStreams();
  /// Whether nothing is being read, after waiting for that if asked to; false to a second caller while one waits.
  bool WaitDiscIdle(bool wait);
  /// Has the threads look for work, once the caller has given way.
  void Wake();

  uint32_t HalfBytes() const { return mHalfBytes; }
  uint32_t SpuAddress(size_t channel, uint32_t chunk) const { return mSpuBuffers + OffsetOf(channel, chunk); }
  ByteSpan EeReadBuffer() const { return mEeReadBuffer.Span(); }

 private:
  /// Holds the part, and so its channels, while a thread works on it.
  struct Job {
    std::shared_ptr<StreamPart> part;
    Feed* feed = nullptr;
  };
  enum class Read { None, Header, Chunk, Sectors };

  uint32_t OffsetOf(size_t channel, uint32_t chunk) const;
  ByteSpan IopHalves(const Feed& feed, uint32_t chunk) const;
  /// Puts the chunks that have become due at the end of the queues of reads and uploads.
  void QueueDueChunks();
  Job FindJob(bool (*wanted)(const StreamPart&, const Feed&), uint64_t (*queuedAt)(const Feed&)) const;
  Job FindRead() const;
  /// Chooses the next read, unless one is running.
  bool TakeRead();
  bool Idle() const;
  bool Uploading() const;
  void RunReader();
  void RunReadDone();
  void RunUploader();
  void RunTransferDone();
  void StartUploads();
  void CancelOrphanedUploads();
  bool StartHeaderRead();
  bool StartChunkRead();
  void FinishHeaderRead(host::disc::Error error);
  void FinishChunkRead(host::disc::Error error);
  bool Failed(Cause cause, host::disc::Error error, uint32_t sector);
  bool TakeChannelRun(const std::shared_ptr<StreamPart>& part, size_t count);
  void TellStreamsChunkDone(const StreamPart& part);
  void FreeBuffers();

  Engine& mEngine;
  uint32_t mHalfBytes = 0;
  IopBlock mIopBuffers, mEeReadBuffer;
  /// The room of the streams' handle and channel records. The records themselves are the streams' own objects, but
  /// their room is taken from the heap as before, so that a heap that stands in for ours sees the same requests and
  /// the same memory is left for banks.
  IopBlock mHandleRecords, mChannelRecords;
  uint32_t mSpuBuffers = 0;
  std::vector<std::weak_ptr<StreamPart>> mChannels;  ///< their holders
  uint64_t mQueued = 0;                              ///< chunks that have joined a queue
  Job mReading;
  Read mRead = Read::None;
  bool mWaitingForIdle = false;
  uint32_t mReadSector = 0;
  ByteSpan mReadTarget;
  std::array<Job, host::kSoundTransferChannels> mUploads;
  std::array<bool, host::kSoundTransferChannels> mUploaded{};
  host::WaitQueue mChanged{"the streamer"};
  /// Shared with the drive's callback, which may outlive the module.
  std::shared_ptr<host::Semaphore> mReadDone = std::make_shared<host::Semaphore>("a stream's read", 0, 1);
  host::Semaphore mTransferDone{"a stream's upload", 0, 1};
  host::Event mWake;
  host::Thread mReader, mUploader, mReadFinisher, mTransferFinisher;
};

}  // namespace snd717
