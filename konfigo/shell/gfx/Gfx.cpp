/*
 * Lays out video memory, builds DMA chains for the GIF channel and swaps or copies the display
 * buffers on the vertical blank. Drawing packets go from GfxAlloc to GfxCommit. A commit toggles
 * writeSlot and the end-of-DMA interrupt toggles sendSlot, so equal values mean that the ring is
 * free. GfxEndFrame only raises frameReady; OnVBlank then calls GfxFlip, whose own chain lies
 * outside the ring and is told apart by flipPacket. GfxSetup must run before GfxStart, because the
 * interrupt handlers work from the buffers and display settings it makes.
 */
#include "konfigo/shell/gfx/Gfx.h"

#include "host/base/Format.h"
#include "host/gfx/Dma.h"
#include "host/gfx/Graphics.h"
#include "host/kernel/Clock.h"
#include "host/kernel/Device.h"
#include "konfigo/shell/app/System.h"
#include "konfigo/shell/gfx/Draw.h"

namespace konfigo {
namespace {

using namespace host::gfx;

constexpr size_t kRingWords = 200000;
constexpr size_t kPageBytes = 8192;
constexpr uint32_t kPageWords = 2048;
constexpr int kClearStrip = 64;
/// The flip packet's quadwords besides its strips: the tags and the single register writes.
constexpr size_t kFlipFixedQuadwords = 48;
constexpr int kCopyStrip = 32;
/// Drawing test of the flip's own sprites: depth test on, always passing.
constexpr uint64_t kFlipTest = 0x30000;
constexpr uint64_t kCopyFilter = 0x61;
constexpr int kBlockSide = 16;
// 16 x 16 pixels of 4 bytes are 1024 bytes, or 64 quadwords.
constexpr size_t kBlockQuadwords = kBlockSide * kBlockSide * 4 / kQuadwordSize;
constexpr int kMaxImageChunk = GifTag::kMaxLoops;
constexpr uint64_t kPmodeSingle = 0xFFA1, kPmodeFlickerFilter = 0x8023;

// Rounds up to whole pages, since frame and depth buffers are addressed by page. 640 x 448 pixels
// of 4 bytes are 1146880 bytes, exactly 140 pages or 286720 words; one byte more would take 141
// pages. Zero bytes give zero words.
uint32_t RoundedWords(size_t bytes) {
  return static_cast<uint32_t>((bytes + kPageBytes - 1) / kPageBytes) * kPageWords;
}

// A 24-bit pixel still fills a 32-bit word of video memory, so Ct24 counts 4 bytes. An empty
// result means an unknown format, on which GfxSetup gives up.
std::optional<int> BytesPerPixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::Ct32:
    case PixelFormat::Ct24:
      return 4;
    case PixelFormat::Ct16:
      return 2;
  }
  return std::nullopt;
}

// The format is a character, so '2' is 0x32 and not 2. Zero is a valid answer, for no depth
// buffer, and differs from the empty result for an unknown format.
std::optional<int> DepthBytes(int8_t format) {
  switch (format) {
    case '0':
    case '1':
      return 4;
    case '2':
      return 2;
    case kNoDepth:
      return 0;
  }
  return std::nullopt;
}

Psm PsmOf(PixelFormat format) { return static_cast<Psm>(format); }

/// The dither matrix's sixteen 3-bit entries, row by row.
uint64_t DitherMatrix() {
  constexpr int kRows[4][4] = {{-4, 0, -3, 1}, {2, -2, 3, -1}, {-3, 1, -4, 0}, {3, -1, 2, -2}};
  uint64_t value = 0;
  for (int row = 0; row < 4; ++row) {
    // The mask keeps the low three bits of the two's complement value: -4 becomes 4 and -3 becomes
    // 5. Entries lie 4 bits apart and rows 16, so the first row packs to 0x1504.
    for (int column = 0; column < 4; ++column) value |= uint64_t(kRows[row][column] & 7) << (16 * row + 4 * column);
  }
  return value;
}

