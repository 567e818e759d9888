/*
 * Exercises the memory card interface, where a call only says whether a request was accepted and
 * its result is collected later through Wait or Poll. Await joins the two halves, and SaveFile and
 * LoadFile chain requests through it. Some tests also reach past the interface, to the host folder
 * behind the card, to injected faults and to a killed process.
 */
#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>

#include "host/base/Format.h"
#include "host/card/Card.h"
#include "host/kernel/Faults.h"
#include "tests/support/TestConsole.h"

namespace host::card {
namespace {

constexpr Slot kSlot{};

int Await(bool accepted) {
  EXPECT_TRUE(accepted);
  return Wait();
}

/// kOk, or the result of the first step that did not do all it was asked.
int SaveFile(std::string_view path, ByteView contents) {
  const int descriptor = Await(Open(kSlot, path, kWrite | kCreate));
  if (descriptor < 0) return descriptor;
  // A short write comes back as its byte count, not as an error code.
  if (const int written = Await(Write(descriptor, contents)); written != std::ssize(contents)) return written;
  return Await(Close(descriptor));
}

std::string LoadFile(std::string_view path) {
  Bytes buffer(64);
  const int descriptor = Await(Open(kSlot, path, kRead));
  // A failed read counts as zero bytes and gives an empty string; contents beyond 64 bytes are not
  // read.
  buffer.resize(std::max(0, Await(Read(descriptor, buffer))));
  Await(Close(descriptor));
  return std::string(AsText(buffer));
}

using Card = test::ConsoleTest;

TEST_F(Card, ReportsChangesSpaceAndFormatting) {
  Info info;
  ASSERT_TRUE(GetInfo(kSlot, &info));
  // Refused because the GetInfo request is still pending; its result has not been collected yet.
  EXPECT_FALSE(Format(kSlot));
  std::optional<int> result;
  while (!result) result = Poll();
  EXPECT_EQ(result, kChanged);

  EXPECT_EQ(Await(MakeDirectory(kSlot, "/SAVE")), kOk);
  EXPECT_EQ(Await(MakeDirectory(kSlot, "/SAVE")), kNoEntry);
  EXPECT_EQ(SaveFile("/SAVE/a", Bytes(1025)), kOk);
  // The 1025 bytes of "a" round up to 2 KB, which with the directory makes 3 KB in use, so this
  // file is 1 KB too large. The free space checked below shows that the failed save takes up no
  // room.
  EXPECT_EQ(SaveFile("/SAVE/b", Bytes((kCapacityKb - 2) * 1024)), kFull);
  EXPECT_EQ(Await(Delete(kSlot, "/SAVE")), kNotEmpty);
  EXPECT_EQ(Await(GetInfo(kSlot, &info)), kOk);
  EXPECT_EQ(info.freeKb, kCapacityKb - 3);

  EXPECT_EQ(Await(GetInfo(Slot::FromAddress(256), &info)), kNoCard);
  EXPECT_EQ(info.type, Type::None);

  EXPECT_EQ(Await(Unformat(kSlot)), kOk);
  EXPECT_EQ(Await(GetInfo(kSlot, &info)), kUnformatted);
  EXPECT_EQ(SaveFile("/a", Bytes(1)), kUnformatted);
  EXPECT_EQ(Await(Format(kSlot)), kOk);
  EXPECT_EQ(Await(GetInfo(kSlot, &info)), kOk);
  EXPECT_EQ(info.freeKb, kCapacityKb);
}

TEST_F(Card, ListsSortedAndInPages) {
  std::array<DirectoryEntry, 20> page;
  EXPECT_EQ(Await(List(kSlot, "/SAVE*", false, page)), 0);
  EXPECT_EQ(Await(List(kSlot, "/SAVE/*", false, page)), kNoEntry);

  // Created in descending order, so a sorted listing cannot come from creation order. Each file's
  // size equals its number.
  for (int i = 20; i >= 0; --i) test::WriteFile(Folder(kSlot) / "SAVE" / host::Format("f%02d", i), Bytes(i));
  EXPECT_EQ(Await(Rename(kSlot, "/SAVE/f00", "last")), kOk);
  EXPECT_EQ(Await(Rename(kSlot, "/SAVE/f01", "last")), kNoEntry);
  // There are 23 entries: ".", "..", f01 to f20 and "last". The first page takes 20, up to f18,
  // and passing true continues with f19, f20 and "last".
  EXPECT_EQ(Await(List(kSlot, "/SAVE/*", false, page)), 20);
  EXPECT_EQ(page[0].name + page[1].name + page[2].name, "...f01");
  EXPECT_EQ(Await(List(kSlot, "/SAVE/*", true, page)), 3);
  EXPECT_EQ(page[1].size, 20u);
  EXPECT_EQ(page[2].name, "last");
}

TEST_F(Card, RefusesNamesThatLeaveIt) {
  for (const char* path : {"../out", "/a/../../out", "a\\b", "/.unformatted", "/a_name_of_more_than_31_characters"}) {
    EXPECT_EQ(SaveFile(path, Bytes(1)), kDenied) << path;
    EXPECT_EQ(Await(MakeDirectory(kSlot, path)), kDenied) << path;
  }
  ASSERT_EQ(SaveFile("/a", Bytes(1)), kOk);
  EXPECT_EQ(Await(Rename(kSlot, "/a", "../out")), kDenied);
  EXPECT_EQ(Await(Delete(kSlot, "/")), kDenied);
}

TEST_F(Card, AFaultAtAnyStepOfASaveIsReportedAndKeepsTheOldFile) {
  ASSERT_EQ(SaveFile("/save", AsBytes("the old contents")), kOk);
  for (const Fault fault : {Fault::Removed, Fault::Full, Fault::Failed, Fault::ShortWrite}) {
    // The three steps match SaveFile's requests: open, write and close. Even a fault at the close
    // must leave the old contents, so new data may not replace them earlier.
    for (int step = 1; step <= 3; ++step) {
      SetFault(fault);
      InjectFault(FaultSite::Card, step);
      EXPECT_NE(SaveFile("/save", AsBytes("new")), kOk);
      Insert(kSlot);
      EXPECT_EQ(LoadFile("/save"), "the old contents") << static_cast<int>(fault) << " at " << step;
    }
  }
  ASSERT_EQ(SaveFile("/save", AsBytes("new")), kOk);
  EXPECT_EQ(LoadFile("/save"), "new");
}

TEST_F(Card, DyingInTheMiddleOfAWriteKeepsTheOldFile) {
  ASSERT_EQ(SaveFile("/save", AsBytes("old")), kOk);
  // The operating system kills a process whose file grows past this limit.
  const auto saveUntilKilled = [] {
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    // SIGKILL cannot be handled, so the process dies at the 4096-byte limit with no chance to
    // clean up. EXPECT_EXIT runs this in a child process, which keeps the limit away from the
    // other tests.
    std::signal(SIGXFSZ, [](int) { std::raise(SIGKILL); });
    SaveFile("/save", Bytes(100'000));
  };
  EXPECT_EXIT(saveUntilKilled(), testing::KilledBySignal(SIGKILL), "");

  EXPECT_EQ(LoadFile("/save"), "old");
  std::array<DirectoryEntry, 2> entries;
  // Only "save" is listed, so the interrupted write leaves no partial file visible on the card.
  EXPECT_EQ(Await(List(kSlot, "/*", false, entries)), 1);
}

}  // namespace
}  // namespace host::card
