/*
 * Collects named members and lays them out as one archive. Add keys each member by the hash of its
 * normalised name; Write then emits contents, directory and trailer in that order, as the trailer
 * needs the directory's place and size.
 */
#include "sampledisc/konfigo/BigWriter.h"

#include <stdexcept>

#include "host/base/ByteWriter.h"
#include "konfigo/shell/data/BigArchive.h"

namespace sampledisc {
namespace {

constexpr size_t kSector = konfigo::kBigSector;

}  // namespace

void BigWriter::Add(std::string_view name, Bytes contents) {
  const std::string normalised = konfigo::BigNormaliseName(name);
  const uint32_t hash = konfigo::BigNameHash(normalised);
  const auto [at, added] = mMembers.try_emplace(hash, Member{normalised, std::move(contents)});
  // Adding the same name twice ends here too.
  if (!added) throw std::runtime_error("dat.big: " + normalised + " has the hash of " + at->second.name);
}

Bytes BigWriter::Write() const {
  host::ByteWriter data;
  host::ByteWriter directory;
  for (const auto& [hash, member] : mMembers) {
    const auto sector = static_cast<uint32_t>(data.Position() / kSector);
    if (sector > konfigo::kBigSectorMask) throw std::runtime_error("dat.big is too large");
    // The size is stored shifted left by one, with the lowest bit clear.
    directory.U32(static_cast<uint32_t>(member.contents.size()) << 1).U32(hash).U32(sector);
    data.Append(member.contents).Align(kSector);
  }
  // Even an empty archive gets one directory sector.
  const size_t directoryBytes = host::RoundUp(std::max<size_t>(directory.Position(), 1), kSector);
  if (directoryBytes > konfigo::kBigDirectoryLimit) throw std::runtime_error("dat.big has too many members");
  const auto start = static_cast<uint32_t>(data.Position() / kSector);
  data.Append(directory.View()).Align(kSector);
  // Filler and three 32-bit numbers, 12 bytes, make exactly one sector.
  data.Fill(kSector - 12)
      .U32(static_cast<uint32_t>(directoryBytes / kSector))
      .U32(start)
      .U32(static_cast<uint32_t>(mMembers.size()));
  return data.Release();
}

}  // namespace sampledisc
