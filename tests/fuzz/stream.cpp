// konfigo's menu music, "KONFIGO/NA.VPK", as the sound module streams it from the disc: the header, then the channels'
// interleaved sound data, chunk by chunk into the voices' buffers.

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "host/disc/Drive.h"
#include "host/kernel/Settings.h"
#include "host/kernel/Thread.h"
#include "host/modules/Loader.h"
#include "iop/717snd/protocol.h"
#include "konfigo/shell/sound/SoundClient.h"
#include "sampledisc/DiscBuilder.h"
#include "tests/fuzz/support/Fuzz.h"

namespace {

using namespace konfigo;

/// The stream file's room on the disc: longer input is cut, shorter is followed by zeros.
constexpr size_t kFileBytes = 64 * 2048;
constexpr int kChannels = 2, kBufferBytes = 32768, kDiscSpeed = 1;
/// Console time for the stream to start, and to play a few chunks.
constexpr int kPlayPolls = 400;
constexpr auto kPoll = std::chrono::milliseconds(2);

std::filesystem::path gImage;
uint32_t gSector = 0;

void Prepare() {
  gImage = host::GetSettings().dataDirectory / "stream.iso";
  sampledisc::DiscBuilder disc;
  disc.Add("konfigo/na.vpk", sampledisc::Bytes(kFileBytes));
  disc.WriteImage(gImage);
  host::disc::Swap(gImage);
  host::disc::CloseTray();
  host::disc::WaitReady();
  const auto extent = host::disc::Search("\\KONFIGO\\NA.VPK;1");
  if (!extent) std::abort();
  gSector = extent->sector;
  SndInit({[](auto name) { host::LoadModule(name); }, [](auto name) { return "host0:" + std::string(name); }});
  SndInitStreams(kChannels, kBufferBytes, kDiscSpeed, true);
}

void Play(host::ByteView input) {
  {
    host::Bytes file(kFileBytes);
    std::copy_n(input.begin(), std::min(input.size(), file.size()), file.begin());
    std::fstream image(gImage, std::ios::binary | std::ios::in | std::ios::out);
    image.seekp(static_cast<std::streamoff>(gSector) * host::disc::kSectorSize);
    image.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  int32_t stream = 0;
  SndPlayStream({.sector = gSector, .group = 1}, [&](int32_t handle) { stream = handle; });
  while (snd_FlushSoundCommands()) {
  }
  for (int poll = 0; poll < kPlayPolls; ++poll) {
    host::Delay(kPoll);
    SndService();
  }
  if (stream > 0) snd_SendIOPCommand(snd717::SND_CMD_GET_STREAM_REMAINING, {stream});
  snd_SendIOPCommand(snd717::SND_CMD_STOP_ALL_STREAMS);
  while (snd_FlushSoundCommands()) {
  }
}

const fuzz::Define kTarget({.prepare = Prepare, .read = [](const fuzz::Choice& choice) { Play(choice.input); }});

}  // namespace
