/*
 * Reads the pads and then the keyboard in each Poll and passes presses, releases and axis moves to
 * the target. Before the pads are read, the controller numbers are brought up to date with the
 * multitaps; a slot numbered 0 delivers no events. SendChanges compares each reading with the
 * slot's record, so an unchanged pad sends nothing. The target can be cleared while events are
 * being delivered, so the pad loops test it again before each delivery.
 */
#include "vorn/game/players/InputPoller.h"

#include "host/input/Pad.h"
#include "vorn/core/BootConfig.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/platform/input/PadHandle.h"
#include "vorn/platform/input/UsbKeyboard.h"
#include "vorn/script/ScriptEval.h"

namespace {

/// Stick bytes within this distance of the centre read as centred.
constexpr int kDeadZone = 4;
constexpr int kButtons = 16;
constexpr int kAxes = 4;
constexpr int kDebugHoldButton = InputPollerDZ2::kL2;
constexpr int kDebugCallButton = InputPollerDZ2::kL1;

/// The bit of the button word that each button number follows, from button 1 on.
constexpr std::array<uint16_t, kButtons> kButtonBits = {
    host::pad::kTriangle, host::pad::kCircle, host::pad::kCross,  host::pad::kSquare, host::pad::kL2, host::pad::kR2,
    host::pad::kL1,       host::pad::kR1,     host::pad::kSelect, host::pad::kStart,  host::pad::kR3, host::pad::kL3,
    host::pad::kUp,       host::pad::kRight,  host::pad::kDown,   host::pad::kLeft,
};
static_assert(kButtonBits[InputPollerDZ2::kLeft - 1] == host::pad::kLeft, "one bit for each button number");

constexpr int kPort1Slots = 4;
constexpr int kPort2Slot = 4;

bool Held(int buttons, int button) { return (buttons & kButtonBits[button - 1]) != 0; }

// A stick at -128 gives 0, at 0 about 0.502 and at 127 about 0.99996; the divisor just above 255
// keeps the result under 1.
float AxisValue(int8_t stick) { return static_cast<float>((stick + 128) / 255.01); }

}  // namespace

InputPollerDZ2::InputPollerDZ2(GameManager& manager)
    : mManager(manager), mRecords(kPadSlots), mControllerNumbers(kPadSlots, 0) {
  OpenPads();
  mKeyboard = std::make_unique<UsbKeyboard>();
  mKeyboard->Open();
}

InputPollerDZ2::~InputPollerDZ2() {
  mKeyboard.reset();
  for (auto& pad : mPads) pad->PadClose();
}

void InputPollerDZ2::OpenPads() {
  for (int slot = 0; slot < kPadSlots; ++slot) {
    const int port = slot < kPort1Slots ? 0 : 1;
    const int padSlot = slot < kPort1Slots ? slot : 0;
    auto pad = std::make_unique<PadHandle>(port * host::pad::kSlots + padSlot);
    pad->PadOpen(port, padSlot, kDeadZone);
    mPads.push_back(std::move(pad));
  }
  mMultitapPort1 = host::pad::HasMultitap(0);
  mMultitapPort2 = host::pad::HasMultitap(1);
  NumberPort1(mMultitapPort1);
  // The pad in port 2 is controller 2 only while neither port has a multitap.
  mControllerNumbers[kPort2Slot] = mMultitapPort1 || mMultitapPort2 ? 0 : 2;
}

void InputPollerDZ2::NumberPort1(bool multitap) {
  // With a multitap the slots are numbered 1, 2, 3, 4; without one 1, 0, 0, 0, as the comparison
  // yields 1 for the first slot alone.
  for (int slot = 0; slot < kPort1Slots; ++slot) mControllerNumbers[slot] = multitap ? slot + 1 : (slot == 0);
}

void InputPollerDZ2::RestartAll() {
  for (auto& pad : mPads) pad->PadRestart();
}

void InputPollerDZ2::ClearTarget(RawController* target) {
  // Another object may have become the target since, and it must not lose its place.
  if (mTarget == target) mTarget = nullptr;
}

void InputPollerDZ2::CheckMultitap() {
  if (!mMultitapWatch && !mPaused) return;
  const bool tap1 = host::pad::HasMultitap(0);
  const bool tap2 = host::pad::HasMultitap(1);
  if (tap2 != mMultitapPort2) RestartAll();
  mMultitapPort2 = tap2;
  if (!tap1) {
    // Renewed at each check, since the multitap in port 2 may have come or gone. While port 1 has
    // one, the number simply stays 0.
    mControllerNumbers[kPort2Slot] = tap2 ? 0 : 2;
    if (mMultitapPort1) {
      RestartAll();
      mMultitapPort1 = false;
      NumberPort1(false);
    }
  } else if (!mMultitapPort1) {
    mMultitapPort1 = true;
    NumberPort1(true);
    mControllerNumbers[kPort2Slot] = 0;
    RestartAll();
  }
}

