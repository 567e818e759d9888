/*
 * Brings the subsystems up and down, brackets each frame, and turns plain names into device paths
 * for modules and files. SystemInit fills the one shared SystemState first, because path building,
 * the tray checks and the reboot all read it. A file access runs TrayCheck, builds its path with
 * FilePath and calls the host file service, repeating a failed open or read after the tray
 * callback has run. FileLoad and FileMalloc hand names with the archive prefix to BigLoad and
 * BigMalloc, while the archive itself is opened through FileOpen.
 */
#include "konfigo/shell/app/System.h"

#include <cctype>
#include <cmath>
#include <numbers>
#include <random>

#include "host/disc/Drive.h"
#include "host/disc/FileService.h"
#include "host/kernel/Clock.h"
#include "host/kernel/Device.h"
#include "host/kernel/System.h"
#include "host/modules/Loader.h"
#include "konfigo/shell/data/BigArchive.h"
#include "konfigo/shell/gfx/Font.h"
#include "konfigo/shell/gfx/Gfx.h"
#include "konfigo/shell/gfx/Textures.h"
#include "konfigo/shell/input/Keyboard.h"
#include "konfigo/shell/input/Pad.h"
#include "konfigo/shell/sound/SoundClient.h"

namespace konfigo {
namespace {

constexpr std::string_view kHostModuleFolder = "host0:/usr/local/raz/iop/modules/";
constexpr std::string_view kBigPrefix = "big0:";
constexpr size_t kSector = 2048;

/// Built in place: g++ 12 sees a false overflow in `std::string + const char*` here.
std::string Join(std::string_view head, std::string_view tail) {
  std::string joined;
  joined.reserve(head.size() + tail.size());
  joined.append(head).append(tail);
  return joined;
}

std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

/// Within every 32 indexes, the second and third groups of 8 trade places.
void FillPaletteOrder(std::array<uint8_t, 256>& order) {
  for (int i = 0; i < 256; ++i) {
    // Bits 3 and 4 pick the group, and exchanging 0x08 with 0x10 swaps those two bits. Index 43
    // (0x2B) gives 51 (0x33) and 51 gives 43, so the same table serves both directions.
    const int group = i & 0x18;
    const int swapped = group == 0x08 ? 0x10 : group == 0x10 ? 0x08 : group;
    order[i] = static_cast<uint8_t>((i & ~0x18) | swapped);
  }
}

void FillTables(SystemState& state) {
  // One full turn is 4096 steps and 1.0 is stored as 16384, which leaves room in 16 bits. Index
  // 1024, a quarter turn, has sine 16384; index 512 has 11585, cut toward zero from 11585.2.
  for (int i = 0; i < kTableSize; ++i) {
    const double angle = i * 2 * std::numbers::pi / kTableSize;
    state.sine[i] = static_cast<int16_t>(std::trunc(std::sin(angle) * 16384));
    state.cosine[i] = static_cast<int16_t>(std::trunc(std::cos(angle) * 16384));
  }
}

std::mt19937& Random() {
  struct Generator {
    // The seed is fixed, so a fresh engine repeats the same sequence of numbers.
    std::mt19937 engine{1};
  };
  return host::Device<Generator>().engine;
}

/// The disc library waits for the drive as it starts, and then reads in the program's media mode.
void StartDiscLibrary() {
  host::disc::WaitReady();
  host::disc::SetMediaMode(static_cast<host::disc::Media>(host::Device<SystemState>().mediaMode));
}

}  // namespace

SystemState& System() { return host::Device<SystemState>(); }

// Callers count on this not returning: FileMalloc uses its block, and BigInit its search result,
// straight after the check that halts.
void ShellHalt(std::string_view message) {
  host::Print(message);
  host::Halt(message);
}

void SystemInit(bool discMode, int mediaMode, std::string_view archiveName, bool noReboot, std::string_view discFolder,
                int padArgument) {
  SystemState& state = System();
  state.discMode = discMode;
  state.mediaMode = mediaMode;
  state.noReboot = noReboot;
  state.debugOverlay = false;
  state.discFolder = std::string(discFolder.substr(0, kDiscFolderLength));
  // A folder KONFIGO gives "cdrom0:\KONFIGO\IRX\"; without a folder the modules lie in "\IRX\" at
  // the root of the disc.
  state.moduleFolder = discFolder.empty() ? "cdrom0:\\IRX\\" : "cdrom0:\\" + state.discFolder + "\\IRX\\";
  state.consoleId = "0000000000000000";
  FillPaletteOrder(state.paletteOrder);
  FillTables(state);
  // The drive must be ready before the reboot, whose image comes from the disc in this mode.
  if (discMode) StartDiscLibrary();
  if (!noReboot) IopReboot();

  ArchiveInit(archiveName);
  GfxInit();
  FontInit();
  KbInit();
  PadInit(padArgument);
  // The error module must be there before the sound module starts.
  if (discMode) QivLoadModule("717ERR.irx", {}, true);
  // Both callbacks consult the kept state when they are called, so they yield disc or host paths
  // to match the mode. A module that the sound start-up cannot load halts the program.
  SndInit({[](std::string_view name) { QivLoadModule(name, {}, true); },
           [](std::string_view name) { return FilePath(name); }});
  TexInit();
}

void IopReboot() {
  const SystemState& state = System();
  const std::string image =
      state.discMode ? Join(state.moduleFolder, "IOPRP242.IMG;1") : Join(kHostModuleFolder, "ioprp242.img");
  host::Printf("1: %s\n", image.c_str());
  host::Print("2\n");
  while (!host::RebootIop(image)) host::Idle();
  while (!host::IopReady()) host::Idle();
  host::Print("3\n4\n5\n6\n7\n");
  // In a disc start with reboot this is the second call: the first readied the drive for reading
  // the image, and this one waits again and sets the media mode anew for the restarted I/O
  // processor.
  if (state.discMode) StartDiscLibrary();
}

void SystemLateInit() {
  TexLateInit();
  SndLinkBanks();
  GfxStart();
}

void SystemShutdown() {
  GfxShutdown();
  PadShutdown();
  SndTerm();
}

void SystemInput() {
  SndService();
  KbUpdate();
  PadUpdate();
}

void SystemFrameBegin() {
  SndCheckPlaying();
  GfxBeginFrame();
}

void SystemFrameEnd() {
  FontFlush();
  if (System().debugOverlay) GfxShowTiming();
  // Together with the call in SystemInput, this services the sound twice in a frame that runs
  // both.
  SndService();
  GfxEndFrame();
  ++System().frameCount;
}

int QivLoadModule(std::string_view name, std::vector<std::string> arguments, bool haltOnFailure) {
  const SystemState& state = System();
  // On the disc "717ERR.irx" becomes "717ERR.IRX;1" behind the module folder; from the host the
  // name keeps its case and has no version suffix.
  const std::string path =
      state.discMode ? state.moduleFolder + Upper(name) + ";1" : std::string(kHostModuleFolder) + std::string(name);
  const int result = host::LoadModule(path, std::move(arguments));
  const std::string text(name);
  if (result >= 0) {
    host::Printf("QivLoadModule(): Loaded IRX --------------------------------------- %s\n", text.c_str());
  } else if (haltOnFailure) {
    ShellHalt("QivLoadModule(): Can't load " + path + "\n");
  } else {
    host::Printf("QivLoadModule(): FAILED IRX --------------------------------------- %s\n", text.c_str());
  }
  return result;
}

std::string FilePath(std::string_view name) {
  const SystemState& state = System();
  if (!state.discMode) return "host0:~/" + std::string(name);
  // With the folder KONFIGO, "fonts/a.tga" becomes "cdrom0:\KONFIGO\FONTS\A.TGA;1". The archive
  // prefix is not recognised here or in FileOpen, so it has to be split off beforehand with
  // BigPrefix.
  std::string file = Upper(name);
  std::ranges::replace(file, '/', '\\');
  return state.discFolder.empty() ? "cdrom0:\\" + file + ";1" : "cdrom0:\\" + state.discFolder + "\\" + file + ";1";
}

namespace {

/// An access to the disc that failed because the tray was opened in the middle of it: the tray callback waits for the
/// right disc, and the caller tries again. Until start-up sets the callback the access fails.
bool WaitedForTheTray() {
  const SystemState& state = System();
  if (!state.discMode || !state.trayCallback || !host::disc::TrayIsOpen()) return false;
  // Taking the mark here keeps the next TrayCheck from running the callback a second time for the
  // same opening.
  host::disc::TakeTrayOpened();
  state.trayCallback();
  return true;
}

}  // namespace

int FileOpen(std::string_view name, int mode) {
  // This deals with a tray opened since the last access; the loop below deals with one opened
  // during the open itself. A file that is simply missing fails with the tray closed and ends the
  // loop at once.
  TrayCheck();
  const std::string path = FilePath(name);
  int descriptor = host::file::Open(path, mode);
  while (descriptor < 0 && WaitedForTheTray()) descriptor = host::file::Open(path, mode);
  if (descriptor < 0) {
    host::Printf("FileOpen(): Can't open %s\n", path.c_str());
    return -1;
  }
  return descriptor;
}

int FileRead(int descriptor, host::ByteSpan buffer) {
  TrayCheck();
  // Only a negative count leads to another try. A short count goes back as it is, so FileLoad and
  // FileMalloc compare it with the full size.
  int count = host::file::Read(descriptor, buffer);
  while (count < 0 && WaitedForTheTray()) count = host::file::Read(descriptor, buffer);
  return count;
}

int FileSeek(int descriptor, int offset, int whence) {
  TrayCheck();
  return host::file::Seek(descriptor, offset, static_cast<host::file::Origin>(whence));
}

void FileClose(int descriptor) { host::file::Close(descriptor); }

namespace {

/// The size of an open file, leaving it at its start.
int FileSize(int descriptor) {
  // The seek to the end answers with the position reached, which is the size. A negative answer is
  // passed on, and both callers test for it.
  const int size = FileSeek(descriptor, 0, static_cast<int>(host::file::Origin::End));
  FileSeek(descriptor, 0, static_cast<int>(host::file::Origin::Start));
  return size;
}

}  // namespace

std::optional<size_t> FileLoad(std::string_view name, host::ByteSpan buffer) {
  TrayCheck();
  // A member needs a buffer rounded up to whole sectors, a plain file only its exact size: 3000
  // bytes fit a 3000-byte buffer here, but not as a member.
  if (const auto member = BigPrefix(name)) return BigLoad(buffer, *member);
  const int descriptor = FileOpen(name, host::file::kRead);
  if (descriptor < 0) return std::nullopt;
  const int size = FileSize(descriptor);
  std::optional<size_t> result;
  // The order of the tests matters: a negative size is turned away before the cast, and a file too
  // large for the buffer before first() takes its part.
  if (size >= 0 && static_cast<size_t>(size) <= buffer.size() &&
      FileRead(descriptor, buffer.first(static_cast<size_t>(size))) == size) {
    result = static_cast<size_t>(size);
  } else {
    host::Printf("FileLoad(): Can't load %s\n", std::string(name).c_str());
  }
  FileClose(descriptor);
  return result;
}

std::optional<host::EeBuffer> FileMalloc(std::string_view name, size_t* size) {
  TrayCheck();
  if (const auto member = BigPrefix(name)) return BigMalloc(*member, size);
  const int descriptor = FileOpen(name, host::file::kRead);
  if (descriptor < 0) return std::nullopt;
  const int length = FileSize(descriptor);
  // The lower bound of 1 gives an empty or unmeasurable file one sector instead of a block of no
  // bytes. A length of 2049 takes 4096.
  host::EeBuffer buffer(host::RoundUp(static_cast<size_t>(std::max(length, 1)), kSector));
  if (!buffer) ShellHalt("FileMalloc(): Can't malloc " + std::string(name) + "\n");
  // A negative length skips the read, and the descriptor is closed before either outcome returns.
  const bool read = length >= 0 && FileRead(descriptor, buffer.Span().first(static_cast<size_t>(length))) == length;
  FileClose(descriptor);
  if (!read) return std::nullopt;
  if (size) *size = static_cast<size_t>(length);
  return buffer;
}

void TrayCheck() {
  const SystemState& state = System();
  if (!state.discMode) return;
  // The mark is taken before the callback is looked at, so an opening noticed while no callback is
  // set is dropped, not kept for later.
  if (host::disc::TakeTrayOpened() && state.trayCallback) state.trayCallback();
}

void ArchiveInit(std::string_view name) {
  if (!name.empty()) BigInit(name);
}

std::optional<std::string_view> BigPrefix(std::string_view name) {
  if (name.size() < kBigPrefix.size()) return std::nullopt;
  const std::string_view head = name.substr(0, kBigPrefix.size());
  // Only these two spellings count; "Big0:" is an ordinary name. The result is a view into the
  // argument and must not outlive its text.
  if (head != kBigPrefix && head != "BIG0:") return std::nullopt;
  return name.substr(kBigPrefix.size());
}

void MemZero(host::ByteSpan buffer) { std::ranges::fill(buffer, uint8_t{0}); }

int RandomBelow(int n) {
  // No number lies below 0; the division by it would stop the program.
  if (n == -1 || n == 0) return 0;
  // The first remainder brings the draw into 0 to 0x7FFFFFFE, so the cast cannot turn negative.
  // The second takes the sign of its left side, so an `n` of -5 also yields 0 to 4.
  return static_cast<int>(Random()() % 0x7FFFFFFF) % n;
}

bool StrReplaceAll(std::string& text, std::string_view find, std::string_view replacement, size_t capacity) {
  // An empty `find`, or a replacement that contains it, would match again for ever.
  if (find.empty() || replacement.find(find) != std::string_view::npos) return false;
  std::string result = text;
  // Each search starts again at the front, so matches formed by a replacement go too: removing
  // "ab" from "aabb" leaves "ab" and then nothing.
  for (size_t at = result.find(find); at != std::string::npos; at = result.find(find)) {
    result.replace(at, find.size(), replacement);
    // The text must stay below the capacity, at most 607 characters by default, and is measured
    // after each replacement. Without a match the length is not tested.
    if (result.size() >= capacity) return false;
  }
  text = std::move(result);
  return true;
}

}  // namespace konfigo
