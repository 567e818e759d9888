/*
 * Builds the DMA chains that carry a decoded picture to the vector unit, and sets up the GS to
 * show the result. ConversionChains lays out the program chains once; BuildPicturePacket writes a
 * packet that calls the set-up chain and then refers to the picture's macroblocks one by one. For
 * each field, MovieSelectMicrocode patches the chosen program and offsets into the shared set-up
 * chain, so it has to come before the MovieKick that starts the packet. The GS functions treat
 * both field buffers as one tall frame and switch only the page on display.
 */
#include "kioska/movie/FrameUpload.h"

#include <bit>
#include <vector>

#include "host/gfx/Dma.h"
#include "host/gfx/Graphics.h"
#include "host/gfx/Packet.h"
#include "host/kernel/System.h"
#include "kioska/movie/ConversionProgram.h"

namespace kioska {

using host::EeAddress;
using host::gfx::DmaTag;
using host::gfx::DmaTagId;
using host::gfx::GifTag;
using host::gfx::Quadword;
using host::gfx::Reg;
namespace vif = host::gfx::vif;

namespace {

constexpr int kMacroblockSide = 16;
constexpr uint32_t kMacroblockBytes = 384;
constexpr uint32_t kCbOffset = 256, kCrOffset = 320;
constexpr uint32_t kChromaBytes = 64, kChromaEdgeBytes = 16;
constexpr int kDisplayWidth = 640, kDisplayHeight = 448;
constexpr int kDisplayBufferWidth = 12;
// A window 640 wide that starts at column 40 leaves 40 columns hidden on each side of a 720 pixel
// picture.
constexpr int kDisplayX = 40, kDisplayY = 16;
constexpr int kColumnValue = 128;
/// Position steps of a macroblock, in sixteenths: 16 pixels a column, 8 field lines a row, and one row down.
constexpr int kColumnStep = 256, kRowStep = 128, kFirstRowY = 128;
// The position block takes 3, the luma ref 1, the two mask tags 2, the chroma refs 2 x 6 and the
// continue 1, which makes 19. A change to the loop in BuildPicturePacket has to be matched here.
constexpr int kQuadwordsPerMacroblock = 19;
// The top macroblock needs one more ref for each of two planes and two areas, so 4, and the bottom
// one as many.
constexpr int kEdgeQuadwordsPerColumn = 8;
// The call takes 1, the output tags 5, the end stub's tag 1 and the closing block 4.
constexpr int kPacketFrameQuadwords = 11;

/// Writes VIF words one after another into quadwords.
class WordWriter {
 public:
  explicit WordWriter(std::span<Quadword> memory) : mMemory(memory) {}

  void Word(uint32_t word) {
    mMemory[mCount / 4].word[mCount % 4] = word;
    ++mCount;
  }
  void Words(const Quadword& quadword) {
    for (uint32_t word : quadword.word) Word(word);
  }
  void Instruction(uint64_t instruction) {
    Word(static_cast<uint32_t>(instruction));
    Word(static_cast<uint32_t>(instruction >> 32));
  }
  // DMA moves whole quadwords, so the rest of the last one is filled with codes that do nothing.
  void Pad() {
    while (mCount % 4) Word(vif::kNop);
  }
  size_t WordCount() const { return mCount; }
  int Quadwords() const { return static_cast<int>((mCount + 3) / 4); }

