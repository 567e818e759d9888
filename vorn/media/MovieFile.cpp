#include "vorn/media/MovieFile.h"

#include "host/base/ByteReader.h"
#include "vorn/core/Console.h"
#include "vorn/render/image/ImageDesc.h"

namespace {

constexpr int kFirstRead = 32768;
constexpr int kSmallestRead = 1025;
constexpr int kReadUnit = 16;
constexpr int kSmallestStreamBuffer = 512 * 1024;
/// Behind a stream's ring, for the chunk that crosses its end.
constexpr int kSlack = 33000;
constexpr uint8_t kConverted = 1;

MovieChunkHeader ReadHeader(host::ByteReader& in) { return {in.Read<MovieTag>(), in.U32(), in.U32(), in.I32()}; }

[[noreturn]] void FailDamaged(const MovieChunkHeader& header) {
  Fatal("ERROR - DAMAGED MOVIE CHUNK: %x, track: %u, size: %u, ticks: %d\n", static_cast<uint32_t>(header.tag),
        header.track, header.size, header.ticks);
}

/// False when the payload is too short for its picture.
bool ConvertFrame(host::ByteSpan payload) {
  if (payload.size() < MovieFrame::kPixels) return false;
  ImageDesc image;
  image.ReadStored(payload.subspan<MovieFrame::kImage, ImageDesc::kStoredSize>());
  if (image.size < 0 || static_cast<size_t>(image.size) > payload.size() - MovieFrame::kPixels) return false;

  // The pixels are the payload's bytes after the descriptor, whatever size the descriptor gives.
  image.size = static_cast<int>(payload.size() - MovieFrame::kPixels);
  image.pixels = payload.data() + MovieFrame::kPixels;
  if (!imagesRedFirst && !(payload[MovieFrame::kFlags] & kConverted) && image.IsSound()) image.SwapRedBlue();
  payload[MovieFrame::kFlags] |= kConverted;
  return true;
}

/// Brings alpha into the hardware's range of 0 to 128. False when the payload is too short for its entries.
bool ConvertPalette(host::ByteSpan payload) {
  constexpr size_t kEntryBytes = 4;
  const uint32_t count = host::ByteReader(payload).U32();
  if (count > MoviePalette::kMaxEntries || payload.size() < MoviePalette::kEntries + count * kEntryBytes) return false;
  if (payload[MoviePalette::kFlags] & kConverted) return true;

  const host::ByteSpan entries = payload.subspan(MoviePalette::kEntries, count * kEntryBytes);
  if (!imagesRedFirst) SwapRedBlue32(entries.data(), count);
  for (size_t alpha = kEntryBytes - 1; alpha < entries.size(); alpha += kEntryBytes) {
    entries[alpha] = (entries[alpha] + 1) >> 1;
  }
  payload[MoviePalette::kFlags] |= kConverted;
  return true;
}

}  // namespace

MovieFile::MovieFile(const char* name, bool streaming, MovieError& error)
    : mStreaming(streaming), mFileLength(SysFileSize(name)) {
  error = MovieError::None;
  if (mFileLength <= 0) {
    error = MovieError::Missing;
  } else if (streaming) {
    OpenStream(name);
  } else {
    mBufferSize = mFileLength;
    mBuffer.reset(static_cast<uint8_t*>(ZoneAlloc(mBufferSize)));
    if (mBuffer) {
      mReadId = AsyncRead(name, mBuffer.get(), mBufferSize, this);
    } else {
      error = MovieError::NoMemory;
    }
  }
}

MovieFile::~MovieFile() { CancelRead(); }

void MovieFile::OpenStream(const char* name) {
  const int zone = ZoneFind("movieStreamBuff");
  if (zone == kNoZone) Fatal("ERROR - Streaming movies require zone 'movieStreamBuff': %s\n", name);
  {
    const ZoneScope scope(zone);
    ZoneResetCurrent();
    mBufferSize = ZoneAvail(kSmallestStreamBuffer);
    if (mBufferSize < kSmallestStreamBuffer)
      Fatal("ERROR - Streaming movies require zone of at least 512K: %s\n", name);
    mBuffer.reset(static_cast<uint8_t*>(ZoneAlloc(mBufferSize)));
  }
  if (!mFile.emplace(name).IsOpen()) Fatal("ERROR - Couldn't open movie file %s for streaming\n", name);
  mReadId = AsyncReadCallback(mFile->Descriptor(), mBuffer.get(), std::min(kFirstRead, mFileLength), false, this);
}

void MovieFile::OnComplete(int id, int, void*, int size, AsyncStatus status) {
  if (id != std::exchange(mReadId, 0)) Fatal("HEY - MOVIE LOAD CALLBACK CAN'T FIND HANDLE %d\n", id);
  const int code = static_cast<int>(status);
  if (IsReady()) {
    if (code > 0) Fatal("MOVIE STREAMING CALLBACK CALLED WITH ERROR: %d, AsyncHandle: %d\n", code, id);
    mRing->AdvanceWrite(size);
  } else {
    if (code > 0) Fatal("MOVIE CALLBACK CALLED WITH ERROR: %d, AsyncHandle: %d\n", code, id);
    const MovieError error = ParseHeader(size);
    if (error != MovieError::None) Fatal("MOVIE POST-LOAD ERROR: %d, AsyncHandle: %d\n", static_cast<int>(error), id);
  }
  mFilePosition += size;
}

