/*
 * Builds graphics packets in one half of the scratchpad while the other half may still be in
 * transfer, and runs the frame cycle around them. Append advances the cursor, the tag calls write
 * headers whose counts are known only on closing, and Flush sends the half and moves to the other.
 * SetReg drops writes that the register cache shows to be redundant, so code that changes a
 * register by another way has to update or forget its cache entry. Waiting for the screen rests on
 * a count that the vertical-blank interrupt raises.
 */
#include "vorn/platform/gfx/Ps.h"

#include "host/base/Float.h"
#include "host/gfx/Dma.h"
#include "host/gfx/Graphics.h"
#include "host/gfx/VectorUnit.h"
#include "host/kernel/Device.h"
#include "vorn/core/Console.h"
#include "vorn/platform/gfx/VramMgr.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/Profiler.h"

namespace gfx = host::gfx;
namespace vif = gfx::vif;
using gfx::GifTag;
using gfx::MaskOf;
using gfx::Pack;
using gfx::Psm;
using host::ToInt;

namespace {

constexpr uint64_t kUnknown = ~uint64_t{0};
// 512 quadwords of 16 bytes put the second half 8192 bytes into the scratchpad.
constexpr host::EeAddress kSecondHalf = host::kScratchpad + Ps::kHalfSize * gfx::kQuadwordSize;
/// Where the second half of the vector unit's double buffer begins.
constexpr int kVectorBufferOffset = 334;
constexpr int kWordSize = 4;

constexpr std::pair<Profiler::Slot, const char*> kProfilerNames[] = {
    {Profiler::kSetup, "setup"}, {Profiler::kVram, "vram"}, {Profiler::kBillboard, "billboard"},
    {Profiler::kVert, "vert"},   {Profiler::kPrim, "prim"}, {Profiler::kSync, "sync"},
};

// A tag can write PRIM from its own header, or as the first register of its list. Image data has
// no register list, so there the list is not consulted.
bool SetsPrim(const GifTag& tag) {
  return tag.pre || (tag.flg != gfx::GifMode::Image && tag.Register(0) == gfx::Reg::Prim);
}

bool IsStripOrFan(gfx::PrimType type) {
  return type == gfx::PrimType::LineStrip || type == gfx::PrimType::TriangleStrip || type == gfx::PrimType::TriangleFan;
}

}  // namespace

void PsBackEnd::LoadMicroprogram() {
  gfx::GetVectorUnit().Load(
      kInitEntry, [](gfx::VectorUnit&) {}, gfx::VectorUnit::Reach::Unit);
}

Ps& Ps::Device() { return host::Device<Ps>(); }

Ps::Ps() = default;
Ps::~Ps() { Deinit(); }

void Ps::Init(int width, int height, int bitsPerPixel, std::unique_ptr<PsBackEnd> backEnd) {
  for (const auto& [slot, name] : kProfilerNames) TheProfiler[slot].name = name;
  mBackEnd = std::move(backEnd);
  mFormat = {.width = width, .height = height, .depthTest = gfx::DepthTest::Greater};
  mBytesPerPixel = bitsPerPixel / 8;
  // The cursor needs memory before ResetDevice, which already builds and sends a packet. The back
  // end must be in place too, as the reset loads its microprogram.
  UseHalf(host::kScratchpad);
  ResetDevice();
  mBackEnd->Start();
  // This comes last because the texture base depends on the buffers and depth format that
  // ResetDevice sets up. Flush therefore has to cope with a null mVram until then.
  mVram = std::make_unique<VramMgr>(TextureVramBase() * kWordSize / gfx::kBlockSize);
}

// No wait for the graphics paths, and so no time-out to report: the host takes every transfer in full when it is
// sent, and whatever reads the GS afterwards waits for the paths by itself.
void Ps::Deinit() {
  // Moving the pointer out leaves mBackEnd empty, so the destructor's call after an explicit
  // Deinit does not stop the back end twice.
  if (const auto backEnd = std::move(mBackEnd)) backEnd->Stop();
  mVblankHandler.Remove();
}

void Ps::Suspend() {
  mVram->Clear(true);
  SavePacket();
}

void Ps::ResetDevice() {
  mRegCache.fill(kUnknown);
  mRegKnown.reset();
  gfx::ResetGraphics();
  ChooseFormats();
  mBuffers = gfx::DoubleBuffer(gfx::Scan::InterlacedField, mFormat);
  // The buffers have just been replaced by a new object, so the remembered colour is put into them
  // again.
  SetClearColor(mClearColour);
  mVblankTarget = mVblankCount + 1;
  // The handler has to be installed before ResetDisplay, whose wait for the next count would
  // otherwise never end.
  mVblankHandler = {host::Interrupt::VBlankStart, [this] { PsVSyncCallback(); }};
  ResetDisplay();
  RestorePacket();
  StartMicroprogram();
}