 private:
  std::span<Quadword> mMemory;
  size_t mCount = 0;
};

/// The output tag that every input buffer begins with: 128 points, each a colour and a position.
constexpr Quadword OutputTemplate() {
  // 128 loops of two registers make 256 quadwords, exactly what ConvertMacroblock writes behind
  // the tag.
  GifTag tag = GifTag::Of(host::gfx::GifMode::Packed, {Reg::Rgbaq, Reg::Xyz2}, 128, true)
                   .WithPrim(host::gfx::Prim{.type = host::gfx::PrimType::Point});
  return tag.Encode();
}

// Each quadword holds the upper row's share, the lower row's share and the half used between
// columns. The two shares add up to 1, so mixing keeps the level. Entries go by field mode x 2 +
// pass, with the first quadword for even lines and the second for odd ones; the empty second one
// of progressive is not sent.
constexpr std::array<std::array<Quadword, 2>, kFieldModes* kPasses> kWeights = {{
    {Quadword::OfFloats(0.125f, 0.875f, 0.5f, 0), Quadword::OfFloats(0.625f, 0.375f, 0.5f, 0)},
    {Quadword::OfFloats(0.375f, 0.625f, 0.5f, 0), Quadword::OfFloats(0.875f, 0.125f, 0.5f, 0)},
    {Quadword::OfFloats(0.125f, 0.875f, 0.5f, 0), Quadword::OfFloats(0.625f, 0.375f, 0.5f, 0)},
    {Quadword::OfFloats(0.375f, 0.625f, 0.5f, 0), Quadword::OfFloats(0.875f, 0.125f, 0.5f, 0)},
    {Quadword::OfFloats(0.25f, 0.75f, 0.5f, 0), {}},
    {Quadword::OfFloats(0.75f, 0.25f, 0.5f, 0), {}},
}};

/// The colour matrix (exact bit patterns), the luma quadword's w column, the offsets and the line count.
const std::array<Quadword, kConstantQuadwords - 1> kConstants = {
    Quadword{{0x3F950A89, 0x3F950A89, 0x3F950A89, 0}}, Quadword{{0xBA8A47ED, 0xBEC8533B, 0x40011D54, 0}},
    Quadword{{0x3FCC3EEA, 0xBF502118, 0x3A93B7D8, 0}}, Quadword::OfFloats(0, 0, 0, 1.0f),
    Quadword::OfFloats(-16.0f, -128.0f, -128.0f, 0),   Quadword::OfInts(0, 8, 0, 0),
};

constexpr int kSetupQuadwords = 16;
constexpr int kChainQuadwords = 8;
// 16 + 7 x 8 = 72: six chains by mode and pass, and a seventh that both passes of field mode 1
// share.
constexpr int kMemoryQuadwords = kSetupQuadwords + (kFieldModes * kPasses + 1) * kChainQuadwords;

}  // namespace

struct ConversionChains::Programs {
  // Every program and the end stub get these same registers, since the stub must know which buffer
  // a program left waiting.
  std::shared_ptr<ConversionRegisters> registers = MakeConversionRegisters();
  /// Where the offsets lie in the set-up chain, in words from its start.
  size_t offsetsWord = 0;
  /// The words of the routines defined for these chains, which go with them.
  std::vector<uint64_t> routines;

