/*
 * Draws and times the fades between screens, and copies video memory out for debugging. FadeStart
 * packs its arguments into a record and adds FadeProc with it; the proc then works out the alpha
 * from the clock on each step, draws the rectangle with it, and runs the callback as it exits. The
 * dump functions share one routine that calls GsReadback for each row and writes the result to a
 * file. GsReadback builds its transfer in the scratchpad, so whatever was in the first seven
 * quadwords there is lost.
 */
#include "kioska/app/Fade.h"

#include "host/base/ByteWriter.h"
#include "host/disc/FileService.h"
#include "host/gfx/Dma.h"
#include "host/gfx/Graphics.h"
#include "host/gfx/Packet.h"
#include "host/kernel/Clock.h"
#include "host/kernel/System.h"
#include "kioska/gfx/Gs.h"

namespace kioska {
namespace {

constexpr uint64_t kBlendAlpha = 0x44;
constexpr uint64_t kDepthAlwaysPasses = 0x3100C;
constexpr uint32_t kFadeDepth = 0xFFFF'FFF0;
constexpr int kMaxReadbackQuadwords = 0x7FFF;
constexpr int kMaskPath3 = 0x8000;

// Bits per pixel, used to size a read-back; a format not listed counts as 4.
int BitsOf(int format) {
  switch (format) {
    case 0:
      return 32;
    case 1:
      return 24;
    case 2:
      return 16;
    case 0x13:
      return 8;
    default:
      return 4;
  }
}

void Dump(std::string_view path, int height, bool interlaced) {
  constexpr int kWidth = 640;
  host::Printf("saving vram to %.*s...\n", static_cast<int>(path.size()), path.data());
  // One row is 2560 bytes, or 160 quadwords. A whole frame of 640 by 448 would be 71680, far over
  // the limit of one read-back, so the picture is read row by row.
  host::Bytes line(kWidth * 4);
  const int file = host::file::Open(path, host::file::kWrite | host::file::kCreate | host::file::kTruncate);
  host::ByteWriter header;
  // The 18 bytes of a TGA header: type 2 is uncompressed true colour, and the last byte gives 8
  // alpha bits with the origin at the bottom left. That is why the rows below go from the last to
  // the first.
  header.U8(0).U8(0).U8(2).Fill(5).U16(0).U16(0).U16(kWidth).U16(static_cast<uint16_t>(height)).U8(32).U8(8);
  host::file::Write(file, header.View());
  for (int row = height - 1; row >= 0; --row) {
    const int y = interlaced ? row / 2 + (row % 2 ? 256 : 0) : row;
    GsReadback(line, 0, 0, interlaced ? 40 : 0, y, kWidth, 1, interlaced ? 768 : 640);
    for (int x = 0; x < kWidth; ++x) {
      // Video memory holds red first, TGA blue first.
      std::swap(line[4 * x], line[4 * x + 2]);
      line[4 * x + 3] = static_cast<uint8_t>(line[4 * x + 3] << 1);
    }
    host::file::Write(file, line);
  }
  // The length is given because a view made from the bare literal would stop before the NUL.
  constexpr std::string_view kFooter("TRUEVISION-XFILE.\0", 18);
  host::file::Write(file, host::AsBytes(kFooter));
  host::file::Close(file);
  if (!interlaced) GsSync();
  host::Print("vram dump complete.\n");
}

}  // namespace

// A straight ramp, held at its ends: from 0 to 128 over 0.5 seconds, the alpha after 0.125 seconds
// is 32. A duration of zero or less gives the end value and avoids the division.
uint8_t FadeAlphaAt(const FadeRecord& fade, float now) {
  if (fade.duration <= 0) return fade.toAlpha;
  const float t = std::clamp((now - fade.start) / fade.duration, 0.0f, 1.0f);
  return static_cast<uint8_t>(fade.fromAlpha + (fade.toAlpha - fade.fromAlpha) * t);
}

int FadeProc(ProcState*, Proc* slot, int message) {
  if (!slot) return 0;
  FadeRecord& fade = slot->Data<FadeRecord>();
  switch (message) {
    case kProcEnter:
      // Restarts the clock, so time spent waiting in a queued state does not use up the fade.
      fade.start = GetTimeSec();
      fade.alpha = fade.fromAlpha;
      return 0;
    case kProcDraw:
      GsSetBlend(kBlendAlpha, 0, 0, 0);
      GsSetRegister(host::gfx::Reg::Test_1, kDepthAlwaysPasses);
      GsDrawRect(0, 0, GsScreenWidth(), GsScreenHeight(), kFadeDepth, fade.red, fade.green, fade.blue, fade.alpha);
      return 0;
    case kProcStep: {
      const float now = GetTimeSec();
      // At exactly the end time the fade still runs and takes its final alpha; a later step ends
      // it.
      if (fade.start + fade.duration < now) return fade.endsState ? kProcEndState : kProcDone;
      fade.alpha = FadeAlphaAt(fade, now);
      return kProcContinue;
    }
    case kProcExit:
      ProcCallBack(fade.callback, fade.callbackMessage);
      return 0;
    case kProcDescribe:
      host::Printf("Fade: color = %d, %d, %d; alpha ramp: %d to %d in %f seconds\n", fade.red, fade.green, fade.blue,
                   fade.fromAlpha, fade.toAlpha, fade.duration);
      return kProcDescribed;
    default:
      return 0;
  }
}

Proc* FadeStart(int red, int green, int blue, int from, int to, bool endsState, ProcFn callback, int message,
                ProcState* state, float duration) {
  // Colours and alphas are narrowed to a byte, so they must lie between 0 and 255; 256 would
  // become 0.
  FadeRecord fade{.duration = duration,
                  .red = static_cast<uint8_t>(red),
                  .green = static_cast<uint8_t>(green),
                  .blue = static_cast<uint8_t>(blue),
                  .alpha = static_cast<uint8_t>(from),
                  .fromAlpha = static_cast<uint8_t>(from),
                  .toAlpha = static_cast<uint8_t>(to),
                  .endsState = endsState,
                  .callback = callback,
                  .callbackMessage = message};
  fade.start = GetTimeSec();
  // The record goes in with the proc, so that an enter sent at once already finds it.
  return ProcAdd(FadeProc, fade, state);
}

void GsReadback(host::ByteSpan destination, int block, int format, int x, int y, int width, int height,
                int bufferWidthPixels) {
  // Worked out in 64 bits so that a huge rectangle reaches the check without overflowing. The
  // division rounds down: a tail of less than 16 bytes is not counted.
  const int64_t quadwords = int64_t{width} * height * BitsOf(format) / 128;
  if (quadwords > kMaxReadbackQuadwords) {
    host::Printf("ERROR: Texture QWC is greater then GIFTAG_NLOOP! line:(%d), file:(%s)\n", 74, "dump");
    host::Halt("A video-memory read-back is larger than one transfer.");
  }
  namespace gfx = host::gfx;
  using gfx::Reg;
  const gfx::Psm psm = static_cast<gfx::Psm>(format);
  const auto packet = gfx::QuadwordsAt(host::kScratchpad, 7);
  // Holds back PATH3 and waits for running transfers to finish, so no other image data mixes with
  // this one. The six quadwords that follow are the tag and five register writes.
  packet[0] = gfx::Quadword{{gfx::vif::kNop, gfx::vif::Code(gfx::vif::Command::MskPath3, kMaskPath3), gfx::vif::kFlushA,
                             gfx::vif::Direct(6)}};
  // The write to TRXDIR starts the transfer, so the registers that describe it come before. The
  // buffer width counts in units of 64 pixels: 768 gives 12.
  gfx::PacketWriter(packet.subspan(1))
      .OpenGif(gfx::GifTag::Writes())
      .Set(Reg::BitBltBuf, gfx::BitBltBuf{.sbp = block, .sbw = std::max(bufferWidthPixels / 64, 1), .spsm = psm})
      .Set(Reg::TrxPos, gfx::TrxPos{.ssax = x, .ssay = y})
      .Set(Reg::TrxReg, gfx::TrxReg{.rrw = width, .rrh = height})
      .Set(Reg::Finish, uint64_t{0})
      .Set(Reg::TrxDir, gfx::TrxDir{gfx::TransferDirection::ReadBack})
      .CloseGif();
  const bool finishInterrupt = gfx::FinishInterruptEnabled();
  // The event is polled below, so its interrupt is off meanwhile, and an old event is cleared lest
  // it end the wait early. The earlier setting is put back afterwards.
  gfx::EnableFinishInterrupt(false);
  gfx::ClearFinishEvent();
  gfx::SendNormal(gfx::Channel::Vif1, host::kScratchpad, 7);
  host::Print(" 5 GS registers set\n");
  while (!gfx::FinishEvent()) host::Idle();
  host::Print(" Finish event complete\n");
  // The bus turns by itself here: the read-back follows the TRXDIR write.
  host::Print(" Changed VIF1 and GS direction complete\n");
  // A short destination gets only what fits; a longer one keeps its remaining bytes.
  gfx::ReceiveImage(destination.first(std::min(destination.size(), size_t(quadwords) * 16)));
  host::Printf(" Transferred:(%d) QW from GS -> MEM complete\n", static_cast<int>(quadwords));
  gfx::EnableFinishInterrupt(finishInterrupt);
  gfx::ClearFinishEvent();
  host::Print(" Restore VIF1 and GS direction complete\n");
  // Lets PATH3 run again; without this its transfers would stay held back.
  packet[0] =
      gfx::Quadword{{gfx::vif::Code(gfx::vif::Command::MskPath3, 0), gfx::vif::kNop, gfx::vif::kNop, gfx::vif::kNop}};
  gfx::SendNormal(gfx::Channel::Vif1, host::kScratchpad, 1);
  host::Print(" Restore PATH3 direction complete\n");
}

void VramDumpInterlaced(std::string_view path) { Dump(path, 480, true); }
void VramDumpProgressive(std::string_view path) { Dump(path, 448, false); }

}  // namespace kioska
