/*
 * Keeps one GIF packet per sprite and patches it in two ways: Update writes the blend registers at
 * once, while position, size, colour and texture coordinates wait behind mStale until Draw writes
 * the corners. SetMap with a texture must come first, because it makes the packet that the rest
 * fills. Draw then uploads the texture, refreshes stale corners and sends the packet whole.
 */
#include "kioska/gfx/Sprite.h"

#include <cstring>

#include "host/base/Float.h"
#include "host/gfx/Dma.h"
#include "host/kernel/System.h"
#include "kioska/gfx/Gs.h"

namespace kioska {

using namespace host::gfx;

namespace {

enum PacketQuadword {
  kSetupTag = 0,
  kAlpha = 1,
  kPabe = 2,
  kFba = 3,
  kTexA = 4,
  kClamp = 5,
  kListTag = 6,
  kPrim = 7,
  kColourUv = 8,
  kFirstCorner = 9,
  kSecondCorner = 10,
  kResetTag = 11,
  kResetClamp = 12,
};

constexpr uint64_t kPrimPlain = 0x116;
constexpr uint64_t kPrimBlended = 0x156;

// The seven registers take three and a half quadwords, and the half left over after the last XYZ2
// is kept zero. Nop pairs with Prim so that the colour starts a fresh quadword.
constexpr GifTag kListTagValue =
    GifTag::Of(GifMode::RegList, {Reg::Prim, Reg::Nop, Reg::Rgbaq, Reg::Uv, Reg::Xyz2, Reg::Uv, Reg::Xyz2}, 1);

}  // namespace

const std::array<DrawInf, kDrawInfCount> kDrawInfTable = {{
    {0x44, 0x8000, 0x2600},
    {0x44, 0, 0x2600},
    {0, 0, 0},
    {0x44, 0, 0x3600},
    {0x48, 0, 0x3600},
}};

// Scratchpad addresses have bit 30 set, which moves to bit 31: 0x70000010 becomes 0x80000010,
// while the uncached 0x20100000 becomes plain 0x00100000.
uint32_t DmaAddr(host::EeAddress address) {
  const uint32_t p = address.value;
  return (p & 0x0FFF'FFFF) | ((p << 1) & 0x8000'0000);
}

host::EeAddress UncAddr(host::EeAddress address) { return {(address.value & 0x0FFF'FFFF) | 0x2000'0000}; }

Sprite::Sprite(int x, int y) : mX(static_cast<int16_t>(x)), mY(static_cast<int16_t>(y)) {}

Sprite::Sprite(MapRes* texture, int x, int y) : Sprite(x, y) { SetMap(texture, nullptr); }

std::span<Quadword> Sprite::Packet() const {
  return mPacket ? QuadwordsAt(mPacket.Start(), kPacketQuadwords) : std::span<Quadword>();
}

// A null texture only unbinds; packet, size and blend stay for the next SetMap. A real one resets
// the size, so SetSize must follow this call.
void Sprite::SetMap(MapRes* texture, const DrawInf* info) {
  mTexture = texture;
  if (!texture) return;
  const bool fresh = !mPacket;
  if (fresh) {
    mPacket = host::EeBuffer(kPacketQuadwords * kQuadwordSize);
    std::memset(mPacket.Span().data(), 0xDD, mPacket.Size());
    const auto packet = Packet();
    packet[kSetupTag] = GifTag::Writes(5, false).Encode();
    packet[kListTag] = kListTagValue.Encode();
    packet[kResetTag] = GifTag::Writes(1, true).Encode();
    // Puts CLAMP_1 back to 0 after the sprite, so that its region clamp does not reach later
    // draws.
    packet[kResetClamp] = AddressData(Reg::Clamp_1, 0);
    if (!info) info = &kDrawInfTable[0];
  }
  const auto packet = Packet();
  mUa = mVa = 8;
  mWidth = static_cast<int16_t>(texture->Width());
  mHeight = static_cast<int16_t>(texture->Height());
  packet[kClamp] = AddressData(
      Reg::Clamp_1, Clamp{.wms = Wrap::RegionClamp, .wmt = Wrap::RegionClamp, .maxu = mWidth - 1, .maxv = mHeight - 1});
  // Coordinates count sixteenths of a texel and begin half a texel in, so 64 texels run from 8 to
  // 1032. SetSize leaves them alone, which is what stretches the picture.
  mUb = static_cast<int16_t>(mWidth * 16 + 8);
  mVb = static_cast<int16_t>(mHeight * 16 + 8);
  packet[kSecondCorner] = Quadword::OfHalves(packet[kSecondCorner].Low(), 0);
  if (info) Update(*info);
  mStale = true;
}

void Sprite::Update(const DrawInf& info) {
  if (!mPacket) {
    host::Print("Error: Sprite::Update called without chain\n");
    return;
  }
  const auto packet = Packet();
  packet[kAlpha] = AddressData(Reg::Alpha_1, info.alpha);
  packet[kPabe] = AddressData(Reg::Pabe, info.flags & DrawInf::kPabe);
  packet[kFba] = AddressData(Reg::Fba_1, info.flags >> DrawInf::kFbaShift & 0xFF);
  uint64_t texa = info.texa;
  if (info.flags & DrawInf::kSpriteAlphaIsTa0) texa = (texa & 0xFFFF'FF00) | mAlpha;
  packet[kTexA] = AddressData(Reg::TexA, texa);
  packet[kListTag] = kListTagValue.Encode();
  packet[kPrim] = Quadword::OfHalves((info.flags & DrawInf::kBlend) ? kPrimBlended : kPrimPlain, 0);
  mStale = true;
}

int Sprite::SetDrawInf(int entry) {
  if (entry < 0 || entry >= kDrawInfCount) return 0;
  Update(kDrawInfTable[entry]);
  return 1;
}

void Sprite::SetLoc(int x, int y) {
  mX = static_cast<int16_t>(x);
  mY = static_cast<int16_t>(y);
  mStale = true;
}

void Sprite::SetSize(int width, int height) {
  mWidth = static_cast<int16_t>(width);
  mHeight = static_cast<int16_t>(height);
  mStale = true;
}

void Sprite::SetAlpha(int alpha) {
  mAlpha = static_cast<uint8_t>(alpha);
  mStale = true;
}

void Sprite::SetFlip(bool flipX, bool flipY) {
  mFlipX = flipX;
  mFlipY = flipY;
  mStale = true;
}

void Sprite::WriteCorners(float scaleX, float scaleY) {
  int x0 = mX * 16 + GsOffsetX();
  int y0 = mY * 16 + GsOffsetY();
  // The scaled size becomes whole pixels before the factor 16: at x 10, width 64 and scale 0.5 the
  // corners lie at 160 and 672, plus the offset.
  int x1 = (mX + host::ToInt(mWidth * scaleX)) * 16 + GsOffsetX();
  int y1 = (mY + host::ToInt(mHeight * scaleY)) * 16 + GsOffsetY();
  // Swapping positions but not texture coordinates mirrors the picture within the same rectangle.
  if (mFlipX) std::swap(x0, x1);
  if (mFlipY) std::swap(y0, y1);
  const uint64_t colour = uint64_t{mRed} | uint64_t{mGreen} << 8 | uint64_t{mBlue} << 16 | uint64_t{mAlpha} << 24;
  const auto packet = Packet();
  packet[kColourUv] = Quadword::OfHalves(colour, Pack(Uv{mUa, mVa}));
  packet[kFirstCorner] = Quadword::OfHalves(Pack(Xyz{x0, y0, mZ}), Pack(Uv{mUb, mVb}));
  packet[kSecondCorner] = Quadword::OfHalves(Pack(Xyz{x1, y1, mZ}), 0);
  mStale = false;
}

void Sprite::Draw(float scaleX, float scaleY) {
  if (!mPacket || !mTexture) return;
  // The packet sets no TEX0, so nothing may select another texture between this call and the send.
  mTexture->Upload();
  if (scaleX != 0.0f || scaleY != 0.0f) mStale = true;
  if (mStale) WriteCorners(scaleX, scaleY);
  GsSync();
  SendNormal(Channel::Gif, mPacket.Start(), kPacketQuadwords);
}

}  // namespace kioska
