/*
 * Tests the message classes: creation by id, the two stream framings, printing, cloning, and
 * delivery from a source or through a renderer's queue. Small sinks append what they hear to a
 * string, so one comparison covers both content and order. The fixture's TakeText hands over the
 * printed text, which is how damaged input is told from a plain end of data.
 */
#include "tests/support/TestConsole.h"
#include "tests/support/vorn/HostBoot.h"
#include "vorn/core/RendererBase.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/core/msg/MessageRegistry.h"
#include "vorn/core/msg/MusicMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/core/stream/FileStream.h"
#include "vorn/core/stream/MemStream.h"

namespace {

using namespace std::string_view_literals;
using Messages = test::ConsoleTest;

// The callers pass sv literals, so zero bytes inside the data are kept instead of ending it.
IOBMemStream StreamOf(std::string_view bytes) { return IOBMemStream(host::Bytes(bytes.begin(), bytes.end())); }

std::string Printed(const Message& message) { return (std::ostringstream() << message).str(); }

TEST_F(Messages, EveryIdCreatesAClassOfItsOwn) {
  // Both ends of a range count, so {205, 205} is a single id and 200 falls into a gap.
  constexpr std::pair<int, int> kRanges[] = {{100, 119}, {201, 203}, {205, 205}, {300, 322}, {400, 437}, {500, 519}};
  std::set<std::string> names;
  for (const auto& [first, last] : kRanges) {
    for (int id = first; id <= last; ++id) {
      const auto message = MessageRegistry::Create(id);
      ASSERT_TRUE(message) << id;
      EXPECT_EQ(message->TypeId(), id);
      // insert gives false in second for a name already in the set, so two ids that share a name
      // fail here.
      EXPECT_TRUE(names.insert(message->Name()).second);
      EXPECT_EQ(Printed(*message->Clone()), Printed(*message));
    }
  }
  EXPECT_FALSE(MessageRegistry::Create(200));
}

TEST_F(Messages, BothFramingsCarryTheBody) {
  IOBMemStream stream;
  MessageRegistry::Write(stream, StdMidiMsg(0x93, 60, 100));
  MessageRegistry::WriteNet(stream, NoteMsg(60, 100, 70000, 2));
  // Write puts a marker 0x31, the id 201 in four bytes and the body; WriteNet puts the id 202 in
  // two bytes and no marker. The duration has two bytes there, so 70000 (0x11170) goes out as
  // 0x1170, low byte first.
  EXPECT_EQ(host::AsText(stream.View()), "\x31\xC9\0\0\0\x93\x3C\x64\xCA\0\2\x3C\x64\x70\x11"sv);

  EXPECT_EQ(Printed(*MessageRegistry::Read(stream.Seek(0))), "{StdMidiMsg [inf]tk on 60 100 n3}");
  // The bits above the low 16 are gone: 70000 - 65536 = 4464.
  EXPECT_EQ(MessageRegistry::ReadNet(stream)->As<NoteMsg>()->duration, 4464);
  EXPECT_FALSE(MessageRegistry::Read(stream));
}

// Loads another net message from the same stream, so a run of bytes of value 1 reads as id 0x0101
// nested in itself.
struct NestMsg : MessageOf<NestMsg, 0x0101, "NestMsg"> {
  void Load(IBStream& in) override {
    ++loads;
    MessageRegistry::ReadNet(in);
  }
  // The nested messages are separate objects, so the count belongs to the class.
  static inline int loads = 0;
};

TEST_F(Messages, DamagedInputGivesNoMessage) {
  // Id 201 has a body of three bytes, and two are here.
  IOBMemStream truncated = StreamOf("\xC9\0\x93\x3C"sv);
  EXPECT_FALSE(MessageRegistry::ReadNet(truncated));

  // Has to come before the read, which finds the class by its id.
  MessageRegistrar<NestMsg>();
  IOBMemStream bottomless(host::Bytes(100'000, 1));
  EXPECT_FALSE(MessageRegistry::ReadNet(bottomless));
  // At two bytes an id, the data would allow 50000 nested loads; the reader gives up before 100.
  EXPECT_LT(NestMsg::loads, 100);

  IOBMemStream badMarker = StreamOf("0\xCB\0\0\0"sv);
  // A wrong marker, 48 instead of 49, is reported with the position behind it, yet the message of
  // id 203 is still returned.
  EXPECT_TRUE(MessageRegistry::Read(badMarker));
  EXPECT_EQ(TakeText(), "Message reading failed on byte 48 at 1\n");
}

TEST_F(Messages, AFileThatEndsBeforeTheMarkerHoldsNoMoreMessages) {
  const test::HostBoot fromTheHost;
  {
    // The block closes the writer before the file is opened for reading.
    OBFileStream out("sequence.bin");
    MessageRegistry::Write(out, StdMidiMsg(0x93, 60, 100));
  }
  // A file's end is its end-of-file indication alone; the stream has not failed.
  IBFileStream in("sequence.bin");
  EXPECT_TRUE(MessageRegistry::Read(in));
  EXPECT_FALSE(MessageRegistry::Read(in));
  EXPECT_TRUE(in.Eof());
  EXPECT_EQ(TakeText(), "");
}

TEST_F(Messages, PrintTheirFields) {
  EXPECT_EQ(Printed(RawControllerMsg(0, {InputDevice::Key, 0, 12, 1})), "{RawControllerMsg key.0.12:1}");
  // The effect mask prints in binary: 0x1001 is 1000000000001.
  EXPECT_EQ(Printed(BarStatusMsg(5, 2, uint64_t{0x1001})), "{BarStatusMsg b#5 tr#2 effect:1000000000001}");
  EXPECT_EQ(Printed(InvalidateTrackMsg(3)), "{InvalidateTrackMsg tr#3 song-bars 0-100000}");
  // The bars run from 4 to 4 + 2, tick 3840 prints as 3840 / 1920 = 2, and the null player leaves
  // a double blank.
  EXPECT_EQ(Printed(SeekerMsg(nullptr, 4, 2, 1, 3840)), "{SeekerMsg  bars[4 - 6] tr#1 when: 2}");
  EXPECT_EQ(Printed(NowBarMsg()), "{NowBarMsg [no-player]}");
  // Tick 0 prints as bar 1, beat 1, and the value 65 as the character A.
  EXPECT_EQ(Printed(SustainNoteMsg(0, 65)), "{SustainNoteMsg 1:1:0tk A}");
  EXPECT_EQ(Printed(InternetConnectAttemptMsg(true, InternetMsg::kSuccess)), "{InternetConnectAttemptMsg 1}");
  EXPECT_EQ(Printed(SeekerMsg(nullptr, false)), "{SeekerMsg  (off)}");
  EXPECT_EQ(Printed(DisplayPointerMsg(3, nullptr)), "{DisplayPointerMsg remove}");
  // Status 0x45 has no printed name, which leaves two blanks; its low four bits give the 5.
  EXPECT_EQ(Printed(StdMidiMsg(0x45, 60, 100)), "{StdMidiMsg [inf]tk  60 100 n5}");
  EXPECT_EQ(Printed(MetNetBootedMsg(12)), "{MetNetBootedMsg Booted World ID: 12}");
  EXPECT_EQ(Printed(MetVornEndedMsg(MetVornEndedMsg::Result::ConnectionLost, true)), "{MetVornEndedMsg 2}");
  EXPECT_EQ(Printed(*MessageRegistry::Create(MetNetReceiveShareMsg::kTypeId)), "{MetNetReceiveShareMsg sender:}");
}

TEST_F(Messages, ACloneOwnsItsText) {
  TextMsg text("shown");
  const auto copy = text.Clone();
  copy->As<TextMsg>()->text += '!';
  EXPECT_EQ(text.text, "shown");
  InternetCombinationLoadMsg failed(false, InternetMsg::kConnectionError, "no carrier");
  EXPECT_EQ(failed.Clone()->As<InternetCombinationLoadMsg>()->text, "no carrier");
  EXPECT_TRUE(GSConnectResultMsg(0).Succeeded());
  EXPECT_FALSE(GSConnectResultMsg(3).Succeeded());
}

/// Changes the list of the source that is sending to it.
struct Rewirer : MsgSink {
  Rewirer(char name, std::string& heard, MsgSource& source, MsgSink* add = nullptr, bool leave = false)
      : name(name), heard(heard), source(source), add(add), leave(leave) {}

  void OnMsg(Message&) override {
    // The name is noted before the list changes, so a sink that removes itself is still heard in
    // that send.
    heard += name;
    if (add) source.AddSink(add);
    if (leave) source.RemoveSink(this);
  }

  char name;
  std::string& heard;
  MsgSource& source;
  MsgSink* add;
  bool leave;
};

TEST_F(Messages, ASendFollowsTheListAsHandlersChangeIt) {
  MsgSource source;
  std::string heard;
  Rewirer late('d', heard, source);
  Rewirer adder('a', heard, source, &late);
  Rewirer leaver('b', heard, source, nullptr, /*leave=*/true);
  Rewirer skipped('c', heard, source);
  for (Rewirer* sink : {&adder, &leaver, &skipped}) source.AddSink(sink);
  source.Send(GameOverMsg());
  // The added sink is called at the end; the one behind the sink that left moves up and misses this send.
  EXPECT_EQ(heard, "abd");
  // The list is now a, c, d. The adder offers d again, but a sink already listed is not added
  // twice.
  source.Send(GameOverMsg());
  EXPECT_EQ(heard, "abdacd");
}

struct Listener : MsgSink {
  void OnMsg(Message& message) override { Dispatch(this, message, &Listener::OnText, &Listener::OnBump); }
  void OnText(const TextMsg& message) { heard += message.text; }
  void OnBump(BumpMsg& message) { message.handled = true; }

  ZuStr heard;
};

TEST_F(Messages, ASinkHearsOnceAndAnswersThroughTheMessage) {
  MsgSource source;
  Listener listener;
  source.AddSink(&listener);
  source.AddSink(&listener);
  BumpMsg bump;
  // A named message, unlike the temporaries below, so the flag set by the handler can be read
  // afterwards.
  source.Send(bump);
  source.Send(TextMsg("a"));
  source.RemoveSink(&listener);
  source.Send(TextMsg("b"));
  EXPECT_TRUE(bump.handled);
  EXPECT_EQ(listener.heard, "a");
}

struct EchoRenderer : RendererBase {
  void OnMsg(Message& message) override {
    Dispatch(message, [&](const TextMsg& text) {
      heard += text.text;
      // Queues a reply during a flush and then flushes again from inside the handler; neither may
      // deliver the reply early.
      Receive(TextMsg(text.text.Upper()));
      FlushMessages();
    });
  }
  void Update() override {}
  void Draw() override {}

  ZuStr heard;
};

TEST_F(Messages, ARendererHandlesThemAtTheNextFlushInOrder) {
  EchoRenderer renderer;
  renderer.Receive(TextMsg("a"));
  renderer.Receive(TextMsg("b"));
  EXPECT_EQ(renderer.heard, "");
  renderer.FlushMessages();
  // A reply handled within the same flush would have given "aAbB".
  EXPECT_EQ(renderer.heard, "ab");
  renderer.FlushMessages();
  EXPECT_EQ(renderer.heard, "abAB");
}

}  // namespace
