#include "vorn/playview/hud/HudTexts.h"

#include <string>

namespace {

constexpr int kFirst = 1400;

constexpr const char* kTexts[] = {
    "START",
    "FINAL\nSECTION",
    "FINISH",
    "AUTOCATCHER",
    "BUMPER",
    "CRIPPLER",
    "FREESTYLER",
    "NEUTRALIZER",
    "Volume",
    "Wah",
    "Stutter",
    "Echo",
    "Flange",
    "Chorus",
    "Guides",
    "MULTIPLIER",
    "x%d",
    "CONGRATULATIONS!\n\nYOU ARE NOW A\nTRUE VORN",
    "CONGRATULATIONS!\n\nYOU ARE NOW A\nSUPER VORN!",
    "CONGRATULATIONS!\n\nYOU ARE NOW A\nMEGA VORN!!",
    "Yup",
    "TEAM VORNATICA<\nTHANKS YOU FOR\nPLAYING ALL THE WAY\nTO THE LAST BAR.\n",
    "WE HOPE YOU ENJOYED\nRIDING THE TUNNEL,\nCATCHING EVERY GEM,\nAND BUILDING YOUR\nFAVORITE VORNATICA< MIX!",
    "Press the START button to exit",
    "DRUMS",
    "BASS",
    "SYNTH",
    "GUITAR",
    "VOCAL",
    "FX",
    "AXE",
    "SCRATCH",
    "Jukebox Mode\nPress the START button to quit",
    "DEMO\n\nPress any button to exit",
    "FREESTYLE\n\nPress the START button to exit",
    "YOU",
    "WIN",
    "LOSE",
    "GAME",
    "OVER",
    "\nCAPTURED",
    "\nDEPLOYED",
    "YOU GOT\nBUMPED!",
    "AUTOCATCHER FAILED\nUSE ON\nFREE TRACK",
    "CRIPPLER FAILED\nUSE ON\nOTHER PLAYER",
    "NEUTRALIZER FAILED\nUSE ON\nCAPTURED TRACK",
    "BUMPER FAILED\nUSE ON\nOTHER PLAYER",
    "FREESTYLER FAILED\nUSE ON\nFREESTYLE TRACK",
    "ADVANCE TO\nNEXT SECTION",
    "REPEAT\nSECTION",
    "LOOP ON",
    "LOOP OFF",
    "Press the SELECT button to edit",
    "BAR ERASED",
    "TRACK ERASED",
    "ROTATE TO\nNEW TRACK",
    "NEUTRALIZED!\n%d POINTS",
    "CONTROLLER",
};

}  // namespace

ZuStr HudText(int number) {
  const int index = number - kFirst;
  if (index < 0 || index >= static_cast<int>(std::size(kTexts))) return "";
  return kTexts[index];
}

ZuStr HudTextWithNumber(int number, int value) {
  std::string text = HudText(number).c_str();
  const size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
  return ZuStr(text.c_str());
}
