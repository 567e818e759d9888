// quenfile, the disc file server module: the table of the files below one folder of the disc, and sector reads
// through a cache of 8-sector blocks that a reader thread fills ahead of the client.

#include <charconv>
#include <optional>

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "host/disc/Drive.h"
#include "host/disc/IsoImage.h"
#include "host/kernel/Sync.h"
#include "host/kernel/System.h"
#include "host/modules/Module.h"
#include "host/sif/Rpc.h"
#include "iop/quenfile/SectorCache.h"
#include "iop/quenfile/protocol.h"

namespace quenfile {
namespace {

namespace disc = host::disc;

// The service thread's priority; the reader has its own in the next constant.
constexpr int kServicePriority = 82;
constexpr int kReaderPriority = 38;
constexpr size_t kRequestBufferSize = 16;
// Room for 0x20000 / 16384 = 8 blocks, used when Start was given no usable size.
constexpr size_t kDefaultCacheBytes = 0x20000;
constexpr uint32_t kVolumeDescriptor = 16;
constexpr size_t kRootRecord = 156;
constexpr size_t kFolderPathSize = 64;
constexpr int kTriesBeforeReset = 10;

// Idle lasts until the first miss. Demand stays set after its read is finished, so between reads
// it means that read-ahead may start. Ahead means that the reader is filling blocks on its own, or
// is about to.
enum class ReadState { Idle, Demand, Ahead };

struct Entry {
  std::string path;
  uint32_t sector = 0;
  uint32_t size = 0;
};

// Two threads share this object: the service thread answers requests, and the reader thread in
// ReadLoop fills the cache. They exchange work through mState, mStart, mCount, mTarget and mDone
// under mStateLock, which the reader keeps for a whole pass, disc read included. mCacheLock guards
// the block list; where one thread needs both locks, mStateLock is taken first.
class FileServer : public host::Module {
 public:
  host::Residency Start(std::span<const std::string> arguments) override {
    if (arguments.size() > 1) {
      int bytes = 0;
      const std::string& text = arguments[1];
      // A positive number that from_chars can read sizes the cache here: 100000 gives 100000 /
      // 16384 = 6 blocks. Otherwise mCache stays empty until Initialise makes one of the default
      // size.
      if (std::from_chars(text.data(), text.data() + text.size(), bytes).ec == std::errc() && bytes > 0) {
        mCache.emplace(bytes);
      }
    }
    mReader = host::Thread(host::Processor::Iop, "ReadThread", kReaderPriority, [this] { ReadLoop(); });
    mServer.emplace(QUENFILE_RPC, "quenfile", kServicePriority, kRequestBufferSize,
                    [this](uint32_t function, host::ByteSpan request, size_t size) {
                      return Serve(function, request.first(std::min(size, request.size())));
                    });
    return host::Residency::Resident;
  }

  ~FileServer() override {
    // The callback captures this object, so it must not outlive it.
    if (mCallbackSet) disc::SetCallback({});
  }

 private:
  host::ByteView Serve(uint32_t function, host::ByteView request) {
    switch (function) {
      case CDVD_iopinit:
        return Initialise(request);
      case CDVD_iopread:
        return ReadSectors(request);
      case CDVD_iopoptions:
        // A one-byte request changes read-ahead and leaves the cache setting as it was.
        if (request.size() >= 1) mPrefetch = request[0] != 0;
        if (request.size() >= 2) mCacheOn = request[1] != 0;
        return {};
      default:
        return {};
    }
  }

  // ---- The file table

