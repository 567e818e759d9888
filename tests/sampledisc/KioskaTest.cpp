#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "sampledisc/kioska/Kioska.h"
#include "vorn/game/players/InputMap.h"
#include "vorn/menu/ControllerMap.h"

namespace sampledisc {
namespace {

/// How the controls pages write vorn's button and axis numbers.
const std::map<int, std::string> kNames = {
    {1, "\u25B3"},
    {2, "\u25CB"},
    {3, "\u2715"},
    {4, "\u25A1"},
    {5, "L2"},
    {6, "R2"},
    {7, "L1"},
    {8, "R1"},
    {9, "SELECT"},
    {10, "START"},
    {11, "R3"},
    {12, "L3"},
    {13, "\u25B2"},
    {14, "\u25B6"},
    {15, "\u25BC"},
    {16, "\u25C0"},
    {102, "right stick"},
    {103, "right stick"},
};
constexpr int kStartButton = 10;
constexpr int kTriangle = 1;
constexpr int kFirstFaceButton = 1, kLastFaceButton = 4;

/// The default input of the game's one action of that code, or the first with that lane.
int DefaultInput(InputAction action, int lane = 0, bool faceButton = false) {
  const ControllerMap map;
  for (int i = 0; i < map.Size(); ++i) {
    const bool face = map[i] >= kFirstFaceButton && map[i] <= kLastFaceButton;
    if (ControllerMap::ActionCode(i) == static_cast<int32_t>(action) && ControllerMap::ButtonGroup(i) == lane &&
        (!faceButton || face)) {
      return map[i];
    }
  }
  return -1;
}

std::string Names(std::initializer_list<int> inputs) {
  std::string names;
  for (int input : inputs) names += (names.empty() ? "" : " ") + kNames.at(input);
  return names;
}

TEST(KioskaControls, NameTheButtonsOfVornsDefaultControls) {
  std::map<std::string, std::string> pages;
  for (int page = 0; page < 2; ++page) {
    for (const ControlLine& line : VornaticaControls(page)) pages[line.action] = line.buttons;
  }
  // In a game, the erase button deploys the chosen powerup, and start pauses; triangle goes back in every menu.
  const std::map<std::string, std::string> expected = {
      {"catch the gems of the left, middle and right lanes",
       Names({DefaultInput(InputAction::Riff, 0, true), DefaultInput(InputAction::Riff, 1, true),
              DefaultInput(InputAction::Riff, 2, true)})},
      {"turn to the next track",
       Names({DefaultInput(InputAction::RotateLeft), DefaultInput(InputAction::RotateRight)})},
      {"pause", Names({kStartButton})},
      {"choose a powerup", Names({DefaultInput(InputAction::PowerupY)})},
      {"use the powerup", Names({DefaultInput(InputAction::Erase)})},
      {"back in the menus", Names({kTriangle})},
  };
  EXPECT_EQ(pages, expected);
}

}  // namespace
}  // namespace sampledisc
