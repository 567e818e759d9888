#include "vorn/platform/file/Async.h"

#include <algorithm>
#include <list>
#include <vector>

#include "host/kernel/Device.h"
#include "host/kernel/Thread.h"
#include "vorn/core/BootConfig.h"
#include "vorn/core/Console.h"
#include "vorn/core/Zone.h"
#include "vorn/platform/file/Ark.h"
#include "vorn/platform/file/ArkFormat.h"
#include "vorn/platform/file/BlockFetch.h"
#include "vorn/platform/file/Gzip.h"
#include "vorn/platform/file/SectorCache.h"

namespace {

constexpr int kChainPoolSize = 512;
constexpr int kMainThreadPriority = 2;
constexpr int kUnopenedDescriptor = 9999;
constexpr int kLooseFile = -1;
constexpr int kSectorsPerBlock = kArkBlockSize / host::disc::kSectorSize;

/// The part of one 64 KB block that a request still needs.
struct AsyncJobChain {
  int block;
  int sectors = kSectorsPerBlock;  ///< the drive reads whole blocks
  int offset;
  int length;
  uint8_t* dest;

  void CopyFrom(const SectorCacheRecord& record) const { std::copy_n(record.data + offset, length, dest); }
};

struct AsyncRequest {
  int id = 0;
  int fd = kUnopenedDescriptor;
  uint8_t* buffer = nullptr;
  uint8_t* writePtr = nullptr;  ///< A gzip member is read into the end of the buffer.
  int bytesToRead = 0;
  int resultSize = 0;
  int arkId = kLooseFile;
  bool closeWhenDone = false;
  bool gzip = false;
  bool ownsBuffer = false;
  bool advancesEntry = false;  ///< A streamed range of an archive entry moves the entry's position past it.
  AsyncCallback* callback = nullptr;
  std::list<AsyncJobChain> chain;
  AsyncStatus status = AsyncStatus::Pending;
};

class Reader {
 public:
  using Requests = std::list<AsyncRequest>;

  Reader() = default;
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  /// The console goes off or is reset with reads unclaimed: the buffers this layer allocated go with them. The
  /// descriptors belong to the file layer, which is torn down on its own.
  ~Reader() {
    for (Requests* list : {&mPending, &mCompleted})
      for (const AsyncRequest& request : *list)
        if (request.ownsBuffer) ZoneFreeAllocated(request.buffer);
  }

  void Start() {
    if (std::exchange(mStarted, true)) return;
    mSynchronous = !ConfigAsyncOn();
    if (mSynchronous) return;
    host::SetPriority(host::CurrentThread(), kMainThreadPriority);
    mFetch.InstallCallback();
  }

  /// Enters a request that failed before anything could be read.
  int Refuse(AsyncRequest request, AsyncStatus status) {
    const auto entered = Enter(std::move(request));
    Complete(entered, status);
    return entered->id;
  }

  int Queue(AsyncRequest request) {
    const auto entered = Enter(std::move(request));
    if (mSynchronous) {
      const bool read = SysRead(entered->fd, entered->writePtr, entered->bytesToRead) > 0;
      Complete(entered, read ? AsyncStatus::Ok : AsyncStatus::ReadFailed);
    } else if (!CutIntoPieces(*entered)) {
      Complete(entered, AsyncStatus::ReadFailed);
    } else if (entered->chain.empty()) {
      Complete(entered, AsyncStatus::Ok);
    }
    return entered->id;
  }

  void Service() {
    mFetch.Advance(false);
    if (mFetch.IsDone()) DeliverBlock(mFetch.Finish());
    if (mFetch.IsIdle()) ServeNextRequests();
    // A callback may change the list in any way, so each search starts afresh.
    const auto hasCallback = [](const AsyncRequest& request) { return request.callback != nullptr; };
    for (Requests::iterator due; (due = std::ranges::find_if(mCompleted, hasCallback)) != mCompleted.end();) {
      const AsyncRequest request = std::move(*due);
      mCompleted.erase(due);
      request.callback->OnComplete(request.id, request.fd, request.buffer, request.resultSize, request.status);
    }
  }

  AsyncStatus TakeResult(int id, void** buffer, int* size) {
    const auto request = std::ranges::find(mCompleted, id, &AsyncRequest::id);
    if (request == mCompleted.end()) return AsyncStatus::Pending;
    if (buffer) *buffer = request->buffer;
    if (size) *size = request->resultSize;
    const AsyncStatus status = request->status;
    mCompleted.erase(request);
    return status;
  }