void Ps::ChooseFormats() {
  // 16, 24 and 32 bits arrive as 2, 3 and 4 and pick table rows 0, 1 and 2. Anything else is
  // turned into 4, which keeps the index in range.
  if (mBytesPerPixel < 2 || mBytesPerPixel > 4) {
    ConsolePrintf("Unsupported video mode\n");
    mBytesPerPixel = 4;
  }
  constexpr std::pair<Psm, Psm> kFormats[] = {{Psm::Ct16, Psm::Z16}, {Psm::Ct24, Psm::Z16S}, {Psm::Ct32, Psm::Z24}};
  std::tie(mFormat.psm, mFormat.depthPsm) = kFormats[mBytesPerPixel - 2];
}

void Ps::StartMicroprogram() {
  mBackEnd->LoadMicroprogram();
  // The codes below are meant for the VIF, and Flush chooses that channel only while a frame is
  // open.
  BeginFrame();
  Add({{vif::Base(0), vif::Offset(kVectorBufferOffset), vif::StCycl(1, 1), vif::MsCal(PsBackEnd::kInitEntry)}});
  CloseTags();
}

int Ps::TextureVramBase() const {
  // 24-bit depth takes whole words all the same.
  const gfx::BufferFormat depth{Width(), Height(), mFormat.depthPsm};
  // Pages become words: with the depth buffer at page 140 and 70 pages long, 210 * 8192 / 4 =
  // 430080.
  return (mBuffers.draw[0].zbuf.zbp + depth.Pages()) * gfx::kPageSize / kWordSize;
}

// Alpha is scaled by 128 because the GS takes 128 as one, while the colours use the full 255.
gfx::Rgbaq Ps::ToRgbaq(const Vector4& colour) {
  return {ToInt(colour.x * 255), ToInt(colour.y * 255), ToInt(colour.z * 255), ToInt(colour.w * 128)};
}

void Ps::SetClearColor(const Vector4& colour) {
  mClearColour = colour;
  mBuffers.clearColour = ToRgbaq(colour);
}

void Ps::ResetDisplay() {
  mBuffers.draw[mDrawBuffer].Put();
  ShowDrawBuffer();
}

void Ps::ShowDrawBuffer() {
  while (mVblankCount < mVblankTarget) {
    host::Idle();
    // Drawing takes no time, so the kicks alone would run input and music only once a frame.
    Rnd::DrawCallback();
  }
  // The target is set from the present count, not from the old target, so a late frame does not
  // shorten the waits after it.
  mVblankTarget = mVblankCount + 1;
  mBuffers.Swap(mDrawBuffer);
  mDrawBuffer = 1 - mDrawBuffer;
  // The cache takes over the register values of the new drawing environment, so that SetReg
  // compares with what is now in force.
  for (const Quadword& write : mBuffers.draw[mDrawBuffer].Writes()) {
    mRegCache[write.High()] = write.Low();
    mRegKnown[write.High()] = true;
  }
  ForgetReg(Reg::Prim);
}

void Ps::SwapBuffers() {
  ShowDrawBuffer();
  // The counts are zeroed before StartFrame, so what the back end draws there belongs to the new
  // frame.
  mFrameStats = {};
  mBackEnd->StartFrame();
  TheProfiler.EndFrame();
}

void Ps::BeginFrame() {
  if (mFrameOpen) return;
  // What was built outside the frame has no VIF codes at its head, so it must leave through the
  // GIF before the flag changes. CloseTags flushes before clearing the flag for the opposite
  // reason.
  Flush();
  mFrameOpen = true;
}

void Ps::CloseTags() {
  if (!mFrameOpen) return;
  Flush();
  mFrameOpen = false;
}

void Ps::EndFrame(bool showNow) {
  if (mFade.on) DrawFade();
  Flush();
  mVram->EndFrame();
  if (!showNow) return;
  ShowDrawBuffer();
  // ShowDrawBuffer has switched buffers. Switching back makes the next SwapBuffers show this same
  // picture again.
  mDrawBuffer = 1 - mDrawBuffer;
}

void Ps::DisableDepthTest() {
  SetReg(Reg::Test_1, Pack(gfx::PixelTest{.ztst = gfx::DepthTest::Always}), MaskOf(&gfx::PixelTest::ztst));
}

