/*
 * Builds the names and bytes that a save folder is made of. LoadMemcardIcon fills one icon buffer
 * shared by the whole program, and MemcardIconBuffer::Bytes hands out a view of it, so the load
 * has to come before the first save that should carry an icon. BuildIconSys lays out the icon
 * record in the save task's own buffer: it clears the buffer, copies the fixed tables to their
 * offsets, then adds the title, widened to two-byte characters by AsciiToSjis, and the icon's file
 * name.
 */
#include "vorn/profile/memcard/SaveFolders.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/base/Bytes.h"
#include "vorn/core/Console.h"
#include "vorn/platform/file/SysFile.h"
#include "vorn/profile/memcard/MemcardTask.h"

namespace {

constexpr char kIconPath[] = "mc/vorn1.icn";

struct IconStore {
  std::array<uint8_t, MemcardIconBuffer::kCapacity> bytes{};
  int count = 0;
};

// Built on the first call, so it does not depend on the order in which static objects start. The
// count is 0 until a load has read something, and Bytes then gives an empty span.
IconStore& Icon() {
  static IconStore icon;
  return icon;
}

struct SjisCode {
  char character;
  uint16_t code;
};
constexpr SjisCode kSjisSymbols[] = {
    {' ', 0x8140},  {'!', 0x8149}, {'"', 0x8168}, {'#', 0x8194},  {'$', 0x8190}, {'%', 0x8193}, {'&', 0x8195},
    {'\'', 0x8166}, {'(', 0x8169}, {')', 0x816A}, {'*', 0x8196},  {'+', 0x817B}, {',', 0x8143}, {'-', 0x817C},
    {'.', 0x8144},  {'/', 0x815E}, {':', 0x8146}, {';', 0x8147},  {'<', 0x8171}, {'=', 0x8181}, {'>', 0x8172},
    {'?', 0x8148},  {'@', 0x8197}, {'[', 0x816D}, {'\\', 0x818F}, {']', 0x816E}, {'^', 0x814F}, {'_', 0x8151},
    {'`', 0x8165},  {'{', 0x816F}, {'|', 0x8162}, {'}', 0x8170},  {'~', 0x8150}};

// The icon record's layout: a header, the browser's lighting, the title and the three icon names.
constexpr char kIconMagic[] = "DZ2D";
constexpr int kLineBreakOffset = 6;
// Counted in bytes of the converted title: 24 bytes are 12 characters, just the length of
// "Vornatica - ".
constexpr uint16_t kTitleLineBreak = 24;
constexpr int kTransparencyOffset = 12;
constexpr int32_t kTransparency = 96;
// The tables from here to the title abut: 64 bytes of background end at 80, 48 of directions at
// 128, 48 of colours at 176 and 16 of ambient light at 192. A table that grows would run into the
// next.
constexpr int kBackgroundOffset = 16;
constexpr int32_t kBackground[4][4] = {{128, 0, 0, 0}, {0, 128, 0, 0}, {0, 0, 128, 0}, {128, 128, 128, 0}};
constexpr int kLightDirectionOffset = 80;
constexpr float kLightDirections[3][4] = {{0.5f, 0.5f, 0.5f, 0}, {0, -0.4f, -0.1f, 0}, {-0.5f, -0.5f, 0.5f, 0}};
constexpr int kLightColourOffset = 128;
constexpr float kLightColours[3][4] = {{0.48f, 0.48f, 0.03f, 0}, {0.5f, 0.33f, 0.2f, 0}, {0.14f, 0.14f, 0.38f, 0}};
constexpr int kAmbientOffset = 176;
constexpr float kAmbient[4] = {0.5f, 0.5f, 0.5f, 0};
constexpr int kTitleOffset = 192;
/// The converted title holds at most this many characters besides its terminator.
constexpr int kTitleCharacters = 31;
constexpr int kIconNameOffsets[] = {260, 324, 388};
constexpr char kIconName[] = "vorn1.ico";

}  // namespace

ZuStr SaveFolder(std::string_view suffix) { return ZuStr(save_names::kFolderPrefix) + ZuStr(suffix); }

ZuStr PlaylistFile(int number) {
  return ZuStr(save_names::kPlaylistStem) + ZuStr(std::to_string(number)) + ZuStr(".dat");
}

std::span<const uint8_t> MemcardIconBuffer::Bytes() { return std::span(Icon().bytes).first(Icon().count); }

void LoadMemcardIcon() {
  SysFile file(kIconPath);
  if (!file.IsOpen()) return;
  IconStore& icon = Icon();
  int count = 0;
  constexpr int kCapacity = MemcardIconBuffer::kCapacity;
  // One read may bring less than was asked for, so reading goes on until the end of the file, an
  // error or a full buffer. What came before an error is kept.
  while (count < kCapacity) {
    const int read = SysRead(file.Descriptor(), icon.bytes.data() + count, kCapacity - count);
    if (read <= 0) break;
    count += read;
  }
  icon.count = count;
}

uint16_t AsciiToSjisChar(uint8_t character) {
  // Digits and letters lie in unbroken runs, so '7' gives 0x824F + 7 = 0x8256; the other printable
  // characters need the table.
  if (character >= '0' && character <= '9') return 0x824F + (character - '0');
  if (character >= 'A' && character <= 'Z') return 0x8260 + (character - 'A');
  if (character >= 'a' && character <= 'z') return 0x8281 + (character - 'a');
  for (const SjisCode& symbol : kSjisSymbols)
    if (static_cast<uint8_t>(symbol.character) == character) return symbol.code;
  return 0;
}

void AsciiToSjis(std::string_view text, std::span<uint8_t> out) {
  size_t at = 0;
  for (const char c : text) {
    const auto character = static_cast<uint8_t>(c);
    uint16_t code = AsciiToSjisChar(character);
    if (code == 0) ConsolePrintf("bad ASCII code 0x%x\n", character);
    // The high byte goes first whatever the machine's byte order: "Hi" becomes 82 67 82 89 00 00.
    host::StoreScalar(&out[at], code, std::endian::big);
    at += sizeof code;
  }
  out[at++] = 0;
  out[at] = 0;
}

void SaveFileMCT::BuildIconSys(const ZuStr& title) {
  mIconSys.fill(0);
  const auto put = [&](int offset, const void* data, size_t size) { std::memcpy(&mIconSys[offset], data, size); };
  put(0, kIconMagic, 4);
  put(kLineBreakOffset, &kTitleLineBreak, sizeof kTitleLineBreak);
  put(kTransparencyOffset, &kTransparency, sizeof kTransparency);
  put(kBackgroundOffset, kBackground, sizeof kBackground);
  put(kLightDirectionOffset, kLightDirections, sizeof kLightDirections);
  put(kLightColourOffset, kLightColours, sizeof kLightColours);
  put(kAmbientOffset, kAmbient, sizeof kAmbient);
  // Longer titles than the work area holds are cut at a whole character.
  std::array<uint8_t, 2 * kTitleCharacters + 2> title16{};
  // 31 characters take 62 bytes and the terminator 2, which fills the 64-byte work area exactly.
  AsciiToSjis(title.View().substr(0, kTitleCharacters), title16);
  for (int i = 0; i + 1 < static_cast<int>(title16.size()); i += 2) {
    // A character without a code was stored as zero, so the title stops there even if more text
    // follows.
    if (title16[i] == 0 && title16[i + 1] == 0) break;
    mIconSys[kTitleOffset + i] = title16[i];
    mIconSys[kTitleOffset + i + 1] = title16[i + 1];
  }
  for (const int offset : kIconNameOffsets) put(offset, kIconName, sizeof kIconName);
}
