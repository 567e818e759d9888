#include "iop/717snd/disc/Streamer.h"

#include "iop/717snd/Engine.h"

namespace snd717 {
namespace {

using host::adpcm::kBlockBytes;
using host::disc::kSectorSize;

constexpr uint32_t kBufferUnit = 4096, kMinBuffer = 8192;
constexpr int kReaderPriorityOffset = 2;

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
  if (total <= host::kIopMemorySize) mIopBuffers = IopBlock(mEngine.iop, total, MemoryKind::StreamBuffers);
  if (!mIopBuffers) return fail(Cause::StreamBufferMemory);
  mSpuBuffers = mEngine.spu.Allocate(total);
  if (!mSpuBuffers) return fail(Cause::StreamSpuMemory);
  if (eeReadBuffer) mEeReadBuffer = IopBlock(mEngine.iop, mHalfBytes, MemoryKind::StreamBuffers);
  if (eeReadBuffer && !mEeReadBuffer) return fail(Cause::ReadBufferMemory);

  mChannels.assign(channels, {});
  mReader =
      host::Thread(host::Processor::Iop, "717snd reader", priority + kReaderPriorityOffset, [this] { RunReader(); });
  mUploader = host::Thread(host::Processor::Iop, "717snd uploader", priority, [this] { RunUploader(); });
  return true;
}

void Streamer::Shutdown() {
  if (!Running()) return;
  StopAllStreams();
  mChanged.WaitUntil([this] { return !mReading.part && !mUploading.part && !mEngine.sectors.Pending(); });
  mReader.Terminate();
  mUploader.Terminate();
  FreeBuffers();
  if (host::disc::StartStop()) host::disc::WaitIdle();
}

void Streamer::FreeBuffers() {
  if (mSpuBuffers) mEngine.spu.Free(std::exchange(mSpuBuffers, 0), mIopBuffers.Span().size());
  mIopBuffers = {};
  mEeReadBuffer = {};
  mChannels.clear();
}

std::shared_ptr<StreamPart> Streamer::Load(std::span<const StreamFile> files, bool reverb) {
  auto part = std::make_shared<StreamPart>(StreamPart{.reverb = reverb});
  for (const StreamFile& file : files) {
    const auto free = std::ranges::find_if(mChannels, [](const auto& holder) { return holder.expired(); });
    if (free == mChannels.end()) return nullptr;
    *free = part;
    part->feeds.push_back({file, static_cast<size_t>(free - mChannels.begin())});
  }
  Wake();
  return part;
}

void Streamer::StopAllStreams() {
  constexpr int kRounds = 3;
  constexpr host::Time kRoundTime = std::chrono::seconds(2);  // 480 ticks
  const auto stopped = [this] {
    bool anyStream = false;
    mEngine.sounds.ForEach([&](Sound& sound) { anyStream |= sound.GetKind() == Sound::Kind::Stream; });
    return !anyStream && !mReading.part && !mUploading.part;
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
  if (!Running()) mEngine.errors.Report(Cause::WaitWithoutStreaming);
  const auto idle = [this] { return !mReading.part && !FindRead().part && !mEngine.sectors.Pending(); };
  if (wait) mChanged.WaitUntil(idle);
  return idle();
}

void Streamer::Wake() {
  mWake.After(host::Time::zero(), [this] { mChanged.WakeAll(); });
}

uint32_t Streamer::OffsetOf(size_t channel, uint32_t chunk) const {
  return static_cast<uint32_t>(chunk % 2 * mChannels.size() + channel) * mHalfBytes;
}

ByteSpan Streamer::IopHalves(const Feed& feed, uint32_t chunk) const {
  return mIopBuffers.Span().subspan(OffsetOf(feed.firstChannel, chunk), feed.channelCount * mHalfBytes);
}

// The feed that is furthest behind comes first.
Streamer::Job Streamer::FindJob(bool (*wanted)(const StreamPart&, const Feed&)) const {
  const auto lead = [](const Feed& feed) { return feed.read - feed.playing; };
  Job job;
  for (const auto& holder : mChannels) {
    const auto part = holder.lock();
    if (!part || part->failed) continue;
    for (Feed& feed : part->feeds) {
      if (wanted(*part, feed) && (!job.part || lead(feed) < lead(*job.feed))) job = {part, &feed};
    }
  }
  return job;
}

Streamer::Job Streamer::FindRead() const {
  return FindJob([](const StreamPart& part, const Feed& feed) { return !part.header || feed.CanRead(); });
}

void Streamer::RunReader() {
  for (;;) {
    mChanged.WaitUntil([this] { return (mReading = FindRead()).part || mEngine.sectors.Pending(); });
    if (!mReading.part) {
      mEngine.sectors.ServeChunk();
    } else if (!mReading.part->header) {
      ReadHeader(mReading.part);
    } else {
      ReadChunk(*mReading.part, *mReading.feed);
    }
    mReading = {};
    Wake();
  }
}

void Streamer::RunUploader() {
  for (;;) {
    mChanged.WaitUntil([this] {
      mUploading = FindJob([](const StreamPart&, const Feed& feed) { return feed.CanUpload(); });
      return mUploading.part != nullptr;
    });
    Feed& feed = *mUploading.feed;
    if (mEngine.transfers.Upload(SpuAddress(feed.firstChannel, feed.uploaded), IopHalves(feed, feed.uploaded))) {
      ++feed.uploaded;
    } else {
      mEngine.errors.Report(Cause::TransferFailed);
      mUploading.part->failed = true;
    }
    mUploading = {};
    Wake();
  }
}

bool Streamer::ReadDisc(StreamPart& part, uint32_t sector, ByteSpan target) {
  const host::disc::Error error = host::disc::Read(sector, target);
  if (error == host::disc::Error::None) return true;
  mEngine.errors.Report(Cause::StreamReadFailed, static_cast<uint32_t>(error), sector, target.size() / kSectorSize);
  part.failed = true;
  return false;
}

void Streamer::ReadHeader(const std::shared_ptr<StreamPart>& part) {
  const auto fail = [&](Cause cause, uint32_t a, uint32_t b) {
    mEngine.errors.Report(cause, a, b);
    part->failed = true;
  };
  for (Feed& feed : part->feeds) {
    feed.file = {feed.file.sector + feed.file.headerOffset / kSectorSize, feed.file.headerOffset % kSectorSize};
  }
  const StreamFile file = part->feeds[0].file;
  const ByteSpan sectors =
      IopHalves(part->feeds[0], 0).first(host::RoundUp(file.headerOffset + StreamHeader::kMonoBytes, kSectorSize));
  if (!ReadDisc(*part, file.sector, sectors)) return;
  auto header = StreamHeader::Parse(sectors.subspan(file.headerOffset));
  if (!header) return fail(Cause::BadStreamHeader, file.sector, file.headerOffset);

  if (header->interleave) {
    if (header->interleave != 2 * mHalfBytes) return fail(Cause::WrongInterleave, 2 * mHalfBytes, *header->interleave);
    if (!TakeChannelRun(part, header->channels.size())) return fail(Cause::TooFewChannels, header->channels.size(), 0);
  } else if (part->feeds.size() == 2) {
    header->channels = {{.pan = 270}, {.pan = 90}};
  }
  for (Feed& feed : part->feeds) {
    feed.firstSector = feed.file.sector + (header->interleave ? 1 : 0);
    feed.startOffset = header->interleave ? 0 : feed.file.headerOffset + StreamHeader::kMonoBytes;
    if (feed.startOffset % kBlockBytes) return fail(Cause::BadStreamHeader, feed.file.sector, feed.file.headerOffset);
    feed.bytes = host::RoundUp(feed.startOffset + header->dataBytes, kBlockBytes);
    feed.chunks = host::RoundUp(feed.bytes, mHalfBytes) / mHalfBytes;
  }
  part->header = std::move(header);
}

bool Streamer::TakeChannelRun(const std::shared_ptr<StreamPart>& part, size_t count) {
  for (auto& holder : mChannels) {
    if (holder.lock() == part) holder.reset();
  }
  const auto run = std::search_n(mChannels.begin(), mChannels.end(), count, true,
                                 [](const auto& holder, bool) { return holder.expired(); });
  if (run == mChannels.end()) return false;
  std::fill_n(run, count, part);
  part->feeds = {{part->feeds[0].file, static_cast<size_t>(run - mChannels.begin()), count}};
  return true;
}

void Streamer::ReadChunk(StreamPart& part, Feed& feed) {
  const ByteSpan halves = IopHalves(feed, feed.read);
  const uint32_t bytes = std::min(mHalfBytes, feed.bytes - feed.read * mHalfBytes);
  const uint32_t sector = feed.firstSector + feed.read * static_cast<uint32_t>(halves.size() / kSectorSize);
  if (!ReadDisc(part, sector, halves.first(halves.size() - mHalfBytes + host::RoundUp(bytes, kSectorSize)))) return;
  ++feed.read;
  for (size_t channel = 0; channel < feed.channelCount; ++channel) {
    WriteLoopFlags(halves.subspan(channel * mHalfBytes, mHalfBytes), bytes, feed.read == feed.chunks);
  }
}

}  // namespace snd717
