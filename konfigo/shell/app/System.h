#pragma once

// Where konfigo's files and modules come from, and the routines that every frame and the start and end of the run go
// through. From the disc, names become "cdrom0:\KONFIGO\NAME;1"; from the development host, "host0:~/name".
// Names that begin with "big0:" are members of the data archive.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/base/Bytes.h"
#include "host/memory/Memory.h"

namespace konfigo {

inline constexpr int kMediaMode = 2;
inline constexpr int kTableSize = 4096;
/// The disc folder keeps at most this many characters of the name it is given.
inline constexpr size_t kDiscFolderLength = 63;

struct SystemState {
  bool discMode = true;
  int mediaMode = kMediaMode;
  bool noReboot = false;
  /// Set, the frame end draws the graphics timing bars.
  bool debugOverlay = false;
  std::string discFolder;
  std::string moduleFolder;
  std::string consoleId = "0000000000000000";
  std::array<uint8_t, 256> paletteOrder{};
  std::array<int16_t, kTableSize> sine{}, cosine{};
  std::function<void()> trayCallback;
  uint32_t frameCount = 0;
};

SystemState& System();

/// Keeps the choices, reboots the I/O processor and starts archive, graphics, fonts, keyboard, pads, sound, textures.
void SystemInit(bool discMode, int mediaMode, std::string_view archiveName, bool noReboot, std::string_view discFolder,
                int padArgument);
void IopReboot();
void SystemLateInit();
void SystemShutdown();
void SystemInput();
void SystemFrameBegin();
void SystemFrameEnd();

/// The module's id, or a negative error; halts instead when `haltOnFailure`.
int QivLoadModule(std::string_view name, std::vector<std::string> arguments = {}, bool haltOnFailure = false);

std::string FilePath(std::string_view name);
/// A descriptor, or -1.
int FileOpen(std::string_view name, int mode);
int FileRead(int descriptor, host::ByteSpan buffer);
int FileSeek(int descriptor, int offset, int whence);
void FileClose(int descriptor);
/// The file's size; nothing when it cannot be read or does not fit `buffer`, which keeps no partial contents then.
std::optional<size_t> FileLoad(std::string_view name, host::ByteSpan buffer);
/// The whole file in main memory, in a block rounded up to whole sectors; nothing when it cannot be read.
std::optional<host::EeBuffer> FileMalloc(std::string_view name, size_t* size = nullptr);
void TrayCheck();
void ArchiveInit(std::string_view name);
/// What follows "big0:" (or "BIG0:"), when the name begins so.
std::optional<std::string_view> BigPrefix(std::string_view name);

void MemZero(host::ByteSpan buffer);
/// A pseudo-random number modulo `n`; 0 when `n` is 0 or -1.
int RandomBelow(int n);
/// Replaces every `find` in `text`; false, with `text` unchanged, when the result would not fit `capacity` bytes.
bool StrReplaceAll(std::string& text, std::string_view find, std::string_view replacement, size_t capacity = 608);

/// Prints the message and stops.
[[noreturn]] void ShellHalt(std::string_view message);

}  // namespace konfigo