// Reads the buffer addresses from state.config, so GfxSetup must have stored them first. The two
// environments differ only in the buffer they show.
void BuildDisplays(GfxState& state) {
  const GfxConfig& config = state.config;
  // Another mode leaves the display registers as they were.
  const int mode = static_cast<int>(config.mode);
  if (mode < 0 || mode > static_cast<int>(DisplayMode::FlickerFilter)) return;
  // The largest magnification needed to reach 2560 units across: a width of 640 gives 3199 / 640 =
  // 4. The registers hold values less one, so the area below gets magh 3, dw 2559 and dh 447.
  const int magh = (config.displayWidth + 2559) / config.displayWidth;
  const bool progressive = config.mode == DisplayMode::Progressive;
  const DisplayArea area{.dx = 636,
                         .dy = progressive ? 25 : 50,
                         .magh = magh - 1,
                         .dw = config.displayWidth * magh - 1,
                         .dh = config.displayHeight - 1};
  for (int index = 0; index < 2; ++index) {
    DisplayEnvironment& display = state.display[index];
    const bool filter = config.mode == DisplayMode::FlickerFilter;
    display.pmode = Unpack<PMode>(filter ? kPmodeFlickerFilter : kPmodeSingle);
    display.smode2 = progressive ? SMode2{false, true} : SMode2{true, false};
    display.dispfb1 = {.fbp = static_cast<int>(config.displayAddress[index] / kPageWords),
                       .fbw = config.displayWidth / 64,
                       .psm = PsmOf(config.displayFormat)};
    display.display1 = area;
    display.dispfb2 = display.dispfb1;
    // The second circuit shows the same buffer from one line further down.
    display.dispfb2.dby = 1;
    display.display2 = area;
    if (filter) display.display2.dh = config.displayHeight - 2;
    display.bgcolor = 0;
  }
}

/// The draw buffer stretched onto display buffer A, in strips of 32 pixels.
void CopyToDisplay(PacketWriter& packet, const GfxConfig& config, const Zbuf& zbuf) {
  constexpr int kBlockWords = 64;
  // Textures are addressed in blocks of 64 words but frames in pages of 2048, so word 286720 is
  // block 4480 here and page 140 in a Frame.
  const Tex0 drawBuffer{.tbp0 = static_cast<int>(config.drawAddress[0] / kBlockWords),
                        .tbw = config.drawWidth / 64,
                        .psm = PsmOf(config.drawFormat),
                        .tw = 10,
                        .th = 10,
                        .tfx = TexFunction::Modulate};
  // Under Modulate a vertex colour of 128 leaves the texel's colour unchanged.
  packet
      .Set(Reg::Frame_1, Frame{.fbp = static_cast<int>(config.displayAddress[0] / kPageWords),
                               .fbw = config.displayWidth / 64,
                               .psm = PsmOf(config.displayFormat)})
      .Set(Reg::Zbuf_1, zbuf)
      .Set(Reg::Scissor_1, Scissor{.x1 = config.displayWidth - 1, .y1 = config.displayHeight - 1})
      .Set(Reg::Tex0_1, drawBuffer)
      .Set(Reg::Tex1_1, kCopyFilter)
      .Set(Reg::Dthe, config.ditherOnCopy ? 1 : 0)
      .Set(Reg::Prim, Prim{.type = PrimType::Sprite, .tme = true, .fst = true})
      .Set(Reg::Rgbaq, Rgbaq{128, 128, 128, 128});
  // Works from the right edge to the left. At a width of 640 the first sprite covers x 608 to 640
  // and samples texels 608 to 639. Source and target share their x range; only the height is
  // scaled.
  for (int x = config.drawWidth; x > 0; x -= kCopyStrip) {
    packet.Set(Reg::Uv, Uv{(x - kCopyStrip) * kSubpixels, 0})
        .Set(Reg::Xyz2, Xyz{(x - kCopyStrip) * kSubpixels, 0})
        .Set(Reg::Uv, Uv{(x - 1) * kSubpixels, (config.drawHeight - 1) * kSubpixels})
        .Set(Reg::Xyz2, Xyz{x * kSubpixels, config.displayHeight * kSubpixels});
  }
}

void StartChain(GfxState& state, size_t offset) {
  SendChain(Channel::Gif, state.ring.Start() + offset * kQuadwordSize);
}

