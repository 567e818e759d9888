// Stands in for all three programs in the test of the hand-over. Each turn reports what it was given, hums for a
// tenth of a second and starts the next.

#include "host/console/Program.h"
#include "host/input/Pad.h"
#include "host/kernel/System.h"
#include "host/kernel/Thread.h"
#include "host/sound/Sound.h"

namespace {

using namespace std::chrono_literals;

void Hum() {
  const host::IopBuffer samples(host::SoundCore::kInputBlockBytes);
  std::ranges::fill(samples.As<int16_t>(), INT16_MAX / 4);
  host::Sound().Core(1).SetInputVolume({host::kFullLevel, host::kFullLevel});
  host::StartBlockTransfer(1, samples.Start(), samples.Size(), samples.Start());
  host::Delay(100ms);
  host::StopBlockTransfer(1);
}

int Relay(int argc, char** argv) {
  host::Printf("%ld ms, pad 2 %s:", host::Now() / 1ms, host::pad::IsPlugged(1) ? "in" : "out");
  for (const char* argument : std::span(argv, argc)) host::Printf(" %s", argument);
  host::Print("\n");
  Hum();
  if (argc == 1) host::LoadAndExecute(R"(cdrom0:\VORN\VORN.ELF;1)", {"7"});
  if (argc == 2) host::LoadAndExecute(R"(cdrom0:\OTHER.ELF;1)", {"8"});
  for (;;) host::Delay(1s);
}

}  // namespace

int main(int argc, char** argv) { return host::RunProgram(argc, argv, Relay); }
