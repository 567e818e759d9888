#include "vorn/profile/avatar/VornAppearance.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "vorn/core/stream/BinStream.h"
#include "vorn/core/stream/MemStream.h"

namespace {

constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz. ";
/// A piece in the message form: id, x, y and two colour bytes.
constexpr int kMessagePieceBytes = 8;
constexpr int kProfilePieceMinBytes = 4 + 4 + 4 + 1 + 4 + 4;

int Digit(char c) {
  const char* at = std::find(kAlphabet, kAlphabet + 64, c);
  return at == kAlphabet + 64 ? 0 : static_cast<int>(at - kAlphabet);
}

uint8_t ColourByte(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255); }

int16_t Truncated(float value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int16_t>(std::clamp(value, -32768.0f, 32767.0f));
}

}  // namespace

int MetVornAvatar::AddInstance(const VornAssetInstance& instance, bool atEnd) {
  if (atEnd) {
    mInstances.push_back(instance);
    return GetNumInstances() - 1;
  }
  mInstances.insert(mInstances.begin(), instance);
  return 0;
}

void MetVornAvatar::RemoveInstance(int index) {
  if (index >= 0 && index < GetNumInstances()) mInstances.erase(mInstances.begin() + index);
}

int MetVornAvatar::MoveInstance(int from, int to) {
  if (mInstances.empty() || from < 0 || from >= GetNumInstances()) return from;
  to = std::clamp(to, 0, GetNumInstances() - 1);
  if (to == from) return from;
  const VornAssetInstance moved = mInstances[from];
  mInstances.erase(mInstances.begin() + from);
  mInstances.insert(mInstances.begin() + to, moved);
  return to;
}

void MetVornAvatar::Print(std::ostream& out) const { out << GetNumInstances() << " vorn asset instances."; }

VornAppearance& VornAppearance::operator=(const VornAppearance& other) {
  if (this == &other) return *this;
  mUserName = other.mUserName;
  mAvatar.Clear();
  for (int i = 0; i < other.mAvatar.GetNumInstances(); ++i) mAvatar.AddInstance(other.mAvatar.GetInstance(i), true);
  mSkillStatus = other.mSkillStatus;
  return *this;
}

void VornAppearance::SavePersona(OBStream& out) const {
  out << int32_t{kFormat} << mUserName << mAvatar.GetNumInstances();
  for (int i = mAvatar.GetNumInstances() - 1; i >= 0; --i) {
    const VornAssetInstance& piece = mAvatar.GetInstance(i);
    out << piece.assetName << piece.u << piece.v << piece.mirrored << piece.x << piece.y;
  }
  out << mSkillStatus;
}

void VornAppearance::LoadPersona(IBStream& in) {
  in.Get<int32_t>();
  in >> mUserName;
  mAvatar.Clear();
  const int count = in.ReadCount(kProfilePieceMinBytes);
  for (int i = 0; i < count && !in.Fail(); ++i) {
    VornAssetInstance piece;
    in >> piece.assetName >> piece.u >> piece.v >> piece.mirrored >> piece.x >> piece.y;
    if (!std::isfinite(piece.u) || !std::isfinite(piece.v)) piece.u = piece.v = 0.5f;
    if (!std::isfinite(piece.x) || !std::isfinite(piece.y)) piece.x = piece.y = 0;
    mAvatar.AddInstance(piece, false);
  }
  in >> mSkillStatus;
}

void VornAppearance::Save(OBStream& out) const {
  out << int32_t{kFormat} << mUserName << static_cast<uint8_t>(mAvatar.GetNumInstances());
  for (int i = 0; i < mAvatar.GetNumInstances(); ++i) {
    const VornAssetInstance& piece = mAvatar.GetInstance(i);
    const int id = std::max(piece.assetId, 0);
    out << static_cast<int16_t>(piece.mirrored ? -id : id) << Truncated(piece.x) << Truncated(piece.y)
        << ColourByte(piece.u) << ColourByte(piece.v);
  }
  out << mSkillStatus;
}

void VornAppearance::Load(IBStream& in) {
  in.Get<int32_t>();
  in >> mUserName;
  mAvatar.Clear();
  const int count = in.Get<uint8_t>();
  for (int i = 0; i < count && !in.Fail(); ++i) {
    if (in.Remaining() < kMessagePieceBytes) {
      in.SetFail();
      break;
    }
    VornAssetInstance piece;
    const int16_t id = in.Get<int16_t>();
    piece.assetId = std::abs(id);
    piece.mirrored = id < 0;
    piece.x = in.Get<int16_t>();
    piece.y = in.Get<int16_t>();
    piece.u = in.Get<uint8_t>() / 255.0f;
    piece.v = in.Get<uint8_t>() / 255.0f;
    mAvatar.AddInstance(piece, true);
  }
  in >> mSkillStatus;
}

bool VornAppearance::ToText(ZuStr& out) const {
  IOBMemStream stream;
  Save(stream);
  std::string bytes(reinterpret_cast<const char*>(stream.View().data()), stream.View().size());
  const int groups = (static_cast<int>(bytes.size()) - 1) / 3 + 1;
  if (groups * 4 > kMaxTextLength) return false;
  bytes.resize(groups * 3, '\0');
  std::string text;
  for (int g = 0; g < groups; ++g) {
    const auto b0 = static_cast<uint8_t>(bytes[g * 3]), b1 = static_cast<uint8_t>(bytes[g * 3 + 1]),
               b2 = static_cast<uint8_t>(bytes[g * 3 + 2]);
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
  for (int g = 0; g + 4 <= text.Length(); g += 4) {
    const int d0 = Digit(text[g]), d1 = Digit(text[g + 1]), d2 = Digit(text[g + 2]), d3 = Digit(text[g + 3]);
    bytes += static_cast<char>((d0 * 4 + (d1 >> 4)) & 0xFF);
    bytes += static_cast<char>((d1 * 16 + (d2 >> 2)) & 0xFF);
    bytes += static_cast<char>((d2 * 64 + d3) & 0xFF);
  }
  IOBMemStream stream(bytes.data(), static_cast<int>(bytes.size()));
  stream.Seek(0);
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
