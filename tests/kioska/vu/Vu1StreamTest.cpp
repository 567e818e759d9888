/*
 * Runs Vu1Stream and its VU1 helpers on the test console and checks the DMA chain a stream writes,
 * the quadwords left in VU memory and the pixels read back from the frame. Chain checks go through
 * Walk, which turns written quadwords into runs of calls and blocks. The drawing tests call
 * Vu1Init, LightsInit and Vu1Start before they upload matrices, then add vertices and triangles,
 * and call Finish before Kick. The tests of the handler and the register dump load a host function
 * at program address 40 and start it through VIF1.
 */
#include <gmock/gmock.h>

#include <bit>
#include <cmath>

#include "host/gfx/Dma.h"
#include "host/gfx/DoubleBuffer.h"
#include "host/gfx/Graphics.h"
#include "host/gfx/Packet.h"
#include "host/gfx/VectorUnit.h"
#include "kioska/vu/Commands.h"
#include "kioska/vu/Vu1.h"
#include "kioska/vu/Vu1Stream.h"
#include "tests/kioska/Fixtures.h"
#include "tests/support/TestConsole.h"

namespace kioska {
namespace {

using host::gfx::DmaTag;
using host::gfx::DmaTagId;
using host::gfx::Matrix;
using host::gfx::Quadword;
using host::gfx::Vector;
namespace vif = host::gfx::vif;

using Vu1StreamTest = test::ConsoleTest;

/// A run of the chain: its tag, and the VIF codes and blocks it carries.
struct ChainRun {
  DmaTagId tag;
  std::vector<uint32_t> calls;  ///< MSCAL and MSCNT codes, in order
  std::vector<int> blocks;      ///< quadwords of each unpack
};

// Steps from tag to tag. A tag quadword holds the DMA tag in its low half and two VIF codes in
// words 2 and 3, and qwc quadwords follow it, so with a qwc of 10 the next tag stands 11 quadwords
// on. The walk ends at an End tag or with the span.
std::vector<ChainRun> Walk(std::span<const Quadword> chain) {
  std::vector<ChainRun> runs;
  size_t at = 0;
  while (at < chain.size()) {
    const auto tag = host::gfx::Unpack<DmaTag>(chain[at].Low());
    ChainRun run{tag.id};
    const auto code = [&](uint32_t word) {
      if (word == vif::MsCal(0) || word == vif::kMsCnt) run.calls.push_back(word);
      // The top byte 0x6C marks an unpack and the byte below it is the block's length: 0x6C7F0000
      // would add a block of 127 quadwords.
      if (word >> 24 == 0x6C) run.blocks.push_back(word >> 16 & 0xFF);
    };
    code(chain[at].word[2]);
    code(chain[at].word[3]);
    // Every block after the first begins with a quadword of codes.
    for (size_t next = at + 1, end = at + 1 + tag.qwc; !run.blocks.empty() && next < end;) {
      // The latest unpack says how far to skip, so its code must be read before its data is passed
      // over. A block of 20 that starts at 1 puts the following codes at 21; if that is already
      // the end, the block was the last of its run.
      next += run.blocks.back();
      if (next < end) {
        code(chain[next].word[2]);
        code(chain[next].word[3]);
        ++next;
      }
    }
    runs.push_back(run);
    at += 1 + tag.qwc;
    if (tag.id == DmaTagId::End) break;
  }
  return runs;
}

TEST_F(Vu1StreamTest, BatchesBlocksAndRunsFollowTheirLimits) {
  Vu1Stream stream(4096);
  stream.Finish();
  ASSERT_EQ(stream.Size(), 1u) << "only the end tag";

  stream.Reset();
  int output = 0;
  // A triangle takes nine quadwords and the batch has one in front of them. TexTri returns the
  // position behind the triangle it added: 10 for the first, 118 for the thirteenth.
  for (int k = 0; k < 13; ++k) output = stream.TexTri(0, 1, 2);
  EXPECT_EQ(output, 1 + 13 * 9);
  EXPECT_EQ(stream.OutputIndex(), 0);
  EXPECT_EQ(stream.TexTri(0, 1, 2), 10) << "the fourteenth opens a new batch";
  EXPECT_EQ(stream.OutputIndex(), 1);
  // The open batch holds a single triangle, so it is the change of kind, not a lack of room, that
  // opens the next one.
  stream.SpecTri(0, 1, 2);
  EXPECT_EQ(stream.Batch(), BatchKind::SecondContext);
  EXPECT_EQ(stream.OutputIndex(), 2);
  // Enough vertices for several input blocks.
  const float position[3] = {1, 2, 3}, normal[3] = {0, 0, 1}, st[8] = {};
  for (int k = 0; k < 150; ++k) stream.TexVert(position, normal, st, k % 30);
  // EndWithCnt closes the first run but leaves the stream open. The three triangles after it form
  // the second run, which Finish closes with the End tag.
  stream.EndWithCnt();
  for (int k = 0; k < 3; ++k) stream.TexTri(0, 1, 2);
  stream.Finish();

  const std::vector<ChainRun> runs = Walk(stream.Written());
  // Two runs of blocks, each closed by a tag that carries the call of its last block.
  ASSERT_EQ(runs.size(), 4u);
  const DmaTagId tags[] = {DmaTagId::Cnt, DmaTagId::Cnt, DmaTagId::Cnt, DmaTagId::End};
  size_t blocks = 0, calls = 0;
  for (size_t k = 0; k < runs.size(); ++k) {
    EXPECT_EQ(runs[k].tag, tags[k]) << k;
    for (int block : runs[k].blocks) EXPECT_LE(block, 127);
    blocks += runs[k].blocks.size();
    calls += runs[k].calls.size();
  }
  EXPECT_GE(runs[0].blocks.size(), 3u);
  // The closing tag brings no data, only the call for the block before it. Calls and blocks
  // therefore balance over the whole chain and not within one run.
  EXPECT_TRUE(runs[1].blocks.empty());
  EXPECT_EQ(calls, blocks) << "one call a block";
  // MSCAL starts the program at address 0, while MSCNT resumes it where it stopped, so only the
  // very first block of the chain may use MSCAL.
  EXPECT_EQ(runs[0].calls.front(), vif::MsCal(0));
  EXPECT_THAT(std::vector(runs[0].calls.begin() + 1, runs[0].calls.end()), testing::Each(vif::kMsCnt));

  // A stream that follows another never calls the program afresh.
  Vu1Stream next(256);
  next.Reset(&stream);
  next.TexTri(0, 1, 2);
  next.Finish();
  for (const ChainRun& run : Walk(next.Written())) EXPECT_THAT(run.calls, testing::Each(vif::kMsCnt));
}

/// Screen pixels to the GS window, and pixels to a clip volume of the 640 x 448 screen.
void UploadMatrices() { test::kioska::UploadScreenMatrices(2048 - 320, 2048 - 224); }

TEST_F(Vu1StreamTest, TrianglesDrawInOneBatchAndOneWithAClippedVertexIsDropped) {
  const host::gfx::DrawEnvironment draw = host::gfx::DrawEnvironment::Default({.width = 640, .height = 448});
  draw.Put();
  std::array<Quadword, 8> clear;
  host::gfx::PacketWriter packet(clear);
  packet.OpenGif(host::gfx::GifTag::Writes()).Add(draw.ClearWrites({0, 0, 40, 0})).CloseGif();
  host::gfx::SendToGif(packet.Written());
  // A 16 x 16 texture of one colour, drawn as it is.
  constexpr int kTextureBlock = 0x3000;
  // Decal takes the texel's colour without the vertex colour, so the low 24 bits, 0x00C0E0, can be
  // looked for exactly in the frame. Undrawn pixels keep the clear colour, whose 40 reads back as
  // 0x280000.
  std::vector<uint32_t> texels(16 * 16, 0x8000C0E0);
  host::gfx::UploadImage({.block = kTextureBlock, .bufferWidth = 1, .width = 16, .height = 16},
                         {reinterpret_cast<const uint8_t*>(texels.data()), texels.size() * 4});
  host::gfx::SendToGif(std::array{
      host::gfx::GifTag::Writes(1, true).Encode(),
      host::gfx::AddressData(
          host::gfx::Reg::Tex0_1,
          host::gfx::Tex0{.tbp0 = kTextureBlock, .tbw = 1, .tw = 4, .th = 4, .tfx = host::gfx::TexFunction::Decal})});

  Vu1Init();
  LightsInit();
  Vu1Start();
  UploadMatrices();
  SetVu1Vector(0, 0, 0, 0, 128);

  Vu1Stream stream(2048);
  stream.SetMatrices(Matrix{}, Matrix{});
  // A strip of thirteen triangles along y 96 to 128, and one reaching past the right edge.
  const float normal[3] = {0, 0, 1}, st[8] = {0.5f, 0, 0, 0, 0.5f};
  // Even vertices lie on y 96 and odd ones on y 128, and x grows by 32 with every second vertex,
  // from 32 to 256. Triangle k takes vertices k to k + 2, which gives right triangles with legs of
  // 32.
  for (int k = 0; k < 15; ++k) {
    const float position[3] = {static_cast<float>(32 + 32 * (k / 2)), k % 2 ? 128.0f : 96.0f, 0};
    stream.TexVert(position, normal, st, k);
  }
  for (int k = 0; k < 13; ++k) stream.TexTri(k, k + 1, k + 2);
  // Only the third corner leaves the screen, at x 704 where the width is 640. As the fourteenth
  // triangle it opens a second batch, so dropping it cannot change the first packet.
  const float outside[3][3] = {{512, 256, 0}, {576, 320, 0}, {704, 256, 0}};
  for (int k = 0; k < 3; ++k) stream.TexVert(outside[k], normal, st, 20 + k);
  stream.TexTri(20, 21, 22);
  stream.Finish();
  stream.Kick();

  host::gfx::VectorUnit& unit = host::gfx::GetVectorUnit();
  // In a GIF tag the low 15 bits count the loops and bit 15 marks the end of the packet, so the
  // buffers begin with 0x800D and 0x8000.
  EXPECT_EQ(unit[vu1::kOutputBuffers[0]].word[0] & 0xFFFF, 0x8000u | 13) << "one packet of thirteen";
  EXPECT_EQ(unit[vu1::kOutputBuffers[1]].word[0] & 0xFFFF, 0x8000u | 0) << "the clipped triangle is not in it";
  // The interpreter left its matrices, light colours and packet in the registers that a dump shows.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(GetVu1Register(static_cast<int>(vu1::Register::ScreenMatrix) + k), unit[vu1::kScreenMatrix + k]) << k;
    EXPECT_EQ(GetVu1Register(static_cast<int>(vu1::Register::LightColours) + k), unit[vu1::kLightColours + k]) << k;
  }
  EXPECT_EQ(GetVu1Register(static_cast<int>(vu1::Register::Packet)), Quadword{}) << "no packet is open at the end";
  const uint32_t read = GetVu1Register(static_cast<int>(vu1::Register::ReadPosition)).word[0];
  EXPECT_TRUE(read >= uint32_t(vu1::kInputBuffers[0]) && read < uint32_t(vu1::kOutputBuffers[0])) << read;