  void Cancel(int id) {
    for (Requests* list : {&mPending, &mCompleted}) {
      const auto request = std::ranges::find(*list, id, &AsyncRequest::id);
      if (request == list->end()) continue;
      if (list == &mPending && request->closeWhenDone) SysClose(request->fd);
      if (request->ownsBuffer) ZoneFreeAllocated(request->buffer);
      list->erase(request);
    }
  }

  void WaitForDrive(bool block) { mFetch.Advance(block); }

  void DropArchive(int arkId) {
    mFetch.Advance(true);
    if (mFetch.IsDone()) DeliverBlock(mFetch.Finish());
    for (auto request = mPending.begin(); request != mPending.end();)
      if (const auto current = request++; current->arkId == arkId) Complete(current, AsyncStatus::ReadFailed);
  }

  AsyncCounts Counts() const {
    int freeChains = kChainPoolSize;
    for (const AsyncRequest& request : mPending) freeChains -= static_cast<int>(request.chain.size());
    return {static_cast<int>(mPending.size()), static_cast<int>(mCompleted.size()), freeChains};
  }

  void Dump() const {
    ConsolePrintf("\nASYNC DUMP\n\n");
    mFetch.Dump();
    for (const Requests* list : {&mPending, &mCompleted}) {
      ConsolePrintf("num %s Jobs: %zu\n", list == &mPending ? "Pending" : "Completed", list->size());
      for (const AsyncRequest& request : *list) ConsolePrintf("   h: %d\n", request.id);
    }
    ConsolePrintf("num Free Job Chains: %d\n", Counts().freeChains);
  }

 private:
  Requests::iterator Enter(AsyncRequest request) {
    Start();
    request.id = mNextId++;
    return mPending.insert(mPending.end(), std::move(request));
  }

  /// Copies what the cache holds and chains the rest. False for a bad descriptor.
  bool CutIntoPieces(AsyncRequest& request) {
    int64_t position = SysSeek(request.fd, 0, SeekFrom::Current);
    if (position < 0 || request.bytesToRead < 0) return false;
    if (IsArkDescriptor(request.fd)) {
      const ArkOpenFile& entry = *ArkFindEntry(ArkHandleOf(request.fd));
      request.arkId = entry.arkId;
      position = entry.Position();
      if (request.advancesEntry) SysSeek(request.fd, request.bytesToRead, SeekFrom::Current);
    }

    int freeChains = Counts().freeChains;
    for (int done = 0; done < request.bytesToRead;) {
      const int offset = static_cast<int>((position + done) % kArkBlockSize);
      const AsyncJobChain piece{.block = static_cast<int>((position + done) / kArkBlockSize),
                                .offset = offset,
                                .length = std::min(request.bytesToRead - done, kArkBlockSize - offset),
                                .dest = request.writePtr + done};
      done += piece.length;
      const SectorCacheRecord* cached = SectorCacheFind(request.arkId, piece.block);
      if (cached && cached != mFetch.Record()) {
        piece.CopyFrom(*cached);
      } else {
        if (freeChains-- == 0) Fatal("ASYNC_GET_FREE_JOB_CHAIN FAILURE!\n");
        request.chain.push_back(piece);
      }
    }
    return true;
  }

  /// Reads a piece of the first loose file in the queue, and starts the drive on the block that the first archive
  /// request ahead of it needs, so that loose files do not wait behind archive blocks.
  void ServeNextRequests() {
    int arkId = kLooseFile;
    int block = 0;
    for (auto request = mPending.begin(); request != mPending.end(); ++request) {
      if (request->arkId == kLooseFile) {
        ReadLoosePiece(request);
        break;
      }
      if (arkId == kLooseFile) {
        arkId = request->arkId;
        block = request->chain.front().block;
      }
    }
    if (arkId != kLooseFile) mFetch.Start(arkId, block);
  }

  /// Leaves the descriptor after the piece, where the next range of a stream begins. A piece past the end reads
  /// nothing.
  void ReadLoosePiece(Requests::iterator request) {
    const AsyncJobChain piece = request->chain.front();
    request->chain.pop_front();
    const bool read = SysSeek(request->fd, piece.block * kArkBlockSize + piece.offset, SeekFrom::Start) >= 0 &&
                      SysRead(request->fd, piece.dest, piece.length) >= 0;
    if (!read || request->chain.empty()) Complete(request, read ? AsyncStatus::Ok : AsyncStatus::ReadFailed);
  }

