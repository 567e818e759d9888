/*
 * Packs gems into bit fields with the id after them, and holds the height and id helpers that the
 * gem senders share. Save and Load walk the same fields in the same order, so a change to one must
 * be made in the other.
 */
#include "vorn/gameplay/phrases/GemRecord.h"

#include <ostream>

#include "vorn/core/stream/BinStream.h"
#include "vorn/core/stream/BitStream.h"
#include "vorn/game/players/Player.h"

namespace {

struct Field {
  int bits;
  bool isSigned;
};

// The widths add up to 40 bits, which fills the five packed bytes exactly. Three signed bits hold
// -4 to 3, and fourteen unsigned bits reach 16383.
constexpr Field kGemField{2, false}, kTransField{3, true}, kTrackField{4, true}, kBarField{14, false},
    kLocField{14, false}, kOwnerField{3, true};
constexpr int kPackedBytes = 5;

void Put(BitStream& bits, const Field& field, int value) { bits.Write(static_cast<uint32_t>(value), field.bits); }
int Take(BitStream& bits, const Field& field) {
  return field.isSigned ? bits.ReadSigned(field.bits) : static_cast<int>(bits.Read(field.bits));
}

}  // namespace

void Gem::Save(const Gem& gem, OBStream& out) {
  uint8_t packed[kPackedBytes];
  BitStream bits(packed, kPackedBytes);
  Put(bits, kGemField, gem.gem);
  Put(bits, kTransField, gem.trans);
  Put(bits, kTrackField, gem.track);
  Put(bits, kBarField, gem.bar);
  Put(bits, kLocField, gem.loc);
  Put(bits, kOwnerField, gem.owner ? gem.owner->GetId() : Player::kNullId);
  out.Write(packed, kPackedBytes);
  out << gem.id;
}

void Gem::Load(Gem& gem, IBStream& in) {
  uint8_t packed[kPackedBytes] = {};
  in.Read(packed, kPackedBytes);
  BitStream bits(packed, kPackedBytes);
  gem.gem = Take(bits, kGemField);
  gem.trans = Take(bits, kTransField);
  gem.track = Take(bits, kTrackField);
  gem.bar = Take(bits, kBarField);
  gem.loc = Take(bits, kLocField);
  gem.owner = Player::FindById(Take(bits, kOwnerField));
  in >> gem.id;
}

void Gem::Print(const Gem& gem, std::ostream& out) {
  out << "gem: " << gem.gem << " trans:" << gem.trans << " bar:" << gem.bar << " loc:" << gem.loc << " tr:" << gem.track
      << " id:" << gem.id;
  if (gem.owner) {
    out << " pid:" << gem.owner->GetId();
  } else {
    out << "[no player]";
  }
}

float ScratchHeight(int offset) {
  // Index 0 belongs to offset -3, so -1 gives 0.9, 0 the middle 0.5 and 3 gives 0.1.
  constexpr float kHeights[] = {0.7f, 0.8f, 0.9f, 0.5f, 0.3f, 0.2f, 0.1f};
  return offset >= -3 && offset <= 3 ? kHeights[offset + 3] : 0.0f;
}

float AxisHeight(float value) { return static_cast<float>(value * 0.6 + 0.2); }

int NextSustainId() {
  // Counting starts at 1, which leaves 0 free to mean no open sustain in AxeNewGemMaker.
  static int next = 1;
  return next++;
}
