/*
 * Models one disc drive on console time: at most one command runs, and its work is done when its
 * time is up, not when it starts. Start records the command and arms an event; End, reached from
 * that event, from Break, from the tray or from a reboot, finishes the command, wakes the waiters
 * and calls back. Direct reads wait until the drive is idle, then use the same Transfer without
 * becoming a command. The functions share a single Drive, which Device holds.
 */
#include "host/disc/Drive.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "host/kernel/Device.h"
#include "host/kernel/Faults.h"
#include "host/kernel/Interrupts.h"
#include "host/kernel/Settings.h"
#include "host/kernel/Sync.h"
#include "host/kernel/System.h"

namespace host::disc {
namespace {

using namespace std::chrono_literals;

// Far quicker than a real drive, since nobody enjoys loading times; but never instant, since programs rely on a
// command ending after the call that starts it.
constexpr Time kCommandTime = 200us;
constexpr int64_t kBytesPerSecond = 64 << 20;
constexpr Time kSpinUpTime = 300ms;

// A 64 KiB read lasts 200 us plus 65536 / 67108864 s, about 1.18 ms in all.
Time ReadTime(size_t size) { return kCommandTime + TimeOf(static_cast<int64_t>(size), kBytesPerSecond); }

struct Drive {
  struct Running {
    Command command;
    Processor processor;
  };

  Drive() { Load(GetSettings().disc); }

  void OnIopReboot() {
    // Cleared before End, so that an aborted command of the I/O processor calls nothing. A command
    // of the other processor is aborted too, but keeps its callback.
    callbacks[static_cast<int>(Processor::Iop)] = nullptr;
    End(Error::Aborted);
  }

  // A bad image is reported and leaves the drive empty but marked unreadable, which GetType tells
  // apart from having no disc.
  void Load(const std::filesystem::path& path) {
    image.reset();
    unreadable = false;
    if (path.empty()) return;
    try {
      image.emplace(path);
    } catch (const std::runtime_error& error) {
      Printf("%s\n", error.what());
      unreadable = true;
    }
  }

  bool Ready() const { return image && !trayOpen && !spinUp.Pending(); }

  Media media = Media::Unset;

  /// What stands in the way of one access to the disc.
  Error Access() {
    // An injected error comes before the real state and uses up one count. Reads and seeks pass
    // here; a stop does not.
    if (injectedCount > 0) {
      --injectedCount;
      return injectedError;
    }
    if (ShouldFail(FaultSite::Disc)) return Error::Read;
    if (trayOpen) return Error::TrayOpen;
    return image ? Error::None : Error::NoDisc;
  }

  Error Transfer(uint32_t sector, uint32_t offset, ByteSpan buffer) {
    if (const Error error = Access(); error != Error::None) return error;
    // Widened before multiplying, since sector 2097152 already lies at 2^32 bytes.
    return image->Read(uint64_t{sector} * kSectorSize + offset, buffer) ? Error::None : Error::EndOfDisc;
  }

  bool Start(Command command, Time duration, std::function<Error()> work) {
    if (running) return false;
    running = {command, CurrentProcessor()};
    // The work runs at the end of the wait, so an error injected meanwhile still counts, and a
    // read's buffer is not filled before then.
    completion.After(duration, [this, work = std::move(work)] { End(work()); });
    return true;
  }

  void End(Error error) {
    if (!running) return;
    // Taken out before the callback runs, so that the callback can start the next command.
    const Running ended = *std::exchange(running, std::nullopt);
    // Break and the tray get here before the event is due; left pending, it would still do the
    // aborted command's work.
    completion.Cancel();
    lastError = error;
    RunAsInterrupt(ended.processor, [this, ended] {
      // A copy, since a callback may replace itself.
      if (const Callback callback = callbacks[static_cast<int>(ended.processor)]) callback(ended.command);
    });
    changed.WakeAll();
  }

