/*
 * Converts a name, its avatar pieces and the skill status to and from the profile, message and
 * text forms. Both stream forms open with a format number, which the readers skip, and close with
 * the skill status. Each reader adds pieces at the end that matches its writer's direction, so the
 * order from front to back survives. The text form wraps Save and Load, so a change to the message
 * layout changes the text too.
 */
#include "vorn/profile/avatar/VornAppearance.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "vorn/core/stream/BinStream.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/profile/avatar/VornAssetManager.h"

namespace {

constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz. ";
/// A piece in the message form: id, x, y and two colour bytes.
constexpr int kMessagePieceBytes = 8;
/// A piece in the profile form: name length, u, v, mirror, x, y.
constexpr int kProfilePieceMinBytes = 4 + 4 + 4 + 1 + 4 + 4;
/// The message form counts its pieces in one byte.
constexpr int kMaxMessagePieces = 255;

// The position in the alphabet is the digit's value: 'A' gives 10, 'a' gives 36, the space 63. A
// character outside it counts as 0 and is not reported.
int Digit(char c) {
  const char* at = std::find(kAlphabet, kAlphabet + 64, c);
  return at == kAlphabet + 64 ? 0 : static_cast<int>(at - kAlphabet);
}

// Clamps to 0..1 and drops the fraction: 0.5 gives 127, 1.7 gives 255. NaN and both infinities
// give 0.
uint8_t ColourByte(float value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255);
}

/// Toward zero; out of range saturates, since the plain conversion would be undefined.
int16_t Truncated(float value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f));
}

float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

const VornAsset* AssetNamed(const ZuStr& name) {
  VornAssetManager* assets = VornAssetManager::Instance();
  return assets ? assets->GetAssetByName(name) : nullptr;
}

const VornAsset* AssetWithId(int id) {
  VornAssetManager* assets = VornAssetManager::Instance();
  return assets ? assets->GetAssetById(id) : nullptr;
}

/// A piece placed where a stream says, at the avatar's depth.
VornAssetInstance PlacedPiece(const VornAsset* asset, bool mirrored, float x, float y) {
  VornAssetInstance piece;
  piece.SetIdentity();
  piece.SetAsset(asset);
  if (mirrored) piece.Mirror();
  // Only the translation is written, so the mirror sign set above stays. The stream's y goes into
  // the z axis, where GetY reads it.
  piece.transform.pos = {Finite(x), VornAssetInstance::kDepth, Finite(y)};
  return piece;
}

/// The pieces that streams carry: those with an asset.
std::vector<const VornAssetInstance*> StoredPieces(const MetVornAvatar& avatar) {
  std::vector<const VornAssetInstance*> pieces;
  for (int i = 0; i < avatar.GetNumInstances(); ++i)
    if (avatar.GetInstance(i).asset) pieces.push_back(&avatar.GetInstance(i));
  return pieces;
}

}  // namespace

VornAppearance& VornAppearance::operator=(const VornAppearance& other) {
  if (this == &other) return *this;
  mUserName = other.mUserName;
  mAvatar.Assign(other.mAvatar);
  mSkillStatus = other.mSkillStatus;
  return *this;
}

// Writes from the back to the front, because LoadPersona puts each piece at the front. Pieces A,
// B, C go out as C, B, A and are rebuilt as C, then B C, then A B C.
void VornAppearance::SavePersona(OBStream& out) const {
  const std::vector<const VornAssetInstance*> pieces = StoredPieces(mAvatar);
  out << int32_t{kFormat} << mUserName << static_cast<int32_t>(pieces.size());
  for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
    out << (*piece)->asset->name << (*piece)->u << (*piece)->v << (*piece)->IsMirrored() << (*piece)->GetX()
        << (*piece)->GetY();
  }
  out << int32_t{mSkillStatus};
}

void VornAppearance::LoadPersona(IBStream& in) {
  in.Get<int32_t>();
  in >> mUserName;
  mAvatar.Clear();
  // A count that the remaining bytes cannot hold at the least size per piece fails the stream
  // before the loop.
  const int count = in.ReadCount(kProfilePieceMinBytes);
  for (int i = 0; i < count && !in.Fail(); ++i) {
    const auto name = in.Get<ZuStr>();
    const auto u = in.Get<float>();
    const auto v = in.Get<float>();
    const bool mirrored = in.Get<bool>();
    const auto x = in.Get<float>();
    const auto y = in.Get<float>();
    const VornAsset* asset = AssetNamed(name);
    // Checked after all six fields are read, so that a piece with an unknown asset is left out and
    // the next one still starts at the right byte.
    if (!asset || in.Fail()) continue;
    VornAssetInstance piece = PlacedPiece(asset, mirrored, x, y);
    piece.SetColour(Finite(u), Finite(v));
    mAvatar.AddInstance(piece, false);
  }
  in >> mSkillStatus;
}

