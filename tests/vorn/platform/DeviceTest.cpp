/*
 * Runs the memory card, pad, USB keyboard, power button and hard disk code against a simulated
 * console whose devices and faults the tests control. Card requests go into a queue and finish
 * while the device is polled, so the card fixture doubles as the handler that hears the results
 * and queues what follows from them. The pad fixture reads one pad field after field until its
 * mode settles, then checks sticks, buttons and rumble. The remaining tests compare mapped key
 * codes, events and printed text.
 */
#include <gmock/gmock.h>

#include "host/input/Keyboard.h"
#include "host/kernel/Faults.h"
#include "tests/support/TestConsole.h"
#include "vorn/platform/card/Memcard.h"
#include "vorn/platform/input/PadHandle.h"
#include "vorn/platform/input/RawController.h"
#include "vorn/platform/input/UsbKeyboard.h"
#include "vorn/platform/power/PowerOff.h"

namespace {

namespace pad = host::pad;
using enum MemcardStatus;
using testing::ElementsAre;

class Cards : public test::ConsoleTest, public MemcardCBHandler {
 protected:
  static constexpr int kOwner = 5;
  static constexpr int kSize = 4;

  /// The statuses heard until the queue is empty.
  std::vector<MemcardStatus> RunFrames() {
    // The handlers below queue further operations from inside their callbacks, so the device falls
    // idle after those have run too. Emptying mHeard on return keeps the statuses of one run out
    // of the next.
    for (; !mDevice.IsIdle(); test::RunFor(host::kFieldTime)) mDevice.Poll();
    return std::exchange(mHeard, {});
  }

  void OnCheckInfo(const CheckInfoOp& op) override { mHeard.push_back(op.mStatus); }
  void OnFormat(const FormatOp& op) override { mHeard.push_back(op.mStatus); }
  void OnClose(const CloseOp& op) override { mHeard.push_back(op.mStatus); }
  void OnDeleteFile(const DeleteFileOp& op) override { mHeard.push_back(op.mStatus); }
  // A listing records names and no status, so it adds nothing to what RunFrames returns.
  void OnListDir(const ListDirOp& op) override {
    for (const host::card::DirectoryEntry& entry : op.Entries()) mNames.push_back(entry.name);
  }
  // The open itself records no status. One successful OpenWrite therefore shows up as two, from
  // the write and from the close queued behind it. The size of 4 takes in the terminating zero of
  // "abc".
  void OnOpenWrite(const OpenWriteOp& op) override {
    mDevice.Write(this, 0, op.Descriptor(), "abc", kSize, kOwner);
    mDevice.Close(this, op.Descriptor(), kOwner);
  }
  void OnWrite(const WriteOp& op) override {
    mHeard.push_back(op.mStatus);
    // Cancelling by owner also drops the close that OnOpenWrite has already queued, so a failed
    // write leaves one status and not two.
    if (op.mStatus != Ok) mDevice.CancelOps(kOwner);
  }
  void OnOpenRead(const OpenReadOp& op) override {
    // Starting at offset 1 skips the 'a', and the three bytes read are 'b', 'c' and the zero. The
    // seek and the read have no handler here, so the close alone reports.
    mDevice.Seek(this, op.Descriptor(), 1, host::SeekOrigin::Start, kOwner);
    mDevice.Read(this, 0, op.Descriptor(), mText, kSize - 1, kOwner);
    mDevice.Close(this, op.Descriptor(), kOwner);
  }

