#pragma once

#include <cstdint>
#include <string>

namespace test {

/// A listening TCP socket on 127.0.0.1 (port 0 takes a free one): its descriptor, or -1, with the port it took.
int ListenOnLoopback(uint16_t port, uint16_t& bound);
/// Waits at most `waitMs` for a connection on the listener: its descriptor, or -1.
int AcceptWithin(int listener, int waitMs);
/// Reads what arrives within `waitMs` and appends it to `data`; false when the peer is gone or nothing came.
bool ReadSome(int fd, std::string& data, int waitMs);
/// Sends all of `text`; false when the peer is gone.
bool SendAll(int fd, const std::string& text);
/// The value of the head's "Content-Length: " line, or 0.
size_t ContentLength(const std::string& head);

}  // namespace test
