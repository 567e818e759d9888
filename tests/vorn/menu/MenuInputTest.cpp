#include <gtest/gtest.h>

#include <vector>

#include "host/modules/Loader.h"
#include "tests/support/vorn/VornTest.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/time/Scheduler.h"
#include "vorn/menu/framework/MetMenuInput.h"
#include "vorn/menu/framework/MetScreen.h"

namespace {

using Type = MetMenuEventType;

/// A screen without render file or renderer that takes input and keeps what reaches it.
struct Probe : MetScreen {
  Probe() : MetScreen(nullptr, -1, "", "", "") { active = 1; }
  void HandleEvent(const MetMenuEvent& event) override { events.push_back(event); }
  void OnUpDown(int) override { ++upDowns; }
  void OnSelect(int) override { ++selects; }
  void SetInputEnabled(bool on) { inputEnabled = on; }
  void SetActive(bool on) { active = on; }
  void SetRepeatFactor(float factor) { repeatFactor = factor; }

  std::vector<MetMenuEvent> events;
  int upDowns = 0;
  int selects = 0;
};

ControllerEvent Joy(int pad, int button, float value) { return {InputDevice::Joy, pad, button, value}; }

constexpr int64_t kMs = 1'000'000;

TEST(MetMenuInputMap, TranslatesButtonsKeysAndSticks) {
  const struct {
    ControllerEvent event;
    Type type;
  } cases[] = {
      {Joy(1, 13, 1), Type::Up},
      {Joy(1, 15, 1), Type::Down},
      {Joy(1, 16, 1), Type::Left},
      {Joy(1, 14, 1), Type::Right},
      {Joy(1, 3, 1), Type::Select},
      {Joy(1, 1, 1), Type::Back},
      {Joy(1, 2, 1), Type::Circle},
      {Joy(1, 10, 1), Type::Start},
      {Joy(1, 12, 1), Type::L3},
      {Joy(1, 11, 1), Type::R3},
      {Joy(1, 3, 0), Type::Release},
      {{InputDevice::Key, 0, 'a', 1}, Type::Key},
      {{InputDevice::Key, 0, 'a', 0}, Type::None},
      {Joy(1, 17, 1), Type::None},
      {Joy(1, 104, 1), Type::None},
      {{InputDevice::Mouse, 1, 1, 1}, Type::None},
  };
  for (const auto& c : cases) {
    MetMenuInputMap map;
    MetMenuEvent out;
    EXPECT_EQ(map.Translate(c.event, out), c.type != Type::None) << c.event.button;
    EXPECT_EQ(out.type, c.type) << c.event.button;
  }
  MetMenuInputMap map;
  MetMenuEvent key;
  ASSERT_TRUE(map.Translate({InputDevice::Key, 0, 'q', 1}, key));
  EXPECT_EQ(key.data, 'q');
}

TEST(MetMenuInputMap, AStickGivesOneEventAtEachEndUntilItPassesTheMiddle) {
  MetMenuInputMap map;
  MetMenuEvent out;
  auto type = [&](int axis, float value) {
    map.Translate(Joy(2, axis, value), out);
    return out.type;
  };
  EXPECT_EQ(type(101, 0.05f), Type::Up);
  EXPECT_EQ(type(101, 0.05f), Type::None);
  EXPECT_EQ(type(101, 0.5f), Type::Release);
  EXPECT_EQ(type(101, 0.05f), Type::Up);
  // 0.9 itself lies in the middle zone.
  EXPECT_EQ(type(100, 0.9f), Type::Release);
  EXPECT_EQ(type(100, 0.95f), Type::Right);
  EXPECT_EQ(type(102, 0.0f), Type::Stick2Left);
  EXPECT_EQ(type(103, 1.0f), Type::Stick2Down);
  // The hold flags are per pad.
  map.Translate(Joy(3, 101, 0.05f), out);
  EXPECT_EQ(out.type, Type::Up);
  EXPECT_EQ(out.pad, 3);
}

TEST(MetMenuRepeat, AHeldDirectionRepeatsAfterTheDelayAndStopsAtItsRelease) {
  Probe focus;
  MetMenuRepeat repeat;
  const int64_t start = 5000 * kMs;
  repeat.Press({Type::Down, 2, 0}, 15, 2, start);
  // At 60 Hz: the countdown loses the whole time since the press at every frame.
  int firstRepeatFrame = 0;
  for (int frame = 1; frame <= 200; ++frame) {
    repeat.Update(&focus, start + frame * 16667 * kMs / 1000);
    if (!focus.events.empty() && !firstRepeatFrame) firstRepeatFrame = frame;
  }
  EXPECT_GE(firstRepeatFrame, 18);
  EXPECT_LE(firstRepeatFrame, 20);
  ASSERT_FALSE(focus.events.empty());
  EXPECT_EQ(focus.events[0].type, Type::Down);
  EXPECT_EQ(focus.events[0].pad, 2);
  EXPECT_EQ(focus.events[0].data, 15);
  // Then one every 50 ms or more: some three every four frames at most.
  const int repeats = static_cast<int>(focus.events.size());
  EXPECT_GT(repeats, 40);
  EXPECT_LE(repeats, (200 - firstRepeatFrame) * 16667 / 50000 + 1);

  // The release of another button leaves it running; the release of its own stops it.
  repeat.Press({Type::Release, 2, 0}, 3, 2, start);
  EXPECT_TRUE(repeat.Repeating(2));
  repeat.Press({Type::Release, 2, 0}, 15, 2, start);
  EXPECT_FALSE(repeat.Repeating(2));
}

TEST(MetMenuRepeat, TheFocusScreensFactorSetsTheIntervalAndResetStopsAll) {
  const struct {
    float factor;
    int expected;
  } cases[] = {{1.0f, 20}, {2.0f, 10}};
  for (const auto& c : cases) {
    Probe focus;
    focus.SetRepeatFactor(c.factor);
    MetMenuRepeat repeat;
    repeat.Press({Type::Up, 1, 0}, 13, 1, 0);
    // The countdown runs out at once with a time that large; then a repeat at every whole interval.
    repeat.Update(&focus, 4000 * kMs);
    for (int ms = 1; ms <= 1000; ++ms) repeat.Update(&focus, (4000 + ms) * kMs);
    EXPECT_EQ(static_cast<int>(focus.events.size()), c.expected) << c.factor;
  }
  MetMenuRepeat repeat;
  for (int pad = 1; pad <= 4; ++pad) repeat.Press({Type::Left, pad, 0}, 16, pad, 0);
  repeat.Press({Type::Left, 5, 0}, 16, 5, 0);
  repeat.Reset();
  for (int pad = 1; pad <= 4; ++pad) EXPECT_FALSE(repeat.Repeating(pad));
}

TEST(MetScreen, InputReachesTheHandlersOfAnActiveScreenOnly) {
  Probe screen;
  screen.HandleInput({Type::Up, 1, 0});
  screen.HandleInput({Type::Select, 1, 0});
  screen.HandleInput({Type::Start, 1, 0});
  EXPECT_EQ(screen.upDowns, 1);
  EXPECT_EQ(screen.selects, 1);
  EXPECT_EQ(screen.events.size(), 3u);

  // Without input enabled only HandleEvent hears it; an inactive screen hears nothing.
  screen.SetInputEnabled(false);
  screen.HandleInput({Type::Down, 1, 0});
  EXPECT_EQ(screen.upDowns, 1);
  EXPECT_EQ(screen.events.size(), 4u);
  screen.SetActive(false);
  screen.HandleInput({Type::Down, 1, 0});
  EXPECT_EQ(screen.events.size(), 4u);
}

class MenuClock : public test::VornTest {};

TEST_F(MenuClock, CountsFromTheSchedulersBase) {
  StartPython("");
  host::LoadModule("ezmidi.irx");
  TheApp().Create();
  test::RunFor(std::chrono::seconds(10));
  EXPECT_GE(MetSystemTimeNs(), 10'000 * kMs);
  // A recording's start puts the scheduler's base at the present moment.
  TheApp().GetScheduler()->GetTimer().Set(0);
  EXPECT_EQ(MetSystemTimeNs(), 0);
  test::RunFor(std::chrono::milliseconds(250));
  EXPECT_EQ(MetElapsedMs(0, MetSystemTimeNs()), 250);
  TheApp().Destroy();
}

}  // namespace