// Runs on the interrupt that a chain's End tag asks for. The flip chain takes no ring slot, so
// sendSlot moves only in the other branch.
void OnDmaEnd() {
  GfxState& state = Gfx();
  state.dmaEndTime = host::HardwareTimerCount(1);
  state.busy = false;
  if (state.flipPacket) {
    state.flipPacket = false;
    // A packet committed while the flip packet ran would otherwise never go.
    if (state.sendSlot != state.writeSlot) {
      state.busy = true;
      StartChain(state, 0);
    }
    return;
  }
  // The ring packet has gone; once the slots are equal, the wait in GfxAlloc ends.
  state.sendSlot ^= 1;
  if (state.sendSlot != state.writeSlot) {
    state.busy = true;
    StartChain(state, 0);
  }
}

// A frame still being sent at this blank is left for a later one, so the previous picture stays up
// meanwhile.
void OnVBlank() {
  GfxState& state = Gfx();
  if (state.frameReady && state.sendSlot == state.writeSlot && !state.busy) GfxFlip();
}

}  // namespace

GfxState& Gfx() { return host::Device<GfxState>(); }

void GfxInit() {
  GfxConfig config;
  GfxSetup(config, kRingWords);
  IpuInit();
}

// `config` is input and output: on success it comes back with the addresses and modes filled in,
// and on failure it is unchanged.
bool GfxSetup(GfxConfig& config, size_t ringWords) {
  const auto displayBytes = BytesPerPixel(config.displayFormat);
  const auto drawBytes = BytesPerPixel(config.drawFormat);
  const auto depthBytes = DepthBytes(config.depthFormat);
  if (!displayBytes || !drawBytes || !depthBytes) return false;

  GfxConfig result = config;
  const uint32_t displayWords = RoundedWords(size_t{config.displayWidth} * config.displayHeight * *displayBytes);
  const uint32_t drawWords = RoundedWords(size_t{config.drawWidth} * config.drawHeight * *drawBytes);
  const uint32_t depthWords = RoundedWords(size_t{config.drawWidth} * config.drawHeight * *depthBytes);
  // The default formats give a = 0, b = 286720 and z = 573440, and 716800 words in all with 16-bit
  // depth. A 24-bit display puts the draw buffer first, then depth, then the display buffer.
  uint32_t a = 0, b = displayWords, z = displayWords + drawWords;
  if (config.displayFormat == PixelFormat::Ct24) {
    b = 0;
    z = drawWords;
    a = drawWords + depthWords;
  }
  // The pairs are crossed so that one index serves both: index 0 shows a and draws into b, index 1
  // the reverse.
  result.displayAddress = {a, b};
  result.drawAddress = {b, a};
  result.depthAddress = z;
  result.wordsUsed = displayWords + drawWords + depthWords;
  // Buffers that differ in size or format cannot trade places, so the draw buffer then stays where
  // it is and each flip copies it to the display.
  result.copyMode = config.displayWidth != config.drawWidth || config.displayHeight != config.drawHeight ||
                    config.displayFormat != config.drawFormat;
  result.ditherOnCopy = result.copyMode && config.displayFormat == PixelFormat::Ct16;

  GfxState& state = Gfx();
  state.config = result;
  state.ringQuadwords = ringWords / 2;
  state.ring = host::EeBuffer(state.ringQuadwords * kQuadwordSize);
  // A width of 640 makes 20 copy strips of four register writes each. The clear needs two writes
  // for every 64 pixels, 20 more, so the area holds 48 + 80 + 20 = 148 quadwords.
  const size_t strips = (result.drawWidth + kCopyStrip - 1) / kCopyStrip;
  state.flipArea = host::EeBuffer((kFlipFixedQuadwords + strips * 4 + strips) * kQuadwordSize);
  BuildDisplays(state);
  ResetGraphics();
  PutDisplay(state.display[0]);
  config = result;
  return true;
}

