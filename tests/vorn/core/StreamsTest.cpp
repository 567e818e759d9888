/*
 * Tests the byte streams: typed values in memory and files, fixed buffers, bit fields, and the
 * reader that walks nested chunks. The expected bytes are written out as literals, which pins the
 * stored format as well as the round trip. Much of it is about the edges, where the kinds of
 * stream differ: reading past the end fails a memory stream, while a file merely reports its end,
 * and a chunk keeps reads within its own data.
 */
#include <gmock/gmock.h>

#include "tests/support/TestConsole.h"
#include "tests/support/vorn/HostBoot.h"
#include "vorn/core/stream/BitStream.h"
#include "vorn/core/stream/Chunk.h"
#include "vorn/core/stream/FileStream.h"

namespace {

using namespace std::string_view_literals;
using Streams = test::ConsoleTest;

TEST_F(Streams, ValuesHaveTheirStoredSizes) {
  IOBMemStream stream;
  stream << ZuStr("abc") << true << int64_t{-2} << uint16_t{0x1234};
  // A string is a four-byte length and its bytes, a bool one byte, and numbers go low byte first.
  // An int64_t is stored in four bytes, so -2 comes back whole but a value beyond 32 bits would
  // not.
  EXPECT_EQ(host::AsText(stream.View()), "\3\0\0\0abc\1\xFE\xFF\xFF\xFF\x34\x12"sv);

  stream.Seek(0);
  EXPECT_EQ(stream.Get<ZuStr>(), "abc");
  EXPECT_TRUE(stream.Get<bool>());
  EXPECT_EQ(stream.Get<int64_t>(), -2);
  EXPECT_EQ(stream.Get<uint16_t>(), 0x1234);
  EXPECT_FALSE(stream.Fail());
  // Reading at the end gives 0 and marks the stream both ended and failed.
  EXPECT_EQ(stream.Get<int>(), 0);
  EXPECT_TRUE(stream.Eof() && stream.Fail());
}

TEST_F(Streams, AStringLongerThanTheDataFails) {
  // Three bytes follow the length, so 4 is just one too many; -1 and the largest int cover bad
  // sign and overflow. None may yield a partial string.
  for (const int length : {4, -1, INT32_MAX}) {
    IOBMemStream stream;
    (stream << length).Write("abc", 3);
    EXPECT_EQ(stream.Seek(0).Get<ZuStr>(), "");
    EXPECT_TRUE(stream.Fail()) << length;
  }
}

TEST_F(Streams, AFixedBufferRefusesWhatDoesNotFit) {
  using Stream = IOBPreallocMemStream;
  // Each call breaks one limit of a 16-byte buffer that holds 10 bytes: ten more would need 20, a
  // size of 17 is one too large, and the rest use negative counts or a position past the end.
  void (*const abuses[])(Stream&) = {[](Stream& s) { s.Write("0123456789", 10); },
                                     [](Stream& s) { s.Write("", -1); },
                                     [](Stream& s) { s.SetSize(17); },
                                     [](Stream& s) { s.SetSize(-1); },
                                     [](Stream& s) { s.Seek(1, SeekFrom::End); },
                                     [](Stream& s) { s.Read(nullptr, -1); }};
  char buffer[16];
  Stream stream(buffer, sizeof buffer);
  for (const auto abuse : abuses) {
    // Empties the stream and clears the failure of the round before; without it the write below
    // would be refused.
    stream.Flush();
    ASSERT_FALSE(stream.Write("0123456789", 10).Fail());
    abuse(stream);
    EXPECT_TRUE(stream.Fail());
    // A refused call leaves no trace but the failure: the ten bytes stay, with no part of the new
    // ones behind them.
    EXPECT_EQ(stream.Size(), 10);
    EXPECT_EQ(stream.Tell(), 0);
  }
}

TEST_F(Streams, AFileReadsBackAndAMissingOneHasFailed) {
  const ZuStr withZero("le\0vel"sv);
  const test::HostBoot fromTheHost;
  // The temporary writer is destroyed at the end of this statement, so the file is closed before
  // it is opened for reading.
  OBFileStream("rec.bin") << 7 << withZero;
  IBFileStream file("rec.bin");
  EXPECT_EQ(&file.Ref(), &file);
  EXPECT_EQ(file.Get<int>(), 7);
  EXPECT_EQ(file.Get<ZuStr>(), withZero);
  EXPECT_FALSE(file.Fail());
  // As with any file, reading on at the end is no error, a seek that is taken clears the end, one past the end is
  // taken too, and one before the start is refused without an error.
  EXPECT_EQ(file.Get<int>(), 0);
  EXPECT_TRUE(file.Eof());
  EXPECT_FALSE(file.Fail());
  EXPECT_EQ(file.Seek(0).Get<int>(), 7);
  EXPECT_FALSE(file.Eof());
  // The refused seek leaves the position behind the int just read.
  EXPECT_EQ(file.Seek(-1).Tell(), 4);
  // The file has 4 bytes of number, 4 of length and 6 of text, 14 in all, so one past its end is
  // 15.
  EXPECT_EQ(file.Seek(1, SeekFrom::End).Tell(), 15);
  EXPECT_EQ(file.Get<uint8_t>(), 0);
  EXPECT_TRUE(file.Eof());
  EXPECT_FALSE(file.Fail());

  IBFileStream missing("missing.bin");
  EXPECT_TRUE(missing.Eof() && missing.Fail());
  EXPECT_EQ(missing.Get<int>(), 0);
}

TEST_F(Streams, BitsArePackedLowestFirst) {
  // Starts with the bits set, so that the zeros in the result show that writing also clears bits.
  uint8_t bytes[] = {0xFF, 0xFF};
  BitStream out(bytes);
  out.Write(2, 2);
  out.Write(3, 2);
  out.WriteSigned(-1, 6);
  out.WriteSigned(5, 6);
  // The fields above fill the 16 bits; this write has no room and changes nothing.
  out.Write(0xFF, 8);
  // From the lowest bit: 2 and 3 give the nibble 0xE, -1 sets the next six bits across the byte
  // border, and 5 << 2 with the two bits carried over makes 0x17.
  EXPECT_THAT(bytes, testing::ElementsAre(0xFE, 0x17));

  BitStream in(bytes);
  // Fields need not be read as they were written: 2 + (3 << 2) = 14.
  EXPECT_EQ(in.Read(4), 14u);
  EXPECT_EQ(in.ReadSigned(6), -1);
  EXPECT_EQ(in.ReadSigned(6), 5);

  // The sign is the highest of the field's bits.
  uint8_t field[] = {0xE0, 0x07};  // 32, then 31
  BitStream signedFields(field);
  EXPECT_EQ(signedFields.ReadSigned(6), -32);
  EXPECT_EQ(signedFields.ReadSigned(6), 31);
}

// Walks a reader to its end and calls itself for the lists inside, giving nested brackets. The
// inner reader works within the outer one's current chunk and is gone before the outer moves on.
std::string Listing(ZuChunkReader& reader) {
  std::ostringstream out;
  while (const ChunkHeader* header = reader.Next()) {
    out << *header;
    if (!header->isList) continue;
    ZuChunkReader inner(&reader);
    out << '(' << Listing(inner) << ')';
  }
  return out.str();
}

TEST_F(Streams, ChunksAreWalkedWithinTheirData) {
  // Size escapes without an x are octal: \16 is 14, made of 4 for the type, 8 for the inner header
  // and 2 for its data. The midi files store sizes high byte first and have no padding, while the
  // others skip a byte after an odd size.
  const struct {
    std::string_view file;
    bool midi;
    const char* listing;
  } cases[] = {
      {"odds\3\0\0\0xyz_LIST\16\0\0\0typeinnr\2\0\0\0hilast\0\0\0\0"sv, false, "odds<3>LIST:type<10>(innr<2>)last<0>"},
      {"MTrk\0\0\0\3xyzMTrk\0\0\0\1x"sv, true, "MTrk<3>MTrk<1>"},
      // A size of -8 or less would send the walk back or hold it still: it ends after that chunk. One a little above
      // steps on by its size + 8, here into its own size.
      {"loop\xF8\xFF\xFF\xFFnext\0\0\0\0"sv, false, "loop<-8>"},
      {"back\xFC\xFF\xFF\xFF\0\0\0\0"sv, false, "back<-4>\xFC\xFF\xFF\xFF<0>"},
      {"huge\xFF\xFF\xFF\x7Fxy"sv, false, "huge<2>"},
      // A list too small for its type still takes its type and steps on by its stored size, holding nothing.
      {"LIST\0\0\0\0type"sv, false, "LIST:type<-4>()"},
      {"LIST\0\0\0\3abc_MTrk\0\0\0\1x"sv, true, "LIST:abc_<-1>()MTrk<1>"},
      {"MTrk\0\0\0\0RIFF\0\0\0\2ab"sv, true, "MTrk<0>LIST:RIFF<-2>()"},
  };
  for (const auto& c : cases) {
    ZuMemStream stream("test", host::AsBytes(c.file));
    stream.SetSwap(c.midi);
    ZuChunkReader reader(stream, false);
    EXPECT_EQ(Listing(reader), c.listing);
  }
}

TEST_F(Streams, ReadsStopAtTheEndOfTheirChunk) {
  ZuMemStream stream("test", host::AsBytes("MTrk\0\0\0\11\x81\0\1\xE0\xFF\xFF\x7Fhiafter"sv));
  // Has to be set before the chunk reads its header; otherwise the size 9 would be read with its
  // bytes reversed.
  stream.SetSwap(true);
  ZuIDataChunk chunk(stream);
  EXPECT_EQ(chunk.ReadVarLen(), 128u);
  EXPECT_EQ(chunk.Get<uint16_t>(), 480);
  ZuStr text;
  chunk.ReadString(text);
  // The stored length is 2,097,151, but two bytes are left in the chunk, and "after" lies outside
  // it.
  EXPECT_EQ(text, "hi");
  EXPECT_EQ(chunk.GetState(), ZuStream::State::End);
  chunk.Seek(10);
  // The chunk has 9 bytes, so 10 is one past its end and fails it.
  EXPECT_EQ(chunk.Tell(), -1);
}

TEST_F(Streams, AChunkFailsOnlySeeksFromAnEndPastTheOther) {
  // "ab", then a chunk of "cdef", then "gh".
  constexpr auto kFile = "abdata\4\0\0\0cdefgh"sv;
  constexpr auto kNothing = "\0\0\0\0\0\0"sv;
  const struct {
    int offset;
    SeekFrom whence;
    int tell;  ///< -1 for a failed chunk
    std::string_view read;
  } cases[] = {
      {4, SeekFrom::Start, 4, kNothing},           {5, SeekFrom::Start, -1, kNothing},
      {-10, SeekFrom::Start, -10, "abdata"sv},     {-4, SeekFrom::End, 0, "cdef\0\0"sv},
      {-5, SeekFrom::End, -1, kNothing},           {2, SeekFrom::End, 6, kNothing},
      {-6, SeekFrom::Current, -6, "ta\4\0\0\0"sv}, {3, SeekFrom::Current, 3, "f\0\0\0\0\0"sv},
  };
  for (const auto& c : cases) {
    ZuMemStream stream("test", host::AsBytes(kFile));
    // Puts the stream on the chunk's header, behind "ab". The chunk's data begins at file offset
    // 10, so chunk position -10 is the start of the file.
    stream.Seek(2);
    ZuIDataChunk chunk(stream);
    chunk.Seek(c.offset, c.whence);
    EXPECT_EQ(chunk.Tell(), c.tell) << c.offset;
    // Zeroed because a short read leaves the rest untouched, which the expected texts show as
    // zeros.
    char bytes[6] = {};
    chunk.Read(bytes, 6);
    EXPECT_EQ(std::string_view(bytes, 6), c.read) << c.offset;
  }
}

TEST_F(Streams, AStringCutToItsBufferSkipsTheRest) {
  const struct {
    int capacity;
    const char* text;
  } cases[] = {{8, "hello"}, {6, "hello"}, {5, "hell"}, {1, ""}};
  for (const auto& c : cases) {
    ZuMemStream stream("test", host::AsBytes("\5hello!"sv));
    char buffer[8] = "xxxxxxx";
    // The capacity includes the closing zero, so 5 leaves room for four characters.
    stream.ReadString(buffer, c.capacity);
    EXPECT_STREQ(buffer, c.text) << c.capacity;
    // One length byte and five characters are used up, however few were kept; the next read starts
    // at "!".
    EXPECT_EQ(stream.Tell(), 6) << c.capacity;
    EXPECT_EQ(stream.GetState(), ZuStream::State::Good) << c.capacity;
  }
  ZuMemStream stream("test", host::AsBytes("\3a\0b"sv));
  ZuStr text;
  stream.ReadString(text);
  EXPECT_EQ(text, ZuStr("a\0b"sv));
}

TEST_F(Streams, AReaderKnowsWhileAChunkOfItIsOpen) {
  ZuMemStream stream("test", host::AsBytes("LIST\14\0\0\0typeinnr\0\0\0\0"sv));
  ZuChunkReader reader(stream, false);
  EXPECT_TRUE(reader.AtStart());
  ASSERT_TRUE(reader.Next());
  EXPECT_FALSE(reader.AtStart());
  {
    const ZuChunkReader inner(&reader);
    EXPECT_TRUE(reader.ChildOpen());
  }
  EXPECT_FALSE(reader.ChildOpen());
  {
    const ZuIDataChunk chunk(reader);
    EXPECT_TRUE(reader.ChildOpen());
  }
  EXPECT_FALSE(reader.ChildOpen());
  reader.Rewind();
  EXPECT_TRUE(reader.AtStart());
}

}  // namespace
