#include "host/console/Controls.h"
#include "host/console/Window.h"
#include "host/input/Keyboard.h"
#include "tests/support/TestConsole.h"

namespace host {
namespace {

using namespace std::chrono_literals;

/// A window on SDL's driver that needs no display, and pad 1 in analog mode.
class ControlsTest : public test::ConsoleTest {
 protected:
  ControlsTest() {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", true);
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // Only the virtual controllers that the tests attach count as game controllers, whatever else is plugged in.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT, "0x0000/0x0000");
    mWindow.emplace();
    pad::Open({});
    test::RunFor(200ms);
    pad::SetMainMode({}, pad::Type::Analog);
  }

  void Key(SDL_Scancode code, bool held) {
    SDL_Event event{.key = {.type = held ? SDL_KEYDOWN : SDL_KEYUP, .keysym = {.scancode = code}}};
    SDL_PushEvent(&event);
  }

  /// Every event is due at once.
  static Time Past(std::chrono::steady_clock::time_point) { return Time::zero(); }

  pad::Report Report() {
    mWindow->ReadEvents(Past, Past);
    test::RunFor(100ms);
    return pad::Read({}).value();
  }

  std::optional<Window> mWindow;
};

TEST_F(ControlsTest, TheKeyboardIsPadOneUntilItIsSwitched) {
  Key(SDL_SCANCODE_J, true), Key(SDL_SCANCODE_UP, true), Key(SDL_SCANCODE_A, true);
  EXPECT_EQ(Report().Buttons(), pad::kSquare | pad::kUp);
  EXPECT_EQ(Report().Stick(pad::Axis::LeftX), 0);

  Key(SDL_SCANCODE_F12, true), Key(SDL_SCANCODE_K, true);
  EXPECT_EQ(Report().Buttons(), 0);
  EXPECT_EQ(Report().Stick(pad::Axis::LeftX), pad::kStickCentre);
  EXPECT_EQ(keyboard::Read(0).value().keys, std::vector<uint16_t>{SDL_SCANCODE_K});

  SDL_Event quit{.type = SDL_QUIT};
  SDL_PushEvent(&quit);
  mWindow->ReadEvents(Past, Past);
  const std::optional<Stop> stop = test::CatchStop([] { test::RunFor(10ms); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->reason, Stop::Reason::PowerOff);
}

TEST_F(ControlsTest, EachEventWaitsForItsMomentInTheOrderOfComing) {
  // The press stands for a moment 50 ms ahead and its release for one before that: the release still follows the
  // press, and the read after them sees the press once. Each press goes with the moment that its player heard, which
  // is the read's to tell.
  Report();
  Key(SDL_SCANCODE_J, true), Key(SDL_SCANCODE_J, false), Key(SDL_SCANCODE_L, true);
  const Time start = Now();
  const Time moments[] = {start + 50ms, start + 10ms, start + 80ms};
  int next = 0;
  int heard = 0;
  mWindow->ReadEvents([&](auto) { return moments[std::min(next++, 2)]; },
                      [&](auto) { return moments[std::min(heard++, 2)] - 30ms; });
  ASSERT_EQ(next, 3);
  test::RunFor(49ms);
  EXPECT_EQ(pad::Read({}).value().Buttons(), 0);
  test::RunFor(2ms);
  EXPECT_EQ(pad::Read({}).value().Buttons(), pad::kSquare);
  EXPECT_EQ(pad::HeardAt(), start + 20ms);
  EXPECT_EQ(pad::Read({}).value().Buttons(), 0);
  test::RunFor(30ms);
  EXPECT_EQ(pad::Read({}).value().Buttons(), pad::kCircle);
  EXPECT_EQ(pad::HeardAt(), start + 50ms);
}

TEST_F(ControlsTest, ControllersComeAndGo) {
  const int first = SDL_NumJoysticks();
  for (int i = 0; i < 2; ++i)
    SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  Report();
  EXPECT_TRUE(pad::IsPlugged(1));

  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(first));
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_RIGHTY, SDL_JOYSTICK_AXIS_MAX);
  EXPECT_TRUE(Report().Buttons() & pad::kCross);
  EXPECT_EQ(Report().Stick(pad::Axis::RightY), 255);

  SDL_JoystickDetachVirtual(first + 1), SDL_JoystickDetachVirtual(first);
  EXPECT_EQ(Report().Buttons(), 0);
  EXPECT_FALSE(pad::IsPlugged(1));
}

}  // namespace
}  // namespace host
