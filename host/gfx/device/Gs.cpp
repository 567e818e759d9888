/*
 * Turns register writes into primitives and image transfers. Vertex registers are held until a
 * position arrives; AddVertex then gathers vertices until a shape is complete, and Draw puts it on
 * the queue. Draw state is built lazily: a changed setting, a texture flush or an upload nulls
 * mState, and the next Draw rebuilds it from the registers. Code that reads or writes video memory
 * directly first has the queue finish the pages concerned, so that pending drawing is neither lost
 * nor overtaken.
 */
#include "host/gfx/device/Gs.h"

#include "host/gfx/device/PathsThread.h"
#include "host/gfx/device/Report.h"
#include "host/kernel/Device.h"
#include "host/kernel/Interrupts.h"

namespace host::gfx {
namespace {

/// The registers that only hold settings for drawing.
constexpr auto kIsSetting = [] {
  // Indexed by register number. Registers that exist per context are marked for both, since a
  // write to either may concern the state in use.
  std::array<bool, 256> isSetting{};
  for (const Reg reg : {Reg::Tex0_1, Reg::Clamp_1, Reg::Tex1_1, Reg::XyOffset_1, Reg::MipTbp1_1, Reg::MipTbp2_1,
                        Reg::Scissor_1, Reg::Alpha_1, Reg::Test_1, Reg::Fba_1, Reg::Frame_1, Reg::Zbuf_1}) {
    isSetting[static_cast<size_t>(reg)] = isSetting[static_cast<size_t>(InContext(reg, Context::Second))] = true;
  }
  for (const Reg reg :
       {Reg::PrModeCont, Reg::PrMode, Reg::TexA, Reg::FogCol, Reg::Dimx, Reg::Dthe, Reg::ColClamp, Reg::Pabe}) {
    isSetting[static_cast<size_t>(reg)] = true;
  }
  return isSetting;
}();

struct Assembly {
  Shape shape;
  int vertexCount;
};

/// By PrimType.
constexpr Assembly kAssemblies[] = {{Shape::Point, 1},    {Shape::Line, 2},     {Shape::Line, 2},  {Shape::Triangle, 3},
                                    {Shape::Triangle, 3}, {Shape::Triangle, 3}, {Shape::Sprite, 2}};

constexpr int kLargestTexture = TextureSize(10);

/// How many texels of one side serve coordinates between `a` and `b`.
int SideNeeded(float a, float b, int size, Wrap wrap) {
  constexpr int kStep = 64;
  // Repeating coordinates near or below zero can reach the far edge, so they need the whole side,
  // as do the region modes. Otherwise a clamped side of 1024 with coordinates 0 to 640 gives 642,
  // rounded up to 704; the coarse step keeps slightly larger sprites from forcing a new state each
  // time.
  const bool mayWrapAround = wrap != Wrap::Clamp && std::min(a, b) < 0.5f;
  if (size < kLargestTexture || mayWrapAround || wrap > Wrap::Clamp) return size;
  return std::min(size, RoundUp(static_cast<int>(std::max(a, b)) + 2, kStep));
}

}  // namespace

Gs& GetGs() {
  // Until this returns the paths' thread may still be changing the device. On that thread itself
  // it does not wait.
  WaitForPaths();
  return Device<Gs>();
}

void Gs::Reset() {
  mRegisters = {};
  mVertexCount = 0;
  // The next Draw then also refreshes mAttributes, mOffset and mTextureSize, so they need no
  // clearing here.
  mState = nullptr;
  mUpload = mReadBack = {};
  finishEvent = finishInterruptEnabled = false;
}

// Cases that return leave the register's stored value alone; those that break store it at the end,
// so comparisons inside the switch still see the old value.
void Gs::WriteOther(Reg reg, uint64_t value) {
  switch (reg) {
    case Reg::Xyzf2:
    case Reg::Xyzf3:
      mFog = Unpack<Xyzf>(value).f;
      // The fog bits are cleared because Convert reads every position as Xyz, where they would
      // count as part of z. The registers ending in 2 draw; those ending in 3 only advance the
      // vertex queue.
      return AddVertex(value & ~MaskOf(&Xyzf::f), reg == Reg::Xyzf2);
    case Reg::Xyz2:
    case Reg::Xyz3:
      return AddVertex(value, reg == Reg::Xyz2);
    case Reg::Prim:
      mVertexCount = 0;
      // The type is left out of the comparison because it does not enter the state: going from
      // triangles to a strip with the same flags keeps it.
      if ((value ^ mRegisters[reg]) & ~MaskOf(&Prim::type)) mState = nullptr;
      break;
    case Reg::Rgbaq:
    case Reg::St:
    case Reg::Uv:
    case Reg::BitBltBuf:
    case Reg::TrxPos:
    case Reg::TrxReg:
      break;
    case Reg::TexFlush:
      mState = nullptr;
      break;
    case Reg::ScanMsk:
      if (value & 2) ReportOnce("SCANMSK is not supported");
      break;
    case Reg::TrxDir:
      // Uses BITBLTBUF, TRXPOS and TRXREG as they stand now, so they must be written before
      // TRXDIR.
      BeginTransfer(Unpack<TrxDir>(value).xdir);
      break;
    case Reg::Finish:
      return SignalFinish();
    case Reg::AddressData:
    case Reg::Nop:
      return;
    default:
      if (!kIsSetting[static_cast<size_t>(reg)]) return ReportOnce("unknown register 0x%02X", static_cast<int>(reg));
      // Writing the same value again is common enough to matter: it keeps the state and so avoids
      // a texture lookup.
      if (value != mRegisters[reg]) mState = nullptr;
  }
  mRegisters[reg] = value;
}

void Gs::AddVertex(uint64_t position, bool draw) {
  // Read from the register, not from mAttributes, which may hold an older type when only the type
  // has changed.
  const PrimType type = mRegisters.Get<Prim>(Reg::Prim).type;
  // kAssemblies has entries for types 0 to 6 only, so this must come before the lookup.
  if (type == PrimType::None) return ReportOnce("primitive type 7 is undefined");
  const Assembly& assembly = kAssemblies[static_cast<int>(type)];

  mVertices[mVertexCount++] = {position, mRegisters[Reg::Rgbaq], mRegisters[Reg::St], mRegisters[Reg::Uv], mFog};
  if (mVertexCount < assembly.vertexCount) return;
  // Must come before the vertices are shifted below, since Draw reads mVertices and mVertexCount.
  if (draw) Draw(assembly.shape);

  if (type == PrimType::LineStrip || type == PrimType::TriangleStrip) {
    // The newest vertices begin the next shape. A triangle strip goes from three vertices to two,
    // a line strip from two to one, so one more position completes another shape.
    mVertices = {mVertices[1], mVertices[2]};
    --mVertexCount;
  } else if (type == PrimType::TriangleFan) {
    // A fan keeps its first vertex and moves the newest into second place, leaving two.
    mVertices[1] = mVertices[--mVertexCount];
  } else {
    mVertexCount = 0;
  }
}

// Relies on mAttributes, mOffset and mTextureSize, which Draw refreshes first. Depth is unsigned
// in the register but signed in a Vertex, so values above INT32_MAX are clamped rather than
// turning negative.
Vertex Gs::Convert(const RawVertex& raw) const {
  const auto position = Unpack<Xyz>(raw.position);
  Vertex vertex{.x = position.x - mOffset.ofx,
                .y = position.y - mOffset.ofy,
                .z = static_cast<int32_t>(std::min<uint32_t>(position.z, INT32_MAX)),
                .colour = static_cast<uint32_t>(raw.rgbaq),
                .fog = raw.fog};
  if (!mAttributes.tme) return vertex;
  if (mAttributes.fst) {
    const auto uv = Unpack<Uv>(raw.uv);
    vertex.s = static_cast<float>(uv.u) / kSubpixels;
    vertex.t = static_cast<float>(uv.v) / kSubpixels;
  } else {
    const auto st = Unpack<St>(raw.st);
    // Scaled to texels but not yet divided by q, which travels with the vertex: s of 0.5 on a side
    // of 256 gives 128.
    vertex.s = st.s * static_cast<float>(mTextureSize.right);
    vertex.t = st.t * static_cast<float>(mTextureSize.bottom);
    vertex.q = Unpack<Rgbaq>(raw.rgbaq).q;
  }
  return vertex;
}

void Gs::Draw(Shape shape) {
  // Attributes come first because Convert and TexelsNeeded depend on them; the full state has to
  // wait until the texels needed are known.
  if (!mState) UpdateAttributes();
  const auto vertex = [this](int i) {
    if (i >= mVertexCount) return Vertex{};
    Vertex made = Convert(mVertices[i]);
    // Without gouraud shading the vertex that completed the shape colours all of it.
    if (!mAttributes.iip) made.colour = static_cast<uint32_t>(mVertices[mVertexCount - 1].rgbaq);
    return made;
  };
  Primitive primitive(shape, {vertex(0), vertex(1), vertex(2)});

  const Box needed = mAttributes.tme ? TexelsNeeded(primitive) : Box{};
  const Texture* texture = mState ? mState->sampler.texture.get() : nullptr;
  // A state is also replaced when its texture was read too small for this primitive. A null
  // texture, from untextured drawing or an unknown format, does not count as too small.
  if (!mState || (texture && (texture->width < needed.right || texture->height < needed.bottom))) UpdateState(needed);
  primitive.state = mState;
  mQueue.Add(primitive);
}

// A frame serves as a texture of the largest size, most of which is other memory, and is drawn as a sprite.
Box Gs::TexelsNeeded(const Primitive& primitive) const {
  if (primitive.shape != Shape::Sprite || !mAttributes.fst) return mTextureSize;
  const auto clamp = mRegisters.Get<Clamp>(Reg::Clamp_1, mAttributes.ctxt);
  const Vertex &first = primitive.vertices[0], &second = primitive.vertices[1];
  return {0, 0, SideNeeded(first.s, second.s, mTextureSize.right, clamp.wms),
          SideNeeded(first.t, second.t, mTextureSize.bottom, clamp.wmt)};
}

void Gs::UpdateAttributes() {
  mAttributes = mRegisters.Attributes();
  mOffset = mRegisters.Get<XyOffset>(Reg::XyOffset_1, mAttributes.ctxt);
  const auto tex0 = mRegisters.Get<Tex0>(Reg::Tex0_1, mAttributes.ctxt);
  mTextureSize = {0, 0, TextureSize(tex0.tw), TextureSize(tex0.th)};
}

void Gs::UpdateState(const Box& texelsNeeded) {
  DrawState state = mRegisters.MakeDrawState();
  if (auto source = mAttributes.tme ? mRegisters.MakeTextureSource() : std::nullopt) {
    // Only the needed part is asked for; MakeSampler later takes its limits from the size of the
    // texture it gets.
    source->width = texelsNeeded.right;
    source->height = texelsNeeded.bottom;
    state.sampler = mRegisters.MakeSampler(mTextures.Get(*source));
  }
  mState = &mQueue.SetState(std::move(state));
  // No texture is looked up again while this state lasts, so this covers all that will be drawn in it.
  mTextures.Invalidate(mQueue.Written());
}

void Gs::BeginTransfer(TransferDirection direction) {
  const auto buffers = mRegisters.Get<BitBltBuf>(Reg::BitBltBuf);
  const auto at = mRegisters.Get<TrxPos>(Reg::TrxPos);
  const auto size = mRegisters.Get<TrxReg>(Reg::TrxReg);
  mUpload = mReadBack = {};
  if (direction == TransferDirection::Upload) {
    mUpload = ImageTransfer({buffers.dbp, buffers.dbw, buffers.dpsm, at.dsax, at.dsay, size.rrw, size.rrh});
  } else if (direction == TransferDirection::ReadBack) {
    mReadBack = ImageTransfer({buffers.sbp, buffers.sbw, buffers.spsm, at.ssax, at.ssay, size.rrw, size.rrh});
  } else if (direction == TransferDirection::Local) {
    ReportOnce("transfers within video memory are not supported");
  }
}

void Gs::Upload(ImageTransfer& transfer, ByteView bytes) {
  // The order matters: queued drawing that involves these pages must finish before they are
  // overwritten, and cached textures are dropped only after the new data is in. Clearing mState
  // makes the next draw look its texture up again.
  mQueue.Finish(transfer.Pages());
  transfer.Write(mMemory, bytes);
  mTextures.Invalidate(transfer.Pages());
  mState = nullptr;
}

void Gs::ReadBack(ImageTransfer& transfer, ByteSpan bytes) { transfer.Read(MemoryFor(transfer.Pages()), bytes); }

const VideoMemory& Gs::MemoryFor(const PageSet& pages) {
  mQueue.Finish(pages);
  return mMemory;
}

void Gs::SignalFinish() {
  finishEvent = true;
  // The event is set regardless; whether an interrupt follows is decided here, at the time of the
  // write.
  if (finishInterruptEnabled) mFinishInterrupt.After(kInterruptDelay, [] { Raise(Interrupt::Graphics); });
}

}  // namespace host::gfx
