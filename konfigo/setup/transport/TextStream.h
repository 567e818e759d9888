#pragma once

// Buffered reading and writing of text over a connection, for HTTP answers read line by line: a ring buffer of the
// caller's, filled from the connection, and a token reader that stops at one of a set of delimiters. Every call on
// the connection is limited to two seconds and every operation to its own budget, so nothing waits without end.

#include <cstdint>
#include <string_view>

#include "host/base/Bytes.h"

namespace konfigo {

inline constexpr uint32_t kNetTimedOut = 0x80000001;
inline constexpr uint32_t kNetClosed = 0x80000002;
inline constexpr uint32_t kNetClosedTimedOut = 0x80000003;
inline constexpr uint32_t kNetSendTimedOut = 1;

inline constexpr int kStreamNoConnection = -1;
inline constexpr int kStreamOutOfTime = -2;
inline constexpr int kStreamTokenFull = -3;

/// The blocking calls on one connection. Results are the codes above; a code with the top bit set is a failure.
class NetConnection {
 public:
  virtual ~NetConnection() = default;
  virtual uint32_t SendB(host::ByteView data, int& sent, int timeoutMs) = 0;
  virtual uint32_t ReceiveB(host::ByteSpan buffer, int& received, int timeoutMs) = 0;
};

struct TextStream {
  NetConnection* connection = nullptr;
  host::ByteSpan buffer;
  uint32_t readIndex = 0;
  uint32_t held = 0;
};

/// 0, or kStreamNoConnection without a connection.
int TextStream_Initialize(TextStream& stream, NetConnection* connection, host::ByteSpan buffer);
void TextStream_Shutdown(TextStream& stream);
/// Sends in pieces of at most 2048 bytes: the count, kStreamOutOfTime, or the connection's failure code.
int TextStream_SendB(TextStream& stream, host::ByteView data, int timeoutSeconds);
/// Reads up to one of `delimiters` (or a NUL), which stays in the stream; carriage returns are dropped. The token's
/// length; kStreamTokenFull when it filled `destination`, whose last byte is then a NUL; kStreamOutOfTime; or the
/// connection's failure code.
int TextStream_ReceiveTokenB(TextStream& stream, char* destination, size_t size, std::string_view delimiters,
                             char* terminator, int timeoutSeconds);
/// The next character, carriage returns dropped, left in the stream; or a negative from filling the stream.
int TextStream_PeekChar(TextStream& stream, int timeoutSeconds);
/// The next character, carriage returns dropped, consumed; or a negative from filling the stream.
int TextStream_GetChar(TextStream& stream, int timeoutSeconds);
/// Consumes one character: 1, or a negative from filling the stream.
int TextStream_SkipChar(TextStream& stream, int timeoutSeconds);

}  // namespace konfigo
