/*
 * Drives the emulated pads and keyboard from the host's side and checks what the console's side
 * reads back. Setters such as SetButtons and SetKey change the device state, and the next Read
 * turns that state into a report or packet. Reading is part of the behaviour: it uses up latched
 * presses and typed characters and counts the steps of key repeat, so the number and order of
 * reads matter in these tests.
 */
#include <gmock/gmock.h>

#include "host/input/Keyboard.h"
#include "host/input/Pad.h"
#include "tests/support/TestConsole.h"

namespace host {
namespace {

using Input = test::ConsoleTest;

TEST_F(Input, APadGoesFromDigitalToPressureAndRumbles) {
  using namespace pad;
  constexpr Socket kSocket{};
  // Mode changes take time: the request has to be seen executing first, and the loop then polls
  // until it is no longer busy.
  const auto finish = [&] {
    EXPECT_EQ(GetState(kSocket), State::Executing);
    while (GetRequestState(kSocket) == RequestState::Busy) continue;
  };
  EXPECT_EQ(GetState(kSocket), State::Closed);
  ASSERT_TRUE(Open(kSocket));
  SetButtons(0, kCross | kStart, true);
  SetStick(0, Axis::LeftX, 7);
  const Report digital = Read(kSocket).value();
  // Button bits are active low: start clears bit 3 (0xFF to 0xF7) and cross clears bit 6 (0xFF to
  // 0xBF). The stick stays centred at 128 here, although it was moved to 7.
  EXPECT_THAT(Bytes(digital.bytes.begin(), digital.bytes.begin() + 8),
              testing::ElementsAre(0, 0x41, 0xF7, 0xBF, 128, 128, 128, 128));

  ASSERT_TRUE(SetMainMode(kSocket, Type::Analog));
  // Refused because the change to analog is still in progress; the same call succeeds after
  // finish().
  EXPECT_FALSE(EnterPressureMode(kSocket));
  finish();
  ASSERT_TRUE(EnterPressureMode(kSocket));
  finish();
  const Report report = Read(kSocket).value();
  EXPECT_EQ(report.Mode(), 0x79);
  EXPECT_EQ(report.bytes[6], 7);
  EXPECT_EQ(report.bytes[14], 255);

  // Entry 0 of the alignment takes the first actuator byte and entry 1 the second, so 200 reaches
  // the large motor.
  ASSERT_TRUE(SetActuatorAlignment(kSocket, {0, 1, 255, 255, 255, 255}));
  SetActuators(kSocket, {1, 200});
  EXPECT_EQ(GetRumble(0).large, 200);
  Unplug(0);
  EXPECT_EQ(GetState(kSocket), State::Disconnected);
  Plug(0);
  // A pad plugged in again is back in digital mode, whatever mode it had before.
  EXPECT_EQ(CurrentType(kSocket), Type::Digital);
}

TEST_F(Input, AThirdPadBringsTheMultitap) {
  using namespace pad;
  for (const Socket socket : {Socket{1, 0}, {0, 1}, {0, 2}}) ASSERT_TRUE(Open(socket));
  Plug(1);
  SetButtons(1, kSquare, true);
  EXPECT_EQ(Read({1, 0}).value().Buttons(), kSquare);
  EXPECT_EQ(GetState({0, 1}), State::Disconnected);

  // The third pad puts a multitap on port 0, which moves pad 1 from socket {1, 0} to {0, 1}.
  Plug(2);
  EXPECT_TRUE(HasMultitap(0));
  EXPECT_EQ(GetState({1, 0}), State::Disconnected);
  EXPECT_EQ(Read({0, 1}).value().Buttons(), kSquare);
  EXPECT_EQ(Read({0, 2}).value().Buttons(), 0);
}

TEST_F(Input, APressLetGoBeforeAReadIsStillReadOnce) {
  using namespace pad;
  constexpr Socket kSocket{};
  ASSERT_TRUE(Open(kSocket));
  const auto buttons = [&] { return Read(kSocket).value().Buttons(); };
  SetButtons(0, kCross, true);
  SetButtons(0, kCross, false);
  EXPECT_EQ(buttons(), kCross);
  EXPECT_EQ(buttons(), 0);

  // A button still held is simply held; two quick taps between two reads make one press.
  SetButtons(0, kCircle, true);
  EXPECT_EQ(buttons(), kCircle);
  SetButtons(0, kSquare, true);
  SetButtons(0, kSquare, false);
  SetButtons(0, kSquare, true);
  SetButtons(0, kSquare, false);
  SetButtons(0, kCircle, false);
  // Circle was already reported and is now up, so just the unread square taps remain.
  EXPECT_EQ(buttons(), kSquare);
  EXPECT_EQ(buttons(), 0);
}

TEST_F(Input, AReadTellsWhenItsNewestPressWasHeard) {
  using namespace pad;
  constexpr Socket kSocket{};
  ASSERT_TRUE(Open(kSocket));
  const Time start = Now();
  // A press of the input file counts when it is read.
  SetButtons(0, kCross, true);
  ASSERT_TRUE(Read(kSocket));
  EXPECT_EQ(HeardAt(), std::nullopt);

  // One from the window was heard earlier than the console's time; a read without a new press leaves it as it was.
  SetHeardAt(start - std::chrono::milliseconds(30));
  SetButtons(0, kCircle, true);
  // The time is taken when the button goes down, so clearing it before the read does not lose it.
  SetHeardAt(std::nullopt);
  SetButtons(0, kCircle, false);
  ASSERT_TRUE(Read(kSocket));
  EXPECT_EQ(HeardAt(), start - std::chrono::milliseconds(30));
  ASSERT_TRUE(Read(kSocket));
  EXPECT_EQ(HeardAt(), start - std::chrono::milliseconds(30));

  // A release carries nothing; the next press of the input file has no lag again.
  SetButtons(0, kCross, false);
  SetButtons(0, kSquare, true);
  ASSERT_TRUE(Read(kSocket));
  EXPECT_EQ(HeardAt(), std::nullopt);
}

TEST_F(Input, TheKeyboardTypesConvertsAndRepeats) {
  using namespace keyboard;
  const auto readKeys = [](int reads) {
    std::string text;
    while (reads--) {
      const Packet packet = Read(0).value();
      text += packet.keys.empty() ? '.' : static_cast<char>(packet.keys[0]);
    }
    return text;
  };
  EXPECT_FALSE(Read(0));
  SetCodeType(CodeType::Converted);
  ASSERT_TRUE(Type("Hi_2@/\n"));
  // Seven characters are typed, so the eighth read finds no key.
  EXPECT_EQ(readKeys(8), "Hi_2@/\n.");

  SetRepeat(3, 2);
  SetKey(0x04, true);
  // The key comes at read 1, again after the delay of 3 at read 4, then at intervals of 2, at read
  // 6.
  EXPECT_EQ(readKeys(7), "a..a.a.");
  SetKey(0x04, false);
  EXPECT_EQ(readKeys(2), "..");

  EXPECT_EQ(Convert(0x04, 0, kCapsLock), 'A');
  EXPECT_EQ(Convert(0x3E, 0, 0), kSpecial | 0x3E);
  EXPECT_EQ(Convert(0x59, 0, kNumLock), kKeypad | '1');
  EXPECT_EQ(Convert(0x59, 0, 0), kSpecial | 0x59);
}

}  // namespace
}  // namespace host
