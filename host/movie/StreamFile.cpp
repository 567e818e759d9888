/*
 * Turns movie paths into device file names and reads disc files in pieces of any length from a
 * stream of whole sectors.
 */
#include "host/movie/StreamFile.h"

#include <algorithm>
#include <cctype>

namespace host::movie {
namespace {

constexpr std::string_view kDiscDevice = "cdrom0";
constexpr std::string_view kHostDevice = "host0";
constexpr char kVersion[] = ";1";

}  // namespace

StreamFileName MakeStreamFileName(std::string_view path) {
  const size_t colon = path.find(':');
  if (colon == std::string_view::npos) return {false, std::string(kHostDevice) + ":" + std::string(path)};
  if (path.substr(0, colon) != kDiscDevice) return {false, std::string(path)};

  std::string name(path.substr(colon + 1));
  // "cdrom0:/movie/a.pss" becomes "\MOVIE\A.PSS;1". The cast matters because toupper is undefined
  // for negative values.
  for (char& c : name) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name.find(';') == std::string::npos) name += kVersion;
  return {true, name};
}

uint32_t DiscStreamReader::Read(ByteSpan destination) {
  constexpr uint32_t kSector = disc::kSectorSize;
  const auto count = static_cast<uint32_t>(std::min<size_t>(destination.size(), mSize - mDelivered));
  // Bytes left from the last read go first, then whole sectors straight into the destination, and
  // last the start of one more sector, which goes through mHeld.
  uint32_t delivered = std::min(count, kSector - mHeldPosition);
  std::copy_n(mHeld.begin() + mHeldPosition, delivered, destination.begin());
  mHeldPosition += delivered;

  const uint32_t sectors = (count - delivered) / kSector;
  bool failed = false;
  if (sectors > 0) {
    const uint32_t read = mStream.Read(destination.subspan(delivered, sectors * kSector));
    delivered += read * kSector;
    failed = read < sectors;
  }
  const uint32_t rest = count - delivered;
  // After a short read the tail is left out, since its bytes would not join on to those delivered.
  // mHeld is used up by now, so it can be overwritten.
  if (!failed && rest > 0 && mStream.Read(mHeld) == 1) {
    std::copy_n(mHeld.begin(), rest, destination.begin() + delivered);
    mHeldPosition = rest;
    delivered += rest;
  }
  mDelivered += delivered;
  return delivered;
}

}  // namespace host::movie
