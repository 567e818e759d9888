// The disc menu's sound server on a wave file and on a sound bank, each opened from the development host through the
// menu's own client, and the wave played for a while.

#include <chrono>
#include <cstdlib>
#include <memory>

#include "host/disc/FileService.h"
#include "host/kernel/Thread.h"
#include "host/modules/Loader.h"
#include "host/modules/tonvark/TonvarkProtocol.h"
#include "kioska/app/SoundManager.h"
#include "tests/fuzz/support/Fuzz.h"

namespace {

constexpr std::string_view kWave = "host0:fuzz.wav";
constexpr std::string_view kBank = "host0:fuzz.bnk";
/// Console time the wave plays: a few turns of the server's ring.
constexpr auto kPlayTime = std::chrono::milliseconds(120);

std::unique_ptr<kioska::SoundManager> gSound;

void PlayWave(host::ByteView input) {
  if (host::file::Save(kWave, input) < 0 || gSound->WavStreamOpen(0, kWave) != 0) return;
  gSound->WavStreamPlay(0);
  host::Delay(kPlayTime);
  gSound->WavStreamStatus(0);
  gSound->WavStreamStop(0);
}

void LoadBank(host::ByteView input) {
  if (host::file::Save(kBank, input) < 0) return;
  host::Bytes payload(kBank.begin(), kBank.end());
  payload.push_back(0);
  if (gSound->SndCall(host::tonvark::kLoadBank, payload) != 0) gSound->SndMidiNote(false, 0, 60, 100, false);
}

void Prepare() {
  if (host::LoadModule("cdrom0:\\KIOSKA\\MODULES\\TONVARK.IRX;1") <= 0) std::abort();
  gSound = std::make_unique<kioska::SoundManager>();
  if (!gSound->Bound()) std::abort();
}

const fuzz::Define kTarget({
    .choices = 2,
    .prepare = Prepare,
    .read =
        [](const fuzz::Choice& choice) {
          if (choice.which == 0) {
            PlayWave(choice.input);
          } else {
            LoadBank(choice.input);
          }
        },
});

}  // namespace
