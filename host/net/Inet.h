#pragma once

// The network stack's client on the main processor: the calls that set sockets up, look names up and read the
// interfaces, answered by the stack's service on the I/O processor (host/modules/netring). Each call waits for its
// answer. Results of 0 or more are success; failures are the stack's negative codes (-500 time-out, -501 failure,
// -512 invalid argument).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/base/Bytes.h"

namespace host::inet {

/// Binds to the service, trying until it answers or ten seconds have passed.
bool Bind();
bool Bound();

/// Fills a 16-byte address record; no name gives the stack's answer for an absent name, the any address.
int Name2Address(std::optional<std::string_view> name, ByteSpan address, int flags, int timeoutMs, int retries);
/// Dotted decimal of a 16-byte address record.
std::string Address2String(ByteView address);
/// Parses dotted decimal into a 16-byte address record, keeping each number modulo 256; false for any other text.
bool String2Address(std::string_view text, ByteSpan address);

/// Takes the 64-byte creation record; the connection id.
int Create(ByteView record);
int Open(int connection, int waitMs);
/// Writes what the code gives into `out`.
int Control(int connection, int code, ByteView value, ByteSpan out = {});
/// Fills `ids`; the number of interfaces.
int GetInterfaceList(std::span<int32_t> ids);
int InterfaceControl(int interface, int code, ByteSpan out);

/// Blocking stream calls without rings: each waits at most `waitMs` for the socket to take or give something and
/// moves at most netring::kWaitCallData bytes. The count, or a negative error; `flags` gets netring::kFlagTimedOut
/// when the wait ran out and netring::kPeerClosed when the peer had ended its stream.
int SendWait(int connection, ByteView data, int waitMs, uint32_t& flags);
int ReceiveWait(int connection, ByteSpan buffer, int waitMs, uint32_t& flags);
int Close(int connection, int waitMs);

/// Any other function of the service, with its own request and reply; word 0 of the reply, or -501 when the call
/// could not be made.
int CallService(uint32_t function, ByteView request, ByteSpan reply);

}  // namespace host::inet
