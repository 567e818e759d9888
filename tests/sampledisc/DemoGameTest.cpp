#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "sampledisc/vorn/game/DemoGame.h"
#include "vorn/core/stream/BinStream.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/core/time/TimedCommand.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/WorldCommands.h"
#include "vorn/game/stats/GameRecorder.h"

namespace sampledisc {
namespace {

using namespace std::string_view_literals;

// The disc's demo as the game reads it: the banner, the summary and the options, the waiting manager with no network,
// the solo game of "neon" in the grid arena on NORMAL, the start of play at time 0 (id 1, command 4), and the first
// press, square on pad 1, when the count-in of 7680 ticks at 483870 us a beat has passed (id 2, command 2).

// clang-format off
constexpr std::string_view kDemoStart[] = {
    "\x47\0\0\0" "DZ2 application...  Unknown size and modification time\n Details below: "sv,
    "\x18\0\0\0" "neon (solo game medium)\n"sv,
    "\x0b\0\0\0" "no autoexec"sv,
    "\0\0\0\0" "\0\0\0\0" "\1\0\0\0"sv,                      // state, net role, solo
    "\4\0\0\0" "neon" "\4\0\0\0" "grid"sv,                     // level, arena
    "\0\0\0\0" "\1\0\0\0" "\1\0\0\0" "\0\0\0\0"sv,           // friends, game, NORMAL, custom ""
    "\0\0\0\0" "\0\0\0\0" "\0\0\0\0"sv,                      // net game, remix, jukebox
    "\x05\x25\x35\x01" "\4\0\0\0" "\0\0\0\0"sv,              // seed, most players, no network manager
    // due, order, local time, delta, id, a command follows, its class
    "\0\0\0\0\0\0\0\0" "\xff\xff\xff\xff" "\0\0\0\0\0\0\0\0" "\1" "\1\0\0\0" "1" "\4\0\0\0"sv,
    "\x00\x44\x74\xcd\x01\0\0\0" "\xff\xff\xff\xff" "\0\0\0\0\0\0\0\0" "\1" "\2\0\0\0" "1" "\2\0\0\0"sv,
    // the pad's event: device, pad, button, value
    "CM[" "\x20\x79\x6f\x6a" "\1\0\0\0" "\4\0\0\0" "\xa4\x70\x7d\x3f" "]CM"sv,
};
// clang-format on

TEST(DemoGame, StartsWithTheSoloGameAndItsFirstPressInTheRecordingFormat) {
  std::string expected;
  for (const std::string_view piece : kDemoStart) expected += piece;
  const Bytes recording = DemoRecording(Levels().front());
  ASSERT_GT(recording.size(), expected.size());
  EXPECT_EQ(std::string(recording.begin(), recording.begin() + static_cast<long>(expected.size())), expected);
  EXPECT_EQ(DemoRecording(Levels().front()), recording) << "the same bytes every time";
}

TEST(DemoGame, ReleasesEveryPressInTimeOrderAndEndsWithTheGameThenTheMark) {
  const Bytes bytes = DemoRecording(Levels().front());
  IOBMemStream in(bytes);
  ASSERT_TRUE(GamePlayback::SkipTexts(in));
  for (int field = 0; field < 3; ++field) in.Get<int32_t>();  // state, net role, play mode
  GameParams params;
  params.Load(in);
  EXPECT_EQ(params.level, ZuStr("neon"));
  EXPECT_EQ(in.Get<int32_t>(), 0) << "no network manager";

  std::vector<Sch::TimedCommand> records;
  while (!in.Eof() && (records.empty() || records.back().command->GetId() != EndRecordingCmd::kId)) {
    records.emplace_back().Load(in);
    ASSERT_FALSE(in.Fail());
    ASSERT_TRUE(records.back().command);
  }
  EXPECT_EQ(in.Remaining(), 0);
  ASSERT_GE(records.size(), 4u);
  EXPECT_EQ(records.front().command->GetId(), DoGameSystemPlayCmd::kId);
  EXPECT_EQ(records.front().due, 0);
  EXPECT_EQ(records[records.size() - 2].command->GetId(), ExitCmd::kId);

  std::map<int32_t, bool> held;
  int presses = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].id.value, static_cast<int32_t>(i + 1));
    if (i > 0) {
      EXPECT_GE(records[i].due, records[i - 1].due) << i;
    }
    const auto* controller = dynamic_cast<const ControllerCmd*>(records[i].command.get());
    if (!controller) continue;
    const ControllerEvent& event = controller->GetEvent();
    EXPECT_EQ(event.port, 1);
    const bool pressed = event.value > 0;
    EXPECT_NE(held[event.button], pressed) << "button " << event.button << " at " << records[i].due;
    held[event.button] = pressed;
    presses += pressed;
  }
  for (const auto& [button, down] : held) EXPECT_FALSE(down) << "button " << button << " is left held";
  EXPECT_GT(presses, 100) << "the whole song";
}

}  // namespace
}  // namespace sampledisc
