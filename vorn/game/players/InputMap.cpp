/*
 * Routes each raw event through three lookups: device, port and button give a key, the key gives a
 * binding, and the binding's controller gives a player. OnRaw does the lookups and Act sends the
 * message that fits the action. The key map holds pointers into the binding list, so several keys
 * can share one binding and its state. Events have no effect until LoadControllerConfigs or
 * AddBinding has filled the key map.
 */
#include "vorn/game/players/InputMap.h"

#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/time/Clock.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/players/ForceFeedbackMgr.h"
#include "vorn/game/players/Player.h"
#include "vorn/menu/ControllerMap.h"

namespace {

InputMap* gCurrent = nullptr;
constexpr int kLanes = 3;

/// The direction of a stick that chooses powerups, or none in the gaps between the bands.
std::optional<int> DirectionOf(float value) {
  // The gaps keep a stick near an edge from flickering between two directions. Falling from 0.9 to
  // 0.78 gives none, so OnRaw keeps 1 until the value drops below 0.75.
  const double v = value;
  if (v < 0.2) return -1;
  if (v > 0.25 && v < 0.75) return 0;
  if (v > 0.8) return 1;
  return std::nullopt;
}

bool IsPress(float value) { return value != 0; }

}  // namespace

InputMap::InputMap(Globals& app, const std::vector<Player*>& players) : mApp(app), mPlayers(players) {
  gCurrent = this;
}

InputMap::~InputMap() {
  // A newer map may already have taken the place, and it must stay current when the older one
  // goes.
  if (gCurrent == this) gCurrent = nullptr;
}

InputMap* InputMap::Get() { return gCurrent; }

uint32_t InputMap::KeyOf(InputDevice device, int port, int button) {
  // Device 1, port 2 and button 5 give (32 | 2) << 16 | 5 = 2228229. The port has room for five
  // bits and the button for sixteen; larger values would run into the next field.
  const uint32_t devicePort = (static_cast<uint32_t>(device) * 32u) | static_cast<uint32_t>(port);
  return (devicePort << 16) | static_cast<uint32_t>(button);
}

void InputMap::LoadControllerConfigs() {
  // Only the keys go; the bindings stay, with their enabled flags and stick directions. Without
  // global settings the key map stays empty.
  mKeys.clear();
  if (GlobalSettings* settings = GlobalSettings::Get()) {
    for (int c = 0; c < GlobalSettings::kControllers; ++c) {
      const ControllerMap& map = settings->controllerConfigs[c];
      for (int i = 0; i < map.Size(); ++i) {
        // Configurations count from 0 but ports from 1, so configuration 0 listens to port 1.
        AddBinding(InputDevice::Joy, c + 1, map[i], c, static_cast<InputAction>(ControllerMap::ActionCode(i)),
                   ControllerMap::ButtonGroup(i));
      }
    }
    GrooveWorld* world = GrooveWorld::Get();
    if (world && world->GetForceFeedback()) world->GetForceFeedback()->SetEnabled(settings->options.vibration != 0);
  }
}

void InputMap::AddBinding(InputDevice device, int port, int button, int controller, InputAction action, int param) {
  InputBinding* binding = nullptr;
  // Controller, action and param identify a binding, not its button. A second button for the same
  // three shares the existing binding, and a disabled one stays disabled.
  for (InputBinding& existing : mBindings) {
    if (existing.controller == controller && existing.action == action && existing.param == param) {
      binding = &existing;
      break;
    }
  }
  if (!binding) {
    InputBinding added{controller, action, param, true, std::nullopt};
    // A remembered direction is what makes OnRaw treat the binding as a stick. Starting at 0, a
    // first centred reading sends nothing.
    if (action == InputAction::PowerupX || action == InputAction::PowerupY) added.analogState = 0;
    // List elements keep their addresses as more are added, which the pointers in the key map rely
    // on.
    binding = &mBindings.emplace_back(added);
  }
  mKeys[KeyOf(device, port, button)] = binding;
}

void InputMap::SetActionFlag(int controller, InputAction action, bool enabled) {
  for (InputBinding& binding : mBindings) {
    if (binding.controller == controller && binding.action == action) binding.enabled = enabled;
  }
}

