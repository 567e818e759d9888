/*
 * Drives a scheduler by hand: the timer is stopped and moved in steps, and commands write a letter
 * and their time to a shared log, which Step returns and empties. The tests cover the order of
 * running, cancelling, stalls, stopped clocks, and recording live input to a stream and replaying
 * it, damaged data included. The last ones check the tempo map, the timer and the printing of
 * ticks without a scheduler.
 */
#include <gmock/gmock.h>

#include "tests/support/TestConsole.h"
#include "vorn/core/Debug.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/core/time/Clock.h"

namespace {

using namespace std::string_view_literals;
using Sch::kMillisecond;

/// Each command that has run, with its time in milliseconds.
std::string gLog;
// Set by the fixture for commands, which may be created by a replay and so cannot be handed a
// scheduler; good only while that fixture lives.
Sch::Scheduler* gScheduler;

template <int Id>
struct Mark : Sch::Command {
  static constexpr int kId = Id;

  // The default lets a command be made without a letter, which Load then fills in.
  explicit Mark(char letter = '?') : letter(letter) {}
  int GetId() const override { return kId; }
  void Execute() override { gLog += letter + std::to_string(gScheduler->Now() / kMillisecond) + ' '; }
  // One byte, and Load takes the same one back; the two must stay alike for a replay to read the
  // next record correctly.
  void Save(OBStream& out) const override { out << letter; }
  void Load(IBStream& in) override { in >> letter; }

  char letter;
};
using Input = Mark<99>;
using EndMark = Mark<Sch::Command::kEndRecordingId>;

class SchedulerTest : public test::ConsoleTest {
 protected:
  SchedulerTest() {
    Sch::CommandRegistrar<Input>();
    Sch::CommandRegistrar<EndMark>();
    gScheduler = &mScheduler;
    // The log is global, so text left by a test that failed midway would show up in the next one.
    gLog.clear();
    mScheduler.GetTimer().Stop();
    mClock.StartAt(0);
  }

  // Moves the time first and then runs what has become due. A command sees its own due time as
  // Now, so a command due at 5 logs 5 even when the step ends at 8.
  std::string Step(int milliseconds) {
    mScheduler.GetTimer().Step(milliseconds);
    mScheduler.Poll();
    return std::exchange(gLog, {});
  }
  void At(int milliseconds, char letter) { mClock.PostAt(MakeRef<Input>(letter), milliseconds * kMillisecond); }
  // Posts as input does, with the recordable flag; At posts without it.
  Sch::PostResult Live(RefPtr<Sch::Command> command, int delay = 0) {
    Sch::CmdID id;
    return mClock.PostInWithId(command, delay * kMillisecond, id, /*recordable=*/true);
  }

