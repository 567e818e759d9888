/*
 * Serves whole-sector and byte-wise disc reads, asking the drive directly while streaming is off
 * and otherwise leaving one request for the streamer's reader. StartChunk begins a piece of that
 * request, FinishChunk delivers it and moves the request on, and End clears the request and wakes
 * the waiters. Data for the main processor passes through the streamer's read buffer and then by
 * DMA, with the outcome sent to the status block. mLastError has to be set before End, which sends
 * it.
 */
#include "iop/717snd/disc/SectorReader.h"

#include "host/sif/Dma.h"
#include "iop/717snd/Engine.h"

namespace snd717 {

using host::disc::Error;
using host::disc::kSectorSize;

namespace {

/// Stands for the drive's error when a refused read leaves none.
constexpr auto kNoDriveError = static_cast<Error>(-1);

}  // namespace

void SectorReader::SetStatusBlock(host::EeAddress address) {
  // An address that cannot hold the whole block is stored as none, and SendStatusWord then sends
  // nothing.
  mStatusBlock = host::EeMemory().TryAt(address, sizeof(SndStatusBlock)) ? address : host::EeAddress{};
}

void SectorReader::ReadForEe(uint32_t sector, uint32_t count, host::EeAddress target) {
  const auto refuse = [&](Cause cause, uint32_t code) {
    mEngine.errors.Report(cause, sector, count, target.value);
    EndStatus(code);
  };
  if (!mEngine.streamer.Running()) return refuse(Cause::ReadWithoutStreaming, kReadUnavailable);
  if (mEngine.streamer.EeReadBuffer().empty()) return refuse(Cause::ReadWithoutBuffer, kReadUnavailable);
  if (mRequest) return refuse(Cause::ReadRunning, kReadAlreadyRunning);
  if (count == 0) return refuse(Cause::ReadOfNothing, kReadOfNothing);
  // Sectors for a place outside the main processor's memory could never be delivered.
  if (!target || !host::EeMemory().TryAt(target, size_t{count} * kSectorSize))
    return refuse(Cause::DmaNotQueued, kReadNotStarted);
  mRequest = {sector, count, target};
  mEngine.streamer.Wake();
}

bool SectorReader::Start(uint32_t sector, ByteSpan target) {
  if (!mEngine.streamer.Running()) return host::disc::StartRead(sector, target);
  if (mRequest) return false;
  // A part of a sector at the end of the target is dropped: room for two and a half sectors asks
  // for two.
  mRequest = {sector, static_cast<uint32_t>(target.size() / kSectorSize), {}, target};
  mEngine.streamer.Wake();
  return true;
}

bool SectorReader::Sync(bool wait) {
  if (!mEngine.streamer.Running()) {
    if (wait) host::disc::WaitIdle();
    return host::disc::Busy();
  }
  if (!wait || !mRequest) return Pending();
  // A second waiter gets true, still running, without waiting.
  if (mWaiting) {
    mEngine.errors.Report(Cause::SecondWaiter);
    return true;
  }
  mWaiting = true;
  AwaitEnd();
  mWaiting = false;
  return false;
}

void SectorReader::Break() {
  if (!mEngine.streamer.Running()) host::disc::Break();
  // The streamer's reader ends a marked request before its next read, or FinishChunk does once the
  // chunk in flight is in.
  if (mRequest) mRequest->cancelled = true;
}

Error SectorReader::LastError() const { return mEngine.streamer.Running() ? mLastError : host::disc::LastError(); }

bool SectorReader::StartChunk() {
  Request& request = *mRequest;
  // With 10 sectors left and halves that hold 4, the chunks are 4, 4 and 2. The read buffer is one
  // half long, so a chunk fits it.
  request.chunk = std::min(request.count, mEngine.streamer.HalfBytes() / kSectorSize);
  const ByteSpan chunk =
      (request.eeTarget ? mEngine.streamer.EeReadBuffer() : request.target).first(request.chunk * kSectorSize);
  if (host::disc::StartRead(request.sector, chunk)) return true;
  mLastError = host::disc::LastError();
  if (mLastError == Error::None) {
    host::Print("snd_KickDataRead: razCdRead returned 0 but razCdGetError returned RAZCdErNo!\n");
    mLastError = kNoDriveError;
  }
  mEngine.errors.Report(Cause::SectorReadRefused, static_cast<uint32_t>(mLastError), request.sector, request.chunk,
                        request.eeTarget.value);
  End();
  return false;
}

void SectorReader::FinishChunk(Error error) {
  Request& request = *mRequest;
  // Must be taken before the request moves on, to match the span that StartChunk read into.
  const ByteSpan chunk =
      (request.eeTarget ? mEngine.streamer.EeReadBuffer() : request.target).first(request.chunk * kSectorSize);
  mLastError = error;
  if (error != Error::None) {
    mEngine.errors.Report(Cause::SectorReadFailed, static_cast<uint32_t>(error), request.sector, request.chunk,
                          request.eeTarget.value);
    return End();
  }
  if (request.eeTarget) {
    // Sectors that never reach the caller end the read with an error, not with success.
    if (!SendToEe(std::exchange(request.eeTarget, request.eeTarget + chunk.size()), chunk)) {
      mLastError = Error::Read;
      return End();
    }
  } else {
    request.target = request.target.subspan(chunk.size());
  }
  request.sector += request.chunk;
  request.count -= request.chunk;
  if (request.count == 0 || request.cancelled) End();
}

void SectorReader::EndIfCancelled() {
  if (mRequest && mRequest->cancelled) End();
}

void SectorReader::End() {
  // Needs a request, as the old value is dereferenced unchecked. It is cleared before the wake
  // because AwaitEnd tests for its absence.
  if (std::exchange(mRequest, std::nullopt)->eeTarget) EndStatus(static_cast<uint32_t>(mLastError));
  mEnded.WakeAll();
}

void SectorReader::AwaitEnd() {
  if (mEngine.streamer.Running()) {
    mEnded.WaitUntil([this] { return !mRequest; });
  } else {
    host::disc::WaitIdle();
  }
}

int SectorReader::ReadBytes(uint32_t sector, uint64_t offset, ByteSpan target) {
  // A second caller while the first waits for its sectors would take the drive and the cache from under it.
  if (mReadingBytes) return kReadNotStarted;
  mReadingBytes = true;
  const int code = ReadBytesThroughCache(sector, offset, target);
  mReadingBytes = false;
  return code;
}

int SectorReader::ReadBytesThroughCache(uint32_t sector, uint64_t offset, ByteSpan target) {
  // An earlier read must end before the status block is marked busy for this one.
  AwaitEnd();
  SendStatusWord(offsetof(SndStatusBlock, busy), 1);
  SendStatusWord(offsetof(SndStatusBlock, code), 0);
  int code = 0;
  while (!target.empty() && code == 0) {
    const auto at = static_cast<uint32_t>(sector + offset / kSectorSize);
    const size_t skip = offset % kSectorSize;
    // If sectors are 2048 bytes, 5000 bytes from offset 100 come as 1948 through the cache, 2048
    // straight into the target, and 1004 through the cache again.
    size_t size = target.size() / kSectorSize * kSectorSize;
    if (skip == 0 && size > 0) {
      code = ReadAndWait(at, target.first(size));
    } else {
      if (mCachedSector != at) code = ReadAndWait(at, mCache);
      // A failed read may have overwritten part of the cache, so its sector is forgotten. After a
      // good one, the next small read in the same sector needs no disc access, even in a later
      // call.
      mCachedSector = code == 0 ? std::optional(at) : std::nullopt;
      size = std::min(target.size(), kSectorSize - skip);
      if (code == 0) std::copy_n(mCache.begin() + skip, size, target.begin());
    }
    offset += size;
    target = target.subspan(size);
  }
  EndStatus(code);
  if (code != 0) mEngine.library.SetLastError(code);
  return code;
}

int SectorReader::ReadAndWait(uint32_t sector, ByteSpan target) {
  if (!mEngine.streamer.Running()) return static_cast<int>(host::disc::Read(sector, target));
  // Start refuses while a request is held, so the earlier one has to end first.
  AwaitEnd();
  if (!Start(sector, target)) {
    host::Print("Error Kicking Off Read!\n");
    return kReadNotStarted;
  }
  AwaitEnd();
  return static_cast<int>(LastError());
}

bool SectorReader::SendToEe(host::EeAddress target, ByteView bytes) const {
  constexpr int kTries = 1000;
  for (int tries = 0; tries < kTries; ++tries) {
    if (const host::DmaId transfer = host::SendToEe(target, bytes); transfer != host::DmaId::None) {
      // The wait lets callers reuse their bytes on return: FinishChunk's buffer takes the next
      // chunk, and SendStatusWord's word is a local.
      host::WaitDma(transfer);
      return true;
    }
    // Reported on the first failed try alone, or one blocked transfer could fill the log with 1000
    // reports.
    if (tries == 0) mEngine.errors.Report(Cause::DmaNotQueued, target.value, static_cast<uint32_t>(bytes.size()));
    host::Delay(std::chrono::milliseconds(1));
  }
  return false;
}

void SectorReader::SendStatusWord(size_t offset, uint32_t value) const {
  std::array<uint8_t, sizeof value> word;
  host::StoreScalar(word.data(), value);
  if (mStatusBlock) SendToEe(mStatusBlock + offset, word);
}

void SectorReader::EndStatus(uint32_t code) const {
  // The code goes before busy is cleared, so that whoever sees busy at 0 finds the code already
  // there.
  SendStatusWord(offsetof(SndStatusBlock, code), code);
  SendStatusWord(offsetof(SndStatusBlock, busy), 0);
}

}  // namespace snd717
