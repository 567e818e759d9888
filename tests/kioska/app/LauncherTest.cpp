/*
 * Checks how the menu starts up and finds its files: launch arguments, the bounded index, text
 * copies, the archive, disc paths and the boot itself. The archive and boot tests run on a console
 * fixture and judge much of the work by the text it prints. TakeText hands over that text and
 * empties it, so it is also called just to drop earlier output before a step whose own lines are
 * compared.
 */
#include <gmock/gmock.h>

#include "host/kernel/Faults.h"
#include "kioska/app/Boot.h"
#include "kioska/app/FfArchive.h"
#include "kioska/app/Launcher.h"
#include "kioska/app/Text.h"
#include "tests/support/Damage.h"
#include "tests/support/TestConsole.h"

namespace kioska {
namespace {

// Builds the twelve arguments of a returning program. The exit result is the eleventh and the
// current application the twelfth, so a list cut by even one word counts as a first start.
std::vector<std::string> Returned(const std::string& exitResult, const std::string& current) {
  return {kMenuPath, "cdrom0:\\VORN\\VORN.ELF;1", "2", "1", "1", "30", "600", "0", "100", "0", exitResult, current};
}

TEST(MenuLaunchArgs, CountsFewerThanTwelveArgumentsAsAFirstStart) {
  for (const size_t count : {1u, 4u, 5u, 11u}) {
    std::vector<std::string> arguments = Returned("3", "1");
    arguments.resize(count);
    const LaunchArgs args = LaunchArgs::Parse(arguments, false);
    // Values that did arrive are dropped as well: eleven arguments still carry 30 and 600, yet the
    // defaults 60 and 900 come out.
    EXPECT_TRUE(args.firstTime) << count;
    EXPECT_EQ(args.Vector(), (std::vector<std::string>{"0", "0", "0", "60", "900", "1", "100", "0", "100", "0"}));
  }
  EXPECT_EQ(LaunchArgs::Parse({kMenuPath}, true).mediatype, 0);
}

TEST(MenuLaunchArgs, ReadsAReturningProgramsValuesAndPassesThemOn) {
  const LaunchArgs args = LaunchArgs::Parse(Returned("102", "5"), false);
  EXPECT_FALSE(args.firstTime);
  EXPECT_EQ(args.exitWhy, 102);
  EXPECT_EQ(args.curApp, 5);
  // Eight values go through unchanged; the ninth is 100 and not the exit result 102, and the
  // current application closes the list.
  EXPECT_EQ(args.Vector(), (std::vector<std::string>{"2", "1", "1", "30", "600", "0", "100", "0", "100", "5"}));
  EXPECT_EQ(LaunchArgs::Parse(Returned("three", "x"), false).exitWhy, 0);
}

TEST(MenuIter, WrapsClampsOrLeavesItsValueFree) {
  // A limit of 5 means six values, 0 to 5, so 7 wraps to 1 and -1 to 5.
  Iter wrap(5);
  wrap = 5;
  EXPECT_EQ(++wrap, 0);
  EXPECT_EQ(wrap = 7, 1);
  EXPECT_EQ(wrap = -1, 5);
  EXPECT_EQ(--(wrap = 0), 5);

  Iter clamp(5);
  clamp.SetMode(Iter::kClamp);
  EXPECT_EQ(clamp = 9, 5);
  EXPECT_EQ(++clamp, 5);

  // A limit of 0 leaves a single value, and whatever is assigned has to land on it.
  Iter one(0);
  for (const int value : {-3, 0, 4}) EXPECT_EQ(one = value, 0);
  EXPECT_EQ(++one, 0);

  Iter free(5);
  free.SetMode(7);
  EXPECT_EQ(free = 42, 42);
}

TEST(MenuText, EndsItsCopyEvenWhenTheDataDoesNot) {
  // The view ends at 'e' with 'f' right behind it, so a copy that looked for a terminator in the
  // source would run on.
  const uint8_t bytes[] = {'a', 'b', 'c', 'd', 'e', 'f'};
  EXPECT_STREQ(Text(host::ByteView(bytes, 5)).GetText(), "abcde");
}

class MenuArchive : public test::ConsoleTest {
 protected:
  // Opening with "wb" empties the file, so each call replaces the archive that host0:a.ff names.
  void Write(const host::Bytes& bytes) {
    std::filesystem::create_directories(Directory() / "host");
    std::FILE* file = std::fopen((Directory() / "host" / "a.ff").c_str(), "wb");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
};

TEST_F(MenuArchive, FindsTheFirstMemberOfANameOverThirtyTwoCharacters) {
  const std::string longName(32, 'n');
  Write(FfWrite({{"same", host::Bytes(3000, 1)}, {"same", host::Bytes(10, 2)}, {longName, host::Bytes{7}}}));
  TakeText();
  ASSERT_TRUE(FfMount("host0:a.ff"));
  EXPECT_THAT(TakeText(), testing::MatchesRegex("mounted 3 entries from host0:a\\.ff at [0-9a-f]*[1-9a-f][0-9a-f]*\n"))
      << "the directory's address";
  // The 3000 bytes are reported rounded up, as 4096. The loaded byte 1 shows that the first `same`
  // was found, since the second is filled with 2.
  EXPECT_EQ(FfSize("same"), 4096u);
  EXPECT_EQ(FfLoad("same")->at(0), 1);
  // Only the first 32 characters of a name count, so a longer one still finds this member.
  EXPECT_TRUE(FfExists(longName + "and more"));
  EXPECT_EQ(FfLoad(longName)->at(0), 7);
  EXPECT_FALSE(FfLoad("other").has_value());
  EXPECT_EQ(FfSeek("other"), -1);
  EXPECT_EQ(FfSize("other"), 0u);
  FfUnmount();
}

TEST_F(MenuArchive, RefusesADirectoryThatDoesNotFitItsFile) {
  const host::Bytes good = FfWrite({{"a", host::Bytes(100, 1)}, {"b", host::Bytes(5000, 2)}});
  host::Bytes huge = good;
  // Byte 3 is the top byte of the little-endian count and turns 2 into 0x7F000002.
  huge[3] = 0x7F;  // two billion entries
  host::Bytes outside = good;
  // Four bytes of count, one entry of 40 bytes and 36 bytes into the second entry lead to byte 80.
  outside[4 + 40 + 36] = 0x50;  // the second member starts far behind the end
  for (const host::Bytes* bytes : {&huge, &outside}) {
    Write(*bytes);
    EXPECT_FALSE(FfMount("host0:a.ff"));
    EXPECT_NE(TakeText().find("is damaged: it is not a whole menu archive"), std::string::npos);
  }
  test::FeedDamagedCopies(
      good,
      [&](host::ByteView bytes) {
        Write(host::Bytes(bytes.begin(), bytes.end()));
        // A damaged copy may still pass as an archive, so neither result is checked. Unmounting
        // also follows a mount that failed.
        if (FfMount("host0:a.ff")) FfLoad("b");
        FfUnmount();
      },
      60);
}

TEST(MenuDataPath, BuildsDiscPathsInCapitalsWithAVersion) {
  EXPECT_EQ(DataPath("data/hs.wav"), "cdrom0:\\KIOSKA\\DATA\\HS.WAV;1");
  EXPECT_EQ(ModulePath({"tonvark.irx", ModuleFolder::Own}), "cdrom0:\\KIOSKA\\MODULES\\TONVARK.IRX;1");
  // An overlong name gives an empty path, not a shortened one.
  EXPECT_EQ(DataPath(std::string(300, 'x')), "");
}

class MenuBoot : public test::ConsoleTest {};

TEST_F(MenuBoot, RetriesAModuleTenTimesAndGivesTheSoundServerItsMedia) {
  // Three failed loads stay within the ten tries and leave no line of their own in the text; ten
  // failures use the tries up.
  host::InjectFault(host::FaultSite::ModuleLoad, 1, 3);
  EXPECT_TRUE(BootLoadModule("cdrom0:\\KIOSKA\\MODULES\\DEV9.IRX;1", {}));
  std::string text = TakeText();
  EXPECT_EQ(text, "module cdrom0:\\KIOSKA\\MODULES\\DEV9.IRX;1 loaded\n");
  host::InjectFault(host::FaultSite::ModuleLoad, 1, 10);
  EXPECT_FALSE(BootLoadModule("cdrom0:\\KIOSKA\\MODULES\\MCMAN.IRX;1", {}));
  EXPECT_NE(TakeText().find("retry count exceeded"), std::string::npos);

  UseSampleDisc();
  BootEnvInit(MenuModules(), true, "ioprp243.img", 0);
  text = TakeText();
  // A development kit's memory would not hold the first and last trial blocks either; the byte comes and goes.
  EXPECT_EQ(text.rfind("code end = 00010000\n[00000000:07eeeff0]\n[", 0), 0u) << text;
  EXPECT_NE(text.find(":00000001]\n[00000000:07eedff0]\nMalloc failed - assuming disc env\n"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("[00000000:00000001]"), std::string::npos) << text;
  EXPECT_NE(text.find("tonvark.irx - cdrom0:\\KIOSKA\\MODULES\\TONVARK.IRX;1"), std::string::npos) << text;
  EXPECT_TRUE(BootMediaIsCd());
  EXPECT_FALSE(BootOnHost());
}

TEST_F(MenuBoot, TheDevelopmentHostIsChosenByItsOptionBitWhateverTheDiscBitSays) {
  UseSampleDisc();
  const struct {
    int options;
    bool onHost;
    const char* path;
  } cases[] = {
      {kBootForceHost, true, "host0:data/hs.wav"},
      {kBootForceHost | kBootForceDisc, true, "host0:data/hs.wav"},
      {kBootForceHost | kBootDataOnDisc, true, "cdrom0:\\KIOSKA\\DATA\\HS.WAV;1"},
      {kBootForceDisc, false, "cdrom0:\\KIOSKA\\DATA\\HS.WAV;1"},
      {0, false, "cdrom0:\\KIOSKA\\DATA\\HS.WAV;1"},
  };
  // The host bit wins when the disc bit is set too. The data bit moves only the files: BootOnHost
  // stays true while DataPath names the disc.
  for (const auto& c : cases) {
    BootEnvInit({}, false, "ioprp243.img", c.options);
    EXPECT_EQ(BootOnHost(), c.onHost) << c.options;
    EXPECT_EQ(DataPath("data/hs.wav"), c.path) << c.options;
  }
}

}  // namespace
}  // namespace kioska