void Ps::DrawFade() {
  constexpr uint64_t kPositiveDither = 0x1212'3030'1212'0303;
  constexpr uint32_t kDepth = 10'000;
  // The buffer that is not being drawn holds the previous picture, which serves as the texture.
  const gfx::Frame& shown = mBuffers.draw[1 - mDrawBuffer].frame;
  gfx::Alpha blend = gfx::kBlendOver;
  blend.c = gfx::BlendFactor::Fixed;
  blend.fix = ToInt(mFade.amount * 128);

  DisableDepthTest();
  // Depth writes are masked, so the fade leaves the depth buffer as it was.
  SetReg(Reg::Zbuf_1, Pack(gfx::Zbuf{.zmsk = true}), MaskOf(&gfx::Zbuf::zmsk));
  SetReg(Reg::Alpha_1, Pack(blend));
  SetReg(Reg::Dimx, kPositiveDither);
  // The frame's base counts pages and the texture's counts blocks, hence the factor. The two tens
  // are powers of two: a 1024 by 1024 texture, which holds the whole buffer.
  SetReg(Reg::Tex0_1,
         Pack(gfx::Tex0{shown.fbp * gfx::kBlocksPerPage, shown.fbw, shown.psm, 10, 10, true, gfx::TexFunction::Decal}));
  SetReg(Reg::Tex1_1, Pack(gfx::Tex1{.mmin = gfx::Filter::Linear}), MaskOf(&gfx::Tex1::mmin));
  SetReg(Reg::Clamp_1, Pack(gfx::Clamp{gfx::Wrap::Clamp, gfx::Wrap::Clamp}),
         MaskOf(&gfx::Clamp::wms, &gfx::Clamp::wmt));
  SetReg(Reg::TexA, Pack(gfx::TexA{.ta0 = 128, .ta1 = 128}));

  const gfx::XyOffset origin = mBuffers.draw[mDrawBuffer].xyoffset;
  // Texture and screen positions are the same apart from half a texel, which samples texel
  // centres. The inset is added at one corner and subtracted at the other, so a positive one
  // stretches a slightly smaller area over the box.
  const auto corner = [&](float across, float down, int inset) {
    const int x = ToInt<int16_t>(across * Width() * gfx::kSubpixels),
              y = ToInt<int16_t>(down * Height() * gfx::kSubpixels);
    const int shift = gfx::kSubpixels / 2 + inset;
    return Quadword::OfHalves(Pack(gfx::Uv{x + shift, y + shift}),
                              Pack(gfx::Xyz{origin.ofx + x, origin.ofy + y, kDepth}));
  };
  const Box& area = mFade.area;
  OpenGifTag(GifTag::Of(gfx::GifMode::RegList, {Reg::Prim, Reg::Rgbaq, Reg::Uv, Reg::Xyz2, Reg::Uv, Reg::Xyz2}));
  Add(Quadword::OfHalves(Pack(gfx::Prim{.type = gfx::PrimType::Sprite, .tme = true, .abe = true, .fst = true}),
                         Pack(gfx::Rgbaq{128, 128, 128, 100})));
  Add(corner(area.x, area.y, mFade.inset));
  Add(corner(area.x + area.width, area.y + area.height, -mFade.inset));
  Flush(false, true);
}

void Ps::UseHalf(host::EeAddress half) {
  mHalf = half;
  mCursor = {gfx::QuadwordsAt(half, kHalfSize)};
}

std::span<Ps::Quadword> Ps::Append(size_t count) {
  if (count > mCursor.memory.size() - mCursor.size) Fatal("Graphics packet overflow");
  mCursor.size += count;
  // The span points into the current half, so it must be filled before the next Flush.
  return mCursor.memory.subspan(mCursor.size - count, count);
}

void Ps::OpenGifTag(const GifTag& tag) {
  ++mFrameStats.tags;
  CloseGifTag(false);
  // The quadword for the VIF codes must lie ahead of the first tag. Later tags of the same packet
  // share it.
  if (mFrameOpen && !mpDirect) mpDirect = Append(1).data();
  mpGifTag = Append(1).data();
  *mpGifTag = tag.Encode();
  // The tag changes PRIM without SetReg, which would leave a stale value in the cache.
  if (SetsPrim(tag)) ForgetReg(Reg::Prim);
}

void Ps::CloseGifTag(bool endOfPacket) {
  const auto writtenAfter = [this](const Quadword* head) {
    return static_cast<int>(mCursor.memory.data() + mCursor.size - head - 1);
  };
  if (mpGifTag) {
    GifTag tag = GifTag::Decode(*mpGifTag);
    // A quadword holds one packed register but two of a register list, which the shift by the mode
    // accounts for. The tag in DrawFade has 6 registers: 6 >> 1 = 3 quadwords a loop, and 3
    // written quadwords make one loop.
    tag.nloop = writtenAfter(mpGifTag) / std::max(1, tag.nreg >> static_cast<int>(tag.flg));
    tag.eop = endOfPacket;
    *std::exchange(mpGifTag, nullptr) = tag.Encode();
  }
  if (endOfPacket && mpDirect) {
    *mpDirect = {{vif::kNop, vif::kNop, vif::kFlushA, vif::Direct(writtenAfter(mpDirect))}};
    mpDirect = nullptr;
  }
}

