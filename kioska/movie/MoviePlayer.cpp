// The movie player: the calling thread reads the file and splits it, a decode thread decodes pictures into five slots,
// and the vertical blank shows them, each picture over two fields. Display and sound start together once five
// pictures wait and the sound side is primed, or once the input has ended.

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "host/base/Format.h"
#include "host/gfx/Dma.h"
#include "host/gfx/Graphics.h"
#include "host/kernel/Interrupts.h"
#include "host/kernel/System.h"
#include "host/kernel/Thread.h"
#include "host/movie/IpuInputRing.h"
#include "host/movie/PictureDecoder.h"
#include "host/movie/StreamRings.h"
#include "host/sound/RemoteSound.h"
#include "kioska/app/Fade.h"
#include "kioska/app/Pad.h"
#include "kioska/app/Proc.h"
#include "kioska/gfx/Gs.h"
#include "kioska/movie/AudioOut.h"
#include "kioska/movie/FrameUpload.h"
#include "kioska/movie/Movie.h"
#include "kioska/movie/StreamInput.h"
#include "kioska/vu/Vu1Stream.h"

namespace kioska {
namespace {

using host::movie::IpuInputRing;
using host::movie::PictureDecoder;
using DemuxRing = host::movie::ReadRing;
using host::movie::StreamPacket;

constexpr int kSlots = 5;
constexpr int kPriority = 16;
constexpr uint32_t kIpuUnits = 256;
constexpr uint32_t kTimeStamps = 512;
constexpr uint32_t kReadSize = 65536;
constexpr int kFieldWidth = 720, kFieldHeight = 240;
constexpr uint32_t kClearColour = 0x80000000;
/// Buttons act only from this picture on, so that a movie is seen for a moment before it can be skipped.
constexpr int kSkippablePicture = 11;
/// How often an open is tried before the movie is given up.
constexpr int kOpenAttempts = 10;
constexpr int kVSyncsAfterClose = 4;
/// Rounds that closing waits for the idle thread to end, which takes one.
constexpr int kIdleEndWaits = 100;
/// Passes of the main loop in which the splitter found no room before the display starts regardless.
constexpr int kStalledPasses = 200;
/// The sound is always decoded and played.
constexpr bool kAudioSwitch = true;
constexpr std::array<uint8_t, 4> kSequenceEnd = {0, 0, 1, host::movie::kSequenceEndCode};

enum class DecoderState : int { Running = 0, StopRequested = 1, InputEnded = 2, Finished = 3 };
enum class EntryState : int { Shown = 0, FirstField = 1, Decoded = 2 };

struct PictureEntry {
  EntryState state = EntryState::Shown;
  host::EeBuffer packet;
};

/// Pictures waiting to be shown. The decode thread adds with interrupts held; the GS interrupt releases.
struct PictureQueue {
  host::EeBuffer pictures{kSlots * kSlotBytes};
  std::array<PictureEntry, kSlots> entries;
  int write = 0;
  int count = 0;

  PictureEntry& Oldest() { return entries[(write - count + kSlots) % kSlots]; }
  host::EeAddress Slot(int index) const { return pictures.Start() + static_cast<uint32_t>(index) * kSlotBytes; }
};

/// Shared with the interrupt handlers.
struct DisplayVariables {
  bool running = false;
  int64_t blanks = 0;
  bool releasePending = false;
  int field = 0;
  int underflows = 0;
  int64_t released = 0;  ///< pictures shown and given back
};

struct MovieDecoder {
  MovieDisplay display;
  PictureQueue queue;
  DisplayVariables shown;
  FieldMode fieldMode = FieldMode::Progressive;
  DecoderState state = DecoderState::Running;
  bool packetsBuilt = false;
  std::string lastError;  ///< the decoder's last complaint

  std::unique_ptr<IpuInputRing> ring;
  std::unique_ptr<PictureDecoder> decoder;
  std::unique_ptr<ConversionChains> chains;
  MicrocodeTable microcode{};
  std::unique_ptr<AudioOut> audio;
  DemuxRing demux;
  StrFile file;
  host::movie::Splitter splitter;

