#pragma once

#include <optional>

#include "host/base/Crc32.h"
#include "host/modules/synth/SoundBank.h"
#include "sampledisc/media/AdpcmEncoder.h"
#include "sampledisc/music/Signal.h"

namespace sampledisc {

/// A sample, ready for a bank, with the zone that plays it.
struct Patch {
  Patch(const host::BankZone& zone, const Signal& signal, std::optional<size_t> loopStart = std::nullopt)
      : zone(zone), adpcm(EncodeAdpcm(signal, loopStart)) {}

  host::BankZone zone;
  Bytes adpcm;
};

/// Lays patches out as the two files of a sound bank.
class BankBuilder {
 public:
  void Add(uint8_t program, const Patch& patch) {
    host::BankZone& zone = mHeader.zones.emplace_back(patch.zone);
    zone.program = program;
    zone.offset = mBody.size();
    mBody.insert(mBody.end(), patch.adpcm.begin(), patch.adpcm.end());
    mHeader.bodyBytes = mBody.size();
    mHeader.bodyChecksum = host::Crc32(patch.adpcm, mHeader.bodyChecksum);
  }

  const host::SoundBank& Header() const { return mHeader; }
  const Bytes& Body() const { return mBody; }

 private:
  host::SoundBank mHeader;
  Bytes mBody;
};

}  // namespace sampledisc
