#pragma once

// Where vorn's saves live on a memory card: one folder a kind of save, each with its data files, the icon record
// "icon.sys", the icon "vorn1.ico" and a marker file named like the folder.

#include <cstdint>
#include <span>
#include <string_view>

#include "vorn/core/ZuStr.h"

namespace save_names {
inline constexpr std::string_view kFolderPrefix = "/BAQZRT-40412";
inline constexpr std::string_view kProfileSuffix = "gen";
inline constexpr std::string_view kSettingsSuffix = "glo";
inline constexpr std::string_view kPlaylistSuffix = "juk";
inline constexpr std::string_view kRemixSuffix = "r";
inline constexpr std::string_view kRemixFolderPrefix = "/BAQZRT-40412r";
inline constexpr std::string_view kProfileFile = "/pers.dat";
inline constexpr std::string_view kSettingsFile = "/globset.dat";
inline constexpr std::string_view kPlaylistStem = "/jukebox";
inline constexpr std::string_view kProfileTitle = "Vornatica - Vorns";
inline constexpr std::string_view kSettingsTitle = "Vornatica - Global Settings";
inline constexpr std::string_view kRemixTitleStem = "Vornatica - Remixes ";
inline constexpr std::string_view kPlaylistTitle = "Vornatica - Jukebox Playlists";
inline constexpr std::string_view kIconSys = "/icon.sys";
inline constexpr std::string_view kIconFile = "/vorn1.ico";
inline constexpr std::string_view kIndexFile = "/index";
}  // namespace save_names

/// "/BAQZRT-40412" and a kind's suffix.
ZuStr SaveFolder(std::string_view suffix);
/// "/jukebox7.dat" for playlist 7.
ZuStr PlaylistFile(int number);

/// The save icon, read once from the disc data and written into every save folder.
struct MemcardIconBuffer {
  static constexpr int kCapacity = 37000;
  static std::span<const uint8_t> Bytes();
};

/// Reads "mc/vorn1.icn" into the icon buffer, at most its capacity. Without the file every save writes an empty icon.
void LoadMemcardIcon();

/// The full-width code of one printable ASCII character, high byte first; 0 for any other byte.
uint16_t AsciiToSjisChar(uint8_t character);
/// Two bytes a character and two zero bytes; `out` holds at least that many. A byte outside 0x20..0x7E is reported
/// and ends the text with a zero code.
void AsciiToSjis(std::string_view text, std::span<uint8_t> out);
