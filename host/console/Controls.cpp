/*
 * Translates SDL events into pad and keyboard state. Handle sorts the events: keys go through
 * SetKey and the two tables to pad 0, or to the USB keyboard while typing, and controller events
 * go to the pad whose index PlayerOf finds. mPlayers ties each open controller to that index, and
 * mHeld remembers the keys that are down. Rumble runs the other way, from the pad to the
 * controller, whenever UpdateRumble is called.
 */
#include "host/console/Controls.h"

#include "host/input/Keyboard.h"

namespace host {
namespace {

struct ButtonSource {
  pad::Button button;
  SDL_Scancode key;
  // A source left at INVALID matches no event, since these values are -1 and the events carry
  // unsigned bytes.
  SDL_GameControllerButton controllerButton = SDL_CONTROLLER_BUTTON_INVALID;
  SDL_GameControllerAxis trigger = SDL_CONTROLLER_AXIS_INVALID;
};

constexpr ButtonSource kButtons[] = {
    {pad::kUp, SDL_SCANCODE_UP, SDL_CONTROLLER_BUTTON_DPAD_UP},
    {pad::kDown, SDL_SCANCODE_DOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {pad::kLeft, SDL_SCANCODE_LEFT, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {pad::kRight, SDL_SCANCODE_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
    {pad::kSquare, SDL_SCANCODE_J, SDL_CONTROLLER_BUTTON_X},
    {pad::kTriangle, SDL_SCANCODE_K, SDL_CONTROLLER_BUTTON_Y},
    {pad::kCircle, SDL_SCANCODE_L, SDL_CONTROLLER_BUTTON_B},
    {pad::kCross, SDL_SCANCODE_SPACE, SDL_CONTROLLER_BUTTON_A},
    {pad::kStart, SDL_SCANCODE_RETURN, SDL_CONTROLLER_BUTTON_START},
    {pad::kSelect, SDL_SCANCODE_BACKSPACE, SDL_CONTROLLER_BUTTON_BACK},
    {pad::kL1, SDL_SCANCODE_Q, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {pad::kR1, SDL_SCANCODE_E, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {.button = pad::kL2, .key = SDL_SCANCODE_1, .trigger = SDL_CONTROLLER_AXIS_TRIGGERLEFT},
    {.button = pad::kR2, .key = SDL_SCANCODE_3, .trigger = SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
    {pad::kL3, SDL_SCANCODE_Z, SDL_CONTROLLER_BUTTON_LEFTSTICK},
    {pad::kR3, SDL_SCANCODE_X, SDL_CONTROLLER_BUTTON_RIGHTSTICK},
};

struct AxisSource {
  pad::Axis axis;
  SDL_Scancode lowKey, highKey;
  SDL_GameControllerAxis controllerAxis;
};

constexpr AxisSource kAxes[] = {
    {pad::Axis::LeftX, SDL_SCANCODE_A, SDL_SCANCODE_D, SDL_CONTROLLER_AXIS_LEFTX},
    {pad::Axis::LeftY, SDL_SCANCODE_W, SDL_SCANCODE_S, SDL_CONTROLLER_AXIS_LEFTY},
    {pad::Axis::RightX, SDL_SCANCODE_F, SDL_SCANCODE_H, SDL_CONTROLLER_AXIS_RIGHTX},
    {pad::Axis::RightY, SDL_SCANCODE_T, SDL_SCANCODE_G, SDL_CONTROLLER_AXIS_RIGHTY},
};

// 8191 of 32767. This lies above the dead zone, so cutting small values to 0 makes no difference
// to the triggers.
constexpr int kTriggerThreshold = SDL_JOYSTICK_AXIS_MAX / 4;
/// Sticks seldom come to rest exactly in the middle.
constexpr int kDeadZone = SDL_JOYSTICK_AXIS_MAX / 10;
constexpr uint32_t kRumbleMilliseconds = 200;

void MoveAxis(int player, const SDL_ControllerAxisEvent& motion) {
  const int value = std::abs(motion.value) < kDeadZone ? 0 : motion.value;
  for (const AxisSource& source : kAxes) {
    // The shift brings -32768..32767 to -128..127 around the centre; 16384 gives 64.
    if (source.controllerAxis == motion.axis) pad::SetStick(player, source.axis, pad::kStickCentre + (value >> 8));
  }
  for (const ButtonSource& source : kButtons) {
    if (source.trigger == motion.axis) pad::SetButtons(player, source.button, value > kTriggerThreshold);
  }
}

}  // namespace

// Should this fail, no controller is ever announced, and the keyboard still plays.
Controls::Controls() { SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER); }

Controls::~Controls() {
  for (const Player& player : mPlayers) {
    if (player.controller) SDL_GameControllerClose(player.controller);
  }
  // After the controllers are closed, as they belong to the subsystem.
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Controls::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      SetKey(event.key.keysym.scancode, event.type == SDL_KEYDOWN);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index, in the other controller events an instance id.
      AddController(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (const int player = PlayerOf(event.cdevice.which); player >= 0) RemoveController(player);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      for (const int player = PlayerOf(event.cbutton.which); const ButtonSource& source : kButtons) {
        if (player >= 0 && source.controllerButton == event.cbutton.button)
          pad::SetButtons(player, source.button, event.cbutton.state);
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (const int player = PlayerOf(event.caxis.which); player >= 0) MoveAxis(player, event.caxis);
      break;
  }
}

void Controls::SetKey(SDL_Scancode key, bool held) {
  // Drops the repeats that SDL sends while a key is held.
  if (mHeld[key] == held) return;
  mHeld[key] = held;
  if (mTyping) {
    // SDL's scan codes are USB usages.
    if (key <= SDL_SCANCODE_RGUI) keyboard::SetKey(key, held);
    return;
  }
  for (const ButtonSource& source : kButtons) {
    if (source.key == key) pad::SetButtons(0, source.button, held);
  }
  for (const AxisSource& source : kAxes) {
    if (source.lowKey != key && source.highKey != key) continue;
    // Reads both keys, so mHeld must be updated first. With A and D held the stick is centred;
    // letting go of A moves it to 255.
    const bool low = mHeld[source.lowKey], high = mHeld[source.highKey];
    pad::SetStick(0, source.axis, low == high ? pad::kStickCentre : low ? 0 : UINT8_MAX);
  }
}

void Controls::SetTyping(bool typing) {
  // Releases the held keys while mTyping still has its old value, so each release reaches the
  // device that saw the press. Switching first would leave a button stuck down.
  for (int key = 0; key < SDL_NUM_SCANCODES; ++key) SetKey(static_cast<SDL_Scancode>(key), false);
  mTyping = typing;
  if (typing) keyboard::SetConnected(true);
}

void Controls::AddController(int device) {
  // A device announced twice would otherwise take a second pad.
  if (PlayerOf(SDL_JoystickGetDeviceInstanceID(device)) >= 0) return;
  for (int player = 0; player < pad::kPlayers; ++player) {
    if (mPlayers[player].controller) continue;
    mPlayers[player].controller = SDL_GameControllerOpen(device);
    if (mPlayers[player].controller && !pad::IsPlugged(player)) pad::Plug(player);
    return;
  }
}

void Controls::RemoveController(int player) {
  SDL_GameControllerClose(std::exchange(mPlayers[player], {}).controller);
  // No more events come from this controller, so whatever it held is released here.
  pad::SetButtons(player, UINT16_MAX, false);
  for (const AxisSource& source : kAxes) pad::SetStick(player, source.axis, pad::kStickCentre);
  // Pad 0 stays plugged in for the keyboard.
  if (player > 0) pad::Unplug(player);
}

int Controls::PlayerOf(SDL_JoystickID id) const {
  // Null for a controller that is not open, which the loop condition turns into -1.
  const SDL_GameController* controller = SDL_GameControllerFromInstanceID(id);
  for (int player = 0; controller && player < pad::kPlayers; ++player) {
    if (mPlayers[player].controller == controller) return player;
  }
  return -1;
}

void Controls::UpdateRumble() {
  for (int index = 0; index < pad::kPlayers; ++index) {
    Player& player = mPlayers[index];
    if (!player.controller) continue;
    const pad::Rumble rumble = pad::GetRumble(index);
    const bool wasShaking = std::exchange(player.shaking, rumble.small || rumble.large);
    // The first call after shaking ends still goes through, with zeros, to stop the motors; after
    // that an idle controller is left alone.
    if (!player.shaking && !wasShaking) continue;
    // Times 0x101 stretches a byte to 16 bits: 255 becomes 65535, 128 becomes 32896. Each call
    // lasts kRumbleMilliseconds, so steady shaking needs the next call within that time.
    SDL_GameControllerRumble(player.controller, rumble.large * 0x101, rumble.small ? UINT16_MAX : 0,
                             kRumbleMilliseconds);
  }
}

}  // namespace host
