#include "iop/717snd/disc/Streamer.h"

#include "iop/717snd/Engine.h"
#include "iop/717snd/disc/Stream.h"

namespace snd717 {
namespace {

using host::adpcm::kBlockBytes;
using host::disc::kSectorSize;

constexpr uint32_t kBufferUnit = 4096, kMinBuffer = 8192;
constexpr uint32_t kHandleRecordBytes = 72, kChannelRecordBytes = 152;
constexpr int kUploaderPriorityOffset = 0, kTransferDonePriorityOffset = 1, kReaderPriorityOffset = 2,
              kReadDonePriorityOffset = 3;
/// The most that a stream's header read takes.
constexpr uint32_t kHeaderSectors = 2;
/// Stands for the drive's error when a refused read leaves none.
constexpr int kNoDriveError = -1;

}  // namespace

bool Streamer::Init(uint32_t channels, uint32_t bufferBytes, bool eeReadBuffer, int priority) {
  if (Running()) {
    mEngine.errors.Report(Cause::StreamingRunning);
    return false;
  }
  const auto fail = [this](Cause cause) {
    mEngine.errors.Report(cause);
    FreeBuffers();
    return false;
  };
  host::disc::WaitIdle();
  mHalfBytes = std::max(bufferBytes / kBufferUnit * kBufferUnit, kMinBuffer) / 2;
  const uint64_t total = uint64_t{channels} * mHalfBytes * 2;
  if (channels <= host::kIopMemorySize / kChannelRecordBytes) {
    mHandleRecords = IopBlock(mEngine.iop, channels * kHandleRecordBytes, MemoryKind::StreamRecords);
  }
  if (!mHandleRecords) return fail(Cause::StreamHandleMemory);
  if (total <= host::kIopMemorySize) mIopBuffers = IopBlock(mEngine.iop, total, MemoryKind::StreamBuffers);
  if (!mIopBuffers) return fail(Cause::StreamBufferMemory);
  mSpuBuffers = mEngine.spu.Allocate(total);
  if (!mSpuBuffers) return fail(Cause::StreamSpuMemory);
  mChannelRecords = IopBlock(mEngine.iop, channels * kChannelRecordBytes, MemoryKind::StreamRecords);
  if (!mChannelRecords) return fail(Cause::StreamChannelMemory);
  if (eeReadBuffer) mEeReadBuffer = IopBlock(mEngine.iop, mHalfBytes, MemoryKind::StreamBuffers);
  if (eeReadBuffer && !mEeReadBuffer) return fail(Cause::ReadBufferMemory);

  mChannels.assign(channels, {});
  const auto thread = [priority](const char* name, int offset, auto body) {
    return host::Thread(host::Processor::Iop, name, priority + offset, std::move(body));
  };
  mUploader = thread("717snd uploader", kUploaderPriorityOffset, [this] { RunUploader(); });
  mTransferFinisher = thread("717snd upload done", kTransferDonePriorityOffset, [this] { RunTransferDone(); });
  mReader = thread("717snd reader", kReaderPriorityOffset, [this] { RunReader(); });
  mReadFinisher = thread("717snd read done", kReadDonePriorityOffset, [this] { RunReadDone(); });
  // A channel that someone else gives back may be what an upload waits for.
  mEngine.transfers.onRelease = [this] { Wake(); };
  return true;
}

void Streamer::Shutdown() {
  if (!Running()) return;
  StopAllStreams();
  const auto quiet = [this] { return mRead == Read::None && !mEngine.sectors.Pending() && !Uploading(); };
  mChanged.WaitUntil(quiet);
  host::disc::SetCallback({});
  if (host::disc::StartStop()) host::disc::WaitIdle();
  for (host::Thread* thread : {&mReader, &mReadFinisher, &mUploader, &mTransferFinisher}) thread->Terminate();
  FreeBuffers();
  mEngine.transfers.onRelease = {};
}

void Streamer::FreeBuffers() {
  if (mSpuBuffers) mEngine.spu.Free(std::exchange(mSpuBuffers, 0), mIopBuffers.Span().size());
  mIopBuffers = {};
  mEeReadBuffer = {};
  mHandleRecords = {};
  mChannelRecords = {};
  mChannels.clear();
}

std::shared_ptr<StreamPart> Streamer::Load(std::span<const StreamFile> files, bool reverb) {
  CancelOrphanedUploads();
  auto part = std::make_shared<StreamPart>(StreamPart{.reverb = reverb});
  for (const StreamFile& file : files) {
    const auto free = std::ranges::find_if(mChannels, [](const auto& holder) { return holder.expired(); });
    if (free == mChannels.end()) return nullptr;
    *free = part;
    part->feeds.push_back({file, static_cast<size_t>(free - mChannels.begin()), 1, file});
  }
  Wake();
  return part;
}

// A part that only its upload holds belongs to a stream that has stopped, and its channels are wanted again.
void Streamer::CancelOrphanedUploads() {
  const auto jobsOf = [this](const std::shared_ptr<StreamPart>& part) {
    return std::ranges::count(mUploads, part, &Job::part) + (mReading.part == part ? 1 : 0);
  };
  for (int channel = 0; channel < host::kSoundTransferChannels; ++channel) {
    Job& job = mUploads[channel];
    if (!job.part || job.part.use_count() > jobsOf(job.part)) continue;
    host::CancelSoundTransfer(channel);
    mUploaded[channel] = false;
    job = {};
    mEngine.transfers.Release(channel);
  }
}

void Streamer::StopAllStreams() {
  constexpr int kRounds = 3;
  constexpr host::Time kRoundTime = std::chrono::seconds(2);  // 480 ticks
  const auto stopped = [this] {
    bool anyStream = false;
    mEngine.sounds.ForEach([&](Sound& sound) { anyStream |= sound.GetKind() == Sound::Kind::Stream; });
    return !anyStream && mRead == Read::None && !Uploading();
  };
  for (int round = 0; round < kRounds; ++round) {
    mEngine.sounds.ForEach([](Sound& sound) {
      if (sound.GetKind() == Sound::Kind::Stream) sound.Stop(Ending::Cut);
    });
    const host::Time deadline = host::Now() + kRoundTime;
    while (!stopped() && host::Now() < deadline) mChanged.Wait(deadline - host::Now());
    if (stopped()) return;
  }
  host::Print("snd_StopAllStreams: ERROR! tried 3 times to stopp all streams!\n");
}

bool Streamer::WaitDiscIdle(bool wait) {
  if (!Running()) {
    mEngine.errors.Report(Cause::WaitWithoutStreaming);
    return true;
  }
  // A read in flight, or a sector read that waits, keeps the drive busy; a stream's refill that no read has begun for
  // does not, unless the caller waits, and then until the reader has nothing left to begin.
  const bool busy = mRead != Read::None || mEngine.sectors.Pending();
  if (busy && !wait) return false;
  if (busy) {
    // One caller waits at a time; another that comes meanwhile is told the drive is busy.
    if (mWaitingForIdle) return false;
    mWaitingForIdle = true;
    mChanged.WaitUntil([this] { return Idle(); });
    mWaitingForIdle = false;
  }
  // Each read puts it back.
  host::disc::SetCallback({});
  return true;
}

bool Streamer::Uploading() const {
  return std::ranges::any_of(mUploads, [](const Job& job) { return job.part != nullptr; });
}

bool Streamer::Idle() const { return mRead == Read::None && !FindRead().part && !mEngine.sectors.Pending(); }

void Streamer::Wake() {
  QueueDueChunks();
  mWake.After(host::Time::zero(), [this] { mChanged.WakeAll(); });
}

// Every change that makes a chunk due wakes the threads, so the queues keep the order in which chunks became due. A
// new part's header read comes first; once the header is known, every feed's next chunk comes before the one after
// it, so that the channels of a pair take turns.
void Streamer::QueueDueChunks() {
  std::vector<std::shared_ptr<StreamPart>> parts;
  for (const auto& holder : mChannels) {
    if (auto part = holder.lock(); part && std::ranges::find(parts, part) == parts.end()) parts.push_back(part);
  }
  const auto join = [this](Feed::Queued& queued, uint32_t chunk) {
    if (queued.chunk != chunk) queued = {chunk, ++mQueued};
  };
  for (uint32_t ahead = 0; ahead < 2; ++ahead) {
    for (const auto& part : parts) {
      for (Feed& feed : part->feeds) {
        const uint32_t chunk = feed.read + ahead;
        const bool due = part->header ? chunk < feed.chunks && chunk < feed.uploaded + 2
                                      : chunk == 0 && &feed == &part->feeds.front();
        if (due) join(feed.readQueued[chunk % 2], chunk);
      }
    }
  }
  for (const auto& part : parts) {
    for (Feed& feed : part->feeds) {
      if (feed.uploaded < feed.read && feed.uploaded < feed.playing + 2) join(feed.uploadQueued, feed.uploaded);
    }
  }
}

uint32_t Streamer::OffsetOf(size_t channel, uint32_t chunk) const {
  return static_cast<uint32_t>(chunk % 2 * mChannels.size() + channel) * mHalfBytes;
}

ByteSpan Streamer::IopHalves(const Feed& feed, uint32_t chunk) const {
  return mIopBuffers.Span().subspan(OffsetOf(feed.firstChannel, chunk), feed.channelCount * mHalfBytes);
}

// The chunk that has waited longest comes first.
Streamer::Job Streamer::FindJob(bool (*wanted)(const StreamPart&, const Feed&),
                                uint64_t (*queuedAt)(const Feed&)) const {
  Job job;
  for (const auto& holder : mChannels) {
    const auto part = holder.lock();
    if (!part || part->failed) continue;
    for (Feed& feed : part->feeds) {
      if (wanted(*part, feed) && (!job.part || queuedAt(feed) < queuedAt(*job.feed))) job = {part, &feed};
    }
  }
  return job;
}

Streamer::Job Streamer::FindRead() const {
  return FindJob([](const StreamPart& part, const Feed& feed) { return !part.header || feed.CanRead(); },
                 [](const Feed& feed) {
                   const Feed::Queued& queued = feed.readQueued[feed.read % 2];
                   return queued.chunk == feed.read ? queued.at : UINT64_MAX;
                 });
}

bool Streamer::TakeRead() {
  if (mRead != Read::None) return false;
  mEngine.sectors.EndIfCancelled();
  mReading = FindRead();
  if (mReading.part) {
    mRead = mReading.part->header ? Read::Chunk : Read::Header;
  } else if (mEngine.sectors.Pending()) {
    mRead = Read::Sectors;
  }
  return mRead != Read::None;
}

void Streamer::RunReader() {
  for (;;) {
    if (const host::WaitResult result = mChanged.WaitUntil([this] { return TakeRead(); });
        result != host::WaitResult::Ok) {
      return mEngine.errors.Report(Cause::ReaderWaitFailed, static_cast<uint32_t>(result));
    }
    // The drive's callback wakes the thread that finishes the read.
    host::disc::SetCallback([done = std::weak_ptr(mReadDone)](host::disc::Command command) {
      const auto semaphore = done.lock();
      if (semaphore && command == host::disc::Command::Read) semaphore->Signal();
    });
    bool started = false;
    if (mRead == Read::Header) started = StartHeaderRead();
    if (mRead == Read::Chunk) started = StartChunkRead();
    if (mRead == Read::Sectors) started = mEngine.sectors.StartChunk();
    if (started) continue;
    mReading = {};
    mRead = Read::None;
    Wake();
  }
}

void Streamer::RunReadDone() {
  for (;;) {
    if (const host::WaitResult result = mReadDone->Wait(); result != host::WaitResult::Ok) {
      return mEngine.errors.Report(Cause::ReadDoneWaitFailed, static_cast<uint32_t>(result));
    }
    // Only the end of this module's own read counts.
    if (mRead == Read::None || host::disc::Busy()) continue;
    const host::disc::Error error = host::disc::LastError();
    if (mRead == Read::Header) FinishHeaderRead(error);
    if (mRead == Read::Chunk) FinishChunkRead(error);
    if (mRead == Read::Sectors) mEngine.sectors.FinishChunk(error);
    mReading = {};
    mRead = Read::None;
    Wake();
  }
}

void Streamer::RunUploader() {
  for (;;) {
    StartUploads();
    if (const host::WaitResult result = mChanged.Wait(); result != host::WaitResult::Ok) {
      return mEngine.errors.Report(Cause::UploaderWaitFailed, static_cast<uint32_t>(result));
    }
  }
}

// Each feed uploads its chunks in order, one at a time; two feeds may use both channels at once.
void Streamer::StartUploads() {
  for (;;) {
    const Job job = FindJob(
        [](const StreamPart&, const Feed& feed) { return feed.CanUpload(); },
        [](const Feed& feed) { return feed.uploadQueued.chunk == feed.uploaded ? feed.uploadQueued.at : UINT64_MAX; });
    if (!job.part) return;
    const int channel = mEngine.transfers.TryAcquire();
    if (channel < 0) return;
    Feed& feed = *job.feed;
    feed.uploading = true;
    mUploads[channel] = job;
    const bool started = host::StartSoundTransfer(channel, SpuAddress(feed.firstChannel, feed.uploaded),
                                                  IopHalves(feed, feed.uploaded), [this, channel] {
                                                    mUploaded[channel] = true;
                                                    mTransferDone.Signal();
                                                  });
    if (started) continue;
    mEngine.errors.Report(Cause::TransferFailed);
    job.part->failed = true;
    feed.uploading = false;
    mUploads[channel] = {};
    mEngine.transfers.Release(channel);
  }
}

void Streamer::RunTransferDone() {
  for (;;) {
    if (const host::WaitResult result = mTransferDone.Wait(); result != host::WaitResult::Ok) {
      return mEngine.errors.Report(Cause::TransferDoneWaitFailed, static_cast<uint32_t>(result));
    }
    for (int channel = 0; channel < host::kSoundTransferChannels; ++channel) {
      if (!std::exchange(mUploaded[channel], false)) continue;
      const Job job = std::exchange(mUploads[channel], {});
      if (job.feed) {
        job.feed->uploading = false;
        ++job.feed->uploaded;
        TellStreamsChunkDone(*job.part);
      }
      mEngine.transfers.Release(channel);
    }
    Wake();
  }
}

bool Streamer::Failed(Cause cause, host::disc::Error error, uint32_t sector) {
  const auto code = static_cast<uint32_t>(error == host::disc::Error::None ? kNoDriveError : static_cast<int>(error));
  mEngine.errors.Report(cause, code, sector, static_cast<uint32_t>(mReadTarget.size() / kSectorSize),
                        host::IopMemory().AddressOf(mReadTarget.data()).value);
  mReading.part->failed = true;
  return false;
}

bool Streamer::StartHeaderRead() {
  StreamPart& part = *mReading.part;
  // A header that lies beyond the first two sectors (its offset may reach 64 KiB) is read from the sector that holds
  // it, and the file's samples are then counted from there, so that what is read always covers the header.
  for (Feed& feed : part.feeds) {
    if (feed.file.headerOffset + StreamHeader::kMonoBytes <= kHeaderSectors * kSectorSize) continue;
    feed.file = {feed.file.sector + feed.file.headerOffset / kSectorSize, feed.file.headerOffset % kSectorSize};
  }
  const StreamFile file = part.feeds[0].file;
  const uint32_t sectors = file.headerOffset + StreamHeader::kMonoBytes <= kSectorSize ? 1 : kHeaderSectors;
  mReadSector = file.sector;
  mReadTarget = IopHalves(part.feeds[0], 0).first(sectors * kSectorSize);
  return host::disc::StartRead(mReadSector, mReadTarget) ||
         Failed(Cause::StreamReadRefused, host::disc::LastError(), mReadSector);
}

void Streamer::FinishHeaderRead(host::disc::Error error) {
  if (error != host::disc::Error::None) return void(Failed(Cause::StreamReadFailed, error, mReadSector));
  const std::shared_ptr<StreamPart>& part = mReading.part;
  // The header of a stream that is stopping is dropped.
  if (part->failed) return;
  const auto fail = [&](Cause cause, uint32_t a, uint32_t b) {
    mEngine.errors.Report(cause, a, b);
    part->failed = true;
  };
  const StreamFile file = part->feeds[0].file, asked = part->feeds[0].asked;
  auto header = StreamHeader::Parse(mReadTarget.subspan(file.headerOffset));
  if (!header) return fail(Cause::BadStreamHeader, asked.sector, asked.headerOffset);

  if (header->interleave) {
    if (header->interleave != 2 * mHalfBytes) return fail(Cause::WrongInterleave, 2 * mHalfBytes, *header->interleave);
    if (!TakeChannelRun(part, header->channels.size())) return fail(Cause::TooFewChannels, header->channels.size(), 0);
  } else if (part->feeds.size() == 2) {
    header->channels = {{.pan = 270}, {.pan = 90}};
  }
  // Every channel's voice starts the header's offset and 48 bytes into its first half, also in a file that names its
  // channels, whose data begins in the sector after the header's.
  for (Feed& feed : part->feeds) {
    feed.firstSector = feed.file.sector + (header->interleave ? feed.file.headerOffset / kSectorSize + 1 : 0);
    feed.startOffset = feed.file.headerOffset + StreamHeader::kMonoBytes;
    // Nor may the count of bytes to read overflow.
    if (feed.startOffset % kBlockBytes || header->dataBytes > UINT32_MAX - kBlockBytes - feed.startOffset) {
      return fail(Cause::BadStreamHeader, feed.asked.sector, feed.asked.headerOffset);
    }
    feed.bytes = host::RoundUp(feed.startOffset + header->dataBytes, kBlockBytes);
    feed.chunks = host::RoundUp(feed.bytes, mHalfBytes) / mHalfBytes;
  }
  part->header = std::move(header);
  // The stream's channels take their voices now, so that what starts before its voices do cannot take them.
  mEngine.sounds.ForEach([&](Sound& sound) {
    if (auto* stream = dynamic_cast<Stream*>(&sound)) stream->OnHeaderRead(*part);
  });
}

// Runs on the thread that finished the read or upload. Like every operation on sounds and voices, it never waits, so
// the tick and the commands find the voices either not started or started whole.
void Streamer::TellStreamsChunkDone(const StreamPart& part) {
  mEngine.sounds.ForEach([&](Sound& sound) {
    if (auto* stream = dynamic_cast<Stream*>(&sound)) stream->OnChunkDone(part);
  });
}

bool Streamer::TakeChannelRun(const std::shared_ptr<StreamPart>& part, size_t count) {
  for (auto& holder : mChannels) {
    if (holder.lock() == part) holder.reset();
  }
  const auto run = std::search_n(mChannels.begin(), mChannels.end(), count, true,
                                 [](const auto& holder, bool) { return holder.expired(); });
  if (run == mChannels.end()) return false;
  std::fill_n(run, count, part);
  part->feeds = {{part->feeds[0].file, static_cast<size_t>(run - mChannels.begin()), count, part->feeds[0].asked}};
  return true;
}

bool Streamer::StartChunkRead() {
  const Feed& feed = *mReading.feed;
  const ByteSpan halves = IopHalves(feed, feed.read);
  const uint32_t bytes = std::min(mHalfBytes, feed.bytes - feed.read * mHalfBytes);
  mReadSector = feed.firstSector + feed.read * static_cast<uint32_t>(halves.size() / kSectorSize);
  mReadTarget = halves.first(halves.size() - mHalfBytes + host::RoundUp(bytes, kSectorSize));
  return host::disc::StartRead(mReadSector, mReadTarget) ||
         Failed(Cause::StreamReadRefused, host::disc::LastError(), mReadSector);
}

void Streamer::FinishChunkRead(host::disc::Error error) {
  if (error != host::disc::Error::None) return void(Failed(Cause::StreamReadFailed, error, mReadSector));
  Feed& feed = *mReading.feed;
  const ByteSpan halves = IopHalves(feed, feed.read);
  const uint32_t bytes = std::min(mHalfBytes, feed.bytes - feed.read * mHalfBytes);
  ++feed.read;
  for (size_t channel = 0; channel < feed.channelCount; ++channel) {
    WriteLoopFlags(halves.subspan(channel * mHalfBytes, mHalfBytes), bytes, feed.read == feed.chunks);
  }
  TellStreamsChunkDone(*mReading.part);
}

}  // namespace snd717
