/*
 * Prints cutscene messages on the console and builds the audio stream, which is handed out only if
 * its setup succeeded.
 */
#include "vorn/media/CutsceneBuffers.h"

#include "vorn/core/Console.h"

namespace {

constexpr int kSoundCore = 1;

}  // namespace

void CutsceneError(const char* text) { ConsolePrintf("[ Error ] %s\n", text); }

std::unique_ptr<CutsceneAudioStream> CreateCutsceneAudio() {
  auto stream = std::make_unique<CutsceneAudioStream>(CutsceneAudioStream::Setup{
      .core = kSoundCore,
      .report = [](const char* text) { ConsolePrintf("%s", text); },
  });
  if (!stream->Ok()) return nullptr;
  return stream;
}
