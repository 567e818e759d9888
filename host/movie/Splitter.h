#pragma once

#include <functional>
#include <map>
#include <utility>

#include "host/base/Bytes.h"
#include "host/movie/ProgramStream.h"

namespace host::movie {

/// A stretch of a ring buffer: `first`, and then what has wrapped round to the ring's start.
struct RingView {
  ByteView first, second;

  /// `size` bytes, at most the whole ring, from `offset` on.
  static RingView Of(ByteView ring, size_t offset, size_t size);

  size_t Size() const { return first.size() + second.size(); }
  uint8_t operator[](size_t index) const { return index < first.size() ? first[index] : second[index - first.size()]; }
  /// Cut short where the stretch ends.
  RingView Sub(size_t offset, size_t size = SIZE_MAX) const;
};

enum class StreamType { Video = 0, Pcm = 2 };

struct StreamPacket {
  RingView data;  ///< A PCM packet's still begins with its `kPcmPrefixBytes`, and is never shorter.
  TimeStamps stamps;
};

/// Takes a program stream apart.
class Splitter {
 public:
  /// False when it has no room for the packet, which is then offered again by the next Split.
  using Handler = std::function<bool(const StreamPacket&)>;

  void AddStream(StreamType type, int channel, Handler handler);

  /// Hands over whole packets until one is refused or incomplete, and returns the bytes consumed. Streams without a
  /// handler and damaged bytes are skipped. An intact file is consumed to its end; the last packet of a truncated one
  /// never is, so a caller that has nothing more to read, and had nothing refused, must give up on what is left.
  size_t Split(RingView input);

  /// Whether the last Split ended at a refusal.
  bool Refused() const { return mRefused; }

 private:
  /// The size of the unit at the start of `input`, or 0 when it cannot be consumed yet.
  size_t TakeUnit(RingView input);
  bool Offer(RingView packet);

  std::map<std::pair<StreamType, int>, Handler> mHandlers;
  bool mRefused = false;
};

}  // namespace host::movie
