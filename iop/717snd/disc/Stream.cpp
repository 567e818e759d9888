#include "iop/717snd/disc/Stream.h"

#include "iop/717snd/Engine.h"

namespace snd717 {
namespace {

using host::adpcm::kBlockBytes;
using host::adpcm::kBlockSamples;

constexpr size_t kMaxQueuedParts = 64;
constexpr uint32_t kMinTicksBetweenSwitches = 10;
constexpr int kMaxGlitches = 4;
constexpr int64_t kMaxDriftBytes = 2048;
constexpr uint32_t kSectorBytes = host::disc::kSectorSize;

std::shared_ptr<StreamPart> LoadPart(Streamer& streamer, const Stream::Request& request, bool asPair) {
  const std::array files{request.first, request.second};
  return streamer.Load(std::span(files).first(asPair && request.second.sector ? 2 : 1), request.reverb);
}

}  // namespace

uint32_t Stream::Play(Engine& engine, const Request& request) {
  if (!engine.streamer.Running()) {
    engine.errors.Report(Cause::NoStreaming);
    return 0;
  }
  if (auto* ahead = engine.sounds.Find<Stream>(request.queueBehind)) {
    // The queued parts of all streams share one pool; a pair behind a pair takes an entry for each file.
    size_t queued = 0;
    engine.sounds.ForEach([&](Sound& sound) {
      if (const auto* stream = dynamic_cast<const Stream*>(&sound)) {
        for (const Request& waiting : stream->mQueue) queued += stream->PoolEntries(waiting);
      }
    });
    if (queued + ahead->PoolEntries(request) > kMaxQueuedParts) return 0;
    ahead->mQueue.push_back(request);
    return 1;
  }
  auto part = request.group >= 0 ? LoadPart(engine.streamer, request, true) : nullptr;
  auto* stream = part ? engine.sounds.Add<Stream>(engine, request, part) : nullptr;
  if (!stream) {
    engine.errors.Report(Cause::NoStreamRecord);
    return 0;
  }
  stream->SetPaused(request.paused);
  // A stream whose first channel has no voice would never sound nor end.
  if (!stream->TakeVoices(part->feeds.size())) stream->TearDown();
  return stream->Handle();
}

Stream::Stream(Engine& engine, const Request& request, std::shared_ptr<StreamPart> part)
    : Sound(engine, Kind::Stream, {nullptr, nullptr, kMaxVolume, 0, request.group}, {request.volume, request.pan}),
      mPart(std::move(part)),
      mIsPair(mPart->feeds.size() == 2) {
  mSlotVolumes.fill(kMaxVolume);
}

size_t Stream::PoolEntries(const Request& request) const { return mIsPair && request.second.sector ? 2 : 1; }

void Stream::Serve() {
  // A stopping stream sounds on until its reads and uploads have come back.
  if (mStopping) {
    if (!InFlight()) TearDown();
    return;
  }
  const Health health = CheckPart();
  if (health == Health::Broken) {
    MarkStopping();
    if (InFlight()) return host::Print("Killing stream ASAP\n");
    host::Print("Killing VAG stream now!\n");
    return TearDown();
  }
  if (health == Health::Ended) {
    // Only a part preloaded before the end takes over; a stream without one ends, and its queued parts with it. One
    // that is ready starts at once, and one that is not with the read or upload that makes it ready.
    mPart = std::move(mNextPart);
    mPartStarted = mPartPlaying = false;
    if (!mPart) return TearDown();
    if (ReadyToStart()) StartVoices();
  }
  Preload();
}

// Silent at once, the stream goes with the first tick on which nothing is read or uploaded for it.
void Stream::Stop(Ending) {
  if (!Active() || mStopping) return;
  MarkStopping();
  mVolume = mPan = 0;
  Refresh();
}

// The streamer reads and uploads nothing more for it.
void Stream::MarkStopping() {
  mStopping = true;
  for (const auto& part : {mPart, mNextPart}) {
    if (part) part->failed = true;
  }
}

// A part that a read or an upload holds is still in flight.
bool Stream::InFlight() const { return (mPart && mPart.use_count() > 1) || (mNextPart && mNextPart.use_count() > 1); }

void Stream::TearDown() {
  Sound::Stop(Ending::Release);
  for (int voice : std::exchange(mVoiceOfChannel, {})) {
    if (voice >= 0) mEngine.voices.Free(voice);
  }
  mPart = mNextPart = nullptr;
  mPartStarted = mPartPlaying = false;
  mStartedChannels = 0;
  mEngine.streamer.Wake();
}

void Stream::Preload() {
  if (mNextPart || mQueue.empty()) return;
  mNextPart = LoadPart(mEngine.streamer, mQueue.front(), mIsPair);
  if (mNextPart) mQueue.pop_front();
}

// Each channel is given a voice once; one that finds none keeps -1. Whether the first channel has one.
bool Stream::TakeVoices(size_t count) {
  while (mVoiceOfChannel.size() < count) {
    const int voice = mEngine.voices.Allocate(Group(), Voices::kNeverStolen, VoiceState::Streaming);
    if (voice >= 0) {
      mEngine.voices[voice].owner = this;
      mVoices |= host::VoiceBit(voice);
    }
    mVoiceOfChannel.push_back(voice);
  }
  return !mVoiceOfChannel.empty() && mVoiceOfChannel.front() >= 0;
}

void Stream::OnHeaderRead(const StreamPart& part) {
  if (&part == mPart.get() || &part == mNextPart.get()) TakeVoices(part.header->channels.size());
}

void Stream::OnChunkDone(const StreamPart& part) {
  if (&part == mPart.get() && !mPartStarted && !mStopping && ReadyToStart()) StartVoices();
}

// The first file's chunks say when; a second file's voice must not start on a half that holds none of it yet.
bool Stream::ReadyToStart() const {
  if (mPart->failed || !mPart->header || !mPart->feeds.front().ReadyToStart()) return false;
  return std::ranges::all_of(mPart->feeds, [](const Feed& feed) { return feed.uploaded > 0; });
}

// The channels start in order up to the first that found no voice when the header was read, which waits for one.
void Stream::StartVoices() {
  const size_t channels = mPart->header->channels.size();
  if (mVoiceOfChannel.size() < channels) mVoiceOfChannel.resize(channels, -1);
  mStartedChannels = 0;
  while (mStartedChannels < channels && mVoiceOfChannel[mStartedChannels] >= 0) ++mStartedChannels;
  auto voice = mVoiceOfChannel.begin();
  for (Feed& feed : mPart->feeds) {
    feed.playOffset = feed.startOffset;
    feed.switchTick = mEngine.TickCount() - kMinTicksBetweenSwitches;
    for (size_t channel = 0; channel < feed.channelCount; ++channel, ++voice) {
      if (voice - mVoiceOfChannel.begin() >= static_cast<ptrdiff_t>(mStartedChannels)) continue;
      host::Voice& hardware = host::Sound().VoiceAt(*voice);
      hardware.SetStartAddress(mEngine.streamer.SpuAddress(feed.firstChannel + channel, 0) + feed.startOffset);
      hardware.SetEnvelope({});
      hardware.SetDry(true);
      hardware.SetReverb(mPart->reverb);
      mEngine.voices.QueueKeyOn(*voice);
    }
  }
  mPartStarted = mEverStarted = true;
  mPartPlaying = false;
  Refresh();
}

void Stream::AlignChannels() {
  const Streamer& streamer = mEngine.streamer;
  const Feed& first = mPart->feeds.front();
  const uint32_t address = SteadyPlayAddress(host::Sound().VoiceAt(mVoiceOfChannel.front()), first, true);
  const uint32_t offset =
      (address - streamer.SpuAddress(first.firstChannel, first.playing)) / kBlockBytes * kBlockBytes;
  if (offset >= streamer.HalfBytes()) return;
  auto voice = mVoiceOfChannel.begin();
  for (const Feed& feed : mPart->feeds) {
    for (size_t channel = 0; channel < feed.channelCount; ++channel, ++voice) {
      if (voice - mVoiceOfChannel.begin() >= static_cast<ptrdiff_t>(mStartedChannels)) continue;
      host::Sound().VoiceAt(*voice).SetPlayAddress(streamer.SpuAddress(feed.firstChannel + channel, feed.playing) +
                                                   offset);
    }
  }
}

void Stream::Refresh() {
  if (!mPartStarted) return;
  if (Paused()) AlignChannels();
  const StreamHeader& header = *mPart->header;
  for (size_t channel = 0; channel < mStartedChannels; ++channel) {
    const int voice = mVoiceOfChannel[channel];
    VoiceRecord& record = mEngine.voices[voice];
    const StreamHeader::Channel& named = header.channels[channel];
    const int slotVolume = named.slot < mSlotVolumes.size() ? mSlotVolumes[named.slot] : kMaxVolume;
    const int volume = LinearVolume(mVolume, named.volume, kMaxVolume, slotVolume);
    record.gains = mEngine.mixer.Pan(volume, mPan + named.pan, record.gains);
    record.muted = Paused();
    mEngine.voices.WriteVolume(voice);
    host::Sound().VoiceAt(voice).SetPitch(Paused() ? 0 : header.rate * host::kUnitPitch / host::kSampleRate);
  }
}

Stream::Health Stream::CheckPart() {
  if (mPart->failed) return Health::Broken;
  if (!mPartStarted) return Health::Playing;
  // Voices started since the last tick are keyed on after this tick's service, and looked at from the next.
  if (!std::exchange(mPartPlaying, true)) return Health::Playing;
  // Only the channels that started are checked; one that waits for its voice has played nothing.
  size_t channel = 0;
  for (Feed& feed : mPart->feeds) {
    const size_t started = std::min(feed.channelCount, mStartedChannels - std::min(channel, mStartedChannels));
    if (started > 0) {
      const std::span<const int> voices = std::span(mVoiceOfChannel).subspan(channel, started);
      if (const Health health = CheckFeed(feed, voices); health != Health::Playing) return health;
    }
    channel += feed.channelCount;
  }
  if (Paused()) return Health::Playing;
  const int64_t first = BytesPlayed(mPart->feeds.front());
  const int64_t drift = std::max(std::abs(first - BytesPlayed(mPart->feeds.back())),
                                 mStartedChannels < mPart->header->channels.size() ? first : 0);
  if (drift > kMaxDriftBytes) return Break(Cause::ChannelsApart);
  const bool inStep = std::ranges::all_of(mPart->feeds, [this](const Feed& feed) { return ReadsInStep(feed); });
  return mIsPair && !inStep ? Break(Cause::ReadsOutOfStep) : Health::Playing;
}

Stream::Health Stream::CheckFeed(Feed& feed, std::span<const int> voices) {
  Streamer& streamer = mEngine.streamer;
  const host::Voice& leader = host::Sound().VoiceAt(voices[0]);
  if (!leader.IsSounding()) return Health::Ended;
  const uint32_t address = SteadyPlayAddress(leader, feed);
  const uint32_t inThis = address - streamer.SpuAddress(feed.firstChannel, feed.playing);
  const uint32_t inNext = address - streamer.SpuAddress(feed.firstChannel, feed.playing + 1);

  if (inThis < streamer.HalfBytes()) {
    if (inThis < feed.playOffset) return Break(Cause::AddressWentBack);
    feed.playOffset = inThis;
  } else if (inNext >= streamer.HalfBytes()) {
    // Outside both halves: a few such readings are forgiven before the voice has moved.
    if (++feed.glitches > kMaxGlitches) return Break(Cause::VoiceOutsideBuffer);
    if (BytesPlayed(feed) > 0) {
      mEngine.errors.Report(Cause::VoiceLeftBuffer, Handle(), address);
      return Health::Ended;
    }
  } else if (mEngine.TickCount() - feed.switchTick <= kMinTicksBetweenSwitches) {
    if (++feed.glitches > kMaxGlitches) return Break(Cause::SwitchesTooClose);
  } else if (feed.playing + 1 >= feed.uploaded) {
    return Break(Cause::RefillLate);
  } else {
    ++feed.playing;
    feed.playOffset = inNext;
    feed.switchTick = mEngine.TickCount();
    if (feed.read < std::min(feed.playing + 2, feed.chunks)) return Break(Cause::RefillLate);
    streamer.Wake();
  }

  for (size_t channel = 0; channel < voices.size(); ++channel) {
    host::Sound()
        .VoiceAt(voices[channel])
        .SetLoopAddress(streamer.SpuAddress(feed.firstChannel + channel, feed.uploaded - 1));
  }
  return Health::Playing;
}

// The address may be read while the voice moves it: two readings that agree are believed.
uint32_t Stream::SteadyPlayAddress(const host::Voice& voice, const Feed& feed, bool reportUnsteady) const {
  for (int round = 0; round < 2; ++round) {
    const std::array readings{voice.PlayAddress(), voice.PlayAddress(), voice.PlayAddress()};
    if (readings[0] == readings[1]) return readings[0];
    if (readings[1] == readings[2]) return readings[1];
  }
  if (reportUnsteady) mEngine.errors.Report(Cause::PauseUnsteady, Handle());
  return mEngine.streamer.SpuAddress(feed.firstChannel, feed.playing) + feed.playOffset;
}

// The reader of a pair of files keeps them together, so a feed whose reads lie behind its playing, or far ahead of
// it, has lost its place.
bool Stream::ReadsInStep(const Feed& feed) const {
  const uint32_t half = mEngine.streamer.HalfBytes();
  const uint64_t readBytes = std::min<uint64_t>(uint64_t{feed.read} * half, host::RoundUp(feed.bytes, kSectorBytes));
  const auto ahead = static_cast<uint32_t>(readBytes / kSectorBytes - BytesPlayed(feed) / kSectorBytes);
  return ahead <= 2 * half / 1024 + 1;
}

Stream::Health Stream::Break(Cause cause) const {
  mEngine.errors.Report(cause, Handle());
  return Health::Broken;
}

int Stream::QueueLength() const {
  // A pair queued behind a pair is a part for each of its files.
  size_t queued = 0;
  for (const Request& waiting : mQueue) queued += PoolEntries(waiting);
  return (!mPartPlaying || Paused()) + (mNextPart != nullptr) + static_cast<int>(queued);
}

uint32_t Stream::Position() const { return mPartStarted ? TimeOf(BytesPlayed(mPart->feeds[0])) : 0; }

uint32_t Stream::Length() const { return mPart->header ? TimeOf(mPart->header->dataBytes) : 0; }

uint32_t Stream::BytesPlayed(const Feed& feed) const {
  return feed.playing * mEngine.streamer.HalfBytes() + feed.playOffset - feed.startOffset;
}

uint32_t Stream::TimeOf(uint32_t bytes) const {
  constexpr uint32_t kBlockHeaderBytes = 4;
  const uint32_t rate = mPart->header->rate, rest = bytes % kBlockBytes;
  const uint64_t samples =
      uint64_t{bytes} / kBlockBytes * kBlockSamples + (rest > kBlockHeaderBytes ? (rest - kBlockHeaderBytes) * 2 : 0);
  return static_cast<uint32_t>(samples / rate * 1024 + samples % rate * 1024 / rate);
}

}  // namespace snd717