void InputMap::SetAll(bool enabled) {
  for (InputBinding& binding : mBindings) binding.enabled = enabled;
}

void InputMap::StopAllRiffs() {
  GrooveWorld* world = GrooveWorld::Get();
  const Sch::Tick now = world ? world->GetClock().GetTick() : Sch::Tick(0);
  for (Player* player : mPlayers) {
    for (int lane = 0; lane < kLanes; ++lane) Send(StopRiffMsg(now, lane, player, player->GetTrack()));
  }
}

void InputMap::OnMsg(Message& message) {
  if (const auto* raw = message.As<RawControllerMsg>()) OnRaw(*raw);
}

Player* InputMap::PlayerOf(int controller) const {
  for (Player* player : mPlayers)
    if (player->GetController() == controller) return player;
  return nullptr;
}

void InputMap::OnRaw(const RawControllerMsg& message) {
  const ControllerEvent& event = message.event;
  const auto found = mKeys.find(KeyOf(event.device, event.port, event.button));
  // A disabled binding drops releases too, and its remembered direction stands still.
  if (found == mKeys.end() || !found->second->enabled) return;
  InputBinding& binding = *found->second;
  float value = event.value;
  if (binding.analogState) {
    const std::optional<int> direction = DirectionOf(value);
    if (!direction || *direction == *binding.analogState) return;
    binding.analogState = *direction;
    // From here the value is exactly -1, 0 or 1, so the casts to int in Act lose nothing.
    value = static_cast<float>(*direction);
  }
  Player* player = PlayerOf(binding.controller);
  if (!player) return;
  Act(binding, *player, value, message.time);
}

void InputMap::Act(InputBinding& binding, Player& player, float value, int32_t time) {
  const int track = player.GetTrack();
  const bool press = IsPress(value);
  switch (binding.action) {
    case InputAction::RotateLeft:
      if (press) Send(RotLeftMsg(time, &player));
      break;
    case InputAction::RotateRight:
      if (press) Send(RotRightMsg(time, &player));
      break;
    case InputAction::Playback:
      if (press) Send(PlaybackModeMsg(time, &player));
      break;
    case InputAction::Advance:
      if (press) Send(AdvanceSectionMsg(time, &player, track));
      break;
    case InputAction::Loop:
      if (press) Send(LoopToolMsg(time, &player, track));
      break;
    case InputAction::Ghost:
      if (press) Send(ToggleGhostMsg());
      break;
    case InputAction::Riff:
      if (press) {
        Send(PitchRiffMsg(time, binding.param, &player, track));
      } else {
        Send(StopRiffMsg(time, binding.param, &player, track));
      }
      break;
    case InputAction::AxisEffect:
      Send(AxisFXMsg(time, &player, value, track));
      break;
    case InputAction::Register:
      Send(AxisRegisterMsg(time, &player, value, track));
      break;
    case InputAction::PowerupX:
      Send(AxisXPowMsg(time, &player, static_cast<int>(value)));
      break;
    case InputAction::PowerupY:
      Send(AxisYPowMsg(time, &player, static_cast<int>(value)));
      break;
    case InputAction::PowerupButton:
      if (press) Send(ButtonPowMsg(time, &player, 1));
      break;
    case InputAction::Erase: {
      if (!press) break;
      GameManager* manager = mApp.GetGameManager();
      // In this kind of game the erase button acts as the powerup button and leaves the erase time
      // untouched.
      if (manager && manager->GetGameKind() == static_cast<int>(GameKind::Game)) {
        Send(ButtonPowMsg(time, &player, 1));
        break;
      }
      const Sch::Time now = mApp.GetTimer() ? mApp.GetTimer()->Now() : 0;
      // Each press is measured from the one before, repeats included: after a long pause, presses
      // at 1000, 1300 and 1600 ms give one fresh erase and two repeats.
      const bool repeat = now - player.lastEraseTime < kEraseRepeatNs;
      Send(EraseMsg(time, &player, track, repeat));
      player.lastEraseTime = now;
      break;
    }
  }
}