  // Declared before the clock, which is built on it and must be destroyed first.
  Sch::Scheduler mScheduler;
  Sch::TickClock mClock{mScheduler};
};

TEST_F(SchedulerTest, RunsByTimeAndThenByPosting) {
  At(9, 'c');
  mClock.PostAt(Sch::MakeCommand("Poster", [&] { At(5, 'd'); }), 5 * kMillisecond);
  At(5, 'b');
  At(5, 'a');
  // The poster runs first, but its d joins the commands of time 5 behind b and a.
  EXPECT_EQ(Step(8), "b5 a5 d5 ");
  // The time is already 8, so this lies in the past: it runs at the next poll, ahead of c, and
  // still sees time 2.
  At(2, 'p');
  EXPECT_EQ(Step(1), "p2 c9 ");
}

TEST_F(SchedulerTest, CancelsOnlyTheFirstCommandOfAnId) {
  Sch::CmdID id;
  mClock.PostAtTickWithId(MakeRef<Input>('b'), 960, id);
  mClock.PostAtTickWithId(MakeRef<Input>('a'), 480, id);
  mClock.Cancel(Sch::CmdID());
  // Both commands share the id, and the first is the one due first, not the one posted first. The
  // empty id above cancelled nothing, or b would be gone too. 960 ticks of 1,041,666 ns are 999.99
  // ms, logged as 999.
  mClock.Cancel(id);
  EXPECT_EQ(Step(1000), "b999 ");
}

TEST_F(SchedulerTest, DoesNotCatchUpALongStall) {
  At(100, 'a');
  // The clock leaves out the 7 seconds altogether; a runs after a further 100 ms, at time 100.
  EXPECT_EQ(Step(7000), "");
  EXPECT_EQ(Step(100), "a100 ");
}

TEST_F(SchedulerTest, ReplaysARecordingInPlaceOfLiveInput) {
  IOBMemStream recording;
  Step(500);
  mScheduler.StartRecording(recording);
  Step(10);
  Live(MakeRef<Input>('a'));
  // The due time comes first, in eight bytes: 0x989680 is 10,000,000 ns, the 10 ms since the
  // recording began; the 500 ms before it do not count.
  EXPECT_EQ(host::AsText(recording.View().first(12)), "\x80\x96\x98\0\0\0\0\0\xFF\xFF\xFF\xFF"sv);
  EXPECT_EQ(host::AsText(recording.View().subspan(25)), "1\x63\0\0\0a"sv);
  Live(MakeRef<Input>('b'), 20);
  At(15, 'x');
  Live(MakeRef<EndMark>('e'), 30);
  Live(MakeRef<Input>('z'), 40);
  EXPECT_EQ(Step(100), "a10 x15 b30 e40 z50 ");
  mScheduler.StopRecording();

  mScheduler.StartPlayback(recording.Seek(0));
  EXPECT_EQ(Live(MakeRef<Input>('l')), Sch::PostResult::Dropped);
  At(20, 'y');
  // x was not recordable and is not replayed. The end command stops the replay, so z is not run,
  // while y, posted by the program itself, still is.
  EXPECT_EQ(Step(100), "a10 y20 b30 ");
  EXPECT_EQ(Text(), "");
}

TEST_F(SchedulerTest, ARecordingEndsWithItsDataAndReportsDamage) {
  IOBMemStream whole;
  mScheduler.StartRecording(whole);
  Live(MakeRef<Input>('a'));
  mScheduler.Clear();
  // The first `size` bytes of the recording.
  const auto replay = [&](int size) {
    IOBMemStream in(whole.Data(), size);
    mScheduler.StartPlayback(in.Seek(0));
    // The records are loaded by StartPlayback itself, so they can be counted before a poll.
    const int count = mScheduler.Count();
    mScheduler.Clear();
    return count;
  };
  // Without its end command a recording ends where its data ends, and a record cut short is left out. A command id
  // reads the bytes that are there: cut right after its mark it is 0, which no command has.
  constexpr int kClassIdAt = 26;
  for (int size = 0; size < whole.Size(); ++size) {
    if (size == kClassIdAt) continue;
    // At size 27 the id already reads as 99, its other bytes being zero, but the letter is
    // lacking, so the record is dropped.
    EXPECT_EQ(replay(size), 0) << size;
  }
  EXPECT_EQ(TakeText(), "");
  EXPECT_EQ(test::HaltMessage([&] { replay(kClassIdAt); }), "Cannot find ID 0 in Command Factory List");
  EXPECT_EQ(TakeText(), " Attempted to call NewCommand(0); returning NULL\n");
  EXPECT_EQ(replay(whole.Size()), 1);

  // Overwrites the low byte of the id 99 with an id that has no command.
  whole.Data()[kClassIdAt] = 5;
  EXPECT_EQ(test::HaltMessage([&] { replay(whole.Size()); }), "Cannot find ID 5 in Command Factory List");
  {
    const DebugFileBeingRead reading(TheDebug, "rec.bin");
    EXPECT_EQ(test::HaltMessage([&] { replay(whole.Size()); }),
              "Cannot find ID 5 in Command Factory List\nwhile reading rec.bin\n");
  }
}

TEST_F(SchedulerTest, ARecordWithoutACommandIsLeftOutAndTheRestReplayed) {
  IOBMemStream recording;
  const auto record = [&](RefPtr<Sch::Command> command, int milliseconds) {
    Sch::TimedCommand entry{std::move(command), 0, true};
    entry.due = milliseconds * kMillisecond;
    entry.Save(recording);
  };
  record(MakeRef<Input>('a'), 1);
  // Saves a record with a time and no command between two whole ones; the reader has to find the
  // start of the third.
  record(nullptr, 2);
  record(MakeRef<Input>('c'), 3);
  mScheduler.StartPlayback(recording.Seek(0));
  EXPECT_EQ(mScheduler.Count(), 2);
  EXPECT_EQ(Step(5), "a1 c3 ");
  EXPECT_EQ(TakeText(), "");
}

TEST_F(SchedulerTest, ARecordedTimeBeforeTheStartRunsAtTheFirstPoll) {
  IOBMemStream recording;
  Sch::TimedCommand early{MakeRef<Input>('n'), 0, true};
  early.due = -5 * kMillisecond;
  early.Save(recording);
  mScheduler.StartPlayback(recording.Seek(0));
  EXPECT_EQ(mScheduler.Count(), 1);
  EXPECT_EQ(Step(1), "n-5 ");
  EXPECT_EQ(TakeText(), "");
}

TEST_F(SchedulerTest, FreshIdsAvoidThoseOfARecording) {
  // Ids are handed out upwards, so reserving last + 1 and last + 2 pushes the next fresh one to
  // last + 3.
  const int last = Sch::NewCommandId().value;
  Sch::ReserveCommandId({last + 1});
  Sch::ReserveCommandId({last + 2});
  EXPECT_EQ(Sch::NewCommandId().value, last + 3);
}

TEST_F(SchedulerTest, AStoppedClockResumesWhereItWas) {
  Step(10);
  mClock.Stop();
  Step(50);
  mClock.Start();
  Step(5);
  // 10 + 5; the 50 ms while stopped are not counted. The scheduler did count them, so clock time
  // 20 comes at scheduler time 70.
  EXPECT_EQ(mClock.Now(), 15 * kMillisecond);
  At(20, 'a');
  EXPECT_EQ(Step(5), "a70 ");
}

TEST(TempoMap, RoundsUpAndKeepsTheTickOfAChange) {
  Sch::TempoMap map;
  EXPECT_EQ(map.TimeToTick(1), 1);
  EXPECT_EQ(map.TimeToTick(1'041'666), 1);
  EXPECT_EQ(map.TimeToTick(1'041'667), 2);
  // Before tick 0 the division truncates toward zero.
  EXPECT_EQ(map.TimeToTick(-1), 0);
  // Rounding up by adding 1,041,665 before the division gives -1,041,667 / 1,041,666, which
  // truncates to -1.
  EXPECT_EQ(map.TimeToTick(-2 * 1'041'666), -1);
  EXPECT_TRUE(map.SetTempo(250'000, 480));
  EXPECT_FALSE(map.SetTempo(0, 0));
  // The first 480 ticks keep the old length and the next 480 have half of it. The refused tempo 0
  // changed nothing.
  EXPECT_EQ(map.TickToTime(960), 480 * 1'041'666 + 480 * 520'833);
}

TEST(Timer, CountsWholeMilliseconds) {
  Timer timer;
  timer.Stop();
  timer.Set(2 * kMillisecond - 1);
  // 1,999,999 ns show as 1 ms, and the fraction is not rounded up by the step either: 6.999999 ms
  // show as 6.
  EXPECT_EQ(timer.Now(), kMillisecond);
  timer.Step(5);
  EXPECT_EQ(timer.Now(), 6 * kMillisecond);
  EXPECT_FALSE(timer.IsRunning());
}

TEST(Tick, PrintsAsBarBeatAndTick) {
  std::ostringstream out;
  out << Sch::Tick(2405) << Sch::Tick(715'827'881) << Sch::Tick(-715'827'881);
  // 2405 = 1920 + 480 + 5: bars and beats count from 1, ticks from 0.
  EXPECT_EQ(out.str(), "2:2:5tk[inf]tk[-inf]tk");
}

}  // namespace
