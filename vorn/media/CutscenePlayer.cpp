// The cutscene player: the calling thread reads the file and splits it into the stream buffers, a decode thread
// decodes pictures into the two slots, and the vertical blank shows them. Display and sound start together once both
// slots hold a picture and the sound side is preloaded, or once nothing more can come in.

#include <array>
#include <cstring>
#include <memory>
#include <string>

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
#include "vorn/media/CutsceneFile.h"
#include "vorn/media/CutscenePictures.h"

namespace {

using host::movie::PictureDecoder;
using host::movie::StreamPacket;

enum class DecoderState : int { Playing = 0, SkipRequested = 1, EndWritten = 2, Finished = 3 };

constexpr uint32_t kReadBlock = 0x10000;
/// Below this, what is left of the file holds no packet.
constexpr int64_t kLeftOver = 5;
/// Buttons act only once this many pictures have been decoded.
constexpr int kSkippablePictures = 11;
constexpr uint16_t kSkipButtons = host::pad::kCross | host::pad::kStart;
constexpr int kOpenAttempts = 10;
/// Passes of the read loop in which the splitter found no room, after which only showing pictures can make room.
constexpr int kStalledPasses = 200;
constexpr std::array<uint8_t, 4> kSequenceEnd = {0, 0, 1, host::movie::kSequenceEndCode};
constexpr const char* kDamagedPicture = "the picture is damaged";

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
  std::unique_ptr<CutsceneVideoRing> videoRing;
  std::unique_ptr<CutsceneAudioStream> audio;
  CutscenePictureQueue queue;
  CutsceneDisplay display;
  CutsceneFile file;
  host::movie::Splitter splitter;
  std::unique_ptr<PictureDecoder> decoder;
  DecoderState state = DecoderState::Playing;
  bool packetsBuilt = false;
  std::string lastError;
  SkipButtons buttons;
  host::Thread idleThread, decodeThread;
  host::InterruptHandler vblankHandler, gifHandler;
};

// ---- Stream callbacks

bool TakeVideo(Player& player, const StreamPacket& packet) {
  const size_t size = packet.data.Size();
  if (size == 0) return true;
  CutsceneVideoRing& ring = *player.videoRing;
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

/// A picture that cannot be shown at all ends the cutscene.
void Abandon(Player& player, const char* why) {
  CutsceneError(why);
  if (player.state == DecoderState::Playing || player.state == DecoderState::EndWritten) {
    player.state = DecoderState::SkipRequested;
  }
}

int Decode(Player& player) {
  for (;;) {
    if (player.decoder->IsEnd()) break;
    if (player.state == DecoderState::SkipRequested) {
      ConsolePrintf("decode thread: aborted\n");
      player.decoder->Reset();
      return -1;
    }
    host::ByteSpan picture;
    while ((picture = player.queue.GetFree()).empty()) host::Idle();
    player.lastError.clear();
    if (!player.decoder->GetPicture(picture, PictureDecoder::Format::Rgba)) {
      if (player.decoder->IsEnd()) break;
      CutsceneError("razMpegGetPicture() decode error");
      if (player.lastError != kDamagedPicture) {
        Abandon(player, "the cutscene's pictures cannot be decoded");
        continue;
      }
    }
    if (!player.packetsBuilt) {
      if (!player.queue.BuildPackets(player.decoder->Width(), player.decoder->Height())) {
        Abandon(player, "the cutscene's pictures are larger than 720 x 480");
        continue;
      }
      player.packetsBuilt = true;
    }
    player.queue.Commit();
    host::Yield();
  }
  player.decoder->Reset();
  return 1;
}

void DecodeThread(Player& player) {
  player.videoRing->Reset();
  player.queue.Reset();
  Decode(player);
  while (player.queue.Count() != 0) host::Idle();
  player.state = DecoderState::Finished;
}

// ---- The run

bool WriteEndCode(Player& player) {
  if (player.videoRing->BeginPut().CopyIn({kSequenceEnd, {}}) == 0) return false;
  player.videoRing->EndPut(kSequenceEnd.size());
  player.videoRing->Flush();
  if (player.state == DecoderState::Playing) player.state = DecoderState::EndWritten;
  return true;
}

void ReadButtons(Player& player) {
  const std::optional<host::pad::Report> report = host::pad::Read({0, 0});
  const uint16_t held = report ? report->Buttons() : 0;
  const uint16_t completed = player.buttons.Update(held);
  if (!(completed & kSkipButtons) || player.decoder->FrameCount() + 1 < kSkippablePictures) return;
  if (player.state == DecoderState::Playing) player.state = DecoderState::SkipRequested;
}

void StartShowing(Player& player, bool& started) {
  player.display.Start();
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
      const size_t consumed = player.splitter.Split(player.readRing.BeginGet());
      player.readRing.EndGet(static_cast<uint32_t>(consumed));
      left -= static_cast<int64_t>(consumed);
      stalled = consumed == 0 && player.splitter.Refused() ? stalled + 1 : 0;
      // A packet that the file cuts short is never consumed.
      if (consumed == 0 && !player.splitter.Refused() && unread <= 0) left = 0;
    } else if (unread <= 0) {
      left = 0;
    }
    if (player.withAudio) player.audio->Service();

    const bool ready = player.queue.IsFull() && (!player.withAudio || player.audio->IsPreloaded());
    if (!started && (ready || stalled >= kStalledPasses)) StartShowing(player, started);
  } while (left >= kLeftOver && player.state != DecoderState::Finished);

  // A cutscene with too few pictures, or too little sound, to fill the buffers starts now.
  if (!started) StartShowing(player, started);
  while (player.state != DecoderState::Finished && !WriteEndCode(player)) host::Yield();
  while (player.state != DecoderState::Finished &&
         !(player.videoRing->PendingBytes() == 0 && player.decoder->ReferenceBuffersEmpty() &&
           player.queue.Count() == 0)) {
    host::Yield();
  }
  player.display.End();
  if (player.withAudio) player.audio->Stop();
}

