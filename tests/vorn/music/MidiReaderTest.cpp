#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "vorn/core/stream/Chunk.h"
#include "vorn/core/stream/ZuStream.h"
#include "vorn/music/level/MidiReader.h"

namespace {

using testing::ElementsAre;

/// Writes each call as a line, so that a test can compare the order in which they came.
class Recorder : public Mid::Receiver {
 public:
  std::vector<std::string> calls;

  void OnTrackBegin(uint8_t track) override { Add("begin " + std::to_string(track)); }
  void OnNoteOn(Sch::Tick tick, uint8_t note, uint8_t velocity, uint8_t channel) override {
    Add(tick, "on " + std::to_string(note) + " " + std::to_string(velocity) + " ch" + std::to_string(channel));
  }
  void OnNoteOff(Sch::Tick tick, uint8_t note, uint8_t channel) override {
    Add(tick, "off " + std::to_string(note) + " ch" + std::to_string(channel));
  }
  void OnProgramChange(Sch::Tick tick, uint8_t program, uint8_t) override {
    Add(tick, "program " + std::to_string(program));
  }
  void OnTempo(Sch::Tick tick, int microseconds) override { Add(tick, "tempo " + std::to_string(microseconds)); }
  void OnText(Sch::Tick tick, std::string_view text, uint8_t type) override {
    Add(tick, "text " + std::to_string(type) + " " + std::string(text));
  }
  void OnTrackEnd() override { Add("end"); }
  void OnFileEnd() override { Add("file end"); }

 private:
  void Add(std::string call) { calls.push_back(std::move(call)); }
  void Add(Sch::Tick tick, const std::string& call) { calls.push_back(std::to_string(tick) + " " + call); }
};

/// Offs go before ons, as the level converter orders them.
bool OffsFirst(const Mid::Event& a, const Mid::Event& b) { return (a.status & 0xF0) < (b.status & 0xF0); }

std::vector<std::string> Read(const host::Bytes& file, Mid::Reader::EventOrder order) {
  ZuMemStream stream("test.mid", file);
  stream.SetSwap(true);
  ZuChunkReader chunks(stream, false);
  Recorder recorder;
  Mid::Reader(chunks, recorder, order).Read();
  return recorder.calls;
}

host::Bytes Track(std::vector<uint8_t> events) {
  host::Bytes chunk = {'M', 'T', 'r', 'k', 0, 0, 0, static_cast<uint8_t>(events.size())};
  chunk.insert(chunk.end(), events.begin(), events.end());
  return chunk;
}

host::Bytes File(uint8_t format, uint8_t division, std::vector<host::Bytes> tracks) {
  host::Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, format, 0, static_cast<uint8_t>(tracks.size()), 0, division};
  for (const host::Bytes& track : tracks) file.insert(file.end(), track.begin(), track.end());
  return file;
}

// clang-format off
/// At tick 0: a note-on, a note-on of velocity 0 (an off), then the track's name; at 96 file ticks a program change.
const host::Bytes kOneTick = Track({
    0, 0x91, 64, 100,
    0, 0x91, 62, 0,
    0, 0xFF, 0x03, 3, 'B', 'a', 's',
    96, 0xC0, 5,
    0, 0xFF, 0x2F, 0});
// clang-format on

TEST(MidiReader, MetaEventsOvertakeHeldChannelEventsAndOffsAreOrderedAmongOffs) {
  EXPECT_THAT(
      Read(File(1, 96, {kOneTick}), OffsFirst),
      ElementsAre("begin 0", "0 text 3 Bas", "0 off 62 ch1", "0 on 64 100 ch1", "480 program 5", "end", "file end"));
  // Without an order the file's order holds.
  EXPECT_THAT(Read(File(1, 96, {kOneTick}), nullptr), ElementsAre("begin 0", "0 on 64 100 ch1", "0 off 62 ch1",
                                                                  "0 text 3 Bas", "480 program 5", "end", "file end"));
}

TEST(MidiReader, KeepsRunningStatusUntilASystemEventAndStepsOverMetaEventsByTheirLength) {
  // clang-format off
  const host::Bytes track = Track({
      0, 0x90, 60, 90,
      0, 61, 91,                              // running status
      0, 0xFF, 0x51, 4, 0x07, 0xA1, 0x20, 9,  // a tempo of four bytes
      0, 62,                                  // no status since the meta event: the byte is dropped
      0, 0xF0, 2, 1, 0xF7,
      0, 0xFF, 0x51, 2, 1, 2,                 // a short tempo takes its third byte from what follows
      0, 0x90, 63, 93,
      0, 0xFF, 0x2F, 0});
  // clang-format on
  EXPECT_THAT(Read(File(0, 240, {track}), nullptr),
              ElementsAre("begin 0", "0 on 60 90 ch0", "0 on 61 91 ch0", "0 tempo 500000", "0 tempo 66048",
                          "0 on 63 93 ch0", "end", "file end"));
  // One at the very end of the track has nothing to take it from.
  EXPECT_THAT(Read(File(0, 240, {Track({0, 0xFF, 0x51, 1, 7})}), nullptr), ElementsAre("begin 0", "end", "file end"));
}

