#include "vorn/remix/RemixInfo.h"

#include "vorn/core/stream/BinStream.h"

namespace {
/// The least a creator takes in the message form: format, name length, piece count and skill status.
constexpr int kMinCreatorBytes = 4 + 4 + 1 + 4;
}  // namespace

OBStream& RemixInfo::Save(OBStream& out) const {
  out << levelName << remixName << fileName << date << gameOk << factory << static_cast<int32_t>(creators.size());
  for (const VornAppearance& creator : creators) creator.Save(out);
  return out << albumNumber;
}

IBStream& RemixInfo::Load(IBStream& in) {
  RemixInfo read;
  in >> read.levelName >> read.remixName >> read.fileName >> read.date >> read.gameOk >> read.factory;
  read.creators.resize(in.ReadCount(kMinCreatorBytes));
  for (VornAppearance& creator : read.creators) {
    if (in.Fail()) break;
    creator.Load(in);
  }
  in >> read.albumNumber;
  if (in.Fail()) return in;
  *this = std::move(read);
  return in;
}
