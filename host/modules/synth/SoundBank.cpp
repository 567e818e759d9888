/*
 * Reads and writes the header of a sound bank: a magic word, a zone count, zones of fixed size,
 * then the body's length and checksum, and last a checksum over all that precedes it. ReadZone and
 * WriteZone must name the same fields in the same order, and kZoneBytes must match their sum,
 * since Read checks the count with it and Size relies on it.
 */
#include "host/modules/synth/SoundBank.h"

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "host/base/Crc32.h"

namespace host {
namespace {

constexpr std::string_view kMagic = "BANK";
constexpr size_t kZoneBytes = 18;
/// The count before the zones; the body's length and checksum, and the header's own checksum, after them.
constexpr size_t kFixedBytes = 4 + 4 + 4 + 4 + 4;
constexpr uint8_t kIgnoresNoteOff = 1;
constexpr uint8_t kReverb = 2;

BankZone ReadZone(ByteReader& in) {
  BankZone zone;
  zone.program = in.U8();
  zone.lowKey = in.U8();
  zone.highKey = in.U8();
  zone.rootKey = in.U8();
  zone.offset = in.U32();
  zone.sampleRate = in.U16();
  zone.volume = in.U8();
  zone.pan = in.U8();
  zone.envelope.word1 = in.U16();
  zone.envelope.word2 = in.U16();
  const uint8_t flags = in.U8();
  zone.ignoresNoteOff = (flags & kIgnoresNoteOff) != 0;
  zone.reverb = (flags & kReverb) != 0;
  zone.chokeGroup = in.U8();
  return zone;
}

void WriteZone(ByteWriter& out, const BankZone& zone) {
  out.U8(zone.program).U8(zone.lowKey).U8(zone.highKey).U8(zone.rootKey);
  out.U32(zone.offset).U16(zone.sampleRate).U8(zone.volume).U8(zone.pan);
  out.U16(zone.envelope.word1).U16(zone.envelope.word2);
  // Only these two flag bits exist in a BankZone, so others found on reading are not written back.
  out.U8((zone.ignoresNoteOff ? kIgnoresNoteOff : 0) | (zone.reverb ? kReverb : 0)).U8(zone.chokeGroup);
}

}  // namespace

std::optional<SoundBank> SoundBank::Read(ByteView bytes) {
  ByteReader in(bytes);
  if (AsText(in.Take(kMagic.size())) != kMagic) return std::nullopt;
  const uint32_t count = in.U32();
  // Checked before any zone is read, so a damaged count cannot make the list huge. Dividing avoids
  // the overflow that count * 18 could have; 40 bytes left allow at most 2 zones.
  if (!in.Ok() || count > in.Remaining() / kZoneBytes) return std::nullopt;

  SoundBank bank;
  for (uint32_t i = 0; i < count; ++i) bank.zones.push_back(ReadZone(in));
  bank.bodyBytes = in.U32();
  bank.bodyChecksum = in.U32();
  // Taken before the stored checksum is read, so that it covers everything up to that point and
  // not the checksum itself.
  const uint32_t checked = Crc32(bytes.first(in.Position()));
  if (in.U32() != checked || !in.Ok()) return std::nullopt;
  return bank;
}

Bytes SoundBank::Write() const {
  ByteWriter out;
  out.Text(kMagic).U32(zones.size());
  for (const BankZone& zone : zones) WriteZone(out, zone);
  out.U32(bodyBytes).U32(bodyChecksum);
  const uint32_t checksum = Crc32(out.View());
  return out.U32(checksum).Release();
}

// Two zones make 20 + 2 * 18 = 56 bytes.
size_t SoundBank::Size() const { return kFixedBytes + zones.size() * kZoneBytes; }

}  // namespace host
