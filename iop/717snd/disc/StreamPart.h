#pragma once

#include <array>
#include <optional>
#include <vector>

#include "iop/717snd/engine/Resources.h"

namespace snd717 {

struct StreamFile {
  uint32_t sector = 0;
  uint32_t headerOffset = 0;
};

/// What a stream file's header says.
struct StreamHeader {
  static constexpr size_t kSlots = 16;
  /// Of a file with one channel, whose samples follow at once. Every channel's voice starts this far past the
  /// header's offset.
  static constexpr uint32_t kMonoBytes = 48;

  struct Channel {
    /// `slot` names one of the stream's channel volumes; past them, the channel takes the full volume.
    uint8_t volume = 127, slot = 0;
    int16_t pan = 0;
  };

  /// Nothing when it is of no known kind, or damaged.
  static std::optional<StreamHeader> Parse(ByteView bytes);

  uint32_t dataBytes = 0;  ///< of each channel
  uint32_t rate = 0;
  std::optional<uint32_t> interleave;  ///< only in a file that names its channels; their data begins in the next sector
  std::vector<Channel> channels;
};

/// One file on its way from the disc to its voices, in chunks of half a buffer for each channel. Chunk n passes
/// through half n % 2 of the channels' buffers, first in the I/O processor's memory and then in sound memory.
struct Feed {
  bool CanRead() const { return read < chunks && read < uploaded + 2; }
  bool CanUpload() const { return !uploading && uploaded < read && uploaded < playing + 2; }
  /// What its voices start on is ready: a file of one or two chunks once all of them are in sound memory; a longer
  /// one once chunk 2 has been read behind the first, which has gone to sound memory before it.
  bool ReadyToStart() const { return chunks > 0 && (chunks <= 2 ? uploaded >= chunks : read >= 3); }

  StreamFile file;  ///< as read; a header beyond the first two sectors is read from the sector that holds it
  size_t firstChannel = 0, channelCount = 1;
  StreamFile asked;  ///< as the caller gave it, for the reports
  uint32_t firstSector = 0;
  uint32_t startOffset = 0;  ///< of the samples in chunk 0
  uint32_t bytes = 0;        ///< of each channel, with what comes before the samples
  uint32_t chunks = 0, read = 0, uploaded = 0, playing = 0;
  bool uploading = false;

  /// When a chunk joined the queue of reads (by the half it passes through) or of uploads; the oldest goes first.
  struct Queued {
    uint32_t chunk = UINT32_MAX;
    uint64_t at = UINT64_MAX;
  };
  std::array<Queued, 2> readQueued;
  Queued uploadQueued;

  uint32_t playOffset = 0;  ///< in the chunk that is playing
  uint32_t switchTick = 0;
  int glitches = 0;
};

/// One piece of a stream: a file, or two that play as left and right. It holds its channels for as long as it exists.
struct StreamPart {
  std::vector<Feed> feeds;
  bool reverb = false;
  std::optional<StreamHeader> header;
  bool failed = false;
};

/// Sets the flags that take a voice from the end of a chunk to the next, or end it. A last chunk needs room for two
/// blocks.
void WriteLoopFlags(ByteSpan half, size_t bytes, bool isLast);

}  // namespace snd717
