/*
 * Reads and writes text over a blocking connection, with incoming bytes kept in a ring described
 * by readIndex and held. Tokens and single characters come out at readIndex, and a read that finds
 * the ring empty goes to the connection for more. Peeking is the base of getting, and getting the
 * base of skipping, so all three drop carriage returns alike. Sending bypasses the ring. Results
 * share one int: zero or more is a count or character, and a negative is a stream code or a
 * failure code whose top bit makes it negative.
 */
#include "konfigo/setup/transport/TextStream.h"

#include <algorithm>
#include <array>

namespace konfigo {
namespace {

constexpr int kCallMs = 2000;
constexpr size_t kSendPiece = 2048;
constexpr uint32_t kFailureBit = 0x80000000;

enum CharClass : uint8_t { kKeep = 0, kTerminator = 1, kSkip = 2 };

bool Failed(uint32_t code) { return (code & kFailureBit) != 0; }

// Makes at least one receive call, even with a timeout of 0. Each empty call costs two seconds of
// budget: 5 seconds go 5000, 3000, 1000, -1000, so three empty calls end it.
int TextStream_Fill(TextStream& s, int timeoutSeconds) {
  int budget = std::max(timeoutSeconds * 1000, 0);
  const auto size = static_cast<uint32_t>(s.buffer.size());
  for (;;) {
    uint32_t write = s.readIndex + s.held;
    if (write >= size) write -= size;
    const uint32_t free = size - s.held;
    // One receive needs a contiguous span, so it stops at the buffer's end even if space is free
    // at its start. With size 100, readIndex 90 and held 0, at most 10 bytes are asked for.
    const uint32_t room = std::min(size - write, free);
    int received = 0;
    const uint32_t result = s.connection->ReceiveB(s.buffer.subspan(write, room), received, kCallMs);
    // A receive timeout has the failure bit too, but here it only means no data yet, so the loop
    // goes on.
    if (Failed(result) && result != kNetTimedOut) return static_cast<int>(result);
    if (received > 0) {
      s.held += static_cast<uint32_t>(received);
      return received;
    }
    budget -= kCallMs;
    if (budget <= 0) return kStreamOutOfTime;
  }
}

// The caller must hold at least `count` bytes. One subtraction is enough to wrap, as count never
// exceeds the buffer's size.
void Consume(TextStream& s, uint32_t count) {
  s.readIndex += count;
  if (s.readIndex >= s.buffer.size()) s.readIndex -= static_cast<uint32_t>(s.buffer.size());
  s.held -= count;
}

}  // namespace

int TextStream_Initialize(TextStream& stream, NetConnection* connection, host::ByteSpan buffer) {
  if (!connection || buffer.empty()) return kStreamNoConnection;
  stream = TextStream{connection, buffer, 0, 0};
  return 0;
}

void TextStream_Shutdown(TextStream& stream) { stream.connection = nullptr; }

int TextStream_SendB(TextStream& stream, host::ByteView data, int timeoutSeconds) {
  int budget = std::max(timeoutSeconds * 1000, 0);
  size_t remaining = data.size();
  while (budget >= 0) {
    int sent = 0;
    const size_t piece = std::min(remaining, kSendPiece);
    // The piece starts after what was already accepted, so a partial send resumes at the first
    // unsent byte. A send timeout is code 1, without the failure bit, and is retried here.
    const uint32_t result = stream.connection->SendB(data.subspan(data.size() - remaining, piece), sent, kCallMs);
    if (Failed(result)) return static_cast<int>(result);
    remaining -= std::min(remaining, static_cast<size_t>(std::max(sent, 0)));
    if (remaining == 0) return static_cast<int>(data.size());
    budget -= kCallMs;
  }
  return kStreamOutOfTime;
}

int TextStream_ReceiveTokenB(TextStream& stream, char* destination, size_t size, std::string_view delimiters,
                             char* terminator, int timeoutSeconds) {
  if (size == 0) return kStreamTokenFull;
  std::array<uint8_t, 256> classes{};
  classes['\r'] = kSkip;
  for (char c : delimiters) classes[static_cast<unsigned char>(c)] = kTerminator;
  // Set last, so a NUL ends a token whatever the delimiters are. Likewise a '\r' given as a
  // delimiter overrides the skip above.
  classes[0] = kTerminator;
  size_t length = 0;
  for (;;) {
    if (stream.held == 0) {
      if (const int filled = TextStream_Fill(stream, timeoutSeconds); filled < 0) {
        destination[length] = 0;
        return filled;
      }
    }
    const char c = static_cast<char>(stream.buffer[stream.readIndex]);
    switch (classes[static_cast<unsigned char>(c)]) {
      case kKeep:
        // One byte is kept for the NUL: a size of 5 holds four characters. The character that
        // doesn't fit stays in the stream, so the next call continues the token there.
        if (length + 1 >= size) {
          destination[length] = 0;
          return kStreamTokenFull;
        }
        destination[length++] = c;
        Consume(stream, 1);
        break;
      case kSkip:
        Consume(stream, 1);
        break;
      // The terminator isn't consumed. The caller must take it, or the next call returns an empty
      // token at once.
      default:
        destination[length] = 0;
        if (terminator) *terminator = c;
        return static_cast<int>(length);
    }
  }
}

int TextStream_PeekChar(TextStream& stream, int timeoutSeconds) {
  for (;;) {
    if (stream.held == 0) {
      if (const int filled = TextStream_Fill(stream, timeoutSeconds); filled < 0) return filled;
    }
    const uint8_t c = stream.buffer[stream.readIndex];
    if (c != '\r') return c;
    Consume(stream, 1);
  }
}

int TextStream_GetChar(TextStream& stream, int timeoutSeconds) {
  const int c = TextStream_PeekChar(stream, timeoutSeconds);
  if (c >= 0) Consume(stream, 1);
  return c;
}

int TextStream_SkipChar(TextStream& stream, int timeoutSeconds) {
  const int c = TextStream_GetChar(stream, timeoutSeconds);
  // Returns 1 instead of the character, so a skipped NUL isn't reported as 0.
  return c < 0 ? c : 1;
}

}  // namespace konfigo