  MemcardDZ2 mDevice;
  std::vector<MemcardStatus> mHeard;
  std::vector<std::string> mNames;
  char mText[kSize]{};
};

TEST_F(Cards, AFileSurvivesWritingRenamingAndReading) {
  mDevice.CheckInfo(this, 0, kOwner);
  mDevice.CreateDir(this, 0, "/game", kOwner);
  mDevice.OpenWrite(this, 0, "/game/new", kOwner);
  // One status from the check and two from the write and its close; the directory's creation goes
  // unheard.
  EXPECT_THAT(RunFrames(), ElementsAre(Ok, Ok, Ok));
  mDevice.RenameFile(this, 0, "/game/new", "save", kOwner);
  mDevice.ListDir(this, 0, "/game/s*", kOwner, false);
  mDevice.DeleteFile(this, 0, "/game", kOwner);
  mDevice.DeleteFile(this, 0, "/other", kOwner);
  mDevice.OpenRead(this, 0, "/game/save", kOwner);
  // "/game" still holds the renamed file and is not deleted, "/other" does not exist, and the last
  // Ok is the close after the read.
  EXPECT_THAT(RunFrames(), ElementsAre(NotReplaced, NothingToDelete, Ok));
  EXPECT_THAT(mNames, ElementsAre("save"));
  EXPECT_STREQ(mText, "bc");
}

TEST_F(Cards, UnformattedMissingAndFullCardsAreToldApart) {
  mDevice.Unformat(this, 0, kOwner);
  mDevice.CheckInfo(this, 0, kOwner);
  mDevice.Format(this, 0, kOwner);
  mDevice.CheckInfo(this, 256, kOwner);
  EXPECT_THAT(RunFrames(), ElementsAre(Unformatted, Ok, Failed));

  host::card::SetFault(host::card::Fault::Full);
  // The expected Full is recorded by OnWrite, so the open has to get through and the fault has to
  // strike the write behind it.
  host::InjectFault(host::FaultSite::Card, 2);
  mDevice.OpenWrite(this, 0, "/save", kOwner);
  EXPECT_THAT(RunFrames(), ElementsAre(Full)) << "the write's handler cancels the close";
}

TEST_F(Cards, ACancelledOperationEndsUnheardAndARefusedOneFails) {
  mDevice.DeleteFile(this, 0, "/none", kOwner);
  // This poll gives the device a turn with the delete before the cancel. The check below belongs
  // to another owner, so it survives and gives the one Ok.
  mDevice.Poll();
  mDevice.CheckInfo(this, 0, kOwner + 1);
  mDevice.CancelOps(kOwner);
  EXPECT_THAT(RunFrames(), ElementsAre(Ok));

  // A request made straight to the card service is still outstanding when the device makes its
  // own, which is then refused.
  host::card::GetInfo({}, nullptr);
  mDevice.CheckInfo(this, 0, kOwner);
  EXPECT_THAT(RunFrames(), ElementsAre(Failed));
}

// Feeds a raw result code to an operation's Finish without a card or a queue. The handler is
// static because the returned copy still points to it.
template <typename Op>
Op Finished(int result) {
  static MemcardCBHandler quiet;
  Op op;
  op.mpHandler = &quiet;
  op.mResult = result;
  op.Finish();
  return op;
}

template <typename Op>
MemcardStatus StatusOf(int result) {
  return Finished<Op>(result).mStatus;
}

// The same code can mean different things: -5 is Refused for a read but WriteDenied for a write,
// and 3 fails a close but is a valid answer for EntSpaceOp.
TEST(CardResults, MapToTheStatusesThatTheOperationTellsApart) {
  const struct {
    MemcardStatus (*parse)(int);
    int result;
    MemcardStatus status;
  } cases[] = {
      {StatusOf<CheckInfoOp>, -1, Ok},          {StatusOf<CheckInfoOp>, -2, Unformatted},
      {StatusOf<CheckInfoOp>, -10, Failed},     {StatusOf<FormatOp>, -2, Failed},
      {StatusOf<CloseOp>, 3, Failed},           {StatusOf<EntSpaceOp>, 3, Ok},
      {StatusOf<ReadOp>, -5, Refused},          {StatusOf<WriteOp>, -5, WriteDenied},
      {StatusOf<WriteOp>, -8, NotReplaced},     {StatusOf<OpenReadOp>, -3, Failed},
      {StatusOf<OpenWriteOp>, -7, TooManyOpen}, {StatusOf<DeleteFileOp>, -6, NotReplaced},
      {StatusOf<RenameFileOp>, -3, Full},       {StatusOf<ListDirOp>, -4, NothingToList},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].parse(cases[i].result), cases[i].status) << i;

