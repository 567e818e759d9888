// Seeded random presses on all four pads, for as long as a long evening's play, headless on the sample disc.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "tests/support/Playthrough.h"

namespace {

/// Buttons with their weights. Triangle backs out, and on the title screen back to the disc menu, so it comes
/// seldom enough for the games to be reached as well.
constexpr struct {
  const char* name;
  int weight;
} kButtons[] = {{"up", 8},       {"down", 8}, {"left", 8}, {"right", 8}, {"cross", 24}, {"circle", 6}, {"square", 6},
                {"triangle", 2}, {"l1", 3},   {"l2", 3},   {"r1", 3},    {"r2", 3},     {"start", 3},  {"select", 2}};
/// Ten minutes of console time for vorn, three for each of the others: an evening's play, in parts of a few minutes
/// from switching on, each with a seed of its own, so that the parts run side by side and none runs long under the
/// sanitizers.
constexpr int kVornPart = 100'000;
constexpr int kDevicesPart = 90'000;
/// Another seed, from MONKEY_SEED, replays another evening; part n takes the seed after part n - 1's.
constexpr unsigned kSeed = 20261228;

unsigned Seed(int part) {
  const char* text = std::getenv("MONKEY_SEED");
  return (text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : kSeed) + static_cast<unsigned>(part);
}

/// Random presses on four pads; with `devices`, pads, cards and the tray also come and go now and then.
void Monkey(const std::string& program, int length, bool devices, int part) {
  const unsigned seed = Seed(part);
  test::Playthrough run(program, "monkey");
  for (int pad = 2; pad <= 4; ++pad) run.At(0, "plug " + std::to_string(pad));
  std::mt19937 random(seed);
  const auto below = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
  int total = 0;
  for (const auto& button : kButtons) total += button.weight;
  const auto pick = [&] {
    int left = below(total);
    for (const auto& button : kButtons) {
      if ((left -= button.weight) < 0) return button.name;
    }
    return kButtons[0].name;
  };
  for (int time = 1000; time < length; time += 80 + below(400)) {
    run.Tap(time, pick(), 1 + below(4));
    if (!devices || below(100) != 0) continue;
    // Each comes back a moment later.
    const int back = time + 200 + below(3000);
    const std::string pad = std::to_string(2 + below(3)), slot = std::to_string(1 + below(2));
    switch (below(3)) {
      case 0:
        run.At(time, "unplug " + pad).At(back, "plug " + pad);
        break;
      case 1:
        run.At(time, "pull " + slot).At(back, "insert " + slot);
        break;
      default:
        run.At(time, "tray open").At(back, "tray close");
        break;
    }
  }
  run.Shoot(length - 100, "last");
  EXPECT_EQ(run.Run(length), 0) << "seed " << seed << "\n" << run.Errors();
  EXPECT_NO_THROW(run.Shot("last")) << "seed " << seed << ": the console stopped early";
}

TEST(playthrough, monkey_1) { Monkey("vorn", kVornPart, false, 0); }
TEST(playthrough, monkey_2) { Monkey("vorn", kVornPart, false, 1); }
TEST(playthrough, monkey_3) { Monkey("vorn", kVornPart, false, 2); }
TEST(playthrough, monkey_4) { Monkey("vorn", kVornPart, false, 3); }
TEST(playthrough, monkey_5) { Monkey("vorn", kVornPart, false, 4); }
TEST(playthrough, monkey_6) { Monkey("vorn", kVornPart, false, 5); }

TEST(playthrough, monkey_devices_vorn_1) { Monkey("vorn", kDevicesPart, true, 0); }
TEST(playthrough, monkey_devices_vorn_2) { Monkey("vorn", kDevicesPart, true, 1); }
TEST(playthrough, monkey_devices_kioska_1) { Monkey("kioska", kDevicesPart, true, 0); }
TEST(playthrough, monkey_devices_kioska_2) { Monkey("kioska", kDevicesPart, true, 1); }
TEST(playthrough, monkey_devices_konfigo_1) { Monkey("konfigo", kDevicesPart, true, 0); }
TEST(playthrough, monkey_devices_konfigo_2) { Monkey("konfigo", kDevicesPart, true, 1); }

}  // namespace