void VornAppearance::Save(OBStream& out) const {
  std::vector<const VornAssetInstance*> pieces = StoredPieces(mAvatar);
  // The count is one byte: more pieces would wrap it and the reader would take the rest for the skill status.
  if (pieces.size() > kMaxMessagePieces) pieces.resize(kMaxMessagePieces);
  out << int32_t{kFormat} << mUserName << static_cast<uint8_t>(pieces.size());
  for (const VornAssetInstance* piece : pieces) {
    // Asset 0 has no negative: its mirror image is lost on the wire.
    const int id = piece->asset->id;
    // The sign of the id carries the mirror flag: asset 7 mirrored goes out as -7. Positions lose
    // their fraction, so 12.7 becomes 12 and -12.7 becomes -12.
    out << static_cast<int16_t>(piece->IsMirrored() ? -id : id) << Truncated(piece->GetX()) << Truncated(piece->GetY())
        << ColourByte(piece->u) << ColourByte(piece->v);
  }
  out << int32_t{mSkillStatus};
}

// Reads front to back and adds at the end, as Save wrote it.
void VornAppearance::Load(IBStream& in) {
  in.Get<int32_t>();
  in >> mUserName;
  mAvatar.Clear();
  const int count = in.Get<uint8_t>();
  for (int i = 0; i < count && !in.Fail(); ++i) {
    // The count is a plain byte with no check of its own, so each piece is checked for its 8 bytes
    // before it is read.
    if (in.Remaining() < kMessagePieceBytes) {
      in.SetFail();
      break;
    }
    const int16_t id = in.Get<int16_t>();
    const int16_t x = in.Get<int16_t>();
    const int16_t y = in.Get<int16_t>();
    const uint8_t u = in.Get<uint8_t>();
    const uint8_t v = in.Get<uint8_t>();
    const VornAsset* asset = AssetWithId(std::abs(int{id}));
    if (!asset) continue;
    VornAssetInstance piece = PlacedPiece(asset, id < 0, x, y);
    // Colour coordinates come back in steps of 1/255: 0.5 was sent as 127 and returns as about
    // 0.498.
    piece.SetColour(u / 255.0f, v / 255.0f);
    mAvatar.AddInstance(piece, true);
  }
  in >> mSkillStatus;
}

bool VornAppearance::ToText(ZuStr& out) const {
  IOBMemStream stream;
  Save(stream);
  std::string bytes(reinterpret_cast<const char*>(stream.View().data()), stream.View().size());
  // Rounds up to whole groups of three bytes: 16 bytes make 6 groups and 24 characters. The limit
  // allows 63 groups, which is 189 bytes.
  const int groups = (static_cast<int>(bytes.size()) - 1) / 3 + 1;
  if (groups * 4 > kMaxTextLength) return false;
  // The padding lies after the skill status, where Load has already stopped reading.
  bytes.resize(groups * 3, '\0');
  std::string text;
  for (int g = 0; g < groups; ++g) {
    const auto b0 = static_cast<uint8_t>(bytes[g * 3]), b1 = static_cast<uint8_t>(bytes[g * 3 + 1]),
               b2 = static_cast<uint8_t>(bytes[g * 3 + 2]);
    // Splits 24 bits into four digits of 6 bits. Bytes 77, 97, 110 give the digits 19, 22, 5, 46
    // and the text "JM5k".
    text += kAlphabet[b0 >> 2];
    text += kAlphabet[(b0 & 3) * 16 + (b1 >> 4)];
    text += kAlphabet[(b1 & 15) * 4 + (b2 >> 6)];
    text += kAlphabet[b2 & 63];
  }
  out = ZuStr(std::move(text));
  return true;
}

bool VornAppearance::FromText(const ZuStr& text) {
  if (text.Length() > kMaxDecodedText) return false;
  std::string bytes;
  // One to three characters left over after the last whole group are ignored.
  for (int g = 0; g + 4 <= text.Length(); g += 4) {
    const int d0 = Digit(text[g]), d1 = Digit(text[g + 1]), d2 = Digit(text[g + 2]), d3 = Digit(text[g + 3]);
    // Undoes ToText's split; the mask drops the bits that belong to the byte before. Digits 22 and
    // 5 give 353, which is cut to 97.
    bytes += static_cast<char>((d0 * 4 + (d1 >> 4)) & 0xFF);
    bytes += static_cast<char>((d1 * 16 + (d2 >> 2)) & 0xFF);
    bytes += static_cast<char>((d2 * 64 + d3) & 0xFF);
  }
  IOBMemStream stream(bytes.data(), static_cast<int>(bytes.size()));
  stream.Seek(0);
  // Decoded aside and assigned only on success, so a failure partway leaves this appearance as it
  // was.
  VornAppearance decoded;
  decoded.Load(stream);
  if (stream.Fail()) return false;
  *this = decoded;
  return true;
}

void VornAppearance::Print(std::ostream& out) const {
  out << "username=" << mUserName << " Vorn=";
  mAvatar.Print(out);
  out << " SkillStatus=" << mSkillStatus << '\n';
}