  host::Thread idleThread, decodeThread;
  /// Tells the idle thread to end.
  std::atomic<bool> closing = false;
  host::InterruptHandler gsHandler;
  DisplayState savedDisplay = DisplayState::None;
};

MovieDecoder* gPlayer = nullptr;
int gDumpCounter = 0;
std::string gDumpPrefix;  ///< empty: none
/// The decoder's complaint about a picture that a slot cannot hold.
constexpr std::string_view kTooLarge = "the picture is too large for its buffer";

/// Copies all of `from` across the two free pieces, or nothing when it does not fit; the bytes copied.
size_t CopyWrapped(const host::movie::RingPieces& to, const host::movie::RingView& from) { return to.CopyIn(from); }

void Report(std::string_view message) {
  host::Printf("[ Error ] %.*s\n", static_cast<int>(message.size()), message.data());
}

// ---- Display pacing

void MovieDisplayStart(MovieDecoder& player, int field) {
  while (host::WaitVBlank() == field) {
  }
  player.shown.underflows = 0;
  player.shown.running = true;
  player.shown.blanks = 0;
}

enum class Drain { Queued, All };

/// Lets the pictures queued now, or all, be shown first. (For a pause only those queued now: the decoder goes on
/// filling the slots meanwhile, so waiting for an empty queue would show all that is buffered before it took effect.)
void MovieDisplayStop(MovieDecoder& player, Drain drain) {
  const int64_t shown = player.shown.released + player.queue.count;
  while (player.shown.running && player.queue.count != 0 && (drain == Drain::All || player.shown.released < shown)) {
    host::Idle();
  }
  player.shown.running = false;
  player.shown.underflows = 0;
}

void MovieGsHandler(MovieDecoder& player) {
  host::gfx::ClearFinishEvent();
  if (player.shown.releasePending) {
    if (player.queue.count >= 1) --player.queue.count;
    ++player.shown.released;
    player.shown.releasePending = false;
  }
}

void VBlankStep(MovieDecoder& player) {
  player.shown.field = host::CurrentField();
  if (!player.shown.running) return;
  ++player.shown.blanks;
  if (player.queue.count == 0) {
    ++player.shown.underflows;
    return;
  }
  PictureEntry& entry = player.queue.Oldest();
  if (player.shown.field == 1 && entry.state == EntryState::Decoded) {
    MovieSetField(player.display, 1);
    MovieSelectMicrocode(*player.chains, player.microcode, player.fieldMode, 0, 0, 0);
    MovieKick(entry.packet.Start());
    entry.state = EntryState::FirstField;
  } else if (player.shown.field == 0 && entry.state == EntryState::FirstField) {
    MovieSetField(player.display, 0);
    MovieSelectMicrocode(*player.chains, player.microcode, player.fieldMode, 1, 0,
                         512 * ((player.display.height + 31) / 32));
    MovieKick(entry.packet.Start());
    entry.state = EntryState::Shown;
    player.shown.releasePending = true;
  }
}

// ---- Stream callbacks

// A packet without bytes is taken at once: refused, it would be offered again on every pass and stop the splitter.
bool TakeVideo(MovieDecoder& player, const StreamPacket& packet) {
  if (packet.data.Size() == 0) return true;
  IpuInputRing& ring = *player.ring;
  const auto copied = static_cast<uint32_t>(CopyWrapped(ring.BeginPut(), packet.data));
  if (copied > 0 && !ring.PutStamp({packet.stamps.pts, packet.stamps.dts, ring.WriteOffset(), copied})) {
    Report("pts buffer overflow\n");
  }
  ring.EndPut(copied);
  return copied > 0;
}

bool TakeSound(MovieDecoder& player, const StreamPacket& packet) {
  const host::movie::RingView data = packet.data.Sub(host::movie::kPcmPrefixBytes);
  if (data.Size() == 0) return true;
  AudioOut& audio = *player.audio;
  const auto copied = static_cast<uint32_t>(CopyWrapped(audio.BeginPut(), data));
  audio.EndPut(copied);
  return copied > 0;
}

// ---- Decoding

FieldMode FieldModeOf(uint64_t flags) {
  if ((flags & PictureDecoder::kFrameStructure) != PictureDecoder::kFrameStructure) return FieldMode::FieldPicture;
  return flags & (PictureDecoder::kProgressiveFrame | PictureDecoder::kProgressiveFrame << 1) ? FieldMode::Progressive
                                                                                              : FieldMode::Interlaced;
}

/// Builds every slot's packet for the size of the first picture; false when it does not fit.
bool BuildPackets(MovieDecoder& player) {
  const int width = player.decoder->Width(), height = player.decoder->Height();
  for (int slot = 0; slot < kSlots; ++slot) {
    PictureEntry& entry = player.queue.entries[slot];
    const auto packet = host::gfx::QuadwordsAt(entry.packet.Start(), entry.packet.Size() / host::gfx::kQuadwordSize);
    if (BuildPicturePacket(packet, player.queue.Slot(slot), width, height, player.chains->MicrocodeSetupChain()) == 0) {
      return false;
    }
  }
  return player.packetsBuilt = true;
}

int DecodeLoop(MovieDecoder& player) {
  PictureQueue& queue = player.queue;
  for (;;) {
    if (player.decoder->IsEnd()) {
      player.decoder->Reset();
      return 1;
    }
    if (player.state == DecoderState::StopRequested) {
      host::Print("decode thread: aborted\n");
      player.decoder->Reset();
      return -1;
    }
    while (queue.count == kSlots) host::Idle();
    player.ring->AddDma();

    const host::ByteSpan slot = host::BytesAt(queue.Slot(queue.write), kSlotBytes);
    const bool decoded = player.decoder->GetPicture(slot, PictureDecoder::Format::Raw);
    if (!decoded) {
      if (player.decoder->IsEnd()) continue;
      Report("razMpegGetPicture() decode error");
      if (player.lastError == kTooLarge) {
        Report("the movie's pictures are larger than 720 x 480; stopping it");
        player.state = DecoderState::StopRequested;
        continue;
      }
      // Any other failed picture is shown all the same, as far as it was written; before the first good one there is
      // no size to show it at.
      if (!player.packetsBuilt && player.decoder->Width() == 0) continue;
    }
    player.fieldMode = FieldModeOf(player.decoder->Flags());
    if (!player.packetsBuilt && !BuildPackets(player)) {
      Report("the movie's pictures are larger than 720 x 480; stopping it");
      player.state = DecoderState::StopRequested;
      continue;
    }
    {
      host::InterruptLock lock;
      queue.entries[queue.write].state = EntryState::Decoded;
      ++queue.count;
      queue.write = (queue.write + 1) % kSlots;
    }
    host::Idle();
  }
}

void DecodeThread(MovieDecoder& player) {
  player.decoder = std::make_unique<PictureDecoder>(PictureDecoder::Callbacks{
      .error =
          [&player](std::string_view message) {
            player.lastError = message;
            host::Printf("%.*s\n", static_cast<int>(message.size()), message.data());
          },
      .noData =
          [&player] {
            host::Idle();
            player.ring->AddDma();
          },
      .timeStamp = [&player] { return player.ring->GetStamp(player.decoder->InputState()); },
      .stopDma = [&player] { player.ring->StopDma(player.decoder->InputState()); },
      .restartDma = [&player] { return player.ring->RestartDma(); },
  });
  player.ring->Reset();
  player.queue.write = player.queue.count = 0;
  DecodeLoop(player);
  while (player.queue.count != 0) host::Idle();
  player.state = DecoderState::Finished;
}

// ---- Life cycle

bool MovieOpen(MovieDecoder& player, std::string_view path) {
  host::gfx::SetDmaControl(host::gfx::DmaControl() | host::gfx::kDmaEnable | host::gfx::kDmaReleaseCycles);
  host::gfx::ClearDmaStatus(1u << static_cast<int>(host::gfx::Channel::Gif));
  player.demux.Reset();
  player.state = DecoderState::Running;
  // A channel just behind the closing tag has its consumed units taken back once it is inside a unit again.
  player.ring = std::make_unique<IpuInputRing>(kIpuUnits, kTimeStamps, Report, IpuInputRing::PastClosingTag::Nothing);
  if (!player.ring->Ok()) host::Halt("no memory for the movie's IPU input ring");
  player.chains = std::make_unique<ConversionChains>();
  MovieMicrocodeTable(*player.chains, player.microcode);

  host::remote_sound::Init();
  player.audio = MakeAudioOut();

  player.splitter.AddStream(host::movie::StreamType::Video, 0,
                            [&player](const StreamPacket& packet) { return TakeVideo(player, packet); });
  if (kAudioSwitch) {
    player.splitter.AddStream(host::movie::StreamType::Pcm, 0,
                              [&player](const StreamPacket& packet) { return TakeSound(player, packet); });
  }
  for (PictureEntry& entry : player.queue.entries) {
    entry.packet = host::EeBuffer(PicturePacketBytes());
    entry.state = EntryState::Shown;
  }
  if (!player.queue.pictures) host::Halt("no memory for the movie's pictures");
  player.queue.write = player.queue.count = 0;

  player.idleThread = host::Thread(host::Processor::Ee, "MovieIdleThread", kPriority, [&player] {
    while (!player.closing) host::Idle();
  });
  player.decodeThread =
      host::Thread(host::Processor::Ee, "MovieDecodeThread", kPriority, [&player] { DecodeThread(player); });

  bool opened = false;
  for (int attempt = 0; attempt < kOpenAttempts && !(opened = StrFileOpen(player.file, path) == 1); ++attempt) {
    host::Printf("Can't open file %.*s\n", static_cast<int>(path.size()), path.data());
    host::WaitVBlank();
  }
  if (!opened) return false;

  player.savedDisplay = GetDisplayState();
  SetDisplayState(DisplayState::Movie);
  host::gfx::ClearFinishEvent();
  player.gsHandler = host::InterruptHandler(host::Interrupt::Graphics, [&player] { MovieGsHandler(player); });
  host::gfx::EnableFinishInterrupt(true);
  return true;
}

/// Acts on the buttons' edges once enough of the movie has been seen.
void ReadButtons(MovieDecoder& player, int mode, MovieOutcome& outcome, bool& paused) {
  PadUpdate();
  if (player.decoder == nullptr || player.decoder->FrameCount() < kSkippablePicture) return;
  const auto stop = [&](MovieOutcome why) {
    outcome = why;
    if (player.state == DecoderState::Running) player.state = DecoderState::StopRequested;
  };
  const bool square = PadPressed(kPadSquare, 0);
  if (mode & kMovieSquareDumps && square) {
    stop(MovieOutcome::Square);
    VramDumpInterlaced(gDumpPrefix.empty() ? host::Format("host0:video%d.tga", gDumpCounter)
                                           : host::Format("host0:%s%d.tga", gDumpPrefix.c_str(), gDumpCounter));
    ++gDumpCounter;
  }
  if (mode & kMovieSquarePauses && square) {
    paused = !paused;
    if (paused) {
      MovieDisplayStop(player, Drain::Queued);
      if (kAudioSwitch) player.audio->Pause();
    } else {
      MovieDisplayStart(player, 1);
      if (kAudioSwitch) player.audio->Start();
    }
  }
  // A SQUARE that acted takes the pass: CROSS or TRIANGLE in the same moment do nothing.
  if (paused || (square && mode & (kMovieSquarePauses | kMovieSquareDumps))) return;
  if (PadPressed(kPadCross, 0)) {
    stop(MovieOutcome::Cross);
  } else if (mode & kMovieTriangleStops && PadPressed(kPadTriangle, 0)) {
    stop(MovieOutcome::Triangle);
  }
}

/// Writes the sequence end code and pads the last unit; false while the ring has no room for it.
bool EndInput(MovieDecoder& player) {
  IpuInputRing& ring = *player.ring;
  if (CopyWrapped(ring.BeginPut(), {kSequenceEnd, {}}) == 0) return false;
  ring.EndPut(static_cast<uint32_t>(kSequenceEnd.size()));
  ring.Flush();
  if (player.state == DecoderState::Running) player.state = DecoderState::InputEnded;
  return true;
}

MovieOutcome MovieRun(MovieDecoder& player, int mode) {
  int64_t demuxLeft = player.file.Size(), readLeft = player.file.Size();
  bool paused = false, displayStarted = false;
  int stalledPasses = 0;
  MovieOutcome outcome = MovieOutcome::Ended;
  const auto startDisplay = [&] {
    MovieDisplayStart(player, 1);
    if (kAudioSwitch) player.audio->Start();
    displayStarted = true;
  };

  for (;;) {
    if (!paused && (demuxLeft < 5 || player.state == DecoderState::Finished)) break;
    ReadButtons(player, mode, outcome, paused);

    if (readLeft > 0 && player.demux.Room() >= kReadSize) {
      const host::ByteSpan free = player.demux.BeginPut();
      const uint32_t read = StrFileRead(player.file, free.data(), std::min<uint32_t>(kReadSize, free.size()));
      if (read == 0) {
        Report("the movie file cannot be read to its end");
        readLeft = 0;
      }
      readLeft -= read;
      player.demux.EndPut(read);
    }
    host::Idle();

    if (player.demux.Count() > 0) {
      const size_t consumed = player.splitter.Split(player.demux.BeginGet());
      demuxLeft -= static_cast<int64_t>(consumed);
      player.demux.EndGet(static_cast<uint32_t>(consumed));
      stalledPasses = consumed == 0 && player.splitter.Refused() ? stalledPasses + 1 : 0;
      if (consumed == 0 && !player.splitter.Refused() && readLeft <= 0) {
        Report("the movie ends inside a packet");
        demuxLeft = 0;
      }
    }
    if (kAudioSwitch) AudioOutPump(*player.audio);

    // Once the buffers are full and stay so, only showing and playing can make room.
    const bool ready =
        player.queue.count == kSlots && (!kAudioSwitch || (!player.audio->Ok() || player.audio->IsPreloaded()));
    if (!displayStarted && (ready || stalledPasses >= kStalledPasses)) startDisplay();
  }
  // Movies with fewer pictures than slots, or without sound, start here.
  if (!displayStarted) startDisplay();

  while (player.state != DecoderState::Finished && !EndInput(player)) host::Idle();
  while (player.state != DecoderState::Finished &&
         !(player.ring->PendingBytes() == 0 && player.decoder && player.decoder->ReferenceBuffersEmpty())) {
    host::Idle();
  }
  MovieDisplayStop(player, Drain::All);
  if (kAudioSwitch) player.audio->Stop();
  return outcome;
}

void MovieClose(MovieDecoder& player, bool opened) {
  player.decodeThread.Terminate();
  // The idle thread ends of its own accord, so that nothing of it is left behind; it is stopped only should it fail to.
  player.closing = true;
  for (int wait = 0; wait < kIdleEndWaits && player.idleThread.Alive(); ++wait) host::Idle();
  player.idleThread.Terminate();
  host::gfx::EnableFinishInterrupt(false);
  player.gsHandler.Remove();

  host::gfx::ResetGraphics();
  host::gfx::PutDisplay(GsRecord().display[GsFrontIndex()]);
  GsClearVram(0, 0, 0, 0);
  if (opened) SetDisplayState(player.savedDisplay);
  for (int i = 0; i < kVSyncsAfterClose; ++i) host::WaitVBlank();

  player.ring.reset();
  player.decoder.reset();
  player.audio.reset();
  StrFileClose(player.file);
}

}  // namespace

MovieOutcome MoviePlay(std::string_view path, int mode) {
  auto player = std::make_unique<MovieDecoder>();
  gPlayer = player.get();
  MovieGsSetup(player->display, kFieldWidth, kFieldHeight);
  MovieGsClear(player->display, kClearColour);

  const bool opened = MovieOpen(*player, path);
  const MovieOutcome outcome = opened ? MovieRun(*player, mode) : MovieOutcome::Ended;
  MovieClose(*player, opened);
  gPlayer = nullptr;
  player.reset();
  Vu1Start();
  return outcome;
}

int MovieVBlankStep(int) {
  if (gPlayer) VBlankStep(*gPlayer);
  return 0;
}

void MovieSetDumpPrefix(std::string_view prefix) { gDumpPrefix = prefix; }

int MovieStartup() { return 0; }
int MovieShutdown() { return 0; }

}  // namespace kioska
