#include "kioska/movie/StreamInput.h"

#include <algorithm>
#include <utility>

#include "host/disc/FileService.h"
#include "host/kernel/Device.h"
#include "host/kernel/System.h"
#include "host/kernel/Thread.h"
#include "host/memory/Memory.h"
#include "kioska/app/Boot.h"

namespace kioska {
namespace {

/// How long the first disc movie waits for the drive to become ready: a second.
constexpr int kReadyWaits = 100;
constexpr host::Time kReadyPoll = std::chrono::milliseconds(10);
/// The I/O processor's streaming buffer: 80 sectors in 5 banks, with room to align its start.
constexpr uint32_t kStreamBufferBytes = 0x28010;
constexpr uint32_t kStreamSectors = 80;
constexpr uint32_t kStreamAlignment = 16;

/// What the first disc movie of a run sets up for all that follow. An I/O processor that reboots loses the buffer.
struct DiscStreaming {
  bool started = false;
  host::IopAddress buffer;
  uint32_t generation = 0;

  bool HasBuffer() const { return buffer && generation == host::IopMemory().Generation(); }
};

DiscStreaming& Streaming() { return host::Device<DiscStreaming>(); }

/// Allocates the streaming buffer unless it exists; false, with a message, when there is no room.
bool EnsureStreamBuffer() {
  DiscStreaming& streaming = Streaming();
  if (streaming.HasBuffer()) return true;
  streaming.buffer = host::IopMemory().Allocate(kStreamBufferBytes);
  streaming.generation = host::IopMemory().Generation();
  if (!streaming.buffer) {
    host::Print("Stream Buffer allocation failed!\n");
    return false;
  }
  host::Print("Stream Buffer allocated\n");
  return true;
}

host::IopAddress AlignedStreamStart() {
  const uint32_t start = (Streaming().buffer.value + kStreamAlignment - 1) & ~(kStreamAlignment - 1);
  return {start};
}

}  // namespace

bool StrFile::Open(std::string_view path) {
  Close();
  mDelivered = 0;
  const host::movie::StreamFileName name = host::movie::MakeStreamFileName(path);
  mDisc = name.disc;
  host::Printf("file: %s\n", name.path.c_str());

  if (mDisc) {
    // The first disc movie of the run waits for the drive; later ones go straight to the search. An empty drive or an
    // open tray fails that first open, which the player tries a few times, instead of waiting for ever, and the next
    // disc movie waits again.
    if (!Streaming().started) {
      host::disc::SetMediaMode(BootMediaIsCd() ? host::disc::Media::Cd : host::disc::Media::Dvd);
      for (int wait = 0; !host::disc::Ready(); ++wait) {
        if (wait == kReadyWaits) {
          host::Printf("Cannot open '%s'(no disc)\n", name.path.c_str());
          return false;
        }
        host::Delay(kReadyPoll);
      }
      Streaming().started = true;
    }
    if (!EnsureStreamBuffer()) return false;
    const auto extent = host::disc::Search(name.path);
    if (!extent) {
      host::Printf("Cannot open '%s'(razCdSearchFile)\n", name.path.c_str());
      return false;
    }
    host::Printf("found <%s>\n", name.path.c_str());
    mSize = extent->size;
    host::disc::WaitIdle();
    host::disc::StartSeek(extent->sector);
    host::Printf("seek issued\n");
    host::disc::WaitIdle();
    host::Printf("preseek done\n");
    mDiscReader.emplace(extent->size, host::disc::Stream(extent->sector, AlignedStreamStart(), kStreamSectors));
    host::Printf("started streaming...\n");
    while (host::disc::Busy()) host::Yield();
    host::Printf("status ok\n");
    mOpen = true;
    return true;
  }

  mDescriptor = host::file::Open(name.path, host::file::kRead);
  if (mDescriptor < 0) {
    host::Printf("Cannot open '%s'(razOpen)\n", name.path.c_str());
    return false;
  }
  const int size = host::file::Seek(mDescriptor, 0, host::file::Origin::End);
  if (size < 0) {
    host::Printf("razLseek() fails (%s): %d\n", name.path.c_str(), size);
    host::file::Close(std::exchange(mDescriptor, -1));
    return false;
  }
  if (host::file::Seek(mDescriptor, 0, host::file::Origin::Start) < 0) {
    host::Printf("razLseek() fails (%s)\n", name.path.c_str());
    host::file::Close(std::exchange(mDescriptor, -1));
    return false;
  }
  mSize = static_cast<uint32_t>(size);
  mOpen = true;
  return true;
}

uint32_t StrFile::Read(uint8_t* destination, uint32_t count) {
  if (!mOpen) return 0;
  count = std::min(count, mSize - mDelivered);
  uint32_t delivered = 0;
  if (mDisc) {
    delivered = mDiscReader->Read({destination, count});
  } else {
    const int read = host::file::Read(mDescriptor, {destination, count});
    delivered = read > 0 ? static_cast<uint32_t>(read) : 0;
  }
  mDelivered += delivered;
  return delivered;
}

void StrFile::Close() {
  if (!mOpen) return;
  mOpen = false;
  if (mDisc) {
    mDiscReader.reset();
  } else {
    host::file::Close(std::exchange(mDescriptor, -1));
  }
}

int StrFileOpen(StrFile& file, std::string_view path) { return file.Open(path) ? 1 : 0; }

uint32_t StrFileRead(StrFile& file, uint8_t* destination, uint32_t count) { return file.Read(destination, count); }

int StrFileClose(StrFile& file) {
  file.Close();
  return 1;
}

}  // namespace kioska
