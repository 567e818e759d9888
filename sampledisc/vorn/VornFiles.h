#pragma once

#include <array>
#include <string_view>

#include "sampledisc/DiscBuilder.h"
#include "sampledisc/vorn/ArkWriter.h"

namespace sampledisc {

/// Gathers the files that vorn opens by name, each in the archive where vorn will seek it: "loading/...",
/// "levels/..." and "arenas/..." have archives of their own, and everything else goes into the root archive.
class VornFiles {
 public:
  /// A file whose name ends in ".gz" is packed here: pass its plain contents.
  void Add(std::string_view path, Bytes contents);
  void Add(std::string_view path, std::string_view text) { Add(path, ToBytes(text)); }
  /// Puts other contents in place of a file that was added.
  void Replace(std::string_view path, Bytes contents);
  /// The bytes stored for a file that was added, a ".gz" file packed, and other stored bytes in their place: a disc
  /// with a damaged file.
  const Bytes& Stored(std::string_view path) const;
  void ReplaceStored(std::string_view path, Bytes stored);

  /// Adds every plain file below a folder of sampledisc/, under its path relative to that folder.
  void AddSources(std::string_view folder);

  /// Puts the four archives on the disc; `again` puts them in place of those that were put there before.
  void WriteTo(DiscBuilder& disc, bool again = false) const;

  /// The four archives, the root archive among them.
  std::array<const ArkWriter*, 4> Archives() const { return {&mLoading, &mRoot, &mLevels, &mArenas}; }

 private:
  ArkWriter& ArchiveFor(std::string_view path);
  const ArkWriter& ArchiveFor(std::string_view path) const;

  ArkWriter mLoading{"loading"};
  ArkWriter mRoot;
  ArkWriter mLevels{"levels"};
  ArkWriter mArenas{"arenas"};
};

}  // namespace sampledisc