/// Everything but the file and the handlers; false when memory is short.
bool Prepare(Player& player, bool withAudio) {
  player.readRing.Reset();
  player.videoRing = std::make_unique<CutsceneVideoRing>(kCutsceneVideoUnits, kCutsceneStamps, CutsceneError);
  if (!player.videoRing->Ok() || !player.queue.Create()) return false;
  player.decoder = std::make_unique<PictureDecoder>(PictureDecoder::Callbacks{
      .error =
          [&player](std::string_view message) {
            player.lastError = message;
            ConsolePrintf("%.*s\n", static_cast<int>(message.size()), message.data());
          },
      .noData =
          [&player] {
            host::Yield();
            player.videoRing->AddDma();
          },
      .timeStamp = [&player] { return player.videoRing->GetStamp(); },
  });
  host::remote_sound::Init();
  if (withAudio) player.audio = CreateCutsceneAudio();
  player.withAudio = player.audio != nullptr;

  player.splitter.AddStream(host::movie::StreamType::Video, 0,
                            [&player](const StreamPacket& packet) { return TakeVideo(player, packet); });
  if (player.withAudio) {
    player.splitter.AddStream(host::movie::StreamType::Pcm, 0,
                              [&player](const StreamPacket& packet) { return TakeSound(player, packet); });
  }
  const int priority = host::CurrentPriority();
  player.idleThread = host::Thread(host::Processor::Ee, "CutsceneIdle", priority, [] {
    for (;;) host::Idle();
  });
  player.decodeThread =
      host::Thread(host::Processor::Ee, "CutsceneDecode", priority, [&player] { DecodeThread(player); });
  return true;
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
  player.display.Clear(0, 0, 0);
  player.decodeThread.Terminate();
  player.idleThread.Terminate();
  player.gifHandler.Remove();
  player.vblankHandler.Remove();
  player.decoder.reset();
  player.file.Close();
}

}  // namespace

void PlayCutscene(const char* name, bool withAudio) {
  if (std::strchr(name, ':') && !CutsceneFileExists(name)) return;
  auto player = std::make_unique<Player>();
  host::gfx::ResetGraphics();
  player->display.Clear(0, 0, 0);
  if (!Prepare(*player, withAudio)) {
    CutsceneError("no memory for the cutscene");
    TearDown(*player);
    return;
  }
  if (OpenFile(*player, name)) {
    Player& shown = *player;
    player->vblankHandler =
        host::InterruptHandler(host::Interrupt::VBlankStart, [&shown] { shown.display.OnVBlank(shown.queue); });
    player->gifHandler =
        host::InterruptHandler(host::Interrupt::DmaGif, [&shown] { shown.display.OnGifDone(shown.queue); });
    ReadLoop(*player);
  }
  TearDown(*player);
}
