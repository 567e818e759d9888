/*
 * Drives the text stream over a scripted connection that hands out prepared chunks and records
 * what is sent. The stream's receive ring is 16 bytes, so ordinary lines need several receives and
 * wrap around. Tokens, single characters and sends are checked together with their result codes,
 * for a peer that closes as well as for one that stays silent. A table at the end checks how a
 * byte count and event flags become one receive code.
 */
#include <gmock/gmock.h>

#include <deque>
#include <string>
#include <vector>

#include "konfigo/setup/transport/Connections.h"
#include "konfigo/setup/transport/TextStream.h"
#include "konfigo/setup/transport/Transactions.h"

namespace konfigo {
namespace {

/// Gives its chunks one receive each; then times out, or reports the peer's close.
class ScriptedConnection : public NetConnection {
 public:
  std::deque<std::string> chunks;
  bool closed = false;
  int receives = 0;
  std::vector<size_t> sends;
  int acceptPerSend = 1 << 30;

  // Records the size offered, not the size accepted. A short send reports a time-out together with
  // the bytes that did go out, so the caller sees both progress and an error code.
  uint32_t SendB(host::ByteView data, int& sent, int) override {
    sends.push_back(data.size());
    sent = std::min<int>(static_cast<int>(data.size()), acceptPerSend);
    return sent < static_cast<int>(data.size()) ? kNetSendTimedOut : 0;
  }

  uint32_t ReceiveB(host::ByteSpan buffer, int& received, int) override {
    ++receives;
    received = 0;
    if (chunks.empty()) return closed ? kNetClosed : kNetTimedOut;
    std::string& chunk = chunks.front();
    // A chunk larger than the buffer is handed out over several receives; its remainder stays at
    // the front of the queue.
    const size_t n = std::min(chunk.size(), buffer.size());
    std::copy_n(chunk.begin(), n, buffer.begin());
    chunk.erase(0, n);
    if (chunk.empty()) chunks.pop_front();
    received = static_cast<int>(n);
    return 0;
  }
};

class Stream : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(TextStream_Initialize(stream, &connection, buffer), 0); }
  std::string Token(size_t size = 64, std::string_view delimiters = "\n") {
    // The result string is built from the raw pointer, so the stream has to write a terminating
    // null on failures too; the question marks hold none.
    std::vector<char> out(size, '?');
    result = TextStream_ReceiveTokenB(stream, out.data(), size, delimiters, &terminator, 20);
    return out.data();
  }
  ScriptedConnection connection;
  std::array<uint8_t, 16> buffer{};  // small, so that the ring wraps
  TextStream stream;
  int result = 0;
  char terminator = 0;
};

TEST_F(Stream, ReadsLinesWithoutTheirCarriageReturnsAcrossTheRing) {
  // The first chunk has 17 characters, one more than the ring holds, and the line is split between
  // the two chunks.
  connection.chunks = {"HTTP/1.1 100 Cont", "inue\r\n\r\nHTTP/1.1 200 OK\r\n"};
  EXPECT_EQ(Token(), "HTTP/1.1 100 Continue");
  EXPECT_EQ(result, 21);
  EXPECT_EQ(terminator, '\n');
  // A token stops before its delimiter and leaves it in the stream, so the caller has to skip it
  // before reading the next line.
  EXPECT_EQ(TextStream_SkipChar(stream, 20), 1);  // the line feed
  EXPECT_EQ(TextStream_SkipChar(stream, 20), 1);  // the empty line, its carriage return skipped
  EXPECT_EQ(Token(64, " \n"), "HTTP/1.1");
  EXPECT_EQ(terminator, ' ');
}

TEST_F(Stream, StopsATokenThatFillsTheDestinationAndKeepsTheRest) {
  connection.chunks = {"abcdefgh\n"};
  // A destination of 5 holds 4 characters and the null. The token goes on with the next call,
  // which finds "efgh".
  EXPECT_EQ(Token(5), "abcd");
  EXPECT_EQ(result, kStreamTokenFull);
  EXPECT_EQ(Token(), "efgh");
  EXPECT_EQ(result, 4);
}

TEST_F(Stream, ReportsAClosedPeerAndRunsOutOfTime) {
  connection.closed = true;
  Token();
  EXPECT_EQ(static_cast<uint32_t>(result), kNetClosed);

  connection.closed = false;
  connection.receives = 0;
  Token();
  EXPECT_EQ(result, kStreamOutOfTime);
  // With nothing arriving, a budget of 20 is used up by ten receives.
  EXPECT_EQ(connection.receives, 10);
}

TEST_F(Stream, PeeksAndGetsPastCarriageReturns) {
  connection.chunks = {"\r\rab"};
  // Peeking drops the carriage returns but leaves the character, so the next get returns the same
  // 'a'.
  EXPECT_EQ(TextStream_PeekChar(stream, 20), 'a');
  EXPECT_EQ(TextStream_GetChar(stream, 20), 'a');
  EXPECT_EQ(TextStream_GetChar(stream, 20), 'b');
  connection.closed = true;
  EXPECT_EQ(TextStream_GetChar(stream, 20), static_cast<int>(kNetClosed));
}

TEST_F(Stream, SendsInPiecesWithinItsBudget) {
  const std::vector<uint8_t> data(5000, 'x');
  EXPECT_EQ(TextStream_SendB(stream, data, 20), 5000);
  // The data goes out in pieces of at most 2048 bytes: 2048 + 2048 + 904 = 5000.
  EXPECT_THAT(connection.sends, testing::ElementsAre(2048, 2048, 904));

  connection.sends.clear();
  connection.acceptPerSend = 0;
  EXPECT_EQ(TextStream_SendB(stream, data, 20), kStreamOutOfTime);
  EXPECT_EQ(connection.sends.size(), 11u);
  TextStream none;
  EXPECT_EQ(TextStream_Initialize(none, nullptr, buffer), kStreamNoConnection);
}

// Bytes received win over any flag, so 3 bytes with the closed flag give 0. With no bytes the
// flags choose the code, and a plain failure is left for -1 without flags.
TEST(ReceiveCode, KeepsTheFailureBitWhenThePeerClosed) {
  constexpr uint32_t kClosed = 4, kTimedOut = 8;
  const struct {
    int received;
    uint32_t flags, code;
  } cases[] = {
      {5, 0, 0},
      {-1, 0, kNetFailure},
      {0, kTimedOut, kNetTimedOut},
      {0, kClosed, kNetClosed},
      {0, kClosed | kTimedOut, kNetClosedTimedOut},
      {-1, kClosed, kNetClosed},
      {3, kClosed, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NetReceiveCode(c.received, c.flags), c.code) << c.received << " bytes, flags " << c.flags;
  }
}

}  // namespace
}  // namespace konfigo