  host::ByteView Initialise(host::ByteView request) {
    if (request.size() >= 4) mCdMode = host::LoadScalar<uint32_t>(request.data()) != 0;
    StartDrive();
    const disc::Type type = disc::GetType();
    const bool right =
        mCdMode ? (static_cast<int>(type) == 0x12 || static_cast<int>(type) == 0x13) : static_cast<int>(type) == 0x14;
    // The refusal comes before the table and mInitialised are touched, so what an earlier call set
    // up stays, though the disc mode asked for is already stored.
    if (!right) {
      disc::StartStop();
      return {};
    }
    std::ranges::fill(mTable, 0);
    mEntries.clear();
    host::Bytes descriptor(kSectorSize);
    if (disc::Read(kVolumeDescriptor, descriptor) == disc::Error::None) {
      if (const auto root = host::disc::ReadDirectoryRecord(host::ByteView(descriptor).subspan(kRootRecord))) {
        const uint32_t size = root->extent.size;
        // A root of 3000 bytes gives 1 sector in CD mode and 2 in DVD mode. For the folders below
        // it Scan rounds up in both.
        const uint32_t sectors = mCdMode ? size / kSectorSize : (size + kSectorSize - 1) / kSectorSize;
        Scan(root->extent.sector, sectors, "/", false);
      }
    }
    std::ranges::sort(mEntries, {}, &Entry::path);
    for (size_t i = 0; i < mEntries.size(); ++i) {
      // An entry is 68 bytes of path and two 4-byte words, so entry 2 starts at byte 152. The full
      // 433 entries take 32908 of the 32960 bytes.
      host::ByteWriter entry(host::ByteSpan(mTable).subspan(i * kEntrySize, kEntrySize));
      entry.FixedText(mEntries[i].path, kPathSize).U32(mEntries[i].sector).U32(mEntries[i].size);
    }
    if (!mCallbackSet) {
      disc::SetCallback([this](disc::Command command) {
        if (command == disc::Command::Read) host::WakeUp(mReader.Id());
      });
      mCallbackSet = true;
    }
    // The cache has to exist before mInitialised lets ReadSectors through, which uses mCache
    // without a test.
    if (!mCache) mCache.emplace(kDefaultCacheBytes);
    mInitialised = true;
    return mTable;
  }

  /// Lists the files of a directory; `listing` once inside the listed folder.
  /// The folder path's size bounds the depth, so that a damaged image that leads round in a circle ends too.
  void Scan(uint32_t start, uint32_t sectors, const std::string& folder, bool listing) {
    host::Bytes sector(kSectorSize);
    bool first = true;
    for (uint32_t index = 0; index < sectors && mEntries.size() < kMaxEntries; ++index) {
      if (disc::Read(start + index, sector) != disc::Error::None) return;
      size_t position = 0;
      // In ISO 9660 the first two records of a directory stand for itself and its parent, and
      // following them would lead Scan round in a circle. The first byte of a record is its
      // length, so adding it reaches the next record.
      for (int skipped = 0; first && skipped < 2 && position < kSectorSize && sector[position] != 0; ++skipped) {
        position += sector[position];
      }
      first = false;
      // A length of zero ends the records of this sector, since a record does not cross into the
      // next one; the outer loop then goes on with the next sector.
      while (position < kSectorSize && sector[position] != 0 && mEntries.size() < kMaxEntries) {
        const auto record = host::disc::ReadDirectoryRecord(host::ByteView(sector).subspan(position));
        if (!record) break;  // a record that does not fit ends the sector
        position += sector[position];
        const std::string name(record->name);
        const auto [extentStart, size] = record->extent;
        if (record->directory) {
          const std::string path = folder + name + "/";
          if (path.size() >= kFolderPathSize) continue;
          // A folder of the listed name turns listing on at whatever depth it stands, and the
          // folders below inherit it: from "/" the path grows to "/BROVIK03/" and then to
          // "/BROVIK03/SUB/".
          const bool inside = listing || name + "/" == std::string(kListedFolder) + "/";
          Scan(extentStart, (size + kSectorSize - 1) / kSectorSize, path, inside);
        } else if (listing && name.size() >= 2) {
          // The last two characters are the version, so FILE.DAT;1 is listed as FILE.DAT.
          const std::string path = folder + name.substr(0, name.size() - 2);
          if (path.size() >= kPathSize) continue;
          mEntries.push_back({path, extentStart, size});
          // One past the last sector of the files: a file of 5000 bytes at sector 300 takes 3
          // sectors and raises the limit to at least 303.
          mMaxSector = std::max<uint32_t>(mMaxSector, extentStart + (size + kSectorSize - 1) / kSectorSize);
        }
      }
    }
  }

