/*
 * Loads render files put together by hand, byte by byte, and checks what the Manager creates,
 * merges, skips or refuses. A file starts with a revision and an object count, then come the
 * headers with class and object names, then the records in the same order. Later revisions add a
 * flag byte to a header and a marker after a record, which lets a reader pass over a record it
 * can't read. A whole scene is also saved and read back, and the last tests cover the streams
 * underneath.
 */
#include "tests/support/Damage.h"
#include "tests/support/vorn/HostBoot.h"
#include "tests/vorn/render/core/Scenery.h"
#include "vorn/render/core/Arena.h"
#include "vorn/render/core/Light.h"

namespace test {
namespace {

using namespace Rnd;
using namespace std::string_literals;
using RenderFile = SceneryTest;

const std::string kMarker = "\xAD\xDE\xAD\xDE";

// A little-endian 32-bit word with a value up to 127. The `s` suffix keeps the zero bytes, which
// would end a plain literal.
std::string Word(char low) { return low + "\0\0\0"s; }

host::Bytes BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST_F(RenderFile, ReadsOldClassesAndPassesOverNewerRecords) {
  // The flag after each name decides what happens when the object already exists: 1 for "new" and
  // 0 for "old".
  const std::string headers = "View\0new\0\1"s + "DrawObject\0old\0\0"s;
  const std::string hiddenWithTwoChildren = Word(0) + '\0' + Word(2) + "new\0nobody\0"s;
  // The first record has revision 4, which View can't read. Its body is the marker's first three
  // bytes, so the search for the marker has to start again correctly after a partial match.
  const auto file =
      BytesOf(Word(2) + Word(2) + headers + Word(4) + "\xAD\xDE\xAD" + kMarker + hiddenWithTwoChildren + kMarker);
  ASSERT_TRUE(Load(file));
  EXPECT_EQ(TakeNotices(), "Can't load new View\n");
  View* old = View::Find("old");
  EXPECT_FALSE(old->Showing());
  // No object is called "nobody", yet its place on the list is kept as a null entry.
  EXPECT_EQ(Names(old->Draws()), "new - ");

  // On the second load both objects exist. "old" has flag 0, so its record is passed over and it
  // stays visible; only "new" is merged.
  old->SetShowing(true);
  ASSERT_TRUE(Load(file));
  EXPECT_TRUE(old->Showing());
  EXPECT_EQ(Names(Manager::NewObjects()) + Names(Manager::MergedObjects()), "new ");
}

TEST_F(RenderFile, ConvertsTheKeysOfTheFirstAnimationRecords) {
  const std::string zero = Word(0), ten = "\0\0\x20\x41"s;
  const std::string interfaces = zero + zero + zero + zero + '\1' + zero;
  // The key for frame 10, at x = 10, comes before the key for frame 0. The position at frame 2.5
  // is right only if the keys are in frame order after loading.
  const std::string oldKeys = zero + Word(2) + ten + zero + zero + ten + zero + zero + zero + zero;
  const std::string rest = "p\0"s + zero + zero + zero + zero + '\0';
  ASSERT_TRUE(Load(BytesOf(zero + Word(1) + "TransAnim\0p\0"s + zero + interfaces + '\0' + oldKeys + rest)));
  const TransAnim* path = TransAnim::Find("p");
  EXPECT_TRUE(Near(path->MakeTransform(2.5f).pos, {2.5f, 0, 0}));
  EXPECT_TRUE(path->FollowPath());
}

TEST_F(RenderFile, AViewTakesOnlyTheInterfaceRecordThatAFileNamesItBy) {
  View* group = Make("group");
  Make("child");
  // Shown beforehand, so that the hidden state below can only come from the file.
  group->SetShowing(true);
  const std::string hiddenDrawingTheChild = Word(0) + '\0' + Word(1) + "child\0"s;
  ASSERT_TRUE(Load(BytesOf(Word(6) + Word(1) + "Drawable\0group\0\1"s + hiddenDrawingTheChild + kMarker)));
  EXPECT_EQ(TakeNotices(), "");
  EXPECT_FALSE(group->Showing());
  EXPECT_EQ(Names(group->Draws()), "child ");
  EXPECT_EQ(Names(Manager::MergedObjects()), "group ");
}

TEST_F(RenderFile, RefusesWhatItCannotLoad) {
  Make<Light>("lamp");
  // No records follow the headers. The load already fails at "lamp", which exists as a light and
  // not as a view, but "first" has been created by then and stays.
  EXPECT_FALSE(Load(BytesOf(Word(6) + Word(2) + "View\0first\0\1View\0lamp\0\1"s)));
  EXPECT_EQ(Names(Manager::NewObjects()), "first ");
  // Revision 7 is refused before a header is read, so the list of new objects is still that of the
  // load before.
  EXPECT_FALSE(Load(BytesOf(Word(7) + Word(1) + "View\0later\0\1"s)));
  EXPECT_EQ(Names(Manager::NewObjects()), "first ");
  EXPECT_FALSE(Manager::Find("later"));
  EXPECT_EQ(TakeNotices(), "Can't merge object lamp\nCan't load new Manager\n");
  // An unregistered class stops the program instead of making Load return false. The message gives
  // the class name that DrawRect was converted to.
  const std::string halt = HaltMessage([] { Load(BytesOf(Word(3) + Word(1) + "DrawRect\0r\0\1"s)); });
  EXPECT_NE(halt.find("Failed to create object r of class Sprite"), std::string::npos);
}

TEST_F(RenderFile, SavesWhatItLoadedAndSurvivesDamage) {
  View* root = Make("root");
  root->AddSecondOrder(1, 0.5f, 0.25f);
  root->AddAnim(MakePath("path", {1, 2, 3}, 10));
  root->AddTrans(Make<Light>("lamp"));
  auto* arena = Make<Arena>("arena");
  arena->SetNumSections(2);
  arena->SetSectionView(1, Make("section"));
  root->AddAnim(arena);
  const host::Bytes file = SaveAll();
  const test::HostBoot fromTheHost;
  ASSERT_TRUE(Manager::SaveFile("scene.rnd"));

  Manager::DeleteAll();
  ASSERT_TRUE(Manager::LoadFile("scene.rnd"));
  EXPECT_EQ(Names(Manager::NewObjects()), "path arena lamp root section ");
  EXPECT_EQ(SaveAll(), file);
  // One byte short leaves the last marker incomplete, and that alone makes the load fail.
  EXPECT_FALSE(Load(host::ByteView(file).first(file.size() - 1)));

  // Whether a damaged copy loads doesn't matter, only that neither loading it nor setting a frame
  // on the result crashes. Each copy starts from an empty Manager.
  FeedDamagedCopies(file, [](host::ByteView copy) {
    Manager::DeleteAll();
    Load(copy);
    if (View* loaded = View::Find("root")) loaded->SetFrame(5);
  });
}

TEST_F(RenderFile, BufferStreamsDeliverWhatIsLeftAndMemoryStreamsGrow) {
  EXPECT_TRUE(BufStream(nullptr, 4).Fail());

  uint8_t bytes[] = {0x34, 0x12};
  BufStream in(bytes, 2);
  // The position just past the last byte is a valid one. One step further fails and leaves the
  // position where it was.
  EXPECT_FALSE(in.Seek(2, SeekFrom::Start).Fail());
  EXPECT_TRUE(in.Eof());
  EXPECT_TRUE(in.Seek(1, SeekFrom::Current).Fail());
  EXPECT_EQ(in.Tell(), 2);

  // A short read copies the bytes there are over the start of its destination.
  BufStream shortOne(bytes, 2);
  int32_t word = 0x7F7F7F7F;
  shortOne >> word;
  EXPECT_TRUE(shortOne.Fail());
  // Four bytes are asked for and two are there. They replace the low half, and the high half keeps
  // its old value.
  EXPECT_EQ(word, 0x7F7F1234);
  EXPECT_EQ(shortOne.Tell(), 2);

  const std::string name(300, 'n');
  std::string text = name + '\0' + '\0';
  BufStream strings(text.data(), static_cast<int>(text.size()));
  EXPECT_EQ(ReadValue<ZuStr>(strings), name.c_str());
  EXPECT_EQ(ReadValue<ZuStr>(strings), "");
  // 300 letters and their terminator take 301 bytes, the empty string one more.
  EXPECT_EQ(strings.Tell(), 302);

  MemStream out;
  const uint8_t ten[10] = {};
  // Writing 4 bytes at offset 8 replaces the last two and adds two, which makes 12.
  out.Write(ten, 10).Seek(8, SeekFrom::Start).Write(ten, 4);
  EXPECT_EQ(out.Bytes().size(), 12u);
  EXPECT_EQ(out.Tell(), 12);
}

TEST_F(RenderFile, ToolStreamReadsAcrossBlocks) {
  ToolStream stream;
  ToolStream::Mailbox& mailbox = stream.GetMailbox();
  mailbox = {{'a', 'b'}, 2, 1, 0};

  // The string's terminator is in the second block, so the read has to wait until this scheduled
  // task refills the mailbox.
  host::Schedule(std::chrono::milliseconds(1), [&] { mailbox = {{'c', 0}, 2, 2, 1}; });
  EXPECT_EQ(ReadValue<ZuStr>(stream), "abc");
}

}  // namespace
}  // namespace test