  void DeliverBlock(const SectorCacheRecord& record) {
    for (auto next = mPending.begin(); next != mPending.end();) {
      const auto request = next++;
      const auto piece = std::ranges::find(request->chain, record.block, &AsyncJobChain::block);
      if (request->arkId != record.arkId || piece == request->chain.end()) continue;
      piece->CopyFrom(record);
      request->chain.erase(piece);
      if (request->chain.empty()) Complete(request, AsyncStatus::Ok);
    }
  }

  void Complete(Requests::iterator request, AsyncStatus status) {
    if (status != AsyncStatus::Ok) {
      ConsolePrintf("AsyncJobComplete: job %d has error: %d\n", request->id, static_cast<int>(status));
    } else if (request->gzip) {
      // The unpacked bytes overwrite the member, so its trailer is taken first. A member that unpacks but does not
      // match its trailer is damaged all the same: its bytes would be drawn or played as garbage.
      const GzipTrailer trailer = GzipTrailerOf(request->writePtr, request->bytesToRead);
      const int unpacked =
          GzipUnpackMemory(request->writePtr, request->bytesToRead, request->buffer, request->resultSize);
      if (unpacked <= 0 || !GzipMatches(trailer, request->buffer, unpacked)) status = AsyncStatus::UnpackFailed;
    }
    if (request->closeWhenDone) SysClose(request->fd);
    request->status = status;
    mCompleted.splice(mCompleted.end(), mPending, request);
  }

  bool mStarted = false;
  bool mSynchronous = false;
  int mNextId = 1;
  Requests mPending;
  Requests mCompleted;
  BlockFetch mFetch;
};

Reader& TheReader() { return host::Device<Reader>(); }

}  // namespace

void AsyncInit() { TheReader().Start(); }

int AsyncRead(const char* name, void* buffer, int capacity, AsyncCallback* callback) {
  const int fd = SysOpen(name);
  if (fd < 0) return TheReader().Refuse({.callback = callback}, AsyncStatus::OpenFailed);

  const SysSizes sizes = SysMeasure(fd, name);
  AsyncRequest request{.fd = fd, .closeWhenDone = true, .gzip = IsGzipName(name), .callback = callback};
  if (!buffer) {
    capacity = sizes.needed;
    // A packed file whose trailer is damaged may claim any size: the stop names it.
    if (ZoneGetCurrent() != kNoZone && ZoneAvail(capacity) < capacity)
      Fatal("AsyncRead(): too large or damaged: %s (%d bytes)\n", name, capacity);
    buffer = ZoneAlloc(capacity);
    request.ownsBuffer = ZoneFindByAddress(buffer) == kNoZone;
  }
  request.buffer = static_cast<uint8_t*>(buffer);
  if (capacity < sizes.needed) return TheReader().Refuse(std::move(request), AsyncStatus::BufferTooSmall);

  request.resultSize = request.gzip ? sizes.needed : capacity;
  request.bytesToRead = request.gzip ? sizes.stored : capacity;
  request.writePtr = request.buffer + (request.resultSize - request.bytesToRead);
  return TheReader().Queue(std::move(request));
}

int AsyncReadCallback(int fd, void* buffer, int size, bool closeWhenDone, AsyncCallback* callback, bool ownsBuffer) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  return TheReader().Queue({.fd = fd,
                            .buffer = bytes,
                            .writePtr = bytes,
                            .bytesToRead = size,
                            .resultSize = size,
                            .closeWhenDone = closeWhenDone,
                            .ownsBuffer = ownsBuffer,
                            .advancesEntry = true,
                            .callback = callback});
}

void AsyncService() { TheReader().Service(); }

AsyncStatus AsyncGetResult(int id, void** buffer, int* size) { return TheReader().TakeResult(id, buffer, size); }

void AsyncCancel(int id) { TheReader().Cancel(id); }

void AsyncWaitForDrive(bool block) { TheReader().WaitForDrive(block); }

void AsyncDropArchive(int arkId) { TheReader().DropArchive(arkId); }

AsyncCounts AsyncQueueCounts() { return TheReader().Counts(); }

void AsyncDump() { TheReader().Dump(); }
