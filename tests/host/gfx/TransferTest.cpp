/*
 * Checks how packets reach the graphics device: through DMA chains, the VIF and the vector unit,
 * or as image transfers. Tests build packets in memory, mostly in the scratchpad, send them over a
 * channel and then look at pixels, the unit's memory, interrupt counts and the console's text. A
 * given mistake is reported once, so tests take the text before they provoke the next one. The
 * last two tests hand the work to a separate paths thread.
 */
#include <gmock/gmock.h>

#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "host/gfx/Dma.h"
#include "host/gfx/StandardProgram.h"
#include "host/gfx/VectorUnit.h"
#include "host/gfx/device/PathsThread.h"
#include "host/kernel/Interrupts.h"
#include "tests/host/gfx/Canvas.h"

namespace host::gfx {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;

class Transfer : public Canvas {
 protected:
  static void SendToVif(const std::vector<uint32_t>& words) {
    const size_t count = (words.size() + 3) / 4;
    // The words are padded to whole quadwords, and the padding must be zero, which the VIF takes
    // as a code that does nothing: 22 words become 24.
    std::ranges::fill(QuadwordsAt(kScratchpad, count), Quadword{});
    std::memcpy(BytesAt(kScratchpad, count * kQuadwordSize).data(), words.data(), words.size() * sizeof(uint32_t));
    // One quadword goes at a time, so a code and its data can be split across transfers.
    for (size_t i = 0; i < count; ++i) SendNormal(Channel::Vif1, kScratchpad + i * kQuadwordSize, 1);
  }