  // The word that the vector unit returns goes into a chain as the microprogram's one instruction;
  // it is kept here so that the destructor can withdraw it.
  uint64_t Define(host::gfx::VectorUnit::Routine routine) {
    return routines.emplace_back(host::gfx::GetVectorUnit().Define(std::move(routine)));
  }
};

ConversionChains::ConversionChains()
    : mPrograms(std::make_unique<Programs>()), mMemory(kMemoryQuadwords * host::gfx::kQuadwordSize) {
  if (!mMemory) host::Halt("no memory for the movie's conversion chains");
  const auto memory = host::gfx::QuadwordsAt(mMemory.Start(), kMemoryQuadwords);

  // The set-up chain: its call's data loads the end stub and the constants, the called chain the program.
  WordWriter setup(memory.subspan(1, kSetupQuadwords - 2));
  setup.Instruction(mPrograms->Define(ConversionEndStub(mPrograms->registers)));
  // The mask of the luma unpack takes w from the column registers, so each luma quadword carries
  // 128 there, and the matrix's last column passes it on as alpha.
  setup.Word(vif::kStCol);
  for (int i = 0; i < 4; ++i) setup.Word(kColumnValue);
  setup.Word(vif::kStRow);
  for (int i = 0; i < 4; ++i) setup.Word(kColumnValue);
  setup.Word(vif::StCycl(4, 4));
  setup.Word(vif::Unpack(vif::Format::V4_32, kConstantQuadwords, kConstantsAddress));
  for (const Quadword& constant : kConstants) setup.Words(constant);
  // The 4 counts the tag quadword in front of the written data. 38 words come before, so the
  // offsets start at word 42: quadword 10, words 2 and 3.
  mPrograms->offsetsWord = 4 + setup.WordCount();
  setup.Words(Quadword::OfInts(0, 0, -128, 0));
  setup.Pad();
  const int callData = setup.Quadwords();
  // A call sends its own data before it jumps, so the end stub and the constants load ahead of the
  // selected chain. The address stays open until Select fills it in, which has to happen before
  // the first send.
  memory[0] = DmaTag{.id = DmaTagId::Call, .qwc = callData}.Encode(vif::kNop, vif::Mpg(1, kEndStubEntry));
  // The program is started from the return tag, when constants and weights are both in data
  // memory.
  memory[1 + callData] = DmaTag{.id = DmaTagId::Ret}.Encode(vif::MsCal(0), vif::kNop);

  // The programs' chains. Field mode 1 has one program for both passes, reached through a chain of its own.
  const auto chainAt = [&](int index) { return memory.subspan(kSetupQuadwords + index * kChainQuadwords); };
  const auto programChain = [&](std::span<Quadword> chain, uint64_t program, std::span<const Quadword> weights) {
    WordWriter data(chain.subspan(1));
    for (const Quadword& weight : weights) data.Words(weight);
    data.Word(vif::Mpg(1, 0));
    data.Instruction(program);
    data.Pad();
    // The chain shared by field mode 1 only loads the program: an unpack of no quadwords would count as 256 and
    // swallow what follows.
    const DmaTag tag{.id = DmaTagId::Ret, .qwc = data.Quadwords()};
    if (weights.empty()) {
      chain[0] = tag.Encode(vif::kNop, vif::kNop);
      return;
    }
    // The unpack code sits in the tag, so the weights must be the first data behind it and the
    // program's load comes after them.
    const uint32_t unpack = vif::Unpack(vif::Format::V4_32, static_cast<int>(weights.size()), kWeightsAddress);
    chain[0] = tag.Encode(vif::StCycl(4, 4), unpack);
  };
  const int shared = kFieldModes * kPasses;
  for (int index = 0; index < kFieldModes * kPasses; ++index) {
    const auto mode = static_cast<FieldMode>(index / kPasses);
    const int pass = index % kPasses;
    const std::span<const Quadword> weights(kWeights[index].data(), mode == FieldMode::Progressive ? 1 : 2);
    if (mode != FieldMode::FieldPicture) {
      programChain(chainAt(index), mPrograms->Define(ConversionProgram(mPrograms->registers, mode, pass)), weights);
      continue;
    }
    // These chains hold only their pass's weights and go on to the shared one with a next tag. A
    // call would be the third level, after the packet's and the set-up chain's, and the DMA
    // controller keeps only two return addresses.
    const std::span<Quadword> chain = chainAt(index);
    std::copy(weights.begin(), weights.end(), chain.begin() + 1);
    const uint32_t target = host::gfx::ToDmaAddress(ProgramChain(shared));
    chain[0] = DmaTag{.id = DmaTagId::Next, .qwc = 2, .address = target}.Encode(
        vif::StCycl(4, 4), vif::Unpack(vif::Format::V4_32, 2, kWeightsAddress));
  }
  programChain(chainAt(shared), mPrograms->Define(ConversionProgram(mPrograms->registers, FieldMode::FieldPicture, 0)),
               {});
}

ConversionChains::~ConversionChains() {
  if (!mPrograms) return;
  host::gfx::VectorUnit& unit = host::gfx::GetVectorUnit();
  // The routines were registered outside this object and would otherwise outlive the chains that
  // name them.
  for (const uint64_t routine : mPrograms->routines) unit.Withdraw(routine);
}

EeAddress ConversionChains::MicrocodeSetupChain() const { return mMemory.Start(); }

EeAddress ConversionChains::ProgramChain(int index) const {
  return mMemory.Start() + (kSetupQuadwords + index * kChainQuadwords) * host::gfx::kQuadwordSize;
}

void ConversionChains::Select(EeAddress programChain, int xOffset, int yOffset) {
  const auto memory = host::gfx::QuadwordsAt(mMemory.Start(), kSetupQuadwords);
  // Only the low half of the tag is replaced. The high half holds the code that loads the end stub
  // and has to survive.
  DmaTag call = host::gfx::Unpack<DmaTag>(memory[0].Low());
  call.address = host::gfx::ToDmaAddress(programChain);
  memory[0] = Quadword::OfHalves(host::gfx::Pack(call), memory[0].High());
  const size_t word = mPrograms->offsetsWord;
  memory[word / 4].word[word % 4] = static_cast<uint32_t>(xOffset);
  memory[(word + 1) / 4].word[(word + 1) % 4] = static_cast<uint32_t>(yOffset);
}

void MovieMicrocodeTable(const ConversionChains& chains, MicrocodeTable& table) {
  for (size_t index = 0; index < table.size(); ++index) table[index] = chains.ProgramChain(static_cast<int>(index));
}

void MovieSelectMicrocode(ConversionChains& chains, const MicrocodeTable& table, FieldMode mode, int pass, int xOffset,
                          int yOffset) {
  // Progressive in pass 1 gives entry 2 x 2 + 1 = 5. A pass other than 0 or 1 would pick another
  // mode's entry or leave the table.
  chains.Select(table[static_cast<size_t>(mode) * kPasses + pass], xOffset, yOffset);
}

size_t PicturePacketQuadwords(int width, int height) {
  const int columns = width / kMacroblockSide, rows = height / kMacroblockSide;
  // 720 x 480 is 45 columns by 30 rows: 11 + 1350 x 19 + 45 x 8 = 26021.
  return kPacketFrameQuadwords + static_cast<size_t>(columns) * rows * kQuadwordsPerMacroblock +
         static_cast<size_t>(columns) * kEdgeQuadwordsPerColumn;
}

uint32_t PicturePacketBytes() {
  // The widest picture has the most edge macroblocks.
  return static_cast<uint32_t>(PicturePacketQuadwords(720, 480) * host::gfx::kQuadwordSize);
}

namespace {

/// The refs that bring one chroma plane's rows -2 to 9 of a macroblock and of its right-hand neighbour.
class ChromaRefs {
 public:
  ChromaRefs(host::gfx::PacketWriter& packet, EeAddress picture, int rows)
      : mPacket(packet), mPicture(picture), mRows(rows) {}