  host::gfx::FinishDrawing();
  std::vector<uint32_t> frame(640 * 448);
  host::gfx::ReadImage({.block = 0, .bufferWidth = 10, .width = 640, .height = 448},
                       {reinterpret_cast<uint8_t*>(frame.data()), frame.size() * 4});
  const auto at = [&](int x, int y) { return frame[y * 640 + x] & 0xFFFFFF; };
  EXPECT_EQ(at(40, 120), 0x00C0E0u);
  EXPECT_EQ(at(230, 100), 0x00C0E0u);
  // At y 280 the dropped triangle would span x 536 to 656, so this pixel lies inside it and on the
  // screen. Finding the background here shows that the whole triangle is left out, not just the
  // part beyond the edge.
  EXPECT_EQ(at(560, 280), 0x280000u) << "dropped";
  EXPECT_EQ(at(40, 60), 0x280000u);
  int drawn = 0;
  // Counting over the whole frame also catches the colour where it does not belong. Thirteen
  // triangles of 512 pixels make 6656, and the margin allows for pixels along the edges.
  for (uint32_t pixel : frame) drawn += (pixel & 0xFFFFFF) == 0x00C0E0;
  EXPECT_NEAR(drawn, 13 * 32 * 32 / 2, 200) << "the strip's area";
}

TEST_F(Vu1StreamTest, ATriangleBehindTheEyeIsDropped) {
  Vu1Init();
  LightsInit();
  Vu1Start();
  UploadMatrices();
  // The clip volume seen from behind: every coordinate and w come out negated, so w is below 0.
  Matrix behind;
  behind[0] = {-1.0f / 320, 0, 0, 0};
  behind[1] = {0, -1.0f / 224, 0, 0};
  behind[2] = {0, 0, 0, 0};
  // The corner (300, 200, 0) comes out as x 1 - 300/320 = 0.0625, y about 0.107 and w -1. All
  // three corners stay within 1 of the middle on both axes, so the sign of w is what has to drop
  // the triangle.
  behind[3] = {1, 1, 0, -1};
  Vu1UploadMatrix(behind, vu1::kClipMatrix);

  Vu1Stream stream(512);
  stream.SetMatrices(Matrix{}, Matrix{});
  const float normal[3] = {0, 0, 1}, st[8] = {};
  const float corners[3][3] = {{300, 200, 0}, {340, 200, 0}, {300, 240, 0}};
  for (int k = 0; k < 3; ++k) stream.TexVert(corners[k], normal, st, k);
  stream.TexTri(0, 1, 2);
  stream.Finish();
  stream.Kick();
  host::gfx::VectorUnit& unit = host::gfx::GetVectorUnit();
  EXPECT_NE(unit[3].word[0], 0u) << "the first vertex is flagged";
  EXPECT_EQ(unit[vu1::kOutputBuffers[0]].word[0] & 0xFFFF, 0x8000u | 0);
}

TEST_F(Vu1StreamTest, LightsStartWithOnlyTheAmbientLight) {
  Vu1Init();
  LightsInit();
  host::gfx::VectorUnit& unit = host::gfx::GetVectorUnit();
  EXPECT_EQ(unit[1015], Quadword::OfFloats(100, 100, 100, 128));
  EXPECT_EQ(unit[1017], Quadword::OfFloats(0, 1, 0, 1));
  EXPECT_EQ(unit[1012], Quadword::OfFloats(0, 0, 0, 0));
  // Directions are brought to length 1: (0, 2, 0) becomes (0, 1, 0), and (3, 0, 4), whose length
  // is 5, becomes (0.6, 0, 0.8). Before any turning, light n is found in quadword 1016 + n.
  LightSetDir(1, 0, 2, 0);
  LightSetDir(2, 3, 0, 4);
  LightsUpload();
  EXPECT_EQ(unit[1017], Quadword::OfFloats(0, 1, 0, 1));
  EXPECT_EQ(unit[1018], Quadword::OfFloats(0.6f, 0, 0.8f, 1));
  EXPECT_EQ(Vu1PrintFloat(0x461C4000), "1.00000e+04 ");
  EXPECT_EQ(Vu1PrintFloat(0x3F800000), "   1.00000 ");
  EXPECT_EQ(Vu1PrintFloat(0xDEADDEAD), "---DEAD--- ");
  // Vector registers take the indexes 0 to 31 and integer registers start at 32, so 40 is VI08.
  // The first entry spells out std::pair because the element type is deduced from it; the bare
  // braces after it convert to that type.
  for (const auto& [index, name] : {std::pair{0, "VF00"},
                                    {31, "VF31"},
                                    {40, "VI08"},
                                    {48, "STAT"},
                                    {49, "MAC "},
                                    {51, "????"},
                                    {53, "I   "},
                                    {58, "TPC "},
                                    {59, "????"},
                                    {-1, "????"}}) {
    EXPECT_EQ(Vu1RegName(index), name) << index;
  }
}

TEST_F(Vu1StreamTest, TurnedLightsAreWrittenAsTheColumnsOfTheDirectionMatrix) {
  Vu1Init();
  LightsInit();
  LightSetDir(0, 1, 0, 0);
  LightSetDir(1, 0, 1, 0);
  // A quarter turn about z with a translation: its inverse turns x to -y and y to x.
  host::gfx::Matrix turn;
  turn.rows = {{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}}};
  LightsTransform(turn);
  host::gfx::VectorUnit& unit = host::gfx::GetVectorUnit();
  const auto near = [](const Quadword& q, float x, float y, float z, float w) {
    const auto f = [&](int k) { return std::bit_cast<float>(q.word[k]); };
    return std::fabs(f(0) - x) < 1e-5f && std::fabs(f(1) - y) < 1e-5f && std::fabs(f(2) - z) < 1e-5f && f(3) == w;
  };
  // Light 0 turned to (0, -1, 0) stands in column 0, light 1 turned to (1, 0, 0) in column 1, and light 2, a zero
  // direction, stays zero in column 2; the fourth column keeps the rows' 1.
  EXPECT_TRUE(near(unit[1016], 0, 1, 0, 1));
  EXPECT_TRUE(near(unit[1017], -1, 0, 0, 1));
  EXPECT_TRUE(near(unit[1018], 0, 0, 0, 1));
  EXPECT_EQ(unit[1019], Quadword::OfFloats(0, 0, 0, 1));
  // A row read back is the row.
  const host::gfx::Vector back = LightGetDir(1);
  // This is the second row of the turned matrix, so the -1 is the y of light 0. The turned
  // direction of light 1 itself is (1, 0, 0), in column 1.
  EXPECT_NEAR(back.x, -1.0f, 1e-5f);
  EXPECT_NEAR(back.y, 0.0f, 1e-5f);
}