namespace {

/// Passes the keyboard's events on to the poller's target and notes that there were some.
class ActivityRelay : public RawController {
 public:
  ActivityRelay(RawController& target, bool& activity) : mTarget(target), mActivity(activity) {}
  void OnControllerEvent(InputDevice device, int port, int button, float value) override {
    mActivity = true;
    mTarget.OnControllerEvent(device, port, button, value);
  }

 private:
  RawController& mTarget;
  bool& mActivity;
};

}  // namespace

void InputPollerDZ2::Poll() {
  mAnyButtonPressed = false;
  mHadActivity = false;
  if (!mTarget) return;
  CheckMultitap();
  mAnyPadSettingUp = false;
  for (int slot = 0; slot < kPadSlots; ++slot) {
    if (!ReadSlot(slot)) break;
  }
  if (!mTarget) return;
  ActivityRelay relay(*mTarget, mHadActivity);
  mKeyboard->Read(relay);
}

void InputPollerDZ2::Deliver(int number, int button, float value) {
  mHadActivity = true;
  mTarget->OnControllerEvent(InputDevice::Joy, number, button, value);
}

// Returns false only for a ready pad in a slot numbered 0, which ends Poll's scan of the slots. A
// pad still being set up leaves its record as it was.
bool InputPollerDZ2::ReadSlot(int slot) {
  PadInput input;
  const PadKind kind = mPads[slot]->PadRead(input);
  const int number = mControllerNumbers[slot];
  int buttons = 0;
  std::array<int8_t, kAxes> axes{};
  // A pad that answers nothing yet while it is there is still being set up; any kind is a ready pad.
  if (kind == PadKind::None && mPads[slot]->PadIsConnected()) {
    mAnyPadSettingUp = true;
    return true;
  }
  if (kind == PadKind::None) {
    if (number == 0) return true;
    // Buttons and axes stay 0 from here, so SendChanges releases whatever was held and centres the
    // sticks; no button stays down on a removed pad.
    MaybePauseFor(number);
  } else {
    if (number == 0) return false;
    buttons = static_cast<int>(input.buttons & 0xFFFF);
    axes = {input.sticks.leftX, input.sticks.leftY, input.sticks.rightX, input.sticks.rightY};
  }
  SendChanges(slot, number, buttons, axes);
  return true;
}

void InputPollerDZ2::MaybePauseFor(int number) {
  if (!mPauseOnRemoval || mPaused) return;
  GrooveWorld* world = mManager.GetWorld();
  // Pads numbered above the count of local players don't matter to the game: with one player,
  // pulling out pad 2 causes no pause.
  if (!world || !world->IsPlaying() || world->GetNumLocalPlayers() < number) return;
  mManager.PostMsg(PauseGameSystemMsg());
  // Keeps the next polls, with the pad still out, from posting a second pause, and lets
  // CheckMultitap run meanwhile.
  mPaused = true;
}

void InputPollerDZ2::SendChanges(int slot, int number, int buttons, const std::array<int8_t, kAxes>& axes) {
  PadRecord& record = mRecords[slot];
  // The exclusive or leaves the bits that differ: 0101 before and 0110 now give 0011, one press
  // and one release.
  const int changed = buttons ^ record.buttons;
  record.buttons = buttons;
  for (int button = 1; button <= kButtons && mTarget; ++button) {
    if (!(changed & kButtonBits[button - 1])) continue;
    const bool pressed = Held(buttons, button);
    // L2 counts as held when it is down in this poll; one let go in the same poll no longer holds the others back.
    if (pressed && ConfigDebugPad() && button != kDebugHoldButton && Held(buttons, kDebugHoldButton)) {
      // L1's own press passes this test too, because its bit is already set in this reading.
      if (Held(buttons, kDebugCallButton)) ScriptExec(ExprId::OnDebugPadDown, button);
      mAnyButtonPressed = true;
      // The target never sees this press, but the later release is delivered to it as 0.
      continue;
    }
    Deliver(number, button, pressed ? kPressValue : 0.0f);
    if (pressed) mAnyButtonPressed = true;
  }
  for (int axis = 0; axis < kAxes && mTarget; ++axis) {
    if (axes[axis] == record.axes[axis]) continue;
    // Stored only along with a delivery, so an axis left out when the target vanishes is still
    // compared with its last delivered value.
    record.axes[axis] = axes[axis];
    Deliver(number, kFirstAxis + axis, AxisValue(axes[axis]));
  }
}

void InputPollerDZ2::SetVibration(int controller, int small, int large) {
  for (int slot = 0; slot < kPadSlots; ++slot) {
    // Takes the numbers that events carry, 1 for the first pad; a number that no slot holds is
    // ignored.
    if (mControllerNumbers[slot] == controller) {
      mPads[slot]->PadSetVibration(small, large);
      return;
    }
  }
}
