/*
 * Tests the core helpers one by one: strings, printing, expression texts, dates, memory zones,
 * tasks, random numbers, generated file names and palette reduction. Most expected values are
 * exact, since recordings, file names and printed text depend on them. Failed checks inside the
 * code under test are caught as halt messages and compared by their text. Zones and the task list
 * are global, so those tests leave them off or empty at the end.
 */
#include <gmock/gmock.h>

#include "tests/support/TestConsole.h"
#include "vorn/core/Console.h"
#include "vorn/core/DateText.h"
#include "vorn/core/Debug.h"
#include "vorn/core/ExprTable.h"
#include "vorn/core/GenFile.h"
#include "vorn/core/Quantize.h"
#include "vorn/core/Random.h"
#include "vorn/core/SpewRouter.h"
#include "vorn/core/Task.h"
#include "vorn/core/Zone.h"
#include "vorn/render/image/ImageDesc.h"

namespace {

using test::HaltMessage;
using testing::HasSubstr;
using Core = test::ConsoleTest;

TEST_F(Core, StringsEditThemselvesAndRefuseBadPositions) {
  ZuStr text = "abc";
  // Both edits read from the buffer they change: "abc" doubles to "abcabc", and copying from its
  // second character leaves "bcabc".
  text += text;
  text = text.c_str() + 1;
  EXPECT_EQ(text, "bcabc");
  // A count past the end is cut to what is there: "bca" stays, "XY" follows, and the erase takes
  // the b.
  text.Replace(3, 99, ZuStr("XY"));
  text.Erase(0, 1);
  EXPECT_EQ(text, "caXY");
  EXPECT_EQ(text.Find('\0'), -1);
  EXPECT_EQ(text.RFindAny("cX"), 2);
  // The index equal to the length reads the closing zero; one further halts, as the check below
  // shows.
  EXPECT_EQ(text[4], '\0');
  // Bytes compare as unsigned: 0xE9 is 233 and sorts after 'c', where a signed char would be
  // negative and sort before it.
  EXPECT_LT(text, ZuStr("\xE9"));
  EXPECT_THAT(HaltMessage([&] { text[5]; }), HasSubstr("\"i <= mLen\""));
  EXPECT_THAT(HaltMessage([&] { ZuStr(text, -1); }), HasSubstr("\"pos <= mLen\""));
  // Zero bytes that the caller has yet to fill are not found either.
  ZuStr blank;
  blank.Allocate(3);
  EXPECT_EQ(blank.Find('\0'), -1);
  // A text compares, sorts and hashes up to its first zero byte.
  blank.Allocate(4)[0] = 'c';
  EXPECT_EQ(blank, "c");
  EXPECT_EQ(blank, ZuStr("c"));
  EXPECT_FALSE(blank < ZuStr("c"));
  EXPECT_LT(ZuStr("b"), blank);
  EXPECT_EQ(std::hash<ZuStr>()(blank), std::hash<ZuStr>()(ZuStr("c")));
  EXPECT_EQ(blank.Length(), 4);
  ZuStr copy = blank;
  // Copying and assigning stop at the first zero byte, so the allocated length of 4 does not carry
  // over.
  EXPECT_EQ(copy.Length(), 1);
  copy = "xyz";
  copy = blank;
  EXPECT_EQ(copy.Length(), 1);
}

TEST_F(Core, PrintersEndTheirLinesAndFormattingIsBounded) {
  AlertF("%d left", 3);
  Trace("unseen");
  ConsoleStream() << "ab" << 'c';
  EXPECT_EQ(Text(), "Alert! 3 left\nabc");
  // The column counts from the last line end, after which "abc" was written.
  EXPECT_EQ(ConsoleColumn(), 3);
  // The text is cut at 1023 characters however wide the format asks.
  EXPECT_EQ(ZuStr(MakeString("%2000d", 1)).Length(), 1023);
  // The inner result must survive the outer call, so the two cannot share one buffer.
  EXPECT_STREQ(MakeString("<%s>", MakeString("x")), "<x>");
  EXPECT_STREQ(PathDirectory("a/b\\c"), "a");
  EXPECT_STREQ(PathDirectory("c"), "");
}

TEST_F(Core, AFailureStopsWithTheLastNoticeAsPlainText) {
  Debug debug;
  // The notice contains "%s" itself. Using it as a format again on failure would look for an
  // argument that is not there.
  DebugNotify(debug, "%s exists", "100%s");
  EXPECT_EQ(HaltMessage([&] { DebugFail(debug); }), "100%s exists");
}

TEST_F(Core, ChannelsFollowTheirTargets) {
  SpewRouter router;
  std::ostream* stream = nullptr;
  // The channel is named after the file without folder and extension, and names match in any case.
  // A path with forward slashes keeps its folder, hence "src/gem" below.
  router.AddChannel(&stream, "C:\\src\\Catcher.cpp");
  router.Connect("CATCHER", "Console");
  ASSERT_NE(stream, nullptr);
  router.Print(*stream);
  EXPECT_EQ(Text(), "catcher console\n");
  // Switching a channel off sets the caller's own pointer to null through the address it
  // registered.
  router.Connect("catcher", "off");
  EXPECT_EQ(stream, nullptr);

  std::ostream* slashed = nullptr;
  router.AddChannel(&slashed, "src/Gem.cpp");
  router.Connect("src/gem", "console");
  EXPECT_NE(slashed, nullptr);
}

TEST_F(Core, AnExpressionKeepsItsFirstText) {
  RegisterExprStrings();
  SetExprString(ExprId::Autoexec, "other()");
  EXPECT_EQ(GetExprString(201), "autoexec()");
  EXPECT_EQ(FormatExpr(ExprId::SetCommunity, "solo"), "set_community ('solo')");
  EXPECT_EQ(GetExprString(1100), "");
}

TEST_F(Core, TheDateShowsTwoDigitsAField) {
  ZuStr date;
  ASSERT_TRUE(DateTimeString(date));
  EXPECT_THAT(date.c_str(), testing::MatchesRegex("06/15/02  [0-9][0-9]:00"));

  ZuStr text = "kept";
  // Each field holds two decimal digits, one in each half byte: 0x55 prints as 55. The seconds are
  // not shown.
  EXPECT_TRUE(
      DateTimeText({.second = 0x30, .minute = 0x55, .hour = 0x10, .day = 0x21, .month = 0x12, .year = 0x02}, text));
  EXPECT_EQ(text, "12/21/02  10:55");
  // A digit that is not decimal prints as its number.
  EXPECT_TRUE(DateTimeText({.minute = 0x0C, .hour = 0x01, .day = 0x01, .month = 0x01, .year = 0x03}, text));
  EXPECT_EQ(text, "01/01/03  01:012");
  text = "kept";
  // A status other than zero fails the call and leaves the text as it was.
  EXPECT_FALSE(DateTimeText({.status = 1, .minute = 0x55, .hour = 0x10, .day = 0x21, .month = 0x12}, text));
  EXPECT_EQ(text, "kept");
}

TEST_F(Core, ZonesHandOutAlignedBlocksUntilTheyAreFull) {
  ZoneEnable(true);
  const int zone = ZoneCreate("small", 32);
  // A name can be used once; the second request gets no zone.
  EXPECT_EQ(ZoneCreate("small", 32), kNoZone);
  // Taken while no zone is selected, so it comes from the heap.
  void* heapBlock = ZoneAlloc(8);
  char* first = nullptr;
  void* end = nullptr;
  {
    ZoneScope scope("small");
    // One byte takes up 16, so the next block starts at `first + 16`, fills the 32 bytes, and
    // leaves no room for a third.
    first = static_cast<char*>(ZoneAlloc(1));
    EXPECT_EQ(ZoneAlloc(16), first + 16);
    EXPECT_THAT(HaltMessage([] { ZoneAlloc(1); }), HasSubstr("(small) out of space"));
    ZoneResetCurrent();
    EXPECT_EQ(ZoneAvail(0), 32);
    // Under a zone nothing comes back, not even a heap block: it is freed below, once, under the heap's selection.
    ZoneFree(heapBlock);
    // A block that ends at the zone's end fits, and an empty one takes no room.
    EXPECT_EQ(ZoneAlloc(32), first);
    end = ZoneAlloc(0);
    EXPECT_EQ(end, first + 32);
  }
  EXPECT_EQ(ZoneGetCurrent(), kNoZone);
  ZoneFree(heapBlock);
  // Neither this address nor `end` came from the heap, so freeing them with no zone selected must
  // not hand them to it.
  ZoneFree(first);
  ZoneFree(end);
  EXPECT_EQ(ZoneFindByAddress(first), zone);
  EXPECT_EQ(ZoneSetCurrent(zone), zone);
  EXPECT_EQ(ZoneSetCurrent(kNoZone), kNoZone);

  ZoneCreateDefaults();
  ZoneGrabTemp();
  // The temporary zone has one user at a time and must be released before it is grabbed again.
  EXPECT_THAT(HaltMessage([] { ZoneGrabTemp(); }), HasSubstr("already grabbed"));
  ZoneReleaseTemp();
  // Zones must be off again for later tests; while they are off, selecting one has no effect.
  ZoneEnable(false);
  EXPECT_EQ(ZoneSetCurrent(0), kNoZone);
  EXPECT_EQ(ZoneGetCurrent(), kNoZone);
}

// Spells its word into a shared log, one letter a turn, so the log shows the order in which tasks
// ran. `Run` returns true while letters remain. The log is held by reference and must outlive the
// task.
class Speller : public Task {
 public:
  Speller(std::string word, std::string& log) : mWord(std::move(word)), mLog(log) {}
  ZuStr Name() const override { return mWord; }

