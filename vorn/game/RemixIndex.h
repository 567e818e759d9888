#pragma once

#include <algorithm>
#include <array>
#include <iosfwd>
#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/profile/avatar/VornAppearance.h"

class IBStream;
class OBStream;

/// One remix of an index: its level, name, file, album and makers.
class RemixIndexElement {
 public:
  static constexpr int kVersion = 2;
  static constexpr int kNameBytes = 32;
  static constexpr int kFileBytes = 8;

  /// Names are cut to fit their fields with a terminator. A name read from a file may fill its field, terminator and
  /// all; the accessors end it there, and the field is written back as it was read.
  void SetLevelName(std::string_view name) { Store(levelName, name); }
  void SetRemixName(std::string_view name) { Store(remixName, name); }
  void SetFileName(std::string_view name) { Store(fileName, name); }
  ZuStr LevelName() const { return Text(levelName); }
  ZuStr RemixName() const { return Text(remixName); }
  ZuStr FileName() const { return Text(fileName); }

  void Save(OBStream& out) const;
  /// Counts beyond the bytes fail the stream.
  void Load(IBStream& in);
  void Print(std::ostream& out) const;

  std::array<char, kNameBytes> levelName{};
  std::array<char, kNameBytes> remixName{};
  std::array<char, kFileBytes> fileName{};
  uint8_t gameOK = 0;
  int32_t version = kVersion;
  int32_t albumNum = 0;
  ZuStr date;
  std::vector<VornAppearance> creators;

 private:
  template <size_t N>
  static void Store(std::array<char, N>& field, std::string_view name) {
    // The field's last byte is left as it was: a new entry's is zero.
    std::fill(field.begin(), field.end() - 1, '\0');
    name.copy(field.data(), N - 1);
  }
  template <size_t N>
  static ZuStr Text(const std::array<char, N>& field) {
    return ZuStr(std::string_view(field.data(), std::find(field.begin(), field.end(), '\0') - field.begin()));
  }
};

/// The remixes of the disc, or of a card's remix folder, in file order.
class RemixIndex {
 public:
  void Save(OBStream& out) const;
  /// A damaged index fails the stream and keeps the records read before the damage.
  void Load(IBStream& in);
  void Print(std::ostream& out) const;

  int32_t version = 1;
  std::vector<RemixIndexElement> elements;
};
