// The cutscene player: the calling thread reads the file and splits it into the stream buffers, a decode thread
// decodes pictures into the two slots, and the vertical blank shows them. Display and sound start together once both
// slots hold a picture and the sound side is preloaded, or once nothing more can come in.

#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "host/gfx/Dma.h"
#include "host/gfx/Graphics.h"
#include "host/input/Pad.h"
#include "host/kernel/Interrupts.h"
#include "host/kernel/System.h"
#include "host/kernel/Thread.h"
#include "host/movie/PictureDecoder.h"
#include "host/sound/RemoteSound.h"
#include "vorn/core/Console.h"
#include "vorn/media/Cutscene.h"
#include "vorn/media/CutsceneBuffers.h"
#include "vorn/media/CutsceneDecoder.h"
#include "vorn/media/CutsceneFile.h"
#include "vorn/media/CutscenePictures.h"

namespace {

using host::movie::PictureDecoder;
using host::movie::StreamPacket;

using DecoderState = CutsceneDecoderState;

constexpr uint32_t kReadBlock = 0x10000;
/// Below this, what is left of the file holds no packet.
constexpr int64_t kLeftOver = 5;
/// Buttons act only once this many pictures have been decoded.
constexpr int kSkippablePictures = 11;
/// The frame that the screen is cleared over.
constexpr int kScreenWidth = 640, kScreenHeight = 480;
constexpr uint16_t kSkipButtons = host::pad::kCross | host::pad::kStart;
constexpr int kOpenAttempts = 10;
/// Passes of the read loop in which the splitter found no room, after which only showing pictures can make room.
constexpr int kStalledPasses = 200;

/// Completed presses: a button counts once it has been seen released, then pressed, then released again.
class SkipButtons {
 public:
  /// The buttons whose press has just been completed.
  uint16_t Update(uint16_t held) {
    const uint16_t completed = mPressed & ~held;
    mPressed = (mPressed | (held & mArmed)) & held;
    mArmed |= ~held;
    return completed;
  }

