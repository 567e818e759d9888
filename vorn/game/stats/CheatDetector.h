#pragma once

#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/platform/input/RawController.h"

/// A secret button sequence.
struct CheatCode {
  ZuStr name;
  std::vector<int> buttons;  ///< numbers 1 to 16, in the order of pressing
};

/// Watches the controllers' buttons for secret sequences and has the scripts apply a completed one. Presses more than
/// 0.75 s apart start a sequence over; the histories are shared by every detector and cleared by each new one.
class InputCheatDetector : public RawController {
 public:
  static const std::vector<CheatCode>& GameCodes();
  static const std::vector<CheatCode>& MenuCodes();

  explicit InputCheatDetector(const std::vector<CheatCode>& codes);

  void OnControllerEvent(InputDevice device, int port, int button, float value) override;

 private:
  const std::vector<CheatCode>& mCodes;
};

/// With the in-game codes.
class InputCheatDetectorGS : public InputCheatDetector {
 public:
  InputCheatDetectorGS() : InputCheatDetector(GameCodes()) {}
};

/// With the menu codes.
class InputCheatDetectorMet : public InputCheatDetector {
 public:
  InputCheatDetectorMet() : InputCheatDetector(MenuCodes()) {}
};