  // ---- Reads

  host::ByteView ReadSectors(host::ByteView request) {
    host::ByteReader words(request);
    uint32_t sector = words.U32();
    const uint32_t count = words.U32();
    if (!words.Ok() || count > kMaxReadSectors || !mInitialised || sector >= mMaxSector) return {};
    const size_t size = count * kSectorSize;
    // The reply is built in the storage of the file table, which a read therefore overwrites. The
    // largest read, 16 * 2048 = 32768 bytes, fits its 32960.
    host::ByteSpan target(mTable.data(), size);
    for (uint32_t i = 0; i < count; ++i, ++sector) {
      const host::ByteSpan place = target.subspan(i * kSectorSize, kSectorSize);
      // A read that starts before the end may run past it: with a limit of 303, three sectors from
      // 302 give one sector of data and two of zeros.
      if (sector >= mMaxSector) {
        std::ranges::fill(place, 0);
        continue;
      }
      mCacheLock.Wait();
      const host::ByteSpan cached = mCache->Find(sector);
      mCacheLock.Signal();
      if (!cached.empty()) {
        // A single sector goes out straight from its block without a copy. Find has just moved
        // that block to the front, while the reader takes blocks from the back.
        if (count == 1) {
          StartReadAhead(sector);
          return cached;
        }
        std::ranges::copy(cached, place.begin());
      } else {
        Demand(sector, place);
      }
      StartReadAhead(sector);
    }
    return target;
  }

  /// Has the reader fetch a sector that the cache does not hold.
  void Demand(uint32_t sector, host::ByteSpan place) {
    mStateLock.Wait();
    while (!mDone) {
      mStateLock.Signal();
      host::Yield();
      mStateLock.Wait();
    }
    // Read-ahead moves mStart past what it has read, so a sector shortly before mStart may have
    // arrived since ReadSectors missed it. A second look then saves a disc read.
    if (sector < mStart && mStart - sector <= kBlockSectors) {
      mCacheLock.Wait();
      const host::ByteSpan cached = mCache->Find(sector);
      mCacheLock.Signal();
      if (!cached.empty()) {
        mLastDelivered = sector;
        mStateLock.Signal();
        std::ranges::copy(cached, place.begin());
        return;
      }
    }
    SectorCache::Block* block = nullptr;
    if (mCacheOn || mPrefetch) {
      mCacheLock.Wait();
      block = mCache->Take(sector);
      mCacheLock.Signal();
    }
    // In the Ahead state the reader already has a request or another pass to come, and it finds
    // the new Demand state when it next gets mStateLock.
    if (mState != ReadState::Ahead) {
      mRequested = true;
      host::WakeUp(mReader.Id());
    }
    mState = ReadState::Demand;
    mStart = sector;
    mDone = false;
    mLastDelivered = sector;
    // Without a block, because both options are off or none is free, one sector is read into
    // mSingle and nothing is cached.
    mCount = block ? kBlockSectors : 1;
    mTarget = block ? block->data : host::ByteSpan(mSingle);
    mFrontier = sector + 1;
    mStateLock.Signal();
    host::Yield();
    // The block's range already claims the new sectors, so the cache lock is held until the data
    // is there and no Find can hand out unread bytes. The reader can still finish, because a pass
    // in the Demand state does not take this lock.
    mCacheLock.Wait();
    mCache->AddFront(block);
    while (!mDone) host::Sleep();
    std::copy_n(mTarget.begin(), kSectorSize, place.begin());
    mCacheLock.Signal();
  }

  // Keeps the cache about one block ahead of the client. After a miss on 100 the block holds 100
  // to 107 and mFrontier is 101, so the reader steps over the cached sectors and stops at 108.
  // Delivering 101 then starts the block from 108, as 108 < 109, and mFrontier becomes 116; the
  // next start waits for sector 109.
  void StartReadAhead(uint32_t delivered) {
    if (!mPrefetch) return;
    mStateLock.Wait();
    if (mState == ReadState::Demand) {
      mLastDelivered = delivered;
      if (mFrontier < delivered + kBlockSectors && mFrontier < mMaxSector) {
        mState = ReadState::Ahead;
        mStart = mFrontier;
        mRequested = true;
        host::WakeUp(mReader.Id());
      }
    }
    mStateLock.Signal();
  }

