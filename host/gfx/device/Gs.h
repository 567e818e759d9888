#pragma once

#include "host/gfx/device/ImageTransfer.h"
#include "host/gfx/device/RegisterFile.h"
#include "host/kernel/Clock.h"

namespace host::gfx {

/// The graphics system behind the GIF: it takes register writes, and turns them into primitives and transfers.
class Gs {
 public:
  /// Everything but video memory.
  void Reset();

  void Write(Reg reg, uint64_t value) {
    // Most writes are a vertex's colour and texture coordinates, which are only kept until its position comes.
    if (reg == Reg::Rgbaq || reg == Reg::St || reg == Reg::Uv) {
      mRegisters[reg] = value;
    } else {
      WriteOther(reg, value);
    }
  }
  const RegisterFile& Registers() const { return mRegisters; }

  /// The data of the transfer that TRXDIR began.
  void WriteImage(ByteView bytes) { Upload(mUpload, bytes); }
  void ReadImage(ByteSpan bytes) { ReadBack(mReadBack, bytes); }
  void Upload(ImageTransfer& transfer, ByteView bytes);
  void ReadBack(ImageTransfer& transfer, ByteSpan bytes);

  /// Video memory, with these pages up to date.
  const VideoMemory& MemoryFor(const PageSet& pages);
  DrawQueue& Queue() { return mQueue; }

  bool finishEvent = false;
  bool finishInterruptEnabled = false;

 private:
  /// The vertex registers as they stood when a position was written.
  struct RawVertex {
    uint64_t position, rgbaq, st, uv;
    int fog;
  };

  void WriteOther(Reg reg, uint64_t value);
  void AddVertex(uint64_t position, bool draw);
  void Draw(Shape shape);
  Vertex Convert(const RawVertex& raw) const;
  /// The part of the texture, from its corner, that a primitive needs.
  Box TexelsNeeded(const Primitive& primitive) const;
  void UpdateAttributes();
  void UpdateState(const Box& texelsNeeded);
  void BeginTransfer(TransferDirection direction);
  void SignalFinish();

  VideoMemory mMemory;
  DrawQueue mQueue{mMemory};
  TextureCache mTextures{mMemory, mQueue};
  RegisterFile mRegisters;

  std::array<RawVertex, 3> mVertices{};
  int mVertexCount = 0;
  int mFog = 0;

  /// The queue's state; null when a register or video memory has changed since it was made.
  const DrawState* mState = nullptr;
  Prim mAttributes;
  XyOffset mOffset;
  Box mTextureSize;

  ImageTransfer mUpload, mReadBack;
  Event mFinishInterrupt;
};

Gs& GetGs();

/// From the end of a transfer to its interrupt. It is what lets the sender finish its own bookkeeping first.
inline constexpr Time kInterruptDelay = std::chrono::microseconds(1);

}  // namespace host::gfx
