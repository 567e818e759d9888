#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "vorn/core/msg/ControllerEvent.h"
#include "vorn/core/msg/MsgSource.h"

class Globals;
class Player;
struct RawControllerMsg;

/// A four-character code, the first character in the most significant byte. Characters past the fourth are ignored.
constexpr int32_t FourCC(std::string_view code) {
  return static_cast<int32_t>((uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
                              (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3])));
}

/// What a binding makes of its button.
enum class InputAction : int32_t {
  RotateLeft = FourCC("rotL"),
  RotateRight = FourCC("rotR"),
  Playback = FourCC("pbck"),
  Advance = FourCC("advn"),
  Loop = FourCC("loop"),
  Ghost = FourCC("ghos"),
  Riff = FourCC("rpch"),
  AxisEffect = FourCC("axfx"),
  Register = FourCC("regi"),
  PowerupX = FourCC("powx"),
  PowerupY = FourCC("powy"),
  PowerupButton = FourCC("powb"),
  Erase = FourCC("eras"),
};

/// One button of one controller, given to an action.
struct InputBinding {
  int controller = 0;  ///< 0 to 3
  InputAction action = InputAction::RotateLeft;
  int param = 0;  ///< the lane of a riff binding
  bool enabled = true;
  /// The last direction of a stick that chooses powerups: -1, 0 or 1.
  std::optional<int> analogState;
};

/// Turns the raw controller events of a running game into game messages for the player who owns the controller.
/// The bindings come from the four controller configurations of the global settings; the scripts may add more.
class InputMap : public MsgSource, public MsgSink {
 public:
  /// Two erase presses closer than this are a repeat.
  static constexpr int64_t kEraseRepeatNs = 400'000'000;

  InputMap(Globals& app, const std::vector<Player*>& players);
  ~InputMap() override;

  /// The map of the running game, or null.
  static InputMap* Get();

  /// Renews the key map from the global settings' configurations.
  void LoadControllerConfigs();
  /// A later mapping of the same key wins.
  void AddBinding(InputDevice device, int port, int button, int controller, InputAction action, int param);
  void SetActionFlag(int controller, InputAction action, bool enabled);
  void DisableAll() { SetAll(false); }
  void EnableAll() { SetAll(true); }
  void StopAllRiffs();

  void OnMsg(Message& message) override;

  /// The key of a raw event: only the low bits of the device survive.
  static uint32_t KeyOf(InputDevice device, int port, int button);

 private:
  void SetAll(bool enabled);
  void OnRaw(const RawControllerMsg& message);
  Player* PlayerOf(int controller) const;
  void Act(InputBinding& binding, Player& player, float value, int32_t time);

  Globals& mApp;
  std::list<InputBinding> mBindings;
  std::map<uint32_t, InputBinding*> mKeys;
  const std::vector<Player*>& mPlayers;
};