  EXPECT_EQ(Finished<OpenReadOp>(-5).Descriptor(), -5);
  EXPECT_EQ(Finished<OpenWriteOp>(-5).Descriptor(), -1) << "a failed open leaves the descriptor unset";
  EXPECT_EQ(Finished<OpenWriteOp>(7).Descriptor(), 7);
  // Twenty entries count as a full batch, after which there may be more; nineteen end the listing.
  EXPECT_TRUE(Finished<ListDirOp>(20).HasMore());
  EXPECT_FALSE(Finished<ListDirOp>(19).HasMore());
  const SeekOp seek = Finished<SeekOp>(12);
  EXPECT_EQ(seek.mStatus, Ok);
  EXPECT_EQ(seek.Position(), 12);
}

class Pads : public test::ConsoleTest {
 protected:
  /// The kinds that the pad passes through in half a second.
  std::vector<int> Settle() {
    std::vector<int> kinds;
    for (int frame = 0; frame < 30; ++frame, test::RunFor(host::kFieldTime)) {
      const int kind = static_cast<int>(mPad.PadRead(mInput));
      // Kind 0 is skipped and repeats are folded, so the reads 0, 1, 1, 2, 2 give {1, 2}.
      if (kind != 0 && (kinds.empty() || kind != kinds.back())) kinds.push_back(kind);
    }
    return kinds;
  }

  void SetUp() override { ASSERT_TRUE(mPad.PadOpen(0, 0, 4)); }

  PadHandle mPad{0};
  PadInput mInput;
};

TEST_F(Pads, ReachTheBestModeTheyOffer) {
  const std::pair<pad::Model, std::vector<int>> cases[] = {
      {pad::Model::DigitalOnly, {1}}, {pad::Model::Pressure, {1, 2, 3}}, {pad::Model::Analog, {1, 2}}};
  for (const auto& [model, kinds] : cases) {
    // Unplugging first makes each model start from nothing, and the empty list shows that the
    // previous pad's kind is not reported any longer.
    pad::Unplug(0);
    EXPECT_THAT(Settle(), ElementsAre());
    pad::Plug(0, model);
    EXPECT_EQ(Settle(), kinds);
    mPad.PadSetVibration(1, 200);
    EXPECT_EQ(pad::GetRumble(0).large, model == pad::Model::DigitalOnly ? 0 : 200);
  }
  // The last model in the table is the analog one and is already in its analog mode, so the
  // restarted handle never reports kind 1.
  mPad.PadRestart();
  EXPECT_THAT(Settle(), ElementsAre(2)) << "a pad that is analog from the start";
}

TEST_F(Pads, HaveADeadZoneAndKeepTheirButtonsWhenPulledOut) {
  // Sticks rest at 128. A reading of 131 is 3 away and counts as zero, while 132 is 4 away and is
  // passed on whole, without the dead zone taken off.
  pad::SetStick(0, pad::Axis::LeftX, 131);
  pad::SetStick(0, pad::Axis::RightY, 132);
  pad::SetButtons(0, pad::kCross, true);
  Settle();
  EXPECT_EQ(mInput.sticks.leftX, 0);
  EXPECT_EQ(mInput.sticks.rightY, 4);
  pad::Unplug(0);
  Settle();
  EXPECT_FALSE(mPad.PadIsConnected());
  EXPECT_EQ(mInput.buttons, pad::kCross);
  EXPECT_EQ(mInput.sticks.rightY, 0);
}