 private:
  bool Run() override {
    mLog += mWord[mNext++];
    return mNext < mWord.size();
  }
  float AfterStep() override { return 0; }

  std::string mWord;
  std::string& mLog;
  size_t mNext = 0;
};

TEST(Task, TasksTakeTurnsAndTheListKeepsThemAlive) {
  std::string log;
  const auto kept = MakeRef<Speller>("abc", log);
  EXPECT_FALSE(kept->Suspend());
  kept->Activate();
  // No one but the list holds this task, so it would be gone before its first turn if the list
  // took no reference.
  MakeRef<Speller>("XY", log)->Activate();
  while (Task::RunNext()) continue;
  EXPECT_EQ(log, "aXbYc");
  EXPECT_EQ(kept->GetRefCount(), 1);
  // A finished task cannot be started again.
  EXPECT_FALSE(kept->Activate());
}

TEST(Task, RunningATaskAtOnceLeavesTheListAsItWas) {
  std::string log;
  const auto unlisted = MakeRef<Speller>("ab", log);
  // With `true` the task runs to its end inside the call, without a turn in the list.
  EXPECT_TRUE(unlisted->Activate(true));
  EXPECT_EQ(unlisted->GetState(), Task::State::Dead);
  EXPECT_EQ(unlisted->GetRefCount(), 1);
  EXPECT_FALSE(Task::RunNext());

  const auto listed = MakeRef<Speller>("cd", log);
  listed->Activate();
  EXPECT_TRUE(listed->Activate(true));
  EXPECT_EQ(log, "abcd");
  EXPECT_EQ(listed->GetState(), Task::State::Dead);
  EXPECT_EQ(listed->GetRefCount(), 2) << "the list keeps its reference until the task's turn";
  // The dead task's turn runs nothing, but takes it off the list and drops the list's reference.
  EXPECT_FALSE(Task::RunNext());
  EXPECT_EQ(listed->GetRefCount(), 1);
}

TEST(Rand, KeepsTheSequenceThatRecordingsDependOn) {
  Rand rand(42);
  EXPECT_EQ(rand.Next(), 250667377);
  // The first draw and these 998 make 999, so the next value checked is the thousandth.
  for (int i = 1; i < 999; ++i) rand.Next();
  EXPECT_EQ(rand.Next(), 243397853);
  EXPECT_EQ(rand.Range(5, 5), 5);
  for (int i = 0; i < 300; ++i) {
    // The upper bound is left out: from 5 to 6 only 5 can come.
    EXPECT_EQ(rand.Range(5, 6), 5);
    const float unit = rand.Unit();
    EXPECT_TRUE(unit >= 0.0f && unit < 1.0f);
  }

  // A span beyond 32 bits wraps, as the games that were recorded with it expect.
  constexpr int32_t kLow = -2'000'000'000;
  constexpr int32_t kWrappedSpan = 294'967'296;
  for (int i = 0; i < 20; ++i) {
    // The copy draws the same number that `Range` is about to use, without moving `rand` on.
    Rand copy = rand;
    const int32_t draw = copy.Next();
    // The span of 4,000,000,000 wraps to -294,967,296. A remainder takes its sign from the
    // dividend, so dividing by the positive value gives the same result.
    EXPECT_EQ(rand.Range(kLow, 2'000'000'000), kLow + draw % kWrappedSpan);
  }

  QuickRandSeed(1);
  EXPECT_EQ(QuickRand(), 65539);
  // Each value is the last one times 65539, cut to 31 bits: 65539 squared is 4,295,360,521, which
  // leaves 393,225.
  EXPECT_EQ(QuickRand(), static_cast<int32_t>(65539u * 65539u & 0x7FFFFFFF));
}

// The old extension joins the name after an underscore, so files that differ in their extension
// alone get different names. Only a forward slash ends the folder part.
TEST(GenFile, NamesLieInTheGenFolder) {
  const std::pair<const char*, const char*> cases[] = {{"textures/Wall.BMP", "textures/gen/Wall_BMP.abm"},
                                                       {"Wall", "gen/Wall.abm"},
                                                       {"a\\b/c.TIFF", "a\\b/gen/c_TIFf.abm"}};
  for (const auto& [source, generated] : cases) {
    ZuStr path = source;
    GenFilePath(path, ".abm");
    EXPECT_EQ(path, generated);
  }
}

TEST(Quantize, PixelsBecomeShadesOfTheNearestColour) {
  // The first two pixels are the same red and differ in alpha, which is zero in the first; it gets
  // index 0, the second index 15.
  uint32_t pixels[] = {0x000000FF, 0x800000FF, 0x80008800, 0x80000200, 0x80FFFFFF};
  ImageDesc source, target;
  source.Init(pixels, ImageFormat::Rgba32, false, 5, 1);
  target.Init(nullptr, ImageFormat::Indexed8, false, 5, 1);
  const BaseColour colours[] = {{0.5f, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}};
  QuantizeImage(source, target, colours);
  // Each colour has 16 shades in a row, so 15 is the last shade of the first colour and 24 = 16 +
  // 8 lies in the middle of the second.
  EXPECT_THAT(std::vector(target.pixels, target.pixels + 5), testing::ElementsAre(0, 15, 24, 16, 16));
  EXPECT_EQ(target.palette->count, 48);
  EXPECT_NEAR(target.palette->colours[15] - 0x80000000, 225, 1);

  std::vector<PaletteEntry> entries;
  // Twenty shades are offered, but the list stops growing at 16.
  for (int i = 0; i < 20; ++i) AddPaletteColor(entries, 1, 0.05f * i, 0);
  EXPECT_EQ(entries.size(), 16u);
}

}  // namespace
