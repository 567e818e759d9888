#pragma once

// Chunked files: a 4-character id, a 32-bit size and the data. "RIFF" and "LIST" chunks hold a type and more chunks.

#include <array>
#include <iosfwd>
#include <optional>

#include "vorn/core/stream/ZuStream.h"

struct ChunkId {
  constexpr ChunkId(const char (&text)[5]) : characters{text[0], text[1], text[2], text[3]} {}
  bool operator==(const ChunkId&) const = default;

  std::array<char, 4> characters;
};

inline constexpr ChunkId kListChunk = "LIST";
inline constexpr ChunkId kRiffChunk = "RIFF";
inline constexpr ChunkId kMidiHeaderChunk = "MThd";
inline constexpr ChunkId kMidiTrackChunk = "MTrk";
// The other ids of the files that the music tools read; the reader itself tells only lists and MIDI tracks apart.
inline constexpr ChunkId kMidiChunk = "MIDI";
inline constexpr ChunkId kWaveChunk = "WAVE";
inline constexpr ChunkId kFormatChunk = "fmt ";
inline constexpr ChunkId kDataChunk = "data";
inline constexpr ChunkId kInstrumentChunk = "inst";
inline constexpr ChunkId kFactChunk = "fact";
inline constexpr ChunkId kSamplerChunk = "smpl";
inline constexpr ChunkId kLabelledTextChunk = "ltxt";
inline constexpr ChunkId kCueChunk = "cue ";
inline constexpr ChunkId kLabelChunk = "labl";

struct ChunkHeader {
  ChunkId id = "????";  ///< of a list, its type
  int size = 0;         ///< of the data, without a list's type
  bool isList = false;
  /// The file promised more data than it holds, and `size` is what is there.
  bool truncated = false;

  /// Nothing when the stream ends inside the id or the size. A list's type is read when its bytes are there, and its
  /// size may then be negative: such a list holds nothing.
  static std::optional<ChunkHeader> Read(ZuStream& stream);
};

std::ostream& operator<<(std::ostream& out, const ChunkHeader& header);

/// Walks the chunks of a stream or of a list chunk. Readers and chunks of one stream share its position.
class ZuChunkReader {
 public:
  /// With `readHeader` it walks the chunk at the stream's position, otherwise the rest of the stream.
  ZuChunkReader(ZuStream& stream, bool readHeader);
  /// Walks the current chunk of `parent`.
  explicit ZuChunkReader(const ZuChunkReader* parent);
  ~ZuChunkReader();
  ZuChunkReader(const ZuChunkReader&) = delete;
  ZuChunkReader& operator=(const ZuChunkReader&) = delete;

  void Rewind();
  /// Null at the end. The stream is left at the chunk's data.
  const ChunkHeader* Next();
  /// The next chunk with that id.
  const ChunkHeader* Find(ChunkId id);
  const ChunkHeader* Current() const { return mCurrent ? &*mCurrent : nullptr; }

  const ChunkHeader& Container() const { return mContainer; }
  ZuStream& Stream() const { return mStream; }
  /// While a data chunk or a reader made from the current chunk exists.
  bool ChildOpen() const { return mChildOpen; }
  /// From a rewind to the next step.
  bool AtStart() const { return mAtStart; }

 private:
  friend class ZuIDataChunk;

  ZuChunkReader(ZuStream& stream, const std::optional<ChunkHeader>& container);

  const ZuChunkReader* mParentReader = nullptr;
  ZuStream& mStream;
  ChunkHeader mContainer;
  int mStart;
  int mNext;
  std::optional<ChunkHeader> mCurrent;
  mutable bool mChildOpen = false;
  bool mAtStart = true;
};

/// The data of one chunk as a stream of its own. Reading past its end gives state `End`. A seek from the start past
/// the end, or from the end before the start, gives `Failed`; a relative seek is the parent's and is not checked.
class ZuIDataChunk : public ZuStream {
 public:
  /// The chunk that `reader` has just moved to.
  explicit ZuIDataChunk(const ZuChunkReader& reader);
  /// The chunk at the stream's position.
  explicit ZuIDataChunk(ZuStream& parent) : ZuIDataChunk(parent, ChunkHeader::Read(parent)) {}
  ~ZuIDataChunk() override;
  ZuIDataChunk(const ZuIDataChunk&) = delete;
  ZuIDataChunk& operator=(const ZuIDataChunk&) = delete;

  const ChunkHeader& Header() const { return mHeader; }

  void Seek(int offset, SeekFrom whence = SeekFrom::Start) override;
  /// -1 after a failure.
  int Tell() const override { return HasFailed() ? -1 : mParent.Tell() - mStart; }
  int Size() const override { return mHeader.size; }
  ZuStream& Read(void* buffer, int count) override;
  ZuStream* Parent() const override { return &mParent; }

 private:
  ZuIDataChunk(ZuStream& parent, const std::optional<ChunkHeader>& header);
  bool HasFailed() const { return mState == State::Failed || mState == State::Bad; }

  const ZuChunkReader* mReader = nullptr;
  ZuStream& mParent;
  ChunkHeader mHeader;
  int mStart;
};