void GfxStart() {
  GfxState& state = Gfx();
  state.writeSlot = state.sendSlot = 0;
  state.busy = state.flipPacket = false;
  state.displayIndex = 0;
  // Lets the first vertical blank flip, which clears the first drawing buffer and sets the drawing
  // registers. GfxBeginFrame waits for that too.
  state.frameReady = true;
  // The handlers go in last, because an interrupt may come at once and reads the fields set above.
  state.vblank = host::InterruptHandler(host::Interrupt::VBlankStart, OnVBlank);
  state.dmaEnd = host::InterruptHandler(host::Interrupt::DmaGif, OnDmaEnd);
}

// With the handlers gone nothing clears busy or moves sendSlot, so GfxBeginFrame and GfxAlloc
// would wait forever on work still pending.
void GfxShutdown() {
  GfxState& state = Gfx();
  state.vblank.Remove();
  state.dmaEnd.Remove();
}

// frameReady falls when the flip starts and busy when its chain ends; only then has the new
// drawing buffer been cleared.
void GfxBeginFrame() {
  const GfxState& state = Gfx();
  while (state.frameReady || state.busy) host::Idle();
}

void GfxEndFrame() { Gfx().frameReady = true; }

// One packet can be open at a time, since `tag` and `requested` are shared: commit it before
// allocating the next. Words round up to quadwords, so 7 words reserve 4.
PacketWriter GfxAlloc(size_t words) {
  GfxState& state = Gfx();
  const size_t quadwords = (words + 1) / 2;
  if (quadwords > state.ringQuadwords) ShellHalt("GfxAlloc(): a packet larger than the ring\n");
  // Every earlier packet has gone once the send slot catches up, so the packet starts at the ring's base.
  while (state.sendSlot != state.writeSlot) host::Idle();
  state.requested = quadwords;
  state.tag = 0;
  PacketWriter packet(QuadwordsAt(state.ring.Start(), quadwords));
  // Holds the place of the first DMA tag, whose length is known only when GfxDmaTag closes it.
  packet.Add(Quadword{});
  return packet;
}

// With the tag at 0 and three quadwords written, the count is 2, as the tag does not count itself.
// The next tag belongs right behind the data, so after a continuing tag the caller must add a tag
// or a placeholder there first.
void GfxDmaTag(PacketWriter& packet, bool continues) {
  GfxState& state = Gfx();
  const auto written = packet.Written();
  const int count = static_cast<int>(written.size() - state.tag - 1);
  written[state.tag] =
      DmaTag{.id = continues ? DmaTagId::Cnt : DmaTagId::End, .qwc = count, .irq = !continues}.Encode();
  state.tag = written.size();
}

void GfxCommit(PacketWriter& packet) {
  GfxState& state = Gfx();
  if (packet.Size() > state.requested) {
    const host::EeAddress start = state.ring.Start();
    ShellHalt(host::Format("Buf: %#x, BufEnd: %#x, ReqSize: %i, ActualSize: %i\n", start.value,
                           (start + packet.Size() * kQuadwordSize).value, static_cast<int>(state.requested * 2),
                           static_cast<int>(packet.Size() * 2)));
  }
  GfxDmaTag(packet, false);
  // Must come before the chain starts: if the end interrupt ran first, it would find the slots
  // unequal and send the same packet again.
  state.writeSlot ^= 1;
  // While the flip chain runs, the packet just stays marked as waiting and OnDmaEnd starts it.
  if (!state.busy) {
    state.busy = true;
    StartChain(state, 0);
  }
}

// Needs an open DMA tag and leaves a new one open, so more data can follow. `source` must stay
// unchanged until the chain has been sent.
void GfxUploadImage(PacketWriter& packet, host::EeAddress source, size_t quadwords, BitBltBuf buffer, TrxPos position,
                    TrxReg size) {
  packet.OpenGif(GifTag::Writes())
      .Set(Reg::BitBltBuf, buffer)
      .Set(Reg::TrxPos, position)
      .Set(Reg::TrxReg, size)
      .Set(Reg::TrxDir, TrxDir{TransferDirection::Upload})
      .CloseGif(false);
  // One GIF tag can announce at most kMaxLoops quadwords, so a large image goes in pieces. The
  // registers are set once because the pieces continue a single transfer.
  for (size_t done = 0; done < quadwords;) {
    const size_t chunk = std::min<size_t>(quadwords - done, kMaxImageChunk);
    packet.Add(GifTag::Image(static_cast<int>(chunk), true).Encode());
    GfxDmaTag(packet, true);
    // The reference fills the slot that GfxDmaTag named for the next tag, so the tag position
    // moves behind it to a fresh placeholder.
    packet.Ref(source + done * kQuadwordSize, static_cast<int>(chunk));
    Gfx().tag = packet.Size();
    packet.Add(Quadword{});
    done += chunk;
  }
}