TEST_F(Vu1StreamTest, TheAliveHandlerAnswersAMicroprogramsTBitWhileItIsInstalled) {
  host::gfx::VectorUnit& unit = host::gfx::GetVectorUnit();
  unit.Load(40, [](host::gfx::VectorUnit& running) { running.TBit(); });
  const auto start = [&] {
    host::EeBuffer code(host::gfx::kQuadwordSize);
    // The three zero words are VIF NOPs, so the transfer does nothing but start the program at
    // address 40.
    code.As<Quadword>()[0] = Quadword{{host::gfx::vif::MsCal(40), 0, 0, 0}};
    host::gfx::SendNormal(host::gfx::Channel::Vif1, code.Start(), 1);
  };
  TakeText();
  start();
  EXPECT_EQ(TakeText(), "") << "the T-bit interrupt is off at reset";
  Vu1InstallHandler(Vu1AliveHandler);
  start();
  EXPECT_EQ(TakeText(), "It's alive!\n");
  Vu1RemoveHandler();
  start();
  EXPECT_EQ(TakeText(), "");
}

TEST_F(Vu1StreamTest, RegisterDumpShowsWhatAMicroprogramLeftInTheRegisters) {
  host::gfx::VectorUnit& unit = host::gfx::GetVectorUnit();
  unit.Load(40, [](host::gfx::VectorUnit& running) {
    running.SetRegister(0, Quadword::OfFloats(9, 9, 9, 9));
    running.SetRegister(5, Quadword::OfFloats(1, -2, 10000, 0));
    // Index 35 is VI03, three past the first integer register, and only the low half of word 0 is
    // kept.
    running.SetRegister(35, Quadword{{0x1234ABCD, 7, 7, 7}});
    running.SetRegister(host::gfx::VectorUnit::Control::Q, Quadword::OfFloats(0.5f, 0, 0, 0));
  });
  host::EeBuffer code(host::gfx::kQuadwordSize);
  code.As<Quadword>()[0] = Quadword{{vif::MsCal(40), 0, 0, 0}};
  host::gfx::SendNormal(host::gfx::Channel::Vif1, code.Start(), 1);

  EXPECT_EQ(GetVu1Register(0), Quadword::OfFloats(0, 0, 0, 1)) << "VF00 is constant";
  EXPECT_EQ(GetVu1Register(5), Quadword::OfFloats(1, -2, 10000, 0));
  EXPECT_EQ(GetVu1Register(35), Quadword{{0xABCD}}) << "integer registers have 16 bits";
  EXPECT_EQ(GetVu1Register(58), Quadword{{40}}) << "TPC";
  EXPECT_EQ(GetVu1Register(51), Quadword{});

  TakeText();
  Vu1DumpRegs(true);
  const std::string dump = TakeText();
  // One line a register: 32 vector and 16 integer registers leave eight lines for the named
  // control registers, so an index without a name, such as 51, gets no line.
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 56);
  EXPECT_THAT(dump, testing::HasSubstr("VU1Reg VF00: 00000000 00000000 00000000 3f800000 (   0.00000    0.00000 "
                                       "   0.00000    1.00000 )\n"));
  EXPECT_THAT(dump, testing::HasSubstr("VU1Reg VF05: 3f800000 c0000000 461c4000 00000000 (   1.00000   -2.00000 "
                                       "1.00000e+04    0.00000 )\n"));
  EXPECT_THAT(dump, testing::HasSubstr("VU1Reg VI03: 0000abcd 00000000 00000000 00000000\n"));
  EXPECT_THAT(dump, testing::HasSubstr("VU1Reg Q   : 3f000000 00000000 00000000 00000000 (   0.50000 )\n"));
  EXPECT_THAT(dump, testing::HasSubstr("VU1Reg TPC : 00000028 00000000 00000000 00000000\n"));
  EXPECT_THAT(dump, testing::Not(testing::HasSubstr("????")));

  Vu1DumpRegs(false);
  EXPECT_THAT(TakeText(), testing::HasSubstr("VU1Reg VF05: 3f800000 c0000000 461c4000 00000000\n"));
}