  // The converter reads only the first column of the neighbour's area. At the right edge, the
  // shift by 7 puts the macroblock's own column 7 at base + 35, so pixel 15 mixes that column with
  // itself.
  void Add(int base, int x, int y, int columns, uint32_t plane) {
    const bool last = x + 1 == columns;
    // The last column is its own neighbour, moved so that its last chroma column stands in the neighbour's first.
    AddColumn(last ? x : x + 1, y, plane, base + kNeighbourArea - (last ? 7 : 0));
    AddColumn(x, y, plane, base + kOwnArea);
  }

 private:
  static constexpr int kNeighbourArea = 35, kOwnArea = 195;
  static constexpr int kRowQuadwords = 8;

  EeAddress Bytes(int x, int y, uint32_t plane, uint32_t offset) const {
    // Macroblocks lie column by column, each from top to bottom, so the right-hand neighbour is
    // mRows blocks further on.
    return mPicture + static_cast<uint32_t>(x * mRows + y) * kMacroblockBytes + plane + offset;
  }

  void Ref(EeAddress data, uint32_t bytes, int address) {
    // S_8 spreads each byte over all four words of a quadword; the mask set before lets only the
    // plane's own word through.
    const uint32_t unpack =
        vif::Unpack(vif::Format::S_8, static_cast<int>(bytes), address, {.isUnsigned = true, .masked = true});
    mPacket.Ref(data, static_cast<int>(bytes / host::gfx::kQuadwordSize), vif::kNop, unpack);
  }

  /// Rows -2 and -1 come from the macroblock above and rows 8 and 9 from the one below; at the picture's edges the
  /// edge row stands in for both.
  void AddColumn(int x, int y, uint32_t plane, int area) {
    const uint32_t lastRows = kChromaBytes - kChromaEdgeBytes;
    if (y > 0) {
      Ref(Bytes(x, y - 1, plane, lastRows), kChromaEdgeBytes, area - 2 * kRowQuadwords);
    } else {
      // DMA moves at least 16 bytes, which is two rows, so the edge row can't go alone. The first
      // ref puts rows 0 and 1 at -2 and -1, the second puts them at -1 and 0; row 0 then stands at
      // both -2 and -1.
      Ref(Bytes(x, y, plane, 0), kChromaEdgeBytes, area - 2 * kRowQuadwords);
      Ref(Bytes(x, y, plane, 0), kChromaEdgeBytes, area - kRowQuadwords);
    }
    if (y + 1 < mRows) {
      Ref(Bytes(x, y + 1, plane, 0), kChromaEdgeBytes, area + 8 * kRowQuadwords);
    } else {
      // Likewise rows 6 and 7 go to 8 and 9 and then to 7 and 8, which leaves row 7 at both 8 and
      // 9.
      Ref(Bytes(x, y, plane, lastRows), kChromaEdgeBytes, area + 8 * kRowQuadwords);
      Ref(Bytes(x, y, plane, lastRows), kChromaEdgeBytes, area + 7 * kRowQuadwords);
    }
    // Has to come last, as it restores rows 0 and 7, which the edge refs overwrote.
    Ref(Bytes(x, y, plane, 0), kChromaBytes, area);
  }

