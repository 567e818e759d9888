#include "sampledisc/Brovik.h"

#include "sampledisc/DiscBuilder.h"

namespace sampledisc {
namespace {

/// Bytes that differ from sector to sector, so that a read of the wrong sector shows.
Bytes Pattern(size_t size, uint8_t seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 31 + i / 2048 * 7);
  return bytes;
}

}  // namespace

void AddBrovik(DiscBuilder& disc) {
  disc.Add("BROVIK03/README.TXT", "Data of the program that reads this disc through its file server.\n");
  disc.Add("BROVIK03/DATA/TRACKS.DAT", Pattern(40'000, 1));
  disc.Add("BROVIK03/DATA/MAPS/STAGE1.MAP", Pattern(5000, 2));
  disc.Add("BROVIK03/DATA/MAPS/STAGE2.MAP", Pattern(1, 3));
}

}  // namespace sampledisc