  // Shares the scratchpad's start with SendToVif, so a test that uses both sends those words
  // before it writes this packet.
  PacketWriter mPacket{QuadwordsAt(kScratchpad, 512)};
};

TEST(Packet, FieldsHaveTheirPlaces) {
  EXPECT_EQ(Pack(Prim{.type = PrimType::Sprite, .tme = true, .abe = true, .fst = true}), 0x156u);
  EXPECT_EQ(MaskOf(&Frame::fbp, &Frame::fbw, &Frame::psm), 0x3F3F'01FFu);
  EXPECT_EQ(Pack(Tex1{.mmag = Filter::Linear, .mmin = Filter::Linear}), 0x60u);
  // The registers go in from the lowest four bits up, so the list 0, 1, 5, 5 reads 0x5510; the top
  // 4 of the other half is their count.
  EXPECT_EQ(GifTag::Of(GifMode::RegList, {Reg::Prim, Reg::Rgbaq, Reg::Xyz2, Reg::Xyz2}).Encode(),
            Quadword::OfHalves(0x4400'0000'0000'0000, 0x5510));
  EXPECT_EQ(vif::Unpack(vif::Format::V4_32, 4, 1012), 0x6C04'03F4u);
}

TEST_F(Transfer, EveryFormatSurvivesUploadAndReadBackInPieces) {
  std::mt19937 random;
  for (const Psm psm : {Psm::Ct32, Psm::Ct24, Psm::Ct16, Psm::T8, Psm::T4, Psm::T8H, Psm::Z24, Psm::Z16}) {
    // Rows of 203 pixels need not end on a quadword, but 203 * 160 pixels do in each of these
    // formats: at 4 bits they fill exactly 1015.
    const ImageArea area{kTextureBlock + 3, 4, psm, 5, 9, 203, 160};
    std::vector<Quadword> image(area.width * area.height * BitsPerPixel(psm) / 128);
    for (Quadword& quadword : image) std::ranges::generate(quadword.word, std::ref(random));
    Bytes expected(BytesOf(image).begin(), BytesOf(image).end());

    Set(Reg::BitBltBuf, BitBltBuf{area.block, area.bufferWidth, psm, area.block, area.bufferWidth, psm});
    Set(Reg::TrxPos, TrxPos{area.x, area.y, area.x, area.y});
    Set(Reg::TrxReg, TrxReg{area.width, area.height});
    // The write to TrxDir starts the transfer, so it comes after the other three.
    Set(Reg::TrxDir, TrxDir{TransferDirection::Upload});
    for (const Quadword& quadword : image) SendToGif(std::array{GifTag::Image(1).Encode(), quadword});

    Bytes whole(expected.size()), pieces(expected.size());
    ReadImage(area, whole);
    Set(Reg::TrxDir, TrxDir{TransferDirection::ReadBack});
    for (size_t at = 0; at < pieces.size(); at += kQuadwordSize)
      ReceiveImage(std::span(pieces).subspan(at, kQuadwordSize));
    EXPECT_TRUE(whole == expected && pieces == expected) << int(psm);
  }
}

TEST_F(Transfer, AChainCarriesOneGifPacketAcrossItsTagsAndInterruptsAfterwards) {
  const EeBuffer called(64), referenced(16);
  PacketWriter(called.As<Quadword>()).OpenDma(DmaTagId::Ret).Add(PackedXyz(16, 0, 0)).CloseDma();
  referenced.As<Quadword>()[0] = PackedRgba(7, 0, 0, 0);
  // The GIF tag asks for two rounds of colour and position, whose quadwords come from four places:
  // colour 6 here, its position from the called chain, colour 7 by reference, and its position
  // after the End tag. The list that follows puts colour 8 at 48 / 16 = 3.
  mPacket.OpenDma(DmaTagId::Call, 0, 0, called.Start())
      .Add(GifTag::Of(GifMode::Packed, {Reg::Rgbaq, Reg::Xyz2}, 2).WithPrim({PrimType::Point}).Encode())
      .Add(PackedRgba(6, 0, 0, 0))
      .CloseDma()
      .Ref(referenced.Start(), 1)
      .OpenDma(DmaTagId::End)
      .Add(PackedXyz(32, 0, 0))
      .OpenGif(GifTag::Of(GifMode::RegList, {Reg::Rgbaq, Reg::Xyz2, Reg::Nop}))
      .List(8)
      .List(Xyz{48})
      .List(0)
      .CloseGif(false)
      .OpenGif(GifTag::Writes())
      .Set(Reg::Finish, 0)
      .CloseGif()
      .CloseDma();

  int completions = 0, finishes = 0;
  const InterruptHandler onDma(Interrupt::DmaGif, [&] { ++completions; }),
      onFinish(Interrupt::Graphics, [&] { ++finishes; });
  EnableFinishInterrupt(true);
  SendChain(Channel::Gif, kScratchpad);
  EXPECT_THAT((std::array{Pixel(1, 0), Pixel(2, 0), Pixel(3, 0)}), ElementsAre(6, 7, 8));
  EXPECT_TRUE(FinishEvent());
  // Sending has done the drawing, but handlers wait until time passes, so both counts are still 0.
  EXPECT_EQ(completions + finishes, 0);
  test::RunFor(1ms);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(Text(), "");

  // The controller marks the channel's end in its status, which a write clears; a reset forgets what is pending.
  const uint32_t gifBit = 1u << static_cast<int>(Channel::Gif);
  EXPECT_EQ(DmaStatus(), gifBit);
  ClearDmaStatus(gifBit);
  EXPECT_EQ(DmaStatus(), 0u);
  SendChain(Channel::Gif, kScratchpad);
  // The reset comes before time passes, so the second chain's completion is dropped and the count
  // stays at 1.
  ResetDma();
  test::RunFor(1ms);
  EXPECT_EQ(DmaStatus(), 0u);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(DmaControl(), kDmaEnable);

  // Switched off, it moves nothing, and says so once.
  const EeBuffer redraw(64);
  PacketWriter(redraw.As<Quadword>())
      .OpenGif(GifTag::Of(GifMode::Packed, {Reg::Rgbaq, Reg::Xyz2}, 1).WithPrim({PrimType::Point}))
      .Add(PackedRgba(9, 0, 0, 0))
      .Add(PackedXyz(16, 0, 0))
      .CloseGif();
  SetDmaControl(kDmaReleaseCycles);
  SendNormal(Channel::Gif, redraw.Start(), 3);
  SendNormal(Channel::Gif, redraw.Start(), 3);
  EXPECT_EQ(Pixel(1, 0), 6u);
  EXPECT_THAT(Text(), testing::HasSubstr("while the controller is switched off"));
  SetDmaControl(kDmaEnable | kDmaReleaseCycles);
  SendNormal(Channel::Gif, redraw.Start(), 3);
  EXPECT_EQ(Pixel(1, 0), 9u);
}

TEST_F(Transfer, APulledChainStopsAtItsLastTagAndCanBeExtended) {
  const EeBuffer data(64);
  mPacket.Add(DmaTag{DmaTagId::Refe, 2, ToDmaAddress(data.Start())}.Encode())
      .Add(DmaTag{DmaTagId::Refe, 1, ToDmaAddress(data.Start() + 48)}.Encode());
  DmaChannel& channel = GetChannel(Channel::ToIpu);
  channel.tagAddress = ToDmaAddress(kScratchpad);
  channel.control = DmaChannel::kChainMode | DmaChannel::kRunning;
  EXPECT_EQ(channel.Pull(1).data(), &data.Span()[0]);
  // The first tag has two quadwords and one was pulled above, so 16 bytes are left. Refe ends a
  // chain, so the channel stops there.
  EXPECT_EQ(channel.Pull().size(), 16u);
  EXPECT_FALSE(channel.Running());
  // Puts Ref in place of the ended tag's id, so that the channel, set running again, goes on to
  // the next tag.
  channel.control |= DmaChannel::kRunning | uint32_t(DmaTagId::Ref) << DmaChannel::kTagIdShift;
  EXPECT_EQ(channel.Pull().data(), &data.Span()[48]);
  EXPECT_TRUE(channel.Pull().empty());
}

TEST_F(Transfer, TheVifUnpacksSkipsAndMasks) {
  using namespace vif;
  VectorUnit& unit = GetVectorUnit();
  std::ranges::fill(unit.Data(), Quadword{{9, 9, 9, 9}});
  // The first unpack writes one quadword and skips one, so from 1022 it reaches 1022, 0 and 2, as
  // addresses wrap at 1024; w keeps its 9. In pairs of bits the mask 0xB4 is 10 11 01 00: x takes
  // the data, y the row's 2, z is protected and w takes the column's 128. The last word holds the
  // bytes 5 and 0xF0, and unsigned keeps the second at 240.
  SendToVif({StCycl(2, 1),
             vif::Unpack(Format::V3_16, 3, 1022),
             0xFFFE'0001,
             0x0004'0003,
             0x0006'0005,
             0x0008'0007,
             0x000A,
             StCycl(4, 4),
             kStCol,
             128,
             128,
             128,
             128,
             kStRow,
             1,
             2,
             3,
             4,
             kStMask,
             0xB4B4'B4B4,
             vif::Unpack(Format::S_8, 2, 10, {.isUnsigned = true, .masked = true}),
             0xF005});
  EXPECT_THAT(unit[1022].word, ElementsAre(1, -2u, 3, 9));
  EXPECT_THAT(unit[1023].word, ElementsAre(9, 9, 9, 9));
  EXPECT_THAT(unit[2].word, ElementsAre(7, 8, 10, 9));
  EXPECT_THAT(unit[11].word, ElementsAre(0xF0, 2, 9, 128));
  EXPECT_EQ(Text(), "");
}

TEST_F(Transfer, MicroprogramsRunOnAlternateHalvesAndDraw) {
  using namespace vif;
  std::vector<std::pair<int, bool>> runs;
  const uint64_t instruction = GetVectorUnit().Define([&](VectorUnit& unit) {
    runs.emplace_back(unit.Top(), unit.Continued());
    // Draws from the half that the unpack has just filled; the halves start at 0 and 334.
    unit.Kick(unit.Top());
  });
  SendToVif({Base(0), Offset(334), kNop, Mpg(1, 450), uint32_t(instruction), uint32_t(instruction >> 32)});

  // With tag transfer on, the VIF codes given to OpenDma travel inside the tag. Direct(2) covers
  // the two quadwords that follow, the GIF tag and one write.
  mPacket.OpenDma(DmaTagId::Cnt, kFlushA, Direct(2)).OpenGif(GifTag::Writes()).Set(Reg::Rgbaq, 5).CloseGif().CloseDma();
  for (int x = 0; x < 3; ++x) {
    // The unpack's two quadwords are the GIF tag and one point, placed relative to the current
    // half. The first round starts the program at 450; later rounds continue it.
    mPacket.OpenDma(DmaTagId::Cnt, kNop, vif::Unpack(Format::V4_32, 2, 0, {.relative = true}))
        .OpenGif(GifTag::Of(GifMode::Packed, {Reg::Xyzf2}).WithPrim({PrimType::Point}))
        .Add(PackedXyzf(16 * x, 0, 0, 0))
        .CloseGif()
        .Add(Quadword{{x ? kMsCnt : MsCal(450)}})
        .CloseDma();
  }
  mPacket.OpenDma(DmaTagId::End, MsCal(7));
  SendChain(Channel::Vif1, kScratchpad, TagTransfer::On);
  EXPECT_THAT(runs, ElementsAre(std::pair{0, false}, std::pair{334, true}, std::pair{0, true}));
  EXPECT_THAT((std::array{Pixel(0, 0), Pixel(1, 0), Pixel(2, 0)}), testing::Each(5));
  EXPECT_EQ(Text(), "graphics: no microprogram at address 7\n");
}

TEST_F(Transfer, AWithdrawnRoutineRunsNoMoreAndItsPlaceIsReused) {
  VectorUnit& unit = GetVectorUnit();
  std::vector<int> runs;
  const size_t before = unit.RoutineCount();
  const uint64_t first = unit.Define([&](VectorUnit&) { runs.push_back(1); });
  unit.StoreInstruction(0, first);
  unit.Start(0, 0);
  unit.Withdraw(first);
  unit.Start(0, 0);
  EXPECT_EQ(TakeText(), "graphics: no microprogram at address 0\n");
  // The place goes to the next routine, but the old word still stands for nothing.
  const uint64_t second = unit.Define([&](VectorUnit&) { runs.push_back(2); });
  EXPECT_EQ(unit.RoutineCount(), before + 1);
  EXPECT_NE(second, first);
  // The place of first now belongs to second, so this must not remove second.
  unit.Withdraw(first);
  unit.StoreInstruction(1, second);
  unit.Start(1, 0);
  unit.Start(0, 0);
  EXPECT_THAT(runs, ElementsAre(1, 2));
  unit.Withdraw(second);
  EXPECT_EQ(unit.RoutineCount(), before);
}

TEST_F(Transfer, DamagedChainsAreReportedOnce) {
  // The tag sits at the scratchpad's start. Next and Call point back at it, which makes a ring and
  // an endless descent; the third address and the 0xFFFF quadwords, about 1 MiB, reach beyond
  // memory.
  const std::pair<DmaTag, const char*> cases[] = {
      {{DmaTagId::Next, 500, ToDmaAddress(kScratchpad)}, "circle"},
      {{DmaTagId::Call, 0, ToDmaAddress(kScratchpad)}, "too deep"},
      {{DmaTagId::Next, 0, 0x0FFF'0000}, "tag lies outside"},
      {{DmaTagId::End, 0xFFFF}, "data lies outside"},
  };
  for (const auto& [tag, report] : cases) {
    QuadwordsAt(kScratchpad, 1)[0] = tag.Encode();
    SendChain(Channel::Gif, kScratchpad);
    EXPECT_THAT(TakeText(), HasSubstr(report));
    SendChain(Channel::Gif, kScratchpad);
    EXPECT_EQ(TakeText(), "");
  }
}

TEST_F(Transfer, UnknownRegistersCodesAndFormatsAreReportedOnceByName) {
  const struct {
    std::function<void()> send;
    const char* report;
  } cases[] = {
      {[] { Set(Reg(0x0B), 1); }, "unknown register 0x0B"},
      {[] { SendToVif({0x7F00'0000}); }, "unknown VIF code 0x7F"},
      {[] {
         Set(Reg::Prim, uint64_t{7});
         At(1, 1);
       },
       "primitive type 7 is undefined"},
      {[] {
         Set(Reg::Tex0_1, Tex0{.tbp0 = kTextureBlock, .tbw = 1, .psm = Psm(0x3F), .tw = 4, .th = 4});
         Blit(4, 4);
       },
       "unknown texture format 0x3F"},
  };
  for (const auto& c : cases) {
    c.send();
    FinishDrawing();
    EXPECT_EQ(TakeText(), std::string("graphics: ") + c.report + "\n");
    c.send();
    FinishDrawing();
    EXPECT_EQ(TakeText(), "") << c.report;
  }
}

TEST_F(Transfer, RandomPacketsLeaveAWorkingDevice) {
  std::mt19937_64 random;
  const Reg often[] = {Reg::Xyz2, Reg::Xyzf2, Reg::Rgbaq, Reg::St, Reg::Prim, Reg::Frame_1, Reg::Tex0_1};
  for (int i = 0; i < 20'000; ++i) {
    const Reg reg = i % 2 ? often[random() % std::size(often)] : Reg(random() % 0x62);
    // Thinning the bits makes known formats, and so drawing, likely.
    Set(reg, reg == Reg::Xyz2 || reg == Reg::St ? random() : random() & random() & (i % 3 ? random() : ~0ull));
  }
  FinishDrawing();
  for (int i = 0; i < 200; ++i) {
    for (Quadword& quadword : QuadwordsAt(kScratchpad, 1024))
      quadword = Quadword::OfHalves(random() & random() & random(), random());
    // Drops whatever packet the last round left open, so this round's words are read from a fresh
    // start.
    ResetPaths();
    SendNormal(i % 2 ? Channel::Gif : Channel::Vif1, kScratchpad, 1024);
    SendChain(Channel::Vif1, kScratchpad, TagTransfer::On);
  }
  EXPECT_THAT(Text(), HasSubstr("unknown register 0x"));

  ResetGraphics();
  // The reset has undone the drawing environment, so it is set up again; Fill then reaches far
  // past the frame and must be cut to it.
  Begin(Psm::Ct32, Psm::Z24);
  Fill(0, 0, 4095, 4095, 7);
  EXPECT_THAT(Pixels(), testing::Each(7));
}

// Each line is reported once in a console's life, so the thread goes first, and its reports must reach the text.
TEST_F(Transfer, ThePathsThreadDrawsWhatTheConsoleWouldHaveDrawn) {
  // What random packets over both channels and through the standard microprogram, between rectangles, leave in the
  // whole of video memory, and the lines reported, from a device made new.
  const auto draw = [this] {
    const ImageArea everything{.bufferWidth = 16, .width = 1024, .height = 1024};
    // Device, unit, microprogram and the 4 MiB of video memory are set afresh, and the generator
    // has its default seed, so both runs get the same input.
    ResetGraphics();
    GetVectorUnit() = VectorUnit();
    LoadStandardProgram(GetVectorUnit());
    UploadImage(everything, Bytes(size_t{4} << 20));
    std::mt19937_64 random;
    for (int i = 0; i < 300; ++i) {
      Begin(Psm::Ct32, Psm::Z24);
      Fill(i % 100, i % 50, i % 100 + 20, i % 50 + 10, 0x8000'0000 | static_cast<uint32_t>(random() & 0xFF'FFFF));
      for (Quadword& quadword : QuadwordsAt(kScratchpad, 1024))
        quadword = Quadword::OfHalves(random() & random() & random(), random());
      SendNormal(i % 2 ? Channel::Gif : Channel::Vif1, kScratchpad, 1024);
      SendChain(Channel::Vif1, kScratchpad, TagTransfer::On);
    }
    std::vector<uint32_t> memory(size_t{1} << 20);
    ReadImage(everything, {reinterpret_cast<uint8_t*>(memory.data()), memory.size() * sizeof(uint32_t)});
    std::multiset<std::string> lines;
    std::istringstream text(TakeText());
    for (std::string line; std::getline(text, line);) lines.insert(line);
    return std::pair{memory, lines};
  };
  UsePathsThread(true);
  const auto handed = draw();
  UsePathsThread(false);
  const auto alone = draw();
  EXPECT_TRUE(handed.first == alone.first);
  // Two empty memories would be equal too, so this shows that something was drawn.
  EXPECT_GT(std::ranges::count_if(alone.first, [](uint32_t pixel) { return pixel != 0; }), 10'000);
  EXPECT_THAT(handed.second, testing::Contains(HasSubstr("unknown VIF code")));
  EXPECT_THAT(handed.second, testing::Contains(HasSubstr("unknown register")));
}

TEST_F(Transfer, RoutinesThatReachOutRunOnTheConsolesThreadAndTheRestBehindIt) {
  using namespace vif;
  UsePathsThread(true);
  std::vector<bool> onPathsThread;
  auto& unit = GetVectorUnit();
  // Reach::Unit declares that the routine touches the unit alone, which lets it run on the paths
  // thread.
  const uint64_t own =
      unit.Define([&](VectorUnit& u) { u[0] = Quadword::OfInts(OnPathsThread(), 0, 0, 0); }, VectorUnit::Reach::Unit);
  SendToVif({Mpg(1, 10), uint32_t(own), uint32_t(own >> 32), MsCal(10)});
  // The console waits for the paths before it looks at the unit.
  onPathsThread.push_back(GetVectorUnit()[0].Int(0));
  // Carries no such promise and writes to a local of this test, so it runs on the console's
  // thread.
  const uint64_t reaching = GetVectorUnit().Define([&](VectorUnit&) { onPathsThread.push_back(OnPathsThread()); });
  // The program at 10 now follows one that runs on the console's thread and runs there too, which
  // keeps their order; the unit's first word turns from 1 to 0.
  SendToVif({Mpg(1, 20), uint32_t(reaching), uint32_t(reaching >> 32), MsCal(20), MsCal(10)});
  onPathsThread.push_back(GetVectorUnit()[0].Int(0));
  UsePathsThread(false);
  EXPECT_THAT(onPathsThread, ElementsAre(true, false, false));
}

}  // namespace
}  // namespace host::gfx
