#pragma once

// The disc drive, which both processors share. It runs one command at a time, and a command takes console time.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "host/base/Bytes.h"
#include "host/disc/IsoImage.h"
#include "host/memory/Memory.h"

namespace host::disc {

/// Why the callback is called.
enum class Command { Read = 1, Seek = 4, Stop = 6 };

enum class Error { None = 0, Aborted = 0x01, NoDisc = 0x12, Read = 0x30, TrayOpen = 0x31, EndOfDisc = 0x32 };
enum class Type { None = 0x00, Detecting = 0x01, GameCd = 0x12, GameDvd = 0x14, Illegal = 0xFF };

/// Commands: false when the drive is busy. Otherwise the command ends later, with LastError set and the callback
/// called. The buffer of a read must last until then; its size says how much is read.
bool StartRead(uint32_t sector, ByteSpan buffer);
bool StartSeek(uint32_t sector);
bool StartStop();
/// Ends the running command with Error::Aborted.
void Break();

/// A polling call.
bool Busy();
void WaitIdle();
Error LastError();

/// The callback runs as an interrupt handler of the processor that sets it; each processor has its own, for its own
/// commands. Returns the one it replaces.
using Callback = std::function<void(Command)>;
Callback SetCallback(Callback callback);

/// A whole read: waits for the drive and for the data. It is no command, and calls no callback.
Error Read(uint32_t sector, ByteSpan buffer, uint32_t offset = 0);

/// The kind of disc that the drive was told to expect; Unset until a program sets it. It reads a disc of either kind
/// in either mode.
enum class Media { Unset = 0, Cd = 1, Dvd = 2 };
void SetMediaMode(Media media);
Media GetMediaMode();

/// Whether a readable disc is in and spinning. A polling call.
bool Ready();
void WaitReady();
/// A polling call.
Type GetType();

/// Where a file lies; see IsoImage::Find for the path.
std::optional<Extent> Search(std::string_view path);

/// Reads consecutive sectors from where it was started.
class Stream {
 public:
  explicit Stream(uint32_t sector = 0) : mSector(sector) {}
  /// Streams through a ring of `ringSectors` sectors in the I/O processor's memory, as the drive's streaming does:
  /// every sector passes there on its way. Halts when the ring lies outside that memory.
  Stream(uint32_t sector, IopAddress ring, uint32_t ringSectors)
      : mSector(sector), mRing(ring), mRingSectors(ringSectors) {}

  /// Fills the whole sectors of `buffer` and returns their number, which is 0 on an error.
  uint32_t Read(ByteSpan buffer);

 private:
  uint32_t mSector;
  IopAddress mRing;
  uint32_t mRingSectors = 0;
  uint32_t mRingPosition = 0;
};

/// For programs, the input file and tests alike. Opening ends a running command with Error::TrayOpen.
void OpenTray();
void CloseTray();
bool TrayIsOpen();
/// Whether the tray has been opened since the last call, even when it is closed again by now.
bool TakeTrayOpened();
/// Puts another image, or with an empty path none, into the open tray.
void Swap(const std::filesystem::path& image);

/// Makes the next `count` commands or reads end with `error`. FaultSite::Disc gives Error::Read.
void InjectError(Error error, int count = 1);

}  // namespace host::disc
