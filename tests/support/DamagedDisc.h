#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace test {

enum class Damage {
  /// Only the first half of the stored bytes is left.
  Cut,
  /// A stretch in the middle of the stored bytes is overwritten, and the length stays.
  Garbled,
};

/// Writes a copy of the sample disc with one of vorn's files damaged as stored, a ".gz" file in its packed form.
/// `path` is vorn's name for the file, such as "metagame/fonts/gen/fonts.rnd.gz". The disc is generated once for a
/// test program, which takes some seconds.
void WriteDamagedSampleDisc(const std::filesystem::path& image, std::string_view path, Damage damage);

/// Writes a copy of the sample disc with one of its own files damaged, such as "konfigo/osk/qwerty.txt", or with one
/// member of konfigo's data archive damaged in place, named after "konfigo/dat.big:", such as
/// "konfigo/dat.big:xml/RpForm.xml"; a member is cut by its directory entry.
void WriteSampleDiscWithDamagedFile(const std::filesystem::path& image, std::string_view path, Damage damage);

/// Writes a copy of the sample disc with one of vorn's files, such as "rec.bin", holding `contents` instead.
void WriteSampleDiscWithVornFile(const std::filesystem::path& image, std::string_view path,
                                 const std::vector<uint8_t>& contents);

/// Writes a copy of the sample disc whose album lacks the song of the level named `level`, as another disc of the game
/// would: its menus know no such song, while a console with the sample disc may host a game of it.
void WriteSampleDiscWithoutSong(const std::filesystem::path& image, std::string_view level);

}  // namespace test