  host::gfx::PacketWriter& mPacket;
  EeAddress mPicture;
  int mRows;
};

}  // namespace

size_t BuildPicturePacket(std::span<Quadword> packet, EeAddress picture, int width, int height, EeAddress setupChain) {
  const int columns = width / kMacroblockSide, rows = height / kMacroblockSide;
  if (width <= 0 || height <= 0 || width % kMacroblockSide || height % kMacroblockSide ||
      columns * rows > kMaxMacroblocks || packet.size() < PicturePacketQuadwords(width, height)) {
    // Nothing has been written to the packet yet when a size is refused.
    return 0;
  }

  host::gfx::PacketWriter writer(packet);
  writer.Add(DmaTag{.id = DmaTagId::Call, .address = host::gfx::ToDmaAddress(setupChain)}.Encode());
  // The flush waits until the started program has taken its constants, because the first output
  // tag goes to address 7, on top of them. Each send loads the constants there again, so each send
  // must also write the tags again.
  writer.OpenDma(DmaTagId::Cnt, vif::kFlushE, vif::StCycl(4, 4));
  {
    std::array<Quadword, 4> templates{};
    WordWriter words(templates);
    for (int buffer : kInputBuffers) {
      words.Word(vif::Unpack(vif::Format::V4_32, 1, buffer));
      words.Words(OutputTemplate());
    }
    words.Pad();
    writer.Add(templates);
  }
  writer.CloseDma();

  ChromaRefs chroma(writer, picture, rows);
  // The ring runs 346, 685, 7, from the buffer that TakeConstants makes current.
  int current = 1;
  int lastX = 0, lastY = 0;
  for (int x = 0; x < columns; ++x) {
    for (int y = 0; y < rows; ++y) {
      const int base = kInputBuffers[current];
      const int next = (current + 1) % 3;
      const int positionX = x * kColumnStep, positionY = y * kRowStep + kFirstRowY;

      writer.OpenDma(DmaTagId::Cnt, vif::kNop, vif::Unpack(vif::Format::V2_32, 2, base + 1));
      // The first two words name the next buffer, the last two are the steps from the macroblock
      // before. With 30 rows, going from the foot of one column to the head of the next gives 256
      // across and 128 - 3840 = -3712 down.
      writer.Add(Quadword::OfInts(kInputBuffers[next], 0, positionX - lastX, positionY - lastY));
      // This mask writes the sample to x, protects y and z, and fills w from the column registers.
      writer.Add(Quadword{{vif::kStMask, 0xBCBCBCBC, vif::kNop, vif::kNop}});
      writer.CloseDma();
      lastX = positionX;
      lastY = positionY;

      const EeAddress block = picture + static_cast<uint32_t>(x * rows + y) * kMacroblockBytes;
      // 256 samples are 16 quadwords to the DMA controller but fill 256 quadwords of data memory,
      // one for each sample.
      writer.Ref(block, 16, vif::kNop,
                 vif::Unpack(vif::Format::S_8, 256, base + 3, {.isUnsigned = true, .masked = true}));
      // Leaves only y open, for Cb; the mask after the first chroma refs leaves only z open, for
      // Cr. Luma already written to x is thus kept.
      writer.OpenDma(DmaTagId::Cnt, vif::kStMask, 0xF3F3F3F3).CloseDma();
      chroma.Add(base, x, y, columns, kCbOffset);
      writer.OpenDma(DmaTagId::Cnt, vif::kStMask, 0xCFCFCFCF).CloseDma();
      chroma.Add(base, x, y, columns, kCrOffset);
      // The flush waits until the previous program has ended and its points have gone out; the
      // continue then converts the macroblock just loaded.
      writer.OpenDma(DmaTagId::Cnt, vif::kFlush, vif::kMsCnt).CloseDma();
      current = next;
    }
  }

  // No further continue follows to send the last macroblock, so the stub does it.
  writer.OpenDma(DmaTagId::Cnt, vif::kNop, vif::MsCalF(kEndStubEntry)).CloseDma();
  writer.OpenDma(DmaTagId::End, vif::kFlush, vif::Direct(2));
  // Finish goes out behind the flush, so the GS reports the end only after the field's points.
  writer.Add(GifTag::Writes(1, true).Encode()).Set(Reg::Finish, uint64_t{0});
  writer.Add(Quadword{{vif::kFlush, vif::kNop, vif::kNop, vif::kNop}});
  writer.CloseDma();
  return writer.Size();
}

// Tag transfer has to be on: the masks, unpacks and program starts of these chains lie in the
// upper halves of the DMA tags.
void MovieKick(EeAddress chain) { host::gfx::SendChain(host::gfx::Channel::Vif1, chain, host::gfx::TagTransfer::On); }

void MovieGsSetup(MovieDisplay& display, int width, int height) {
  display.width = width;
  display.height = height;
  display.page[0] = 0;
  // A 32-bit page covers 64 x 32 pixels, so at 720 x 240 a buffer takes 12 x 8 = 96 pages and
  // buffer 1 starts at page 96.
  display.page[1] = (width + 63) / 64 * ((height + 31) / 32);

  host::gfx::ResetGraphics();
  display.display = host::gfx::DisplayEnvironment::Default(host::gfx::Scan::InterlacedFrame, host::gfx::Psm::Ct32,
                                                           kDisplayWidth, kDisplayHeight);
  for (host::gfx::DispFb* source : {&display.display.dispfb1, &display.display.dispfb2}) {
    source->fbw = kDisplayBufferWidth;
    source->dbx = kDisplayX;
    source->dby = kDisplayY;
  }
  // Follows the loop so that the display is put with the changed width and offsets.
  MovieSetField(display, 0);
  host::gfx::ResetPaths();

  // Both buffers are drawn through one frame based at page 0, so the scissor must reach past the
  // second: 240 lines give 8 x 64 + 720 = 1232.
  const int scissorBottom = (height + 31) / 32 * 64 + 3 * height;
  // One GIF tag and six registers fill the 7 quadwords exactly; another register needs a larger
  // span.
  host::gfx::PacketWriter packet(host::gfx::QuadwordsAt(host::kScratchpad, 7));
  packet.OpenGif(GifTag::Writes())
      .Set(Reg::PrModeCont, uint64_t{1})
      .Set(Reg::Frame_1, host::gfx::Frame{.fbp = 0, .fbw = (width + 63) / 64, .psm = host::gfx::Psm::Ct32})
      .Set(Reg::Test_1, host::gfx::PixelTest{})
      .Set(Reg::Scissor_1, host::gfx::Scissor{.x0 = 0, .x1 = width - 1, .y0 = 0, .y1 = scissorBottom})
      .Set(Reg::XyOffset_1, host::gfx::XyOffset{})
      .Set(Reg::Clamp_1, host::gfx::Clamp{.wms = host::gfx::Wrap::Clamp, .wmt = host::gfx::Wrap::Clamp})
      .CloseGif();
  host::gfx::SendNormal(host::gfx::Channel::Gif, host::kScratchpad, packet.Size());
}

void MovieGsClear(const MovieDisplay& display, uint32_t colour) {
  const int bottom = (display.height + 31) / 32 * 64 + 3 * display.height;
  host::gfx::PacketWriter packet(host::gfx::QuadwordsAt(host::kScratchpad, 5));
  // Prim goes first because it restarts the vertex queue. A sprite takes its colour from its
  // second vertex, so Rgbaq may stand between the two. Positions are in sixteenths of a pixel,
  // hence the factor 16.
  packet.OpenGif(GifTag::Writes())
      .Set(Reg::Prim, host::gfx::Prim{.type = host::gfx::PrimType::Sprite, .fst = true})
      .Set(Reg::Xyz2, host::gfx::Xyz{})
      .Set(Reg::Rgbaq, host::gfx::Rgbaq{.r = static_cast<int>(colour & 0xFF),
                                        .g = static_cast<int>(colour >> 8 & 0xFF),
                                        .b = static_cast<int>(colour >> 16 & 0xFF),
                                        .a = static_cast<int>(colour >> 24),
                                        .q = 0})
      .Set(Reg::Xyz2, host::gfx::Xyz{.x = display.width * 16, .y = bottom * 16})
      .CloseGif();
  host::gfx::SendNormal(host::gfx::Channel::Gif, host::kScratchpad, packet.Size());
}

void MovieSetField(MovieDisplay& display, int buffer) {
  // Only the lowest bit counts, so a running number works too: 5 shows buffer 1.
  display.display.SetPage(display.page[buffer & 1]);
  host::gfx::PutDisplay(display.display);
}

}  // namespace kioska
