/*
 * Builds up the text of a level's errors, one line per breach, then closes it with a verdict and
 * may save it. The verdict depends on whether any text is there yet, so it has to come after the
 * last error, and once only.
 */
#include "vorn/music/level/LevelReport.h"

#include "vorn/core/BootConfig.h"
#include "vorn/core/Console.h"
#include "vorn/music/level/MidiReader.h"
#include "vorn/platform/file/SysFile.h"

void LevelReport::Error(Sch::Tick tick, const char* message) {
  const Mid::MBT position(tick, Sch::kTicksPerBar / Sch::kTicksPerBeat, Sch::kTicksPerBeat);
  mText += FormatZuStr("ErrT%d [%s] at Tick %d:%d.%d - %s\n", mTrackNumber, mTrackName.c_str(), position.GetMeasure(),
                       position.GetBeat(), position.GetTick(), message);
}

void LevelReport::Summarise(const ZuStr& fileName) {
  mText += fileName + (mText.Empty() ? " is free of Errors, You Rock.\n" : " has Errors, you fail to rock.\n");
}

void LevelReport::Save(const ZuStr& fileName) const {
  constexpr int kLongestStem = 59;
  if (!ConfigLevelErr()) return;
  const ZuStr path(fileName, 0, std::max(fileName.RFind('.'), 0));
  // Directories and extension are cut from the name: "levels/one.mid" is saved as "one.err".
  const ZuStr name = ZuStr(path, path.RFindAny("/\\") + 1, kLongestStem) + ".err";
  if (!SysSaveFile(name.c_str(), mText.c_str(), mText.Length())) {
    ConsolePrintf("Couldn't write the level report %s\n", name.c_str());
  }
}
