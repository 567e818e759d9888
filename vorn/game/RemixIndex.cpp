/*
 * Streams the remix index and its records. Each record starts with its own version, and Load
 * decides by it which fields follow.
 */
#include "vorn/game/RemixIndex.h"

#include <ostream>

#include "vorn/core/stream/BinStream.h"

namespace {
/// The least a creator takes in its profile form.
constexpr int kMinCreatorBytes = 4 + 4 + 4 + 4;
}  // namespace

void RemixIndexElement::Save(OBStream& out) const {
  // The current version is written, not the one the record was loaded with, because all the fields
  // of that version follow. A record read as version 1 is therefore saved as version 2.
  out << int32_t{kVersion};
  out.Write(levelName.data(), kNameBytes);
  out.Write(remixName.data(), kNameBytes);
  out.Write(fileName.data(), kFileBytes);
  out << gameOK << date << static_cast<int32_t>(creators.size());
  for (const VornAppearance& creator : creators) creator.SavePersona(out);
  out << albumNum;
}

void RemixIndexElement::Load(IBStream& in) {
  in >> version;
  if (version > 0) {
    in.Read(levelName.data(), kNameBytes);
    in.Read(remixName.data(), kNameBytes);
    in.Read(fileName.data(), kFileBytes);
    in >> gameOK >> date;
    creators.resize(in.ReadCount(kMinCreatorBytes));
    for (VornAppearance& creator : creators) creator.LoadPersona(in);
  }
  // A version 1 record ends after its creators, and albumNum then keeps its value, 0 in a fresh
  // element.
  if (version >= 2) in >> albumNum;
}

void RemixIndexElement::Print(std::ostream& out) const {
  out << "********** RemixIndex element **********\n"
      << " LevelName = " << LevelName() << '\n'
      << " RemixName = " << RemixName() << '\n'
      << " FileName  = " << FileName() << '\n'
      << " GameOK    = " << int{gameOK} << '\n'
      << " Version   = " << version << '\n'
      << " AlbumNum  = " << albumNum << '\n';
}

void RemixIndex::Save(OBStream& out) const {
  out << version << static_cast<int32_t>(elements.size());
  for (const RemixIndexElement& element : elements) element.Save(out);
}

void RemixIndex::Load(IBStream& in) {
  in >> version;
  // Old records may be as short as their version.
  const int count = in.ReadCount(4);
  elements.clear();
  // Records are added one at a time, so reading ends at the first failure. The record being read
  // at that point stays as the last element.
  for (int i = 0; i < count && !in.Fail(); ++i) elements.emplace_back().Load(in);
}

void RemixIndex::Print(std::ostream& out) const {
  for (const RemixIndexElement& element : elements) element.Print(out);
}