// Each block is a transfer with its own destination. A size of 40 x 20 takes 3 columns and 2 rows,
// and the source must hold all six blocks in full, even those cut by the edge.
void GfxUploadBlocks(PacketWriter& packet, host::EeAddress source, BitBltBuf buffer, TrxPos position, TrxReg size) {
  const int columns = (size.rrw + kBlockSide - 1) / kBlockSide, rows = (size.rrh + kBlockSide - 1) / kBlockSide;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      TrxPos block = position;
      block.dsax += column * kBlockSide;
      block.dsay += row * kBlockSide;
      packet.OpenGif(GifTag::Writes())
          .Set(Reg::BitBltBuf, buffer)
          .Set(Reg::TrxPos, block)
          .Set(Reg::TrxReg, TrxReg{kBlockSide, kBlockSide})
          .Set(Reg::TrxDir, TrxDir{TransferDirection::Upload})
          .CloseGif(false);
      packet.Add(GifTag::Image(static_cast<int>(kBlockQuadwords), true).Encode());
      GfxDmaTag(packet, true);
      packet.Ref(source, static_cast<int>(kBlockQuadwords));
      Gfx().tag = packet.Size();
      packet.Add(Quadword{});
      source = source + kBlockQuadwords * kQuadwordSize;
    }
  }
}

// The channel takes the whole chain before SendChain returns, so the packet may be freed at once and there is no
// transfer left to wait for afterwards, from an interrupt or not.
void GfxUploadNow(host::EeAddress source, size_t quadwords, BitBltBuf buffer, TrxPos position, TrxReg size) {
  GfxState& state = Gfx();
  while (state.busy) host::Idle();
  // GfxDmaTag works on the shared tag position, so that of a ring packet still being written is
  // kept and put back at the end.
  const size_t savedTag = state.tag;
  host::EeBuffer area((4 + quadwords / kMaxImageChunk * 2 + 8) * kQuadwordSize);
  PacketWriter packet(QuadwordsAt(area.Start(), area.Size() / kQuadwordSize));
  state.tag = 0;
  packet.Add(Quadword{});
  GfxUploadImage(packet, source, quadwords, buffer, position, size);
  GfxDmaTag(packet, false);
  SendChain(Channel::Gif, area.Start());
  state.tag = savedTag;
}

// The scissor's edges are inclusive, so a width of 640 from 0 ends at 639. The six words are three
// quadwords: DMA tag, GIF tag and one register write. The next flip sets the scissor back to the
// whole draw buffer.
void GfxSetScissor(int x, int y, int width, int height) {
  PacketWriter packet = GfxAlloc(6);
  packet.OpenGif(GifTag::Writes())
      .Set(Reg::Scissor_1, Scissor{.x0 = x, .x1 = x + width - 1, .y0 = y, .y1 = y + height - 1})
      .CloseGif(true);
  GfxCommit(packet);
}

void GfxResetScissor() { GfxSetScissor(0, 0, kScreenWidth, kScreenHeight); }