MovieError MovieFile::ParseHeader(int bytesRead) {
  host::ByteReader in({mBuffer.get(), static_cast<size_t>(bytesRead)});
  const MovieChunkHeader start = ReadHeader(in);
  in.Skip(start.size);
  while (host::ByteReader(in).Read<MovieTag>() == MovieTag::Track) {
    const MovieChunkHeader header = ReadHeader(in);
    host::ByteReader record(in.Take(header.size));
    if (header.track >= kMovieTracks || record.Remaining() < MovieTrackInfo::kSize) return MovieError::NotAMovie;
    record.Skip(MovieTrackInfo::kWidthOffset);
    mTracks[header.track] = {record.I16(), record.I16()};
  }
  if (start.tag != MovieTag::Start || !in.Ok()) return MovieError::NotAMovie;

  // The ring of a whole file gets its one free byte beyond the data, where nothing ever reads or writes. A stream's
  // ring is rounded down, so that the slack behind it keeps the whole of its size.
  mHeaderLength = in.Position();
  const int room = mBufferSize - mHeaderLength;
  mRing.emplace(mBuffer.get() + mHeaderLength, mStreaming ? (room - kSlack) / kReadUnit * kReadUnit : room + 1);
  mRing->AdvanceWrite(bytesRead - mHeaderLength);
  mLastTime = mTimeBase = 0;
  return MovieError::None;
}

void MovieFile::Service(int time, int readMax) {
  if (!IsReady()) return;
  if (time < std::exchange(mLastTime, time)) Restart();
  ReadAhead(readMax);
  for (Delivered delivered; DeliverNext(time, delivered);) {
  }
}

int MovieFile::ReadAhead(int readMax) {
  if (!mStreaming || !IsReady() || mReadId != 0) return 0;
  int count = std::min(readMax, mRing->BytesFree());
  if (count < kSmallestRead) return 0;
  if (mFilePosition >= mFileLength) SeekToData();
  count = std::min(mRing->ClampToWrap(count / kReadUnit * kReadUnit), mFileLength - mFilePosition);
  if (count > 0) mReadId = AsyncReadCallback(mFile->Descriptor(), mRing->WritePointer(), count, false, this);
  return count;
}

void MovieFile::CancelRead() {
  if (mReadId != 0) AsyncCancel(std::exchange(mReadId, 0));
}

void MovieFile::SeekToData() {
  mFilePosition = mHeaderLength;
  SysSeek(mFile->Descriptor(), mFilePosition, SeekFrom::Start);
}

void MovieFile::Restart() {
  mTimeBase = 0;
  if (!mStreaming) return mRing->Rewind();
  CancelRead();
  mRing->Clear();
  SeekToData();
  mFilePosition += mRing->WriteFromFile(mFile->Descriptor(), std::min(kFirstRead, mFileLength - mFilePosition));
}

bool MovieFile::DeliverNext(int time, Delivered& delivered) {
  if (!mRing->IsFilled(mRing->ReadPointer(), MovieChunkHeader::kSize)) return false;
  host::ByteReader in(mRing->Contiguous(MovieChunkHeader::kSize));
  const MovieChunkHeader header = ReadHeader(in);
  const int64_t length = int64_t{MovieChunkHeader::kSize} + header.size;
  // A whole file holds every byte it will ever hold: a chunk cut short by its end is never complete, and delivery
  // stops there. A stream's chunk must fit into the slack behind its ring.
  if (!mStreaming && length > mRing->BytesUsed()) return false;
  if (mStreaming && length > kSlack) FailDamaged(header);
  if (!mRing->IsFilled(mRing->ReadPointer(), length) || time < mTimeBase + header.ticks) return false;

  const host::ByteSpan payload = mRing->Contiguous(length).subspan(MovieChunkHeader::kSize);
  switch (header.tag) {
    case MovieTag::Frame:
    case MovieTag::Palette:
      if (!(header.tag == MovieTag::Frame ? ConvertFrame(payload) : ConvertPalette(payload))) FailDamaged(header);
      if (std::exchange(delivered.picture, true)) return false;
      delivered.counted = true;
      break;
    case MovieTag::SoundHeader:
    case MovieTag::SoundBody:
    case MovieTag::SoundPage:
      if (std::exchange(delivered.sound, true)) return false;
      delivered.counted = true;
      break;
    case MovieTag::Blank:
      break;
    case MovieTag::Loop:
      Loop(header);
      // A whole file's pass that takes no time and holds only chunks that are always delivered would come round for
      // ever; one whole such pass ends the service. A stream's ring runs empty first.
      {
        const bool idleLap = std::exchange(delivered.looped, true) && !delivered.counted;
        delivered.counted = false;
        return mStreaming || header.ticks > 0 || !idleLap;
      }
    default:
      Fatal(
          "ERROR - UNKNOWN MOVIE CHUNK TYPE: %x, pChunkHdr: %p\npCircBuff: %p, pWrapPtr: %p, fileLen: %d\n"
          "pChunkHdr->ticks: $%x, time: $%x\n",
          static_cast<uint32_t>(header.tag), mRing->ReadPointer(), &*mRing, mRing->WrapPointer(), mFileLength,
          header.ticks, time);
  }

  if (header.track >= kMovieTracks) FailDamaged(header);
  if (const Handler& handler = mHandlers[header.track]) handler(header, payload);
  mRing->AdvanceRead(length);
  return true;
}

/// A stream holds its data over and over, so there the next pass simply follows.
void MovieFile::Loop(const MovieChunkHeader& header) {
  mTimeBase += header.ticks;
  if (mStreaming) {
    mRing->AdvanceRead(MovieChunkHeader::kSize + header.size);
  } else {
    mRing->Rewind();
  }
}