TEST_F(Vu1StreamTest, BothVectorUploadsWriteTheirEntryOfTheVectorTable) {
  Vu1Init();
  SetVu1Vector(0, 1, 2, 3, 4);
  const float second[4] = {5, 6, 7, 8};
  SetVu1Vector(1, second);
  host::gfx::VectorUnit& unit = host::gfx::GetVectorUnit();
  EXPECT_EQ(unit[vu1::kVectorTable], Quadword::OfFloats(1, 2, 3, 4));
  EXPECT_EQ(unit[vu1::kVectorTable + 1], Quadword::OfFloats(5, 6, 7, 8));
}

TEST_F(Vu1StreamTest, ShrinkingGivesBackTheUnwrittenEndOfItsOwnMemoryOnly) {
  Vu1Stream stream(256);
  const float position[3] = {1, 2, 3}, normal[3] = {0, 0, 1}, st[8] = {};
  stream.TexVert(position, normal, st, 0);
  stream.TexTri(0, 0, 0);
  stream.Finish();
  const std::vector<Quadword> written(stream.Written().begin(), stream.Written().end());
  // Blocks are keyed by address without the top four bits, so these are masked off first. The
  // lookup throws if the base is not the start of a block.
  const auto blockSize = [&] { return host::EeMemory().Blocks().at(stream.Base().value & 0x0FFF'FFFF); };
  EXPECT_EQ(blockSize(), 256u * host::gfx::kQuadwordSize);
  stream.Shrink();
  // One quadword beyond the written ones is kept, and the size is rounded up to 64 bytes: 10
  // written quadwords would need 176 bytes and keep 192.
  EXPECT_EQ(blockSize(), ((written.size() + 1) * host::gfx::kQuadwordSize + 63) & ~size_t{63});
  EXPECT_TRUE(std::ranges::equal(stream.Written(), written));

  host::EeBuffer mine(64 * host::gfx::kQuadwordSize);
  // This stream writes into a buffer that belongs to the caller, so Shrink must leave the block at
  // its full 1024 bytes.
  Vu1Stream borrowed(mine.As<Quadword>());
  borrowed.Finish();
  borrowed.Shrink();
  EXPECT_EQ(host::EeMemory().Blocks().at(mine.Start().value), 64u * host::gfx::kQuadwordSize);
  EXPECT_EQ(Vu1IntrHandler(kVu1InterruptCause), 1);
}

}  // namespace
}  // namespace kioska