// Expects an idle channel and an empty ring, which OnVBlank checks, because it starts its chain
// without waiting.
void GfxFlip() {
  GfxState& state = Gfx();
  const GfxConfig& config = state.config;
  state.frameReady = false;
  state.busy = true;
  state.flipPacket = true;
  // In copy mode the index stays 0, so the same buffer is shown and the same one drawn into in
  // every frame.
  if (!config.copyMode) state.displayIndex ^= 1;
  PutDisplay(state.display[state.displayIndex]);

  const int index = state.displayIndex;
  const Frame frame{.fbp = static_cast<int>(config.drawAddress[index] / kPageWords),
                    .fbw = config.drawWidth / 64,
                    .psm = PsmOf(config.drawFormat)};
  // The low four bits turn the character '2' into 2. Depth writes are masked, so the clear below
  // leaves the depth buffer as it is.
  const Zbuf zbuf{.zbp = static_cast<int>(config.depthAddress / kPageWords),
                  .psm = static_cast<Psm>(config.depthFormat & 0xF),
                  .zmsk = true};
  const Scissor scissor{.x1 = config.drawWidth - 1, .y1 = config.drawHeight - 1};
  // Puts primitive coordinate 2048 at the buffer's centre: 640 x 448 gives offsets of 1728 and
  // 1824 pixels.
  const XyOffset offset{(2048 - config.drawWidth / 2) * kSubpixels, (2048 - config.drawHeight / 2) * kSubpixels};
  state.drawFrame = frame;
  state.drawZbuf = zbuf;
  state.drawScissor = scissor;
  state.drawOffset = offset;

  PacketWriter packet(QuadwordsAt(state.flipArea.Start(), state.flipArea.Size() / kQuadwordSize));
  packet.OpenDma(DmaTagId::End);
  // Zero offsets let the copy and clear sprites use plain pixel positions. The drawing offset and
  // test replace them at the end of the packet.
  packet.OpenGif(GifTag::Writes())
      .Set(Reg::Dimx, DitherMatrix())
      .Set(Reg::ScanMsk, 0)
      .Set(Reg::PrModeCont, 1)
      .Set(Reg::ColClamp, 1)
      .Set(Reg::XyOffset_1, 0)
      .Set(Reg::XyOffset_2, 0)
      .Set(Reg::Test_1, kFlipTest)
      .Set(Reg::Test_2, kFlipTest);
  if (config.copyMode) CopyToDisplay(packet, config, zbuf);
  // Aims both contexts at the new drawing buffer again after a copy and turns dithering off before
  // the clear.
  packet.Set(Reg::Frame_1, frame)
      .Set(Reg::Frame_2, frame)
      .Set(Reg::Zbuf_1, zbuf)
      .Set(Reg::Zbuf_2, zbuf)
      .Set(Reg::Scissor_1, scissor)
      .Set(Reg::Scissor_2, scissor)
      .Set(Reg::Dthe, 0)
      .Set(Reg::Prim, Prim{PrimType::Sprite})
      .Set(Reg::Rgbaq, Rgbaq{});
  for (int x = config.drawWidth; x > 0; x -= kClearStrip) {
    packet.Set(Reg::Xyz2, Xyz{(x - kClearStrip) * kSubpixels, 0})
        .Set(Reg::Xyz2, Xyz{x * kSubpixels, config.drawHeight * kSubpixels});
  }
  packet.Set(Reg::XyOffset_1, offset)
      .Set(Reg::XyOffset_2, offset)
      .Set(Reg::Test_1, config.drawTest)
      .Set(Reg::Test_2, config.drawTest)
      // The flip packet ends its GIF packet too: left open, it would hold the path from the ring's next packet.
      .CloseGif(true)
      .CloseDma();
  // The time from the last flip to the last chain's end, so it must be taken before flipTime is
  // overwritten. The 16-bit cast survives a wrap of the timer: from 65000 to 500 gives 1036.
  state.gpuTime = static_cast<uint16_t>(state.dmaEndTime - state.flipTime);
  state.flipTime = host::HardwareTimerCount(1);
  SendChain(Channel::Gif, state.flipArea.Start());
}

void GfxShowTiming() {
  constexpr int kLeft = 20, kTop = 20, kWidth = 600;
  for (const int x : {0, kWidth / 2, kWidth}) {
    GfxTriangle(kLeft + x - 1, kTop, kLeft + x + 2, kTop, kLeft + x, kTop + 7, 192, 192, 192, 255);
  }
  // 64-bit arithmetic is needed, as the product can pass 9 billion. A count of 263 gives 299
  // pixels, next to the middle mark. The bar is not limited to kWidth.
  const int bar = static_cast<int>(int64_t{Gfx().gpuTime} * kWidth * 249 / 2 / 65536);
  // Rows 13 to 18 below the top of the marks.
  GfxRect(kLeft, kTop + 13, bar, 6, 0, 0, 255, 255);
}

}  // namespace konfigo