  void ReadLoop() {
    mDone = true;
    for (;;) {
      // The drive's callback also wakes this thread, so a wake-up alone asks for nothing.
      while (!mRequested) host::Sleep();
      mRequested = false;
      for (bool more = true; more;) {
        mStateLock.Wait();
        mDone = false;
        SectorCache::Block* block = nullptr;
        bool cached = false;
        if (mState == ReadState::Ahead) {
          mCacheLock.Wait();
          cached = !mCache->Find(mStart).empty();
          if (!cached) block = mCache->Take(mStart);
          mCacheLock.Signal();
          if (!block) cached = true;  // every block is in use: nothing to read into
          if (block) {
            mCount = kBlockSectors;
            mTarget = block->data;
          }
        }
        if (mState != ReadState::Idle && !cached) ReadFromDisc(mStart, mCount, mTarget);
        mDone = true;
        more = false;
        if (mState == ReadState::Demand) {
          host::WakeUp(mServer->ServingThread());
        } else if (mState == ReadState::Ahead) {
          if (block) {
            mCacheLock.Wait();
            mCache->AddFront(block);
            mCacheLock.Signal();
          }
          // A sector that was already cached moves the position by one, so the first sector
          // missing from the cache is where the next block begins.
          mStart += block ? kBlockSectors : 1;
          if (mStart + kBlockSectors >= mMaxSector || !mPrefetch) {
            mState = ReadState::Demand;
          } else if (mStart >= mLastDelivered + kBlockSectors) {
            mFrontier = mStart;
            mState = ReadState::Demand;
          } else {
            more = true;
          }
        }
        mStateLock.Signal();
      }
    }
  }

  /// Reads until the drive succeeds, starting the drive afresh after every ten failures.
  void ReadFromDisc(uint32_t start, uint32_t count, host::ByteSpan target) {
    // Reads stop at the end of the files: with a limit of 1000, a block read at 996 fetches 4
    // sectors. A start at or past the limit reads nothing.
    count = std::min(count, mMaxSector > start ? mMaxSector - start : 0);
    if (count == 0) return;
    for (;;) {
      for (int attempt = 0; attempt < kTriesBeforeReset; ++attempt) {
        disc::WaitIdle();
        if (!disc::StartRead(start, target.first(count * kSectorSize))) continue;
        disc::WaitIdle();
        if (disc::LastError() == disc::Error::None) return;
      }
      StartDrive();
    }
  }

  /// Sets the drive to the disc mode and waits until it is ready.
  void StartDrive() {
    disc::SetMediaMode(mCdMode ? disc::Media::Cd : disc::Media::Dvd);
    disc::WaitReady();
  }

  std::optional<SectorCache> mCache;
  std::optional<host::RpcServer> mServer;
  host::Thread mReader;
  bool mCdMode = false;
  bool mPrefetch = true;
  bool mCacheOn = true;
  bool mInitialised = false;
  bool mCallbackSet = false;
  uint32_t mMaxSector = 0;
  std::vector<Entry> mEntries;
  host::Bytes mTable = host::Bytes(kTableSize);
  host::Bytes mSingle = host::Bytes(kSectorSize);

  host::Semaphore mStateLock{"quenfile read state", 1, 1};
  host::Semaphore mCacheLock{"quenfile cache", 1, 1};
  ReadState mState = ReadState::Idle;
  uint32_t mStart = 0;
  uint32_t mCount = kBlockSectors;
  host::ByteSpan mTarget;
  uint32_t mLastDelivered = 0;
  uint32_t mFrontier = 0;
  bool mDone = true;
  bool mRequested = false;
};

const host::ModuleRegistration<FileServer> kRegistration("quenfile", "QUENLAX FILEIO");

}  // namespace
}  // namespace quenfile