 private:
  uint16_t mArmed = 0;
  uint16_t mPressed = 0;
};

struct Player {
  bool withAudio = false;
  CutsceneReadRing readRing;
  CutsceneDecoder decoder;
  std::unique_ptr<CutsceneAudioStream> audio;
  CutscenePictureQueue queue;
  CutsceneDisplay display;
  CutsceneFile file;
  bool packetsBuilt = false;
  SkipButtons buttons;
  host::Thread idleThread, decodeThread;
};

// ---- Stream callbacks

bool TakeVideo(Player& player, const StreamPacket& packet) {
  const size_t size = packet.data.Size();
  if (size == 0) return true;
  CutsceneVideoRing& ring = player.decoder.VideoRing();
  if (ring.BeginPut().CopyIn(packet.data) == 0) return false;
  const auto length = static_cast<uint32_t>(size);
  if (!ring.PutStamp({packet.stamps.pts, packet.stamps.dts, ring.WriteOffset(), length})) {
    CutsceneError("pts buffer overflow\n");
  }
  ring.EndPut(length);
  return true;
}

/// A packet too short for its prefix carries nothing, and is dropped.
bool TakeSound(Player& player, const StreamPacket& packet) {
  if (packet.data.Size() <= host::movie::kPcmPrefixBytes) return true;
  const host::movie::RingView data = packet.data.Sub(host::movie::kPcmPrefixBytes);
  if (player.audio->BeginPut().CopyIn(data) == 0) return false;
  player.audio->EndPut(static_cast<uint32_t>(data.Size()));
  return true;
}

// ---- Decoding

/// A picture that failed is shown as its slot holds it; until some picture has given the packets their size, none
/// can be shown and the pictures are passed over. Either way the cutscene goes on.
int Decode(Player& player) {
  PictureDecoder& library = player.decoder.Library();
  bool sizeRefused = false;
  for (;;) {
    if (library.IsEnd()) break;
    if (player.decoder.State() == DecoderState::SkipRequested) {
      ConsolePrintf("decode thread: aborted\n");
      library.Reset();
      return -1;
    }
    host::ByteSpan picture;
    while ((picture = player.queue.GetFree()).empty()) host::Idle();
    if (!library.GetPicture(picture, PictureDecoder::Format::Rgba)) {
      if (library.IsEnd()) break;
      CutsceneError("razMpegGetPicture() decode error");
    }
    if (!player.packetsBuilt && library.Width() > 0 && !sizeRefused) {
      player.packetsBuilt = player.queue.BuildPackets(library.Width(), library.Height());
      sizeRefused = !player.packetsBuilt;
      if (sizeRefused) CutsceneError("the cutscene's pictures are larger than 720 x 480");
    }
    if (player.packetsBuilt) player.queue.Commit();
    host::Yield();
  }
  library.Reset();
  return 1;
}

void CutsceneDecodeThread(Player& player) {
  player.decoder.VideoRing().Reset();
  player.queue.Reset();
  Decode(player);
  while (player.queue.Count() != 0) host::Idle();
  player.decoder.SetState(DecoderState::Finished);
}

// ---- The run

void ReadButtons(Player& player) {
  const std::optional<host::pad::Report> report = host::pad::Read({0, 0});
  const uint16_t held = report ? report->Buttons() : 0;
  const uint16_t completed = player.buttons.Update(held);
  if (!(completed & kSkipButtons) || player.decoder.Library().FrameCount() + 1 < kSkippablePictures) return;
  if (player.decoder.State() == DecoderState::Playing) player.decoder.RequestSkip();
}

void StartShowing(Player& player, bool& started) {
  player.display.StartDisplay();
  if (player.withAudio) player.audio->Start();
  started = true;
}

void ReadLoop(Player& player) {
  int64_t left = player.file.Size(), unread = player.file.Size();
  bool started = false;
  int stalled = 0;
  do {
    ReadButtons(player);

    if (unread > 0 && player.readRing.Room() >= kReadBlock) {
      const host::ByteSpan free = player.readRing.BeginPut();
      const uint32_t read = player.file.Read(free.data(), std::min<uint32_t>(kReadBlock, free.size()));
      if (read == 0) {
        CutsceneError("the cutscene file cannot be read to its end");
        unread = 0;
      }
      unread -= read;
      player.readRing.EndPut(read);
    }
    host::Yield();

    if (player.readRing.Count() > 0) {
      const size_t consumed = player.decoder.Splitter().Split(player.readRing.BeginGet());
      player.readRing.EndGet(static_cast<uint32_t>(consumed));
      left -= static_cast<int64_t>(consumed);
      stalled = consumed == 0 && player.decoder.Splitter().Refused() ? stalled + 1 : 0;
      // A packet that the file cuts short is never consumed.
      if (consumed == 0 && !player.decoder.Splitter().Refused() && unread <= 0) left = 0;
    } else if (unread <= 0) {
      left = 0;
    }
    if (player.withAudio) player.audio->Service();

    const bool ready = player.queue.IsFull() && (!player.withAudio || player.audio->IsPreloaded());
    if (!started && (ready || stalled >= kStalledPasses)) StartShowing(player, started);
  } while (left >= kLeftOver && player.decoder.State() != DecoderState::Finished);

  // A cutscene with too few pictures, or too little sound, to fill the buffers starts now.
  if (!started) StartShowing(player, started);
  while (player.decoder.State() != DecoderState::Finished && !player.decoder.WriteEndCode()) host::Yield();
  while (player.decoder.State() != DecoderState::Finished &&
         !(player.decoder.IsDrained() && player.queue.Count() == 0)) {
    host::Yield();
  }
  player.display.EndDisplay();
  if (player.withAudio) player.audio->Stop();
}

/// The memory of the whole run, taken before anything of the machine is touched; false when it is short.
bool Allocate(Player& player) {
  return player.decoder.Create(kCutsceneVideoUnits, kCutsceneStamps) && player.queue.Create();
}

/// Everything but the memory, the file and the handlers. The audio stream is made with sound off as well; only its
/// packets and its playing need the sound.
void Prepare(Player& player, bool withAudio) {
  host::gfx::SetDmaControl(host::gfx::DmaControl() | host::gfx::kDmaEnable | host::gfx::kDmaReleaseCycles);
  host::gfx::ClearDmaStatus(1u << static_cast<int>(host::gfx::Channel::Gif));
  player.readRing.Reset();
  host::remote_sound::Init();
  player.audio = CreateCutsceneAudio();
  player.withAudio = withAudio && player.audio != nullptr;

  player.decoder.AddStream(host::movie::StreamType::Video, 0,
                           [&player](const StreamPacket& packet) { return TakeVideo(player, packet); });
  if (player.withAudio) {
    player.decoder.AddStream(host::movie::StreamType::Pcm, 0,
                             [&player](const StreamPacket& packet) { return TakeSound(player, packet); });
  }
  const int priority = host::CurrentPriority();
  player.idleThread = host::Thread(host::Processor::Ee, "CutsceneIdle", priority, [] {
    for (;;) host::Idle();
  });
  player.decodeThread =
      host::Thread(host::Processor::Ee, "CutsceneDecode", priority, [&player] { CutsceneDecodeThread(player); });
}

bool OpenFile(Player& player, const char* name) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    if (player.file.Open(name)) return true;
    ConsolePrintf("Can't Open file %s\n", name);
    host::WaitVBlank();
  }
  CutsceneError("the cutscene is skipped");
  return false;
}

void TearDown(Player& player) {
  player.display.ClearScreen(0, 0, 0, kScreenWidth, kScreenHeight);
  player.decodeThread.Terminate();
  player.idleThread.Terminate();
  player.decoder.gifHandler.Remove();
  player.decoder.vblankHandler.Remove();
  player.decoder.Delete();
  player.audio.reset();
  player.file.Close();
}

}  // namespace

void PlayCutscene(const char* name, bool withAudio) {
  if (std::strchr(name, ':') && !CutsceneFileExists(name)) return;
  auto player = std::make_unique<Player>();
  if (!Allocate(*player)) {
    player->decoder.Delete();
    return;
  }
  host::gfx::ResetGraphics();
  player->display.ClearScreen(0, 0, 0, kScreenWidth, kScreenHeight);
  Prepare(*player, withAudio);
  if (OpenFile(*player, name)) {
    Player& shown = *player;
    player->decoder.vblankHandler =
        host::InterruptHandler(host::Interrupt::VBlankStart, [&shown] { shown.display.VBlankHandler(shown.queue); });
    player->decoder.gifHandler =
        host::InterruptHandler(host::Interrupt::DmaGif, [&shown] { shown.display.GifDmaHandler(shown.queue); });
    ReadLoop(*player);
  }
  TearDown(*player);
}
