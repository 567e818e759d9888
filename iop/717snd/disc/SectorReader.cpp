#include "iop/717snd/disc/SectorReader.h"

#include "host/sif/Dma.h"
#include "iop/717snd/Engine.h"

namespace snd717 {

using host::disc::Error;
using host::disc::kSectorSize;

void SectorReader::SetStatusBlock(host::EeAddress address) {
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
  if (!target || !host::EeMemory().TryAt(target, size_t{count} * kSectorSize))
    return refuse(Cause::DmaNotQueued, kReadNotStarted);
  mRequest = {sector, count, target};
  mEngine.streamer.Wake();
}

bool SectorReader::Start(uint32_t sector, ByteSpan target) {
  if (!mEngine.streamer.Running()) return host::disc::StartRead(sector, target);
  if (mRequest) return false;
  mRequest = {sector, static_cast<uint32_t>(target.size() / kSectorSize), {}, target};
  mEngine.streamer.Wake();
  return true;
}

bool SectorReader::Sync(bool wait) {
  if (!mEngine.streamer.Running()) {
    if (wait) host::disc::WaitIdle();
    return host::disc::Busy();
  }
  if (wait) mEnded.WaitUntil([this] { return !mRequest; });
  return Pending();
}

void SectorReader::Break() {
  if (!mEngine.streamer.Running()) host::disc::Break();
  if (mRequest) mRequest->cancelled = true;
}

Error SectorReader::LastError() const { return mEngine.streamer.Running() ? mLastError : host::disc::LastError(); }

void SectorReader::ServeChunk() {
  Request& request = *mRequest;
  const uint32_t count = std::min(request.count, mEngine.streamer.HalfBytes() / kSectorSize);
  const ByteSpan chunk =
      (request.eeTarget ? mEngine.streamer.EeReadBuffer() : request.target).first(count * kSectorSize);
  mLastError = host::disc::Read(request.sector, chunk);
  if (mLastError != Error::None) {
    mEngine.errors.Report(Cause::SectorReadFailed, static_cast<uint32_t>(mLastError), request.sector, count,
                          request.eeTarget.value);
  } else if (request.eeTarget) {
    SendToEe(std::exchange(request.eeTarget, request.eeTarget + chunk.size()), chunk);
  } else {
    request.target = request.target.subspan(chunk.size());
  }
  request.sector += count;
  request.count -= count;
  if (request.count > 0 && !request.cancelled && mLastError == Error::None) return;

  if (std::exchange(mRequest, std::nullopt)->eeTarget) EndStatus(static_cast<uint32_t>(mLastError));
  mEnded.WakeAll();
}

int SectorReader::ReadBytes(uint32_t sector, uint64_t offset, ByteSpan target) {
  Sync(true);
  SendStatusWord(offsetof(SndStatusBlock, busy), 1);
  SendStatusWord(offsetof(SndStatusBlock, code), 0);
  int code = 0;
  while (!target.empty() && code == 0) {
    const auto at = static_cast<uint32_t>(sector + offset / kSectorSize);
    const size_t skip = offset % kSectorSize;
    size_t size = target.size() / kSectorSize * kSectorSize;
    if (skip == 0 && size > 0) {
      code = ReadAndWait(at, target.first(size));
    } else {
      if (mCachedSector != at) code = ReadAndWait(at, mCache);
      mCachedSector = code == 0 ? std::optional(at) : std::nullopt;
      size = std::min(target.size(), kSectorSize - skip);
      std::copy_n(mCache.begin() + skip, size, target.begin());
    }
    offset += size;
    target = target.subspan(size);
  }
  EndStatus(code);
  return code;
}

int SectorReader::ReadAndWait(uint32_t sector, ByteSpan target) {
  if (!mEngine.streamer.Running()) return static_cast<int>(host::disc::Read(sector, target));
  Sync(true);
  if (!Start(sector, target)) {
    host::Print("Error Kicking Off Read!\n");
    return kReadNotStarted;
  }
  Sync(true);
  return static_cast<int>(LastError());
}

void SectorReader::SendToEe(host::EeAddress target, ByteView bytes) const {
  while (host::SendToEe(target, bytes) == host::DmaId::None) {
    mEngine.errors.Report(Cause::DmaNotQueued);
    host::Delay(std::chrono::milliseconds(1));
  }
}

void SectorReader::SendStatusWord(size_t offset, uint32_t value) const {
  std::array<uint8_t, sizeof value> word;
  host::StoreScalar(word.data(), value);
  if (mStatusBlock) SendToEe(mStatusBlock + offset, word);
}

void SectorReader::EndStatus(uint32_t code) const {
  SendStatusWord(offsetof(SndStatusBlock, code), code);
  SendStatusWord(offsetof(SndStatusBlock, busy), 0);
}

}  // namespace snd717
