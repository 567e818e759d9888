#pragma once

#include <deque>
#include <memory>

#include "iop/717snd/disc/StreamPart.h"
#include "iop/717snd/players/Sound.h"

namespace snd717 {

/// A long sound played from the disc. Its voices circle through buffers of two halves, and the streamer refills the
/// half that they have left. Queued parts follow on the same voices.
class Stream : public Sound {
 public:
  struct Request {
    StreamFile first, second;  ///< a second with sector 0 is none
    int volume = kFullScale, pan = 0, group = 0;
    uint32_t queueBehind = 0;
    bool paused = false, reverb = false;
  };

  /// The handle; 1 when it was queued behind another stream; 0 on failure.
  static uint32_t Play(Engine& engine, const Request& request);

  Stream(Engine& engine, const Request& request, std::shared_ptr<StreamPart> part);

  void Serve() override;
  /// Silences it; the next tick ends it.
  void Stop(Ending ending) override;

  /// Once the header of its part, or of the part queued next, is read, each channel that it names takes its voice.
  void OnHeaderRead(const StreamPart& part);
  /// After each read or upload of a chunk: the voices of its part start as soon as what they start on is ready, and
  /// the next tick keys them on. A part queued next starts only when it takes over.
  void OnChunkDone(const StreamPart& part);
  bool Started() const { return mEverStarted; }
  int QueueLength() const;
  /// In 1024ths of a second; 0 until the header has been read.
  uint32_t Position() const;
  uint32_t Length() const;

 private:
  enum class Health { Playing, Ended, Broken };

  void Refresh() override;
  void OnPartEnded() override { TearDown(); }
  /// Frees its channels and voices, and ends the handle.
  void TearDown();
  void MarkStopping();
  bool InFlight() const;

  size_t PoolEntries(const Request& request) const;
  bool TakeVoices(size_t count);
  /// Every file's first chunk is in sound memory, and the first file's chunks are as far as its start asks.
  bool ReadyToStart() const;
  void StartVoices();
  Health CheckPart();
  Health CheckFeed(Feed& feed, std::span<const int> voices);
  Health Break(Cause cause) const;
  uint32_t SteadyPlayAddress(const host::Voice& voice, const Feed& feed, bool reportUnsteady = false) const;
  bool ReadsInStep(const Feed& feed) const;
  /// A paused stream's channels wait at the same place in their halves.
  void AlignChannels();
  void Preload();
  uint32_t BytesPlayed(const Feed& feed) const;
  uint32_t TimeOf(uint32_t bytes) const;

  std::shared_ptr<StreamPart> mPart, mNextPart;
  std::deque<Request> mQueue;
  /// The outer factor of the gains of each channel whose header names the slot.
  std::array<int, StreamHeader::kSlots> mSlotVolumes;
  std::vector<int> mVoiceOfChannel;  ///< -1 for a channel that found no voice
  size_t mStartedChannels = 0;       ///< those before the first without a voice
  bool mIsPair;
  /// A part's voices start, are keyed on by the next tick and play from then; the ticks check them from the one after.
  bool mPartStarted = false, mPartPlaying = false, mEverStarted = false;
  bool mStopping = false;
};

}  // namespace snd717