bool Ps::Flush(bool keepTag, bool onlyIfFull) {
  const bool reserving = mCursor.memory.data() == mReserved.data();
  // Reserved memory is never sent from here, because the transfer reads from mHalf.
  if (reserving || mCursor.size == 0 || (onlyIfFull && mCursor.size < kFullMark)) return false;

  ++mFrameStats.packets;
  // The tag is decoded before CloseGifTag clears the pointer to it.
  const auto kept = keepTag && mpGifTag ? std::optional(GifTag::Decode(*mpGifTag)) : std::nullopt;
  CloseGifTag(true);
  gfx::SendNormal(mFrameOpen ? gfx::Channel::Vif1 : gfx::Channel::Gif, mHalf, mCursor.size);
  if (mVram) mVram->OnKick();
  UseHalf(mHalf == host::kScratchpad ? kSecondHalf : host::kScratchpad);
  if (kept) OpenGifTag(*kept);
  // The callback runs when the new half is already set up and any kept tag is open again.
  Rnd::DrawCallback();
  return true;
}

void Ps::SetReg(Reg reg, uint64_t value, uint64_t mask) {
  const auto index = static_cast<size_t>(reg);
  uint64_t& cached = mRegCache[index];
  if (mRegKnown[index] && ((cached ^ value) & mask) == 0) return;

  // Consecutive register writes share one tag as long as no other kind of tag comes between them.
  if (!mpGifTag || GifTag::Decode(*mpGifTag).Register(0) != Reg::AddressData) OpenGifTag(GifTag::Writes());
  cached = (cached & ~mask) | (value & mask);
  mRegKnown[index] = true;
  // The packet gets the real value before the cached type is spoiled. For a triangle strip the
  // type 4 becomes 7, which no primitive has, so setting the same strip again is sent.
  Add(gfx::AddressData(reg, cached));
  // Only writing PRIM begins a new strip, so the next write must not be left out.
  if (reg == Reg::Prim && IsStripOrFan(gfx::Unpack<gfx::Prim>(cached).type)) cached |= MaskOf(&gfx::Prim::type);
  Flush(false, true);
}

void Ps::ForgetReg(Reg reg) {
  mRegCache[static_cast<size_t>(reg)] = kUnknown;
  mRegKnown[static_cast<size_t>(reg)] = false;
}

void Ps::SyncDrawEnv() {
  const gfx::DrawEnvironment& environment = mBuffers.draw[mDrawBuffer];
  // The mask leaves out the frame's pixel write mask, which keeps its cached value.
  SetReg(Reg::Frame_1, Pack(environment.frame), MaskOf(&gfx::Frame::fbp, &gfx::Frame::fbw, &gfx::Frame::psm));
  SetReg(Reg::XyOffset_1, Pack(environment.xyoffset), MaskOf(&gfx::XyOffset::ofx, &gfx::XyOffset::ofy));
}

// The reserved quadwords have memory of their own, so that a long packet cannot grow into them.
void Ps::ReserveFront(int quadwords) {
  if (!mFrameOpen || !mReserved.empty()) return;
  // The open tag lies in the memory that is being left, and its length can be worked out only
  // while the cursor is still there.
  CloseGifTag(true);
  // The slack above the full mark is added: a request for 100 quadwords gets 100 + 512 - 480 =
  // 132.
  mReserved.resize(std::clamp(quadwords, 0, kFullMark) + kHalfSize - kFullMark);
  mOtherCursor = std::exchange(mCursor, {mReserved});
}

void Ps::SwapReserved() {
  if (mReserved.empty()) return;
  CloseGifTag(true);
  std::swap(mCursor, mOtherCursor);
}

void Ps::CommitReserved() {
  if (mReserved.empty()) return;
  if (mCursor.memory.data() == mReserved.data()) SwapReserved();
  CloseGifTag(true);
  // Here mOtherCursor is the reserved one. Its packet is already closed, so it can be copied
  // whole, and Append is fatal if it does not fit.
  std::copy_n(mReserved.begin(), mOtherCursor.size, Append(mOtherCursor.size).begin());
  mReserved.clear();
}

void Ps::SavePacket() { mSavedPacket.assign(mCursor.memory.begin(), mCursor.memory.begin() + mCursor.size); }

// Only the contents return, not the cursor's size, so the cursor must stand where it stood at
// SavePacket. The saved copy is emptied, and a second call copies nothing.
void Ps::RestorePacket() { std::ranges::copy(std::exchange(mSavedPacket, {}), mCursor.memory.begin()); }