TEST_F(Pads, ToggleAtEachNewPressAndTrackStickDeltasInsideTheDeadZone) {
  const auto press = [&](bool held) {
    pad::SetButtons(0, pad::kCross, held);
    mPad.PadRead(mInput);
  };
  pad::SetStick(0, pad::Axis::LeftX, 130);
  Settle();
  TolmaPad& record = mPad.Record();
  // Settling has read the pad thirty times; clearing here makes the toggles below count from zero.
  record.ClearToggled();
  // The first press sets the toggle, the held read leaves it, the release leaves it, and the
  // second press clears it again.
  for (const bool held : {true, true, false, true}) press(held);
  EXPECT_EQ(record.GetToggled(), 0u) << "two presses, one of them held over two reads";
  EXPECT_EQ(record.GetPressed() & pad::kCross, pad::kCross);
  press(false);
  press(true);
  EXPECT_EQ(record.GetToggled(), pad::kCross);
  EXPECT_EQ(record.PreviousButtons() & pad::kCross, 0u) << "released before this read";

  // The delta comes from the raw positions, 126 - 130 = -4, although both lie in the dead zone and
  // read as 0.
  pad::SetStick(0, pad::Axis::LeftX, 126);
  mPad.PadRead(mInput);
  EXPECT_EQ(mInput.sticks.leftX, 0);
  EXPECT_EQ(record.GetStickDeltas().leftX, -4);
  EXPECT_EQ(record.ReadCount(), 37u) << "thirty to settle, seven since";
}

TEST(KeyMap, GivesCharactersAndTheListedSpecialKeys) {
  constexpr uint16_t kSpecial = host::keyboard::kSpecial;
  // Plain characters pass through unchanged; a special key that the map does not list, such as 84,
  // gives 0.
  const std::pair<uint16_t, int> cases[] = {
      {97, 97},          {kSpecial | 62, 405}, {kSpecial | 69, 412}, {kSpecial | 41, 302}, {kSpecial | 83, 291},
      {kSpecial | 84, 0}};
  for (const auto& [code, game] : cases) EXPECT_EQ(UsbKeyboard::MapKey(code), game) << code;
}

using Devices = test::ConsoleTest;

TEST_F(Devices, AKeyboardPluggedInLaterDeliversMappedKeys) {
  struct Recorder : RawController {
    void OnControllerEvent(InputDevice device, int port, int button, float value) override {
      events.push_back({device, port, button, value});
    }
    std::vector<ControllerEvent> events;
  } recorder;
  UsbKeyboard keyboard;
  keyboard.Open();
  keyboard.Read(recorder);
  host::keyboard::SetConnected(true);
  // These reads give the keyboard time to notice the connection before the first key goes down.
  for (int frame = 0; frame < 101; ++frame) keyboard.Read(recorder);
  constexpr uint8_t kF5 = 62, kLetterA = 4;
  for (const uint8_t usage : {kF5, kLetterA}) {
    host::keyboard::SetKey(usage, true);
    keyboard.Read(recorder);
    host::keyboard::SetKey(usage, false);
  }
  EXPECT_THAT(recorder.events, ElementsAre(ControllerEvent{InputDevice::Key, 0, 405, 0.99f},
                                           ControllerEvent{InputDevice::Key, 0, 'a', 0.99f}));
}

TEST_F(Devices, ThePowerButtonShutsTheAdaptorDownFirst) {
  InstallPowerOffHandler(kPowerOffNetworkAdaptor);
  // Powering off ends the run with a host::Stop, which CatchStop returns so that the test can go
  // on and look at the order of the printed lines.
  const std::optional<host::Stop> stop = test::CatchStop([] {
    host::PressPowerButton();
    test::RunFor(std::chrono::seconds(1));
  });
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->reason, host::Stop::Reason::PowerOff);
  EXPECT_EQ(Text(), "trc_hdd> shutting down the Network Adaptor\ntrc_hdd> shutting down the console\n");
}

TEST_F(Devices, HardDiskSizesTakeTheUnitThatFits) {
  // Sizes are in sectors of 512 bytes and divisions round down: 19998 sectors are 9999 KB, while
  // 20000 are 10000 KB, which moves on to 10000 / 1024 = 9 MB.
  EXPECT_EQ(HddFormatSize(19998), "9999 KB");
  EXPECT_EQ(HddFormatSize(20000), "9 MB");
  EXPECT_EQ(HddFormatSize(INT32_MAX), "1023 GB");
  // This console has no hard disk.
  EXPECT_EQ(HddCreateTmpPartition(), -1);
  EXPECT_EQ(Text(), "trc_hdd> cannot create _tmp partition\n");
}

}  // namespace
