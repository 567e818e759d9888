/*
 * Turns drawing calls into a VIF1 DMA chain and loads the interpreter that runs it. Each call
 * passes through Reserve, which opens a DMA run when none is open and splits the commands into
 * blocks for the two input buffers. Tags are written early and completed late: a block's unpack
 * count and a run's length are filled in on closing, so a chain can be sent only after Finish or
 * one of the EndWith calls. Vu1Start must have loaded the interpreter before the first Kick.
 */
#include "kioska/vu/Vu1Stream.h"

#include <cstring>

#include "host/gfx/Dma.h"
#include "host/gfx/Packet.h"
#include "host/gfx/VectorUnit.h"
#include "host/kernel/System.h"
#include "kioska/vu/Commands.h"
#include "kioska/vu/Interpreter.h"
#include "kioska/vu/Vu1.h"

namespace kioska {

using host::gfx::DmaTag;
using host::gfx::DmaTagId;
using host::gfx::GifTag;
using host::gfx::Quadword;
using host::gfx::Reg;
namespace vif = host::gfx::vif;

namespace {

constexpr int kVertexStride = vu1::kSlotStride;
/// The room that a triangle of any batch may still need.
constexpr int kTriangleRoom = 10;
constexpr uint32_t kSuspend = 1;

Quadword Command(VuOp op, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0) {
  return {{static_cast<uint32_t>(op), a, b, c}};
}

uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

/// A float with its low 16 bits replaced.
uint32_t UpperWith(float value, uint32_t low) { return (Bits(value) & 0xFFFF0000u) | (low & 0xFFFF); }

Quadword BatchTag(BatchKind kind) {
  using host::gfx::Prim;
  using host::gfx::PrimType;
  constexpr Reg kGouraud[] = {Reg::Rgbaq, Reg::Xyzf2, Reg::Rgbaq, Reg::Xyzf2, Reg::Rgbaq, Reg::Xyzf2};
  constexpr Reg kTextured[] = {Reg::St,    Reg::Rgbaq, Reg::Xyzf2, Reg::St,   Reg::Rgbaq,
                               Reg::Xyzf2, Reg::St,    Reg::Rgbaq, Reg::Xyzf2};
  // An unknown kind is reported but still gets a tag, with the Gouraud register list.
  if (kind != BatchKind::Gouraud && kind != BatchKind::Textured && kind != BatchKind::SecondContext) {
    host::Print("unknow prim type\n");
  }
  Prim prim{.type = PrimType::Triangle, .iip = true, .abe = true};
  GifTag tag{.pre = true, .flg = host::gfx::GifMode::Packed};
  const std::span<const Reg> registers = kind == BatchKind::Textured ? std::span<const Reg>(kTextured) : kGouraud;
  if (kind == BatchKind::Textured) prim.tme = true;
  if (kind == BatchKind::SecondContext) prim.ctxt = host::gfx::Context::Second;
  tag.prim = host::gfx::Pack(prim);
  // The nth register descriptor takes bits 4n to 4n + 3, and nreg ends as the list's length: 6, or
  // 9 for textured triangles.
  for (const Reg reg : registers) tag.regs |= static_cast<uint64_t>(reg) << 4 * tag.nreg++;
  return tag.Encode();
}

}  // namespace

Vu1Stream::Vu1Stream(std::span<Quadword> memory) : mMemory(memory), mBase(host::EeMemory().AddressOf(memory.data())) {
  Reset();
}

// The span must be set before Reset, which clears the stream's own memory through it.
Vu1Stream::Vu1Stream(size_t capacity) : mOwned(capacity * host::gfx::kQuadwordSize) {
  if (!mOwned) host::Halt("no memory for a VU1 stream");
  mMemory = host::gfx::QuadwordsAt(mOwned.Start(), capacity);
  mBase = mOwned.Start();
  Reset();
}

void Vu1Stream::Reset(const Vu1Stream* previous) {
  mWrite = 0;
  mOpenCnt = mOpenUnpack = kNone;
  // Memory of the caller's is not cleared here, so before reusing it the caller has to zero it
  // again.
  if (mOwned) std::ranges::fill(mMemory, Quadword{});
  // The previous stream's mInput already names the buffer after its last closed block, so the
  // alternation carries on without a step here.
  mInput = previous ? previous->mInput % 2 : 0;
  mFirstKick = previous == nullptr;
  mInputBase = vu1::kInputBuffers[mInput];
  mBlockQuadwords = 0;
  mOutputIndex = mOutputCount = 0;
  mBatch = BatchKind::None;
}

// The Cnt tag and the first unpack share one quadword: the DMA tag sits in the lower half and the
// VIF codes in the upper half. That is why mWrite moves on once, in the last line, and not after
// the tag.
void Vu1Stream::OpenRun() {
  if (mOpenCnt == kNone) {
    mOpenCnt = mWrite;
    At(mWrite) = {};
    At(mWrite).word[0] = static_cast<uint32_t>(DmaTagId::Cnt) << 28;
  }
  if (mOpenUnpack == kNone) mOpenUnpack = mWrite++;
}

void Vu1Stream::CloseBlock() {
  const int other = 1 - mInput;
  // The End tells the interpreter where the next block will lie. It counts as part of this block,
  // so it is written before the unpack's count is filled in.
  At(mWrite++) = Command(VuOp::End, vu1::kInputBuffers[other], kSuspend);
  ++mBlockQuadwords;
  At(mOpenUnpack).word[3] = vif::Unpack(vif::Format::V4_32, mBlockQuadwords, mInputBase);
  mInput = other;
  mInputBase = vu1::kInputBuffers[other];
  mBlockQuadwords = 0;
}

// Makes sure that `count` quadwords fit in one block but writes just one. A caller with a longer
// command asks for its full length first and then reserves the rest one at a time, so that no
// command is split between two input buffers.
Quadword& Vu1Stream::Reserve(const Quadword* source, int count) {
  OpenRun();
  // The limit leaves a place for the End that CloseBlock adds.
  if (mBlockQuadwords + count >= vu1::kInputBufferSize - 1) {
    CloseBlock();
    // The finished block's kick goes into the quadword that opens the next block, so it runs once
    // its data has arrived. The first kick starts the program at address 0, and later ones
    // continue it where it stopped.
    At(mWrite).word[2] = std::exchange(mFirstKick, false) ? vif::MsCal(0) : vif::kMsCnt;
    mOpenUnpack = mWrite++;
  }
  Quadword& written = At(mWrite++);
  if (source) written = *source;
  ++mBlockQuadwords;
  return written;
}

void Vu1Stream::SetMatrices(const host::gfx::Matrix& first, const host::gfx::Matrix& second) {
  const Quadword header = Command(VuOp::SetupMatrix);
  // One header and two matrices of four rows make the 9 quadwords.
  Reserve(&header, 9);
  for (const host::gfx::Matrix* matrix : {&first, &second}) {
    for (int row = 0; row < 4; ++row) {
      const Quadword q = host::gfx::ToQuadword((*matrix)[row]);
      Reserve(&q, 1);
    }
  }
}

const float* Vu1Stream::TexVert(const float position[3], const float normal[3], const float* st, int vertex) {
  // Two quadwords hold the whole vertex: the op code and the vertex's offset ride in the low
  // halves of x and y, and s and t fill the spare w places. The offset must fit in 16 bits, as
  // higher bits are cut off.
  const Quadword first{{UpperWith(position[0], static_cast<uint32_t>(VuOp::TexVert)),
                        UpperWith(position[1], static_cast<uint32_t>(vertex * kVertexStride)), Bits(position[2]),
                        Bits(st[0])}};
  const Quadword second = Quadword::OfFloats(normal[0], normal[1], normal[2], st[4]);
  Reserve(&first, 2);
  Reserve(&second, 1);
  return st + 4;
}

void Vu1Stream::SpecTexVert(const float position[3], const float normal[3], const float stq[3], int vertex,
                            float weight) {
  const Quadword header = Command(VuOp::SpecTexVert, static_cast<uint32_t>(vertex * kVertexStride), Bits(weight));
  Reserve(&header, 4);
  for (const float* part : {position, normal, stq}) {
    Quadword& q = Reserve(nullptr, 1);
    for (int k = 0; k < 3; ++k) q.word[k] = Bits(part[k]);
  }
}

int Vu1Stream::TexTri(int a, int b, int c) {
  BeginBatch(BatchKind::Textured);
  const Quadword command = Command(VuOp::TexTri, a * kVertexStride, b * kVertexStride, c * kVertexStride);
  Reserve(&command, 1);
  // A textured triangle puts out three registers for each of three vertices. With the batch's tag
  // counted, the first call returns 10 and the second 19.
  return mOutputCount += 9;
}

int Vu1Stream::SpecTri(int a, int b, int c) {
  BeginBatch(BatchKind::SecondContext);
  const Quadword command = Command(VuOp::SpecTri, a * kVertexStride, b * kVertexStride, c * kVertexStride);
  Reserve(&command, 1);
  // Without texture coordinates a vertex needs two registers, so a batch's first call returns 7.
  return mOutputCount += 6;
}

void Vu1Stream::BeginBatch(BatchKind kind) {
  // The same kind continues its batch while another triangle surely fits. After thirteen textured
  // triangles the count is 1 + 13 * 9 = 118, and 128 is compared with the limit.
  if (kind == mBatch && mOutputCount + kTriangleRoom < vu1::kOutputBatchLimit) return;
  FinishBatch();
  mBatch = kind;
  mOutputCount = 0;
  const Quadword begin = Command(VuOp::BeginDraw, vu1::kOutputBuffers[mOutputIndex]);
  const Quadword tag = BatchTag(kind);
  // Asks for 2 so that the command and the GIF tag behind it stay in the same block.
  Reserve(&begin, 2);
  Reserve(&tag, 1);
  mOutputCount = 1;
}

void Vu1Stream::FinishBatch() {
  if (mBatch == BatchKind::None) return;
  const Quadword finish = Command(VuOp::FinishDraw, vu1::kOutputBuffers[mOutputIndex]);
  Reserve(&finish, 1);
  // The index moves on only after FinishDraw is written, so that command names the same output
  // buffer as its BeginDraw.
  mOutputIndex = (mOutputIndex + 1) % static_cast<int>(vu1::kOutputBuffers.size());
  mBatch = BatchKind::None;
}

// The batch is finished first, because its FinishDraw still belongs in the open block; then the
// block is closed, and last the run, whose length depends on both.
void Vu1Stream::Close(const Quadword& tag) {
  FinishBatch();
  if (mOpenUnpack != kNone) {
    CloseBlock();
    mOpenUnpack = kNone;
    At(mWrite).word[2] = std::exchange(mFirstKick, false) ? vif::MsCal(0) : vif::kMsCnt;
  }
  if (mOpenCnt != kNone) {
    Quadword& cnt = At(mOpenCnt);
    // Counts the quadwords behind the tag: with the tag at 0 and mWrite at 6, the length is 5.
    cnt.word[0] = (cnt.word[0] & 0xFFFF0000u) | static_cast<uint32_t>(mWrite - mOpenCnt - 1);
    mOpenCnt = kNone;
  }
  // The last block's kick already waits in this quadword, so it is saved before the closing tag
  // overwrites it. With no block open the word is an unwritten zero, which the VIF takes as a
  // no-op.
  const uint32_t kick = At(mWrite).word[2];
  At(mWrite) = tag;
  At(mWrite).word[2] = kick;
  ++mWrite;
}

void Vu1Stream::Finish() { Close(DmaTag{.id = DmaTagId::End}.Encode()); }

// When the called chain returns, the DMA goes on behind this tag, which is where the stream's next
// run begins.
void Vu1Stream::EndWithCall(uint32_t chainDmaAddress) {
  Close(DmaTag{.id = DmaTagId::Call, .address = chainDmaAddress}.Encode());
}

void Vu1Stream::EndWithCnt() { Close(DmaTag{.id = DmaTagId::Cnt}.Encode()); }

void Vu1Stream::Kick() const { host::gfx::SendChain(host::gfx::Channel::Vif1, mBase, host::gfx::TagTransfer::On); }

// mBase and the start of the span are not renewed, so the buffer has to shrink in place.
void Vu1Stream::Shrink() {
  if (!mOwned) return;
  const size_t bytes = (mWrite + 1) * host::gfx::kQuadwordSize;
  if (!mOwned.Shrink(bytes)) {
    host::Print(" == realloc error ==\n");
    host::Halt(" == realloc error ==");
  }
  mMemory = mMemory.first(mWrite + 1);
}

int Vu1IntrHandler(int) {
  // Every memory operation of the host has finished by the time a handler runs, and interrupts come back on their
  // own when it returns.
  return 1;
}

void Vu1Start() {
  host::gfx::VectorUnit& unit = host::gfx::GetVectorUnit();
  // Holds two chains: a tag and the program's word, then a tag and one dispatch entry for each op.
  host::EeBuffer chains((3 + kVuOpCount) * host::gfx::kQuadwordSize);
  const auto memory = host::gfx::QuadwordsAt(chains.Start(), 3 + kVuOpCount);

  memory[0] = DmaTag{.id = DmaTagId::End, .qwc = 1}.Encode(vif::kNop, vif::Mpg(1, 0));
  // Each start brings a fresh interpreter in place of the last one, which a movie's programs may have overwritten but
  // the unit would otherwise keep for good. A word from another unit stands for nothing in this one.
  static uint64_t interpreter = 0;
  unit.Withdraw(interpreter);
  interpreter = unit.Define(CommandInterpreter());
  memory[1] = Quadword::OfHalves(interpreter, 0);
  host::gfx::SendChain(host::gfx::Channel::Vif1, chains.Start(), host::gfx::TagTransfer::On);

  memory[2] = DmaTag{.id = DmaTagId::End, .qwc = kVuOpCount}.Encode(
      vif::StCycl(4, 4), vif::Unpack(vif::Format::V4_32, kVuOpCount, vu1::kDispatchTable));
  for (int op = 0; op < kVuOpCount; ++op) memory[3 + op] = Quadword::OfInts(DispatchEntry(op), 0, 0, 0);
  host::gfx::SendChain(host::gfx::Channel::Vif1, chains.Start() + 2 * host::gfx::kQuadwordSize,
                       host::gfx::TagTransfer::On);

  const Quadword endOfPacket = GifTag{.eop = true}.Encode();
  Vu1Upload({&endOfPacket, 1}, vu1::kEndOfPacketTag);
}

void SetVu1Vector(int index, float x, float y, float z, float w) {
  const Quadword vector = Quadword::OfFloats(x, y, z, w);
  Vu1Upload({&vector, 1}, vu1::kVectorTable + index);
}

void SetVu1Vector(int index, const float vector[4]) { SetVu1Vector(index, vector[0], vector[1], vector[2], vector[3]); }

}  // namespace kioska
