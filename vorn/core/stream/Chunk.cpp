#include "vorn/core/stream/Chunk.h"

#include <algorithm>
#include <climits>
#include <ostream>

#include "vorn/core/stream/BinStream.h"

namespace {

constexpr int kIdSize = 4;
constexpr int kHeaderSize = 8;

std::optional<ChunkHeader> RestOf(const ZuStream& stream) { return ChunkHeader{kListChunk, stream.Remaining(), true}; }

}  // namespace

std::optional<ChunkHeader> ChunkHeader::Read(ZuStream& stream) {
  if (stream.Remaining() < kHeaderSize) return std::nullopt;
  ChunkHeader header;
  stream.Read(header.id.characters.data(), kIdSize);
  header.size = stream.Get<int32_t>();
  header.isList = header.id == kListChunk || header.id == kRiffChunk;

  if (header.isList) {
    // The size is known, so a list cut inside its type, or too small to hold one, still ends where its size says.
    if (stream.Remaining() >= kIdSize) stream.Read(header.id.characters.data(), kIdSize);
    header.size -= kIdSize;
  }

  header.truncated = header.size > stream.Remaining();
  if (header.truncated) header.size = stream.Remaining();
  return header;
}

std::ostream& operator<<(std::ostream& out, const ChunkHeader& header) {
  if (header.isList) out << "LIST:";
  return out.write(header.id.characters.data(), kIdSize) << '<' << header.size << '>';
}

ZuChunkReader::ZuChunkReader(ZuStream& stream, bool readHeader)
    : ZuChunkReader(stream, readHeader ? ChunkHeader::Read(stream) : RestOf(stream)) {}

ZuChunkReader::ZuChunkReader(ZuStream& stream, const std::optional<ChunkHeader>& container)
    : mStream(stream), mContainer(container.value_or(ChunkHeader())), mStart(stream.Tell()), mNext(mStart) {}

ZuChunkReader::ZuChunkReader(const ZuChunkReader* parent) : ZuChunkReader(parent->mStream, parent->mCurrent) {
  mParentReader = parent;
  parent->mChildOpen = true;
}

ZuChunkReader::~ZuChunkReader() {
  if (mParentReader) mParentReader->mChildOpen = false;
}

void ZuChunkReader::Rewind() {
  mStream.Seek(mStart);
  mNext = mStart;
  mCurrent.reset();
  mAtStart = true;
}

const ChunkHeader* ZuChunkReader::Next() {
  mAtStart = false;
  const int end = mStart + mContainer.size;
  mCurrent.reset();
  if (mNext >= end) return nullptr;

  mStream.Seek(mNext);
  mCurrent = ChunkHeader::Read(mStream);
  if (!mCurrent) {
    mNext = end;
    return nullptr;
  }
  // The whole chunk, header and a list's type included, padded to an even length but for a MIDI track. A size so
  // negative that the next header would not lie after this one's start ends the walk after this chunk.
  int64_t length = int64_t{mCurrent->size} + kHeaderSize + (mCurrent->isList ? kIdSize : 0);
  if (mCurrent->id != kMidiTrackChunk) length += length & 1;
  mNext = length > 0 ? static_cast<int>(std::min<int64_t>(mNext + length, end)) : end;
  return Current();
}

const ChunkHeader* ZuChunkReader::Find(ChunkId id) {
  while (Next() && mCurrent->id != id) continue;
  return Current();
}

ZuIDataChunk::ZuIDataChunk(const ZuChunkReader& reader)
    : ZuIDataChunk(reader.Stream(), reader.Current() ? std::optional(*reader.Current()) : std::nullopt) {
  mReader = &reader;
  reader.mChildOpen = true;
}

ZuIDataChunk::ZuIDataChunk(ZuStream& parent, const std::optional<ChunkHeader>& header)
    : mParent(parent), mHeader(header.value_or(ChunkHeader())), mStart(parent.Tell()) {
  mSwap = parent.Swaps();
  mStopAtEnd = true;
  if (!header) mState = State::Bad;
}

ZuIDataChunk::~ZuIDataChunk() {
  if (mReader) mReader->mChildOpen = false;
}

// A seek from the start may not pass the end, nor one from the end the start; a relative seek is not checked. Reads
// stay bounded by the chunk's end and by the parent's data either way.
void ZuIDataChunk::Seek(int offset, SeekFrom whence) {
  if (HasFailed()) return;
  int64_t target = 0;
  switch (whence) {
    case SeekFrom::Start:
      if (offset > Size()) return void(mState = State::Failed);
      target = int64_t{mStart} + offset;
      break;
    case SeekFrom::End:
      if (offset < -Size()) return void(mState = State::Failed);
      target = int64_t{mStart} + Size() + offset;
      break;
    case SeekFrom::Current:
      mParent.Seek(offset, SeekFrom::Current);
      mState = State::Good;
      return;
  }
  mParent.Seek(static_cast<int>(std::clamp<int64_t>(target, INT32_MIN, INT32_MAX)));
  mState = State::Good;
}

ZuStream& ZuIDataChunk::Read(void* buffer, int count) {
  if (mState != State::Good) return *this;
  const int64_t remaining = int64_t{mStart} + Size() - mParent.Tell();
  if (count > remaining) {
    count = static_cast<int>(std::max<int64_t>(remaining, 0));
    mState = State::End;
  }
  mParent.Read(buffer, count);
  return *this;
}