TEST(MidiReader, AListTooSmallForItsTypeIsSteppedOverAndTheTracksAfterItAreRead) {
  const host::Bytes note = Track({0, 0x90, 60, 90, 0, 0xFF, 0x2F, 0});
  const std::vector<std::string> twoTracks = {"begin 0", "0 on 60 90 ch0", "end", "begin 1", "0 on 60 90 ch0",
                                              "end",     "file end"};
  // An empty list takes the id of the track after it as its type, and so reads as an empty track of its own.
  const std::vector<std::string> emptyFirst = {"begin 0",        "end", "begin 1", "0 on 60 90 ch0", "end", "begin 2",
                                               "0 on 60 90 ch0", "end", "file end"};
  for (uint8_t stored = 0; stored < 4; ++stored) {
    host::Bytes list = {'L', 'I', 'S', 'T', 0, 0, 0, stored};
    list.resize(list.size() + stored + stored % 2, 'z');
    EXPECT_EQ(Read(File(1, 96, {list, note, note}), nullptr), stored == 0 ? emptyFirst : twoTracks) << int{stored};
  }
}

// Held events are put in order by the standard library's sort, which keeps equal events in file order only on a tick
// of 16 or fewer.
TEST(MidiReader, HeldEventsAreSortedByTheStandardSort) {
  const auto programs = [](int count) {
    std::vector<uint8_t> events;
    for (int i = 0; i < count; ++i) events.insert(events.end(), {0, 0xC0, static_cast<uint8_t>(i)});
    events.insert(events.end(), {0, 0xFF, 0x2F, 0});
    return File(0, 96, {Track(events)});
  };
  const auto expected = [](int count) {
    std::vector<Mid::Event> events;
    for (int i = 0; i < count; ++i) events.push_back({0xC0, static_cast<uint8_t>(i), 0});
    std::sort(events.begin(), events.end(), OffsFirst);
    std::vector<std::string> calls = {"begin 0"};
    for (const Mid::Event& event : events) calls.push_back("0 program " + std::to_string(event.data1));
    calls.insert(calls.end(), {"end", "file end"});
    return calls;
  };
  const std::vector<std::string> sixteen = Read(programs(16), OffsFirst);
  EXPECT_EQ(sixteen, expected(16));
  EXPECT_EQ(sixteen[1], "0 program 0");
  EXPECT_EQ(sixteen[16], "0 program 15");
  const std::vector<std::string> forty = Read(programs(40), OffsFirst);
  EXPECT_EQ(forty, expected(40));
  EXPECT_FALSE(std::ranges::is_sorted(forty.begin() + 1, forty.end() - 2, {}, [](const std::string& call) {
    return std::stoi(call.substr(10));
  })) << "equal events of a crowded tick are moved";
}

TEST(MidiReader, RescalesEveryDivisionTo480AndNumbersOnlyTheTracksItReads) {
  const host::Bytes late = Track({0x87, 0x40, 0x90, 60, 1, 0, 0xFF, 0x2F, 0});  // 960 file ticks
  struct Case {
    uint8_t format, division;
    int tick;
  } const cases[] = {{1, 96, 4800}, {1, 192, 2400}, {0, 240, 1920}};
  for (const Case& c : cases) {
    EXPECT_THAT(Read(File(c.format, c.division, {late, late}), nullptr),
                ElementsAre("begin 0", std::to_string(c.tick) + " on 60 1 ch0", "end", "begin 1",
                            std::to_string(c.tick) + " on 60 1 ch0", "end", "file end"))
        << "division " << int{c.division};
  }
  // A track before any header, or under a header of an unknown format, is not read; an empty file ends at once.
  host::Bytes trackFirst = late;
  const host::Bytes header = File(1, 96, {late});
  trackFirst.insert(trackFirst.end(), header.begin(), header.end());
  EXPECT_THAT(Read(trackFirst, nullptr), ElementsAre("begin 0", "4800 on 60 1 ch0", "end", "file end"));
  EXPECT_THAT(Read(File(3, 96, {late}), nullptr), ElementsAre("file end"));
  EXPECT_THAT(Read({}, nullptr), ElementsAre("file end"));
}

TEST(MidiReader, PrintsAPositionAsMeasureBeatAndTick) {
  const Mid::MBT position(2 * 1920 + 480 + 7, 4, 480);
  std::ostringstream text;
  position.Print(text);
  EXPECT_EQ(text.str(), "[3:2:7]");
}

}  // namespace
