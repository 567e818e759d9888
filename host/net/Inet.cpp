/*
 * Turns networking calls into requests to the service on the I/O processor: arguments are packed
 * into a byte buffer, sent through one shared client, and the answer is unpacked into the caller's
 * spans. Most functions go through Call, which splits the reply into a result word and the data
 * behind it, while CallService passes the caller's own reply buffer. Bind has to succeed before
 * the others can reach the service. The two conversions between address records and dotted text
 * work locally.
 */
#include "host/net/Inet.h"

#include <cstdio>

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "host/kernel/Clock.h"
#include "host/kernel/Thread.h"
#include "host/modules/netring/NetRingProtocol.h"
#include "host/sif/Rpc.h"

namespace host::inet {
namespace {

using namespace std::chrono_literals;

constexpr Time kBindTime = 10s;

// Created on first use and shared by every call here, so one successful Bind serves them all.
RpcClient& Client() {
  static RpcClient client;
  return client;
}

/// One call; the reply's word 0, and what follows it in `rest`.
int Call(uint32_t function, ByteView request, ByteSpan rest = {}) {
  Bytes reply(4 + rest.size());
  // When the call cannot be made, `rest` keeps what it held. Once a reply arrives it is copied
  // whole, even if word 0 is a negative error.
  if (!Client().Call(function, request, reply)) return netring::kFailure;
  std::copy(reply.begin() + 4, reply.end(), rest.begin());
  return LoadScalar<int32_t>(reply.data());
}

}  // namespace

bool Bind() {
  // The deadline is looked at only after a failed attempt, so at least one attempt is made.
  const Time deadline = Now() + kBindTime;
  while (!Client().Bind(netring::kService)) {
    if (Now() >= deadline) return false;
    Delay(1ms);
  }
  return true;
}

bool Bound() { return Client().Bound(); }

int Name2Address(std::optional<std::string_view> name, ByteSpan address, int flags, int timeoutMs, int retries) {
  if (address.size() < netring::kAddressSize) return netring::kInvalid;
  ByteWriter request;
  request.I32(flags).I32(timeoutMs).I32(retries).TerminatedText(name.value_or(""));
  return Call(netring::kName2Address, request.View(), address.first(netring::kAddressSize));
}

std::string Address2String(ByteView address) {
  if (address.size() < netring::kAddressSize) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", address[7], address[6], address[5], address[4]);
  return text;
}

bool String2Address(std::string_view text, ByteSpan address) {
  if (address.size() < netring::kAddressSize) return false;
  // sscanf needs a terminator, which a string_view does not promise.
  const std::string terminated(text);
  unsigned parts[4];
  int used = 0;
  if (std::sscanf(terminated.c_str(), "%u.%u.%u.%u%n", &parts[0], &parts[1], &parts[2], &parts[3], &used) != 4) {
    return false;
  }
  std::fill_n(address.begin(), netring::kAddressSize, 0);
  for (int i = 0; i < 4; ++i) address[7 - i] = static_cast<uint8_t>(parts[i]);
  return true;
}

int Create(ByteView record) { return Call(netring::kCreate, record); }

int Open(int connection, int waitMs) {
  ByteWriter request;
  request.I32(connection).I32(waitMs);
  return Call(netring::kOpen, request.View());
}

int Control(int connection, int code, ByteView value, ByteSpan out) {
  ByteWriter request;
  request.I32(connection).I32(code).I32(static_cast<int32_t>(value.size())).Append(value);
  return Call(netring::kControl, request.View(), out);
}

int GetInterfaceList(std::span<int32_t> ids) {
  Bytes rest(ids.size() * 4);
  // A negative count is an error: it skips the loop and is returned as it is. A count above the
  // span is cut down, so 6 interfaces with room for 4 give 4.
  const int count = Call(netring::kInterfaceList, {}, rest);
  for (int i = 0; i < std::min<int>(count, static_cast<int>(ids.size())); ++i) {
    ids[i] = LoadScalar<int32_t>(rest.data() + 4 * i);
  }
  return std::min<int>(count, static_cast<int>(ids.size()));
}

int InterfaceControl(int interface, int code, ByteSpan out) {
  ByteWriter request;
  request.I32(interface).I32(code).I32(static_cast<int32_t>(out.size()));
  return Call(netring::kInterfaceControl, request.View(), out);
}

int SendWait(int connection, ByteView data, int waitMs, uint32_t& flags) {
  // Data beyond the limit is not sent. The caller learns from the result how much went and has to
  // send the rest itself.
  const ByteView part = data.first(std::min(data.size(), netring::kWaitCallData));
  ByteWriter request;
  request.I32(connection).I32(waitMs).I32(static_cast<int32_t>(part.size())).Append(part);
  // Zeroed so that `flags` becomes 0 when the call cannot be made.
  uint8_t rest[4] = {};
  const int result = Call(netring::kSendWait, request.View(), rest);
  flags = LoadScalar<uint32_t>(rest);
  return result;
}

int ReceiveWait(int connection, ByteSpan buffer, int waitMs, uint32_t& flags) {
  const size_t wanted = std::min(buffer.size(), netring::kWaitCallData);
  ByteWriter request;
  request.I32(connection).I32(waitMs).I32(static_cast<int32_t>(wanted));
  // Behind the result word come 4 bytes of flags and then the data.
  Bytes rest(4 + wanted);
  const int result = Call(netring::kReceiveWait, request.View(), rest);
  flags = LoadScalar<uint32_t>(rest.data());
  // The count comes from the other side, so it is held to `wanted` before it decides how much is
  // written to the buffer.
  if (result > 0) std::copy_n(rest.begin() + 4, std::min<size_t>(static_cast<size_t>(result), wanted), buffer.begin());
  return result;
}

int Close(int connection, int waitMs) {
  ByteWriter request;
  request.I32(connection).I32(waitMs).I32(0).I32(0);
  return Call(netring::kClose, request.View());
}

int CallService(uint32_t function, ByteView request, ByteSpan reply) {
  if (!Client().Call(function, request, reply)) return netring::kFailure;
  // A reply shorter than 4 bytes has no room for a result word, so a call that went through counts
  // as 0.
  return reply.size() >= 4 ? LoadScalar<int32_t>(reply.data()) : 0;
}

}  // namespace host::inet
