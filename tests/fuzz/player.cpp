// A movie beyond its splitter: the picture decoder on a video stream, the sound stream with its header on a PCM
// stream, and the menu's whole player on a program stream file that its stream input reads from the development host.

#include <algorithm>
#include <memory>

#include "host/disc/FileService.h"
#include "host/gfx/Dma.h"
#include "host/input/Pad.h"
#include "host/kernel/Thread.h"
#include "host/movie/Macroblock.h"
#include "host/movie/PictureDecoder.h"
#include "host/movie/ProgramStream.h"
#include "kioska/app/Pad.h"
#include "kioska/app/Proc.h"
#include "kioska/gfx/Gs.h"
#include "kioska/movie/AudioOut.h"
#include "kioska/movie/Movie.h"
#include "tests/fuzz/support/Fuzz.h"

namespace {

using namespace host::movie;

/// As large a picture as the decoder takes: 720 x 576 pixels.
constexpr size_t kMacroblocks = 45 * 36;
/// The decoder's reading of the stream, its pictures and their copy out are the same code for every picture: eight
/// reach all of it that thirty-two did, at a quarter of the cost of full-size pictures under the sanitizers.
constexpr size_t kMostPictures = 8;
/// Converting a picture's colours takes most of a decode's time and does the same for every picture: the input's
/// length picks the one picture of it that is converted, one of this many, so that about one input in eight converts
/// one of its pictures and the others take them all raw.
constexpr size_t kRgbaEvery = 64;
constexpr size_t kUnitBytes = 256;
constexpr int kSoundPasses = 64;
constexpr const char* kMovie = "host0:fuzz.pss";
/// Every picture of the whole player passes through the conversion programs and the rasteriser, which the sanitizers
/// make slow: the beginning of a file, with a few pictures, is enough.
constexpr size_t kLongestPlayed = 16 * 1024;
/// Showing a picture costs in proportion to its size, and the player takes the same turns for a small one as for a
/// large one: the movies played declare pictures of at most this size. Larger ones than the player's slots hold stay
/// as they are, since the player refuses those before it shows any. Two macroblocks by two still have every edge.
constexpr int kWidestShown = 32, kTallestShown = 32;
constexpr int kWidestHeld = 720, kTallestHeld = 480;
constexpr host::Time kSettle = std::chrono::milliseconds(1);

struct Dry {};

/// The video stream, closed by an end code, in the small transfers of the decoder's channel.
void Decode(host::ByteView input) {
  host::Bytes video(input.begin(), input.end());
  video.insert(video.end(), {0, 0, 1, kSequenceEndCode});
  video.resize(host::RoundUp(video.size(), kUnitBytes));
  static host::EeBuffer unit(kUnitBytes);
  size_t fed = 0;
  host::gfx::GetChannel(host::gfx::Channel::ToIpu) = {};
  PictureDecoder decoder({.error = [](std::string_view) {},
                          .noData =
                              [&] {
                                // Past the end code, as a damaged stream may ask: there is no more.
                                if (fed == video.size()) throw Dry{};
                                std::copy_n(video.begin() + static_cast<std::ptrdiff_t>(fed), kUnitBytes,
                                            unit.Span().begin());
                                fed += kUnitBytes;
                                host::gfx::DmaChannel& channel = host::gfx::GetChannel(host::gfx::Channel::ToIpu);
                                channel.control = host::gfx::DmaChannel::kFromMemory | host::gfx::DmaChannel::kRunning;
                                channel.address = host::gfx::ToDmaAddress(unit.Start());
                                channel.count = kUnitBytes / 16;
                              }});
  static host::Bytes pictures(kMacroblocks * kRgbaMacroblockBytes);
  const size_t converted = input.size() % kRgbaEvery;
  try {
    for (size_t picture = 0; picture < kMostPictures && !decoder.IsEnd(); ++picture) {
      decoder.GetPicture(pictures, picture == converted ? PictureDecoder::Format::Rgba : PictureDecoder::Format::Raw);
    }
  } catch (const Dry&) {
  }
}

/// The PCM stream as the player puts it: its header first, then the data, served to the sound processor.
void Sound(host::ByteView input) {
  const std::unique_ptr<kioska::AudioOut> sound = kioska::MakeAudioOut();
  for (int pass = 0; pass < kSoundPasses && !input.empty(); ++pass) {
    const RingPieces room = sound->BeginPut();
    size_t put = 0;
    for (const host::ByteSpan piece : {room.first, room.second}) {
      const size_t count = std::min(piece.size(), input.size());
      std::copy_n(input.begin(), count, piece.begin());
      input = input.subspan(count);
      put += count;
    }
    sound->EndPut(static_cast<uint32_t>(put));
    sound->Service();
    if (sound->IsPreloaded() && sound->GetState() != SoundStream::State::Playing) sound->Start();
  }
  sound->Stop();
}

/// Has every whole sequence header in `movie` declare at most kWidestShown x kTallestShown.
void ShrinkPictures(host::ByteSpan movie) {
  constexpr size_t kHeaderBytes = 7;
  for (size_t at = 0; at + kHeaderBytes <= movie.size(); ++at) {
    if (movie[at] != 0 || movie[at + 1] != 0 || movie[at + 2] != 1 || movie[at + 3] != kSequenceCode) continue;
    const int width = movie[at + 4] << 4 | movie[at + 5] >> 4;
    const int height = (movie[at + 5] & 0xf) << 8 | movie[at + 6];
    if (width > kWidestHeld || height > kTallestHeld) continue;
    const int shownWidth = std::min(width, kWidestShown), shownHeight = std::min(height, kTallestShown);
    movie[at + 4] = static_cast<uint8_t>(shownWidth >> 4);
    movie[at + 5] = static_cast<uint8_t>((shownWidth & 0xf) << 4 | shownHeight >> 8);
    movie[at + 6] = static_cast<uint8_t>(shownHeight);
  }
}

void Play(host::ByteView input) {
  host::Bytes movie(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(std::min(input.size(), kLongestPlayed)));
  ShrinkPictures(movie);
  if (host::file::Save(kMovie, movie) < 0) return;
  kioska::MoviePlay(kMovie, 0);
  // The player's last transfers and their events end a moment later. Letting them end within this input leaves the
  // console's memory as the input found it, so that the fuzzer does not take what they hold for a leak and run the
  // input again to look for one.
  host::Delay(kSettle);
}

void Prepare() {
  host::SetPriority(host::CurrentThread(), 16);
  host::pad::Plug(0);
  kioska::ProcInit();
  kioska::PadInit();
  kioska::GsInit(640, 448);
}

const fuzz::Define kTarget({
    .choices = 3,
    .prepare = Prepare,
    .read =
        [](const fuzz::Choice& choice) {
          switch (choice.which) {
            case 0:
              Decode(choice.input);
              break;
            case 1:
              Sound(choice.input);
              break;
            default:
              Play(choice.input);
          }
        },
});

}  // namespace