  std::optional<IsoImage> image;
  bool unreadable = false;
  bool trayOpen = false;
  bool trayOpened = false;  ///< since the last TakeTrayOpened
  std::optional<Running> running;
  Error lastError = Error::None;
  Error injectedError = Error::None;
  int injectedCount = 0;
  std::array<Callback, 2> callbacks;
  WaitQueue changed{"the disc drive"};
  Event completion;
  Event spinUp;
};

Drive& TheDrive() { return Device<Drive>(); }

}  // namespace

bool StartRead(uint32_t sector, ByteSpan buffer) {
  return TheDrive().Start(Command::Read, ReadTime(buffer.size()),
                          [=] { return TheDrive().Transfer(sector, 0, buffer); });
}

bool StartSeek(uint32_t sector) {
  // An empty buffer moves no data, but a missing disc or a sector beyond the image still gives its
  // error.
  return TheDrive().Start(Command::Seek, kCommandTime, [=] { return TheDrive().Transfer(sector, 0, {}); });
}

bool StartStop() {
  return TheDrive().Start(Command::Stop, kCommandTime, [] { return Error::None; });
}

void Break() { TheDrive().End(Error::Aborted); }

bool Busy() {
  Poll();
  return TheDrive().running.has_value();
}

void WaitIdle() {
  TheDrive().changed.WaitUntil([] { return !TheDrive().running; });
}

Error LastError() { return TheDrive().lastError; }

Callback SetCallback(Callback callback) {
  return std::exchange(TheDrive().callbacks[static_cast<int>(CurrentProcessor())], std::move(callback));
}

Error Read(uint32_t sector, ByteSpan buffer, uint32_t offset) {
  WaitIdle();
  Delay(ReadTime(buffer.size()));
  return TheDrive().Transfer(sector, offset, buffer);
}

bool Ready() {
  Poll();
  return TheDrive().Ready();
}

void WaitReady() {
  TheDrive().changed.WaitUntil([] { return TheDrive().Ready(); });
}

Type GetType() {
  Poll();
  const Drive& drive = TheDrive();
  // The order matters: an open tray hides the disc, and spinning up hides whether it is readable.
  if (drive.trayOpen) return Type::None;
  if (drive.spinUp.Pending()) return Type::Detecting;
  if (drive.unreadable) return Type::Illegal;
  return drive.image ? Type::GameCd : Type::None;
}

std::optional<Extent> Search(std::string_view path) {
  Poll();
  Drive& drive = TheDrive();
  if (drive.trayOpen || !drive.image) return std::nullopt;
  return drive.image->Find(path);
}

uint32_t Stream::Read(ByteSpan buffer) {
  const auto sectors = static_cast<uint32_t>(buffer.size() / kSectorSize);
  if (!mRing || mRingSectors == 0) {
    if (disc::Read(mSector, buffer.first(sectors * kSectorSize)) != Error::None) return 0;
    mSector += sectors;
    return sectors;
  }
  for (uint32_t done = 0; done < sectors;) {
    // A piece stops at the ring's end: with 16 sectors, position 12 and 10 wanted, the pieces are
    // 4 and 6, and the position ends at 6.
    const uint32_t piece = std::min(sectors - done, mRingSectors - mRingPosition);
    const ByteSpan staging = BytesAt(mRing + mRingPosition * kSectorSize, piece * kSectorSize);
    if (disc::Read(mSector, staging) != Error::None) return 0;
    std::ranges::copy(staging, buffer.begin() + done * kSectorSize);
    mSector += piece;
    mRingPosition = (mRingPosition + piece) % mRingSectors;
    done += piece;
  }
  return sectors;
}

void SetMediaMode(Media media) { TheDrive().media = media; }
Media GetMediaMode() { return TheDrive().media; }

void OpenTray() {
  Drive& drive = TheDrive();
  if (drive.trayOpen) return;
  // Set before End, so that the command's callback already finds the tray open.
  drive.trayOpen = drive.trayOpened = true;
  drive.spinUp.Cancel();
  drive.End(Error::TrayOpen);
}

void CloseTray() {
  Drive& drive = TheDrive();
  if (!std::exchange(drive.trayOpen, false)) return;
  drive.spinUp.After(kSpinUpTime, [] { TheDrive().changed.WakeAll(); });
}

bool TrayIsOpen() { return TheDrive().trayOpen; }
bool TakeTrayOpened() { return std::exchange(TheDrive().trayOpened, false); }

void Swap(const std::filesystem::path& image) {
  // Ends a running command before its image goes. The tray then stays open until CloseTray.
  OpenTray();
  TheDrive().Load(image);
  GetSettings().disc = image;
}

void InjectError(Error error, int count) {
  TheDrive().injectedError = error;
  TheDrive().injectedCount = count;
}

}  // namespace host::disc
