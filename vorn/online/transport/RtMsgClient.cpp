/*
 * Keeps a table of stream connections and drives each one from connect to close. An outgoing
 * message first lands in the connection's single batch, is then framed into the send ring and at
 * last pushed to the socket; incoming bytes go from the socket to the receive ring, are read as
 * frames and end in the caller's callbacks. One step does both directions in a fixed order, and
 * closes asked for by callbacks are settled after it. The connections share one lock, one table
 * and one scratch buffer through which the rings tidy. Start-up must come first, because it
 * creates the lock that the other entry points take.
 */
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "host/base/Bytes.h"
#include "vorn/online/RtFrame.h"
#include "vorn/online/RtKeyStore.h"
#include "vorn/online/RtMemory.h"
#include "vorn/online/transport/RtMsgInternal.h"

namespace {

// Connect raises smaller ring sizes to this, so a request for 100 bytes gets a ring of 517.
constexpr uint32_t kMinimumRing = 517;
constexpr uint32_t kChunk = 4096;
// A joined batch must stay below this: 300 waiting bytes take 207 more (507), but not 208. A
// single message may still be as long as kRtMsgLargest.
constexpr uint32_t kBatchLimit = 508;
// The fixed part of the connect request is 3 + 2 + 4 + 64 = 73 bytes, and 73 + 439 = 512 is just
// what Queue accepts.
constexpr uint32_t kConnectDataLimit = 439;
constexpr uint32_t kSilenceMs = 30001;
// Counted for each SendDirect call, and a close makes up to two of them: one for the rest of the
// ring, one for the goodbye.
constexpr uint32_t kCloseLimitMs = 10000;
constexpr uint8_t kClientVersion[3] = {1, 6, 55};
constexpr uint8_t kServerVersionAtLeast = 6;
constexpr uint8_t kPing = 0xA5;
constexpr uint32_t kProofSize = 64;

// The payload of one frame still to be written. The messages in it share kind and destination and
// lie end to end with nothing between them; a length of 0 means there is nothing to write.
struct Batch {
  uint32_t kind = 0;
  uint16_t destination = 0;
  uint16_t length = 0;
  uint16_t count = 0;
  uint8_t data[kRtMsgLargest] = {};
};

// One connection. The table holds it by pointer, so the record keeps its address when the table
// grows; it lives until CloseConnection resets the slot.
struct RtMsgConnection {
  uint16_t slot = 0;
  RtMsgState state = RtMsgState::SettingUp;
  RtMsgConnectParams params;
  RtCommHandle socket = 0;
  uint16_t client = 0;
  uint16_t value = 0;
  char text[16] = {};
  RtTimeValue lastWritten, lastReceived, lastPing;
  uint32_t keepAlive = 0;
  uint16_t pings = 0;
  uint32_t batchDelay = 0;
  // Asks the next step to write the batch without waiting for the delay. It stays set while the
  // ring has no room.
  bool urgent = false;
  uint16_t urgentDestination = 0;
  RtByteRing receive, send;
  Batch batch;
  // A copy of the caller's bytes, since with a key exchange the request is built in a later step,
  // when the caller's buffer may be gone.
  std::vector<uint8_t> connectData;
  // The connect request has still to be built: the key exchange is running, or the proof could not
  // be had yet. Step tries again once the state is ConnectRequest.
  bool connectPending = false;
  /// A close asked for by a callback while the connection's step runs waits for the step's end.
  bool stepping = false;
  // Also stops ReadFrames after the frame in hand, so no further callback comes for a connection
  // that is to be closed.
  bool closeRequested = false;
};

// The state shared by all entry points. Start-ups are counted in users, and only the last shutdown
// takes things down.
struct Client {
  uint16_t users = 0;
  bool started = false;
  RtLock lock;
  std::vector<RtUnique<RtMsgConnection>> slots;
  std::vector<uint8_t> scratch;
};

Client& TheClient() {
  static Client client;
  return client;
}

// Relies on the order of RtMsgState: SettingUp and Free lie below Connecting. Failed counts as in
// use, so a failed connection keeps its slot until it is closed.
bool InUse(const RtMsgConnection& c) { return c.state >= RtMsgState::Connecting; }

RtMsgConnection* Find(uint16_t slot) {
  Client& client = TheClient();
  if (slot >= client.slots.size()) return nullptr;
  return client.slots[slot].get();
}

/// What a slot that Find does not give is: a number beyond the table, or a slot not in use.
int32_t MissingSlot(uint16_t slot) { return slot >= TheClient().slots.size() ? kRtMsgBadArgument : kRtMsgNotInUse; }

// The buffer must be as large as the largest ring, because a ring tidies through it. It only grows
// here: after a ring of 32768 bytes, a request for 517 changes nothing.
void GrowScratch(uint32_t size) {
  Client& client = TheClient();
  std::vector<uint8_t>& scratch = client.scratch;
  if (scratch.size() >= std::max<uint32_t>(size, kRtMsgLargest)) return;
  scratch.resize(std::max<uint32_t>(size, kRtMsgLargest));
  // The rings tidy through the scratch buffer, which has just moved.
  for (const RtUnique<RtMsgConnection>& c : client.slots) {
    if (c) c->send.scratch = c->receive.scratch = scratch.data();
  }
}

// False means the clock gave no answer. Step then skips the time check, while SendDirect gives up,
// as it would otherwise have no limit.
bool Elapsed(const RtTimeValue& since, uint32_t* ms) { return RtTimeElapsedMs(&since, ms) == 0; }

/// Sends what the ring holds to the socket until the socket takes less. Errors of the socket are returned.
int32_t PushRing(RtMsgConnection& c) {
  // A ring that wraps has its bytes in two pieces, so one pass may not reach them all. 5000 bytes
  // in one piece go as 4096 and then 904.
  for (;;) {
    uint32_t contiguous = 0;
    RtByteRingContiguousReadable(&c.send, &contiguous);
    if (contiguous == 0) break;
    uint8_t* start = nullptr;
    RtByteRingReadPointer(&c.send, &start);
    const uint32_t chunk = std::min(contiguous, kChunk);
    uint16_t sent = 0;
    if (RtCommSend(c.socket, start, chunk, &sent) != 0) return kRtMsgHandles;
    RtByteRingConsume(&c.send, sent);
    // The socket took less than it was offered, so it is full for now; the rest stays in the ring
    // for a later step.
    if (sent < chunk) break;
  }
  uint32_t used = 0;
  RtByteRingUsed(&c.send, &used);
  if (used == 0) RtByteRingReset(&c.send);
  return 0;
}

/// Writes the pending batch as one frame. 8 when the ring has no room even after pushing.
int32_t WriteBatch(RtMsgConnection& c) {
  // An empty batch counts as written, so callers need not look first.
  if (c.batch.length == 0) {
    c.batch.count = 0;
    return 0;
  }
  const uint32_t need = c.batch.length + kRtFrameSlack;
  uint32_t contiguous = 0;
  RtByteRingContiguousWritable(&c.send, &contiguous);
  // The frame needs its room in one piece. Pushing comes first because it frees bytes; tidying
  // then brings the free room together, and only after both is the ring called full.
  if (contiguous < need) {
    if (const int32_t result = PushRing(c); result != 0) return result;
    RtByteRingTidy(&c.send, 1, TheClient().scratch.data());
    RtByteRingContiguousWritable(&c.send, &contiguous);
    if (contiguous < need) return kRtMsgNoRoom;
  }
  const int32_t result = RtFrameWrite(&c.send, c.slot, static_cast<RtFrameKind>(c.batch.kind), c.batch.destination,
                                      c.batch.data, c.batch.length);
  // On failure the batch is left as it is, so a later call can write the same messages.
  if (result == kRtFrameNoRoom) return kRtMsgNoRoom;
  if (result != 0) return result;
  // Restarts the batch delay, which is measured from the last written frame and not from the first
  // waiting message.
  RtClockRead(&c.lastWritten);
  c.batch.length = 0;
  c.batch.count = 0;
  c.batch.kind = 0;
  return 0;
}

// Only data for other clients is gathered. Messages to the server and control frames are written
// into the ring at once.
bool Batched(uint32_t kind) {
  return kind == static_cast<uint32_t>(RtFrameKind::Broadcast) || kind == static_cast<uint32_t>(RtFrameKind::ToClient);
}

// The kinds that Queue lets out. Goodbye is not among them, as CloseConnection writes it straight
// to the socket.
bool Sendable(RtFrameKind kind) {
  switch (kind) {
    case RtFrameKind::Connect:
    case RtFrameKind::Broadcast:
    case RtFrameKind::ToClient:
    case RtFrameKind::KeepAlive:
    case RtFrameKind::ToServer:
    case RtFrameKind::Switch:
    case RtFrameKind::Setting:
    case RtFrameKind::FlushAll:
    case RtFrameKind::FlushOne:
    case RtFrameKind::KeyRequest:
      return true;
    default:
      return false;
  }
}

// Adds a message to the batch, writing out what waits there first if the two cannot share a frame.
// With 300 bytes waiting for client 7, 100 more for client 7 join them, while 100 for client 9
// force the first frame out. An error from that first write means the new message was not taken.
int32_t Queue(RtMsgConnection& c, RtFrameKind kind, uint16_t destination, const uint8_t* data, uint32_t length) {
  if (!InUse(c)) return kRtMsgNotInUse;
  if (length > kRtMsgLargest || !Sendable(kind) || (length && !data)) return kRtMsgBadArgument;
  const auto k = static_cast<uint32_t>(kind);
  if (c.batch.length > 0) {
    const bool joins =
        Batched(k) && c.batch.kind == k && c.batch.destination == destination && c.batch.length + length < kBatchLimit;
    if (!joins) {
      if (const int32_t result = WriteBatch(c); result != 0) return result;
    }
  }
  if (c.batch.length + length > kRtMsgLargest) return kRtMsgNoRoom;  // a kind written at once is still waiting
  if (length) std::memcpy(c.batch.data + c.batch.length, data, length);
  c.batch.kind = k;
  c.batch.destination = destination;
  c.batch.length = static_cast<uint16_t>(c.batch.length + length);
  ++c.batch.count;
  if (!Batched(k)) {
    const int32_t result = WriteBatch(c);
    // The message is already in the batch, so reporting no room would make the caller send it
    // twice.
    if (result == kRtMsgNoRoom) return 0;  // it waits in the batch for the next step
    return result;
  }
  return 0;
}

// One mark has to serve all messages since the last write, so two different destinations widen it
// to all clients: 3 and 3 stay 3, but 3 and 9 become 65534.
void MarkUrgent(RtMsgConnection& c, uint16_t destination) {
  if (!c.urgent) {
    c.urgent = true;
    c.urgentDestination = destination;
  } else if (c.urgentDestination != destination) {
    c.urgentDestination = kRtMsgAllClients;
  }
}

// Builds the request: version at 0, world at 3, stored record number at 5, proof at 9, connect
// data from 73. If sealing applies but the proof cannot be had yet, it reports success and leaves
// connectPending set for the next step.
int32_t SendConnectRequest(RtMsgConnection& c) {
  std::vector<uint8_t> request(3 + 2 + 4 + kProofSize);
  std::memcpy(request.data(), kClientVersion, 3);
  host::StoreScalar<uint16_t>(request.data() + 3, c.params.world);
  host::StoreScalar<uint32_t>(request.data() + 5, RtKeyStoredRecordId());
  // Called without data, just to learn whether sealing applies to the server. If it does not, the
  // 64 proof bytes stay zero.
  if (RtSealMessage(c.slot, kRtServerIndex, nullptr, 0) != kRtSealNone) {
    if (RtKeyStoredProof(c.slot, kRtServerIndex, request.data() + 9) != 0) {
      c.connectPending = true;
      return 0;
    }
  }
  request.insert(request.end(), c.connectData.begin(), c.connectData.end());
  c.connectPending = false;
  const int32_t result =
      Queue(c, RtFrameKind::Connect, kRtMsgServer, request.data(), static_cast<uint32_t>(request.size()));
  MarkUrgent(c, kRtMsgServer);
  c.connectData.clear();
  return result;
}

// The state changes before the callback, so a callback that asks for it sees Failed. The slot is
// not released here; the caller still has to close it.
void Fail(RtMsgConnection& c) {
  c.state = RtMsgState::Failed;
  if (c.params.onConnect) c.params.onConnect(c.slot, 0, 0, 0, 1);
}

// Codes 0, 1, 2, 3 become 2, 4, 5, 6; reason 3 is left out because it stands for a malformed
// reply. Any other code gives -1, which HandleReply treats as malformed.
int32_t RefusalReason(uint8_t code) {
  constexpr int32_t kReasons[] = {2, 4, 5, 6};
  return code < std::size(kReasons) ? kReasons[code] : -1;
}

int32_t HandleReply(RtMsgConnection& c, const RtFrame& frame) {
  const bool accepted = frame.kind == static_cast<uint8_t>(RtFrameKind::Accepted);
  const uint8_t* p = frame.payload;
  // A reply too short to read ends the connection as malformed, whatever its state, and is not read.
  const auto malformed = [&] {
    c.state = RtMsgState::Failed;
    if (c.params.onConnect) c.params.onConnect(c.slot, 0, 0, 0, 3);
    return kRtMsgMalformed;
  };
  // An accepted reply is read up to byte 23: 3 bytes, client index 2, value 2, text 16.
  if (frame.length < (accepted ? 23 : 22)) return malformed();
  // The reply was read properly, so the result is 0 and the refusal is told through the callback
  // alone. A second byte of 5 ends here, 6 passes.
  if (p[0] == 0 || p[1] < kServerVersionAtLeast) {
    c.state = RtMsgState::Failed;
    if (c.params.onConnect) c.params.onConnect(c.slot, 0, 0, 0, 3);
    return 0;
  }
  if (accepted) {
    c.client = host::LoadScalar<uint16_t>(p + 3);
    c.value = host::LoadScalar<uint16_t>(p + 5);
    std::memcpy(c.text, p + 7, 16);
    // Index and state are set before the callback runs, because it may send at once and RtMsgSend
    // refuses any state but Accepted.
    RtKeySetOwnIndex(c.slot, c.client);
    c.state = RtMsgState::Accepted;
    if (c.params.onConnect) c.params.onConnect(c.slot, 1, c.client, c.value, 0);
    return 0;
  }
  const int32_t reason = RefusalReason(p[3]);
  if (reason < 0) return malformed();
  c.value = host::LoadScalar<uint16_t>(p + 4);
  c.state = RtMsgState::Failed;
  if (c.params.onConnect) c.params.onConnect(c.slot, 0, 0, c.value, reason);
  return 0;
}

// Acts on one frame by its kind. Callbacks get pointers into the payload, which is consumed right
// after this returns, so they must copy what they want to keep.
int32_t HandleFrame(RtMsgConnection& c, const RtFrame& frame) {
  const uint8_t* p = frame.payload;
  switch (static_cast<RtFrameKind>(frame.kind)) {
    case RtFrameKind::Broadcast:
    case RtFrameKind::ToClient:
      // The first two bytes name the sending client: a payload of 12 bytes gives the callback 10.
      // One of exactly 2 is valid and gives a length of 0.
      if (frame.length < 2) return kRtMsgMalformed;
      if (c.params.onData) c.params.onData(c.slot, host::LoadScalar<uint16_t>(p), p + 2, frame.length - 2u);
      return 0;
    case RtFrameKind::FromServer:
      if (c.params.onData) c.params.onData(c.slot, kRtMsgServer, p, frame.length);
      return 0;
    case RtFrameKind::KeepAlive:
      // The check keeps a keep-alive that answers no ping from wrapping the count from 0 to 65535.
      if (c.pings) --c.pings;
      return 0;
    case RtFrameKind::Refused:
    case RtFrameKind::Accepted:
      return HandleReply(c, frame);
    case RtFrameKind::PeerWithKey:
    case RtFrameKind::Peer: {
      const bool withKey = frame.kind == static_cast<uint8_t>(RtFrameKind::PeerWithKey);
      // The length must match exactly: index 2 + address 16 = 18, and a 64-byte key makes it 82.
      if (frame.length != (withKey ? 82 : 18)) return kRtMsgMalformed;
      const uint16_t client = host::LoadScalar<uint16_t>(p);
      // The callback takes a text: its 16 bytes, then a zero.
      char address[17] = {};
      std::memcpy(address, p + 2, 16);
      if (withKey) RtKeySetPeerPublic(c.slot, client, p + 18);
      if (c.params.onPeer) c.params.onPeer(c.slot, client, address, withKey ? 1 : 0);
      return 0;
    }
    case RtFrameKind::Disconnect: {
      if (frame.length < 1) return kRtMsgMalformed;
      // Reasons above 3 are told as 1, but the callback also gets the whole payload with the
      // original byte first. The state does not change; closing is left to the caller.
      const int32_t reason = p[0] <= 3 ? p[0] : 1;
      if (c.params.onDisconnect) c.params.onDisconnect(c.slot, reason, p, frame.length);
      return 0;
    }
    case RtFrameKind::KeyAnswer:
      if (frame.length < kRtKeySize) return kRtMsgMalformed;
      RtKeySetPeerStream(c.slot, kRtServerIndex, p);
      // Only a connection waiting for the key moves on; a later answer just replaces the key. The
      // new state ends this round of reading, and the next step sends the waiting connect request.
      if (c.state == RtMsgState::KeyExchange) c.state = RtMsgState::ConnectRequest;
      return 0;
    case RtFrameKind::SessionKey:
      if (frame.length < kRtKeySize) return kRtMsgMalformed;
      RtKeySetSession(c.slot, p);
      return 0;
    default:
      return kRtMsgUnexpectedKind;
  }
}

/// Reads and handles whole frames. A frame that cannot be handled is consumed and reported once; one longer than
/// the ring is waited for as any other, until the server counts as silent.
int32_t ReadFrames(RtMsgConnection& c) {
  int32_t error = 0;
  for (;;) {
    const RtMsgState before = c.state;
    RtFrame frame;
    const int32_t read = RtFrameRead(&c.receive, c.slot, &frame);
    if (read == kRtFrameNeedMore || read == kRtFrameTooLong) break;
    // Nothing is consumed here: the loop relies on RtFrameRead having moved past a dropped frame
    // itself.
    if (read == kRtFrameDropped) continue;
    if (read != 0) {
      // At least a header's worth is consumed, so the loop moves on even when the frame's size was
      // left at 0.
      RtByteRingConsume(&c.receive, std::max<uint32_t>(frame.size, kRtFrameHeader));
      if (!error) error = read;
      continue;
    }
    const int32_t handled = HandleFrame(c, frame);
    RtByteRingConsume(&c.receive, frame.size);
    if (handled != 0 && !error) error = handled;
    // After a change of state the remaining frames wait in the ring, so that the next step can act
    // on the new state first.
    if (c.state != before || c.closeRequested) break;
  }
  return error;
}

// Fills the receive ring until the socket has no more or the ring is full even after tidying. A
// full ring is no error: the bytes wait in the socket until ReadFrames has made room.
int32_t Pull(RtMsgConnection& c) {
  for (;;) {
    uint32_t space = 0;
    RtByteRingContiguousWritable(&c.receive, &space);
    if (space == 0) {
      RtByteRingTidy(&c.receive, 1, TheClient().scratch.data());
      RtByteRingContiguousWritable(&c.receive, &space);
      if (space == 0) break;
    }
    uint8_t* start = nullptr;
    RtByteRingWritePointer(&c.receive, &start);
    const uint32_t want = std::min(space, kChunk);
    uint16_t got = 0;
    if (RtCommRecv(c.socket, start, want, &got) != 0) return kRtMsgHandles;
    if (got == 0) break;
    RtByteRingCommit(&c.receive, got);
    // Any bytes at all, not just keep-alives, show that the server is alive.
    RtClockRead(&c.lastReceived);
    if (got < want) break;
  }
  return 0;
}

// Runs in a fixed order: connect request, keep-alive, flush notice, batch, push, pull, read,
// silence check. Silence is judged last so that bytes which arrived in this very step still count.
// Without process the ring is filled but no frame is handled.
int32_t Step(RtMsgConnection& c, bool process) {
  if (c.state == RtMsgState::ConnectRequest && c.connectPending) {
    if (const int32_t result = SendConnectRequest(c); result != 0) return result;
  }
  uint32_t ms = 0;
  const bool keepAlive = c.keepAlive != 0 && c.state == RtMsgState::Accepted;
  // Pings go by their own clock, whatever else is sent: with 15000 one is due from 15001 ms on.
  // The clock restarts only after the ping was queued, so a failed one is tried again.
  if (keepAlive && Elapsed(c.lastPing, &ms) && ms > c.keepAlive) {
    if (const int32_t result = Queue(c, RtFrameKind::KeepAlive, kRtMsgServer, &kPing, 1); result != 0) return result;
    RtClockRead(&c.lastPing);
    ++c.pings;
  }
  if (c.urgent && c.urgentDestination != kRtMsgServer) {
    uint8_t index[2];
    host::StoreScalar<uint16_t>(index, c.urgentDestination);
    if (c.urgentDestination == kRtMsgAllClients) {
      Queue(c, RtFrameKind::FlushAll, kRtMsgServer, nullptr, 0);
    } else {
      // This kind cannot join data, so Queue writes the waiting messages first and the notice
      // follows them. Its payload is the client's index.
      Queue(c, RtFrameKind::FlushOne, kRtMsgServer, index, 2);
    }
  }
  bool noRoom = false;
  // While the connection is not accepted, frames never wait for the delay. Otherwise, with a delay
  // of 30, a message queued 10 ms after the last write leaves once 31 ms have passed, and one
  // queued after a long pause leaves at the next step.
  if ((Elapsed(c.lastWritten, &ms) && ms > c.batchDelay) || c.urgent || c.state != RtMsgState::Accepted) {
    const int32_t result = WriteBatch(c);
    if (result == kRtMsgNoRoom) {
      noRoom = true;
    } else {
      c.urgent = false;
      if (result != 0) return result;
    }
  }
  uint32_t used = 0;
  RtByteRingUsed(&c.send, &used);
  if (used) {
    if (const int32_t result = PushRing(c); result != 0) return result;
    // The urgent mark of a batch that found no room stays, so that its flush notice goes out at the next step.
    if (noRoom) WriteBatch(c);
  }
  if (const int32_t result = Pull(c); result != 0) return result;
  if (process) {
    if (const int32_t result = ReadFrames(c); result != 0) return result;
  }
  // The state is checked again because reading may have changed it. 30000 ms still pass and 30001
  // count as silent; the connection stays open, and the caller decides whether to close it.
  if (keepAlive && c.state == RtMsgState::Accepted && Elapsed(c.lastReceived, &ms) && ms >= kSilenceMs) {
    return kRtMsgSilent;
  }
  return 0;
}

bool Connecting(RtMsgState state) {
  return state == RtMsgState::Connecting || state == RtMsgState::KeyExchange || state == RtMsgState::ConnectRequest ||
         state == RtMsgState::SayingGoodbye || state == RtMsgState::Closing;
}

void CloseConnection(uint16_t slot);

// Runs one step and settles its outcome.
int32_t UpdateConnection(RtMsgConnection& c, bool process) {
  if (!InUse(c)) return kRtMsgNotInUse;
  const RtMsgState before = c.state;
  c.stepping = true;
  const int32_t result = Step(c, process);
  // Both states matter: an error on an accepted connection is no failed connect, and a reply that
  // already set Failed has called onConnect itself, so it must not be called twice.
  if (result != 0 && process && Connecting(before) && Connecting(c.state)) Fail(c);
  c.stepping = false;
  // Destroys the record, so nothing may touch c after this; the result was kept in a local for
  // that reason.
  if (c.closeRequested) CloseConnection(c.slot);
  return result;
}

/// Writes bytes straight to the socket until they are gone or the time is up.
void SendDirect(RtMsgConnection& c, const uint8_t* data, uint32_t length) {
  // Goes past the ring because a closing connection gets no further step. The call blocks, and an
  // error just ends it, since the socket is closed next anyway.
  RtTimeValue start;
  RtClockRead(&start);
  while (length > 0) {
    uint16_t sent = 0;
    if (RtCommSend(c.socket, data, std::min(length, kChunk), &sent) != 0) return;
    data += sent;
    length -= sent;
    uint32_t ms = 0;
    if (length && (!Elapsed(start, &ms) || ms > kCloseLimitMs)) return;
    if (length) RtTimeWaitMs(1);
  }
}

// Sends what an accepted connection still holds, says goodbye, closes the socket and frees the
// slot together with its keys. The order matters: the ring's bytes must leave before the goodbye.
void CloseConnection(uint16_t slot) {
  Client& client = TheClient();
  RtMsgConnection& c = *client.slots[slot];
  if (c.state != RtMsgState::Free && InUse(c)) {
    if (c.state == RtMsgState::Accepted) {
      // Messages that RtMsgSend accepted may still wait in the batch; they go out with the rest rather than be lost.
      WriteBatch(c);
      uint32_t used = 0;
      RtByteRingUsed(&c.send, &used);
      if (used > 0) {
        // The bytes may wrap in the ring, so they are copied out into one piece for SendDirect.
        std::vector<uint8_t> rest(used);
        RtByteRingPeek(&c.send, rest.data(), used);
        SendDirect(c, rest.data(), used);
      }
    }
    c.state = RtMsgState::SayingGoodbye;
    const uint8_t goodbye[3] = {static_cast<uint8_t>(RtFrameKind::Goodbye), 0, 0};
    SendDirect(c, goodbye, 3);
    c.state = RtMsgState::Closing;
    RtCommClose(c.socket);
    c.socket = 0;
    c.state = RtMsgState::Free;
  } else if (c.socket) {
    RtCommClose(c.socket);
  }
  RtByteRingFree(&c.send);
  RtByteRingFree(&c.receive);
  // From here on c refers to a destroyed record; only the slot number may be used.
  client.slots[slot].reset();
  RtKeyContextDestroy(slot);
}

// Takes the lowest empty slot and grows the table by ten when there is none: with 10 of 10 taken,
// the new slot is 10 and the table holds 20. The record enters the table only once both rings
// exist.
int32_t AllocateSlot(uint32_t sendSize, uint32_t receiveSize, uint16_t* slot) {
  Client& client = TheClient();
  size_t index = 0;
  while (index < client.slots.size() && client.slots[index]) ++index;
  if (index == client.slots.size()) client.slots.resize(client.slots.size() + 10);
  if (index > 0xFFFF) return kRtMsgNoRoom;
  RtUnique<RtMsgConnection> record = RtMake<RtMsgConnection>();
  if (!record) return kRtMsgNoRoom;
  record->slot = static_cast<uint16_t>(index);
  // Must come before the rings are made, as they are handed the buffer's address.
  GrowScratch(std::max(sendSize, receiveSize));
  if (RtByteRingCreate(&record->send, sendSize, client.scratch.data()) != 0 ||
      RtByteRingCreate(&record->receive, receiveSize, client.scratch.data()) != 0) {
    return kRtMsgRing;
  }
  record->state = RtMsgState::Free;
  client.slots[index] = std::move(record);
  *slot = static_cast<uint16_t>(index);
  return 0;
}

int32_t SetUp(uint16_t slot, uint16_t* slotOut, const RtMsgConnectParams* params) {
  RtKeyContextDestroy(slot);
  RtKeyContextCreate(slot, 0, params->serverPublicKey);
  RtMsgConnection& c = *TheClient().slots[slot];
  c.state = RtMsgState::SettingUp;
  c.params = *params;
  c.params.address[15] = 0;
  c.batch = {};
  if (RtClockRead(&c.lastWritten) != 0 || RtClockRead(&c.lastReceived) != 0) return kRtMsgClock;
  c.pings = 0;
  c.keepAlive = params->keepAlive;
  c.batchDelay = params->batchDelay;
  RtClockRead(&c.lastPing);
  c.urgent = false;
  if (RtByteRingReset(&c.send) != 0 || RtByteRingReset(&c.receive) != 0) return kRtMsgRing;
  c.state = RtMsgState::Connecting;
  const RtCommOptions options{static_cast<uint32_t>(RtCommKind::Stream), 0};
  if (RtCommOpen(&c.socket, c.params.address, c.params.port, &options) != 0) {
    c.state = RtMsgState::Failed;
    return kRtMsgHandles;
  }
  // Longer connect data is cut without an error: 500 bytes become 439. A null pointer counts as no
  // data, whatever the length says.
  const uint32_t dataLength = std::min<uint32_t>(params->connectData ? params->connectLength : 0, kConnectDataLimit);
  c.connectData.assign(params->connectData, params->connectData + dataLength);
  *slotOut = slot;
  // With sealing, the server's key must arrive before the request can be built, so only the key
  // request goes out now. Without it the connect request is queued straight away.
  if (RtSealMessage(slot, kRtServerIndex, nullptr, 0) != kRtSealNone) {
    c.state = RtMsgState::KeyExchange;
    uint8_t modulus[128];
    RtKeyBlockGet(0, modulus);
    if (const int32_t result = Queue(c, RtFrameKind::KeyRequest, kRtMsgServer, modulus, kRtKeySize); result != 0) {
      return result;
    }
    MarkUrgent(c, kRtMsgServer);
    c.connectPending = true;
    return 0;
  }
  c.state = RtMsgState::ConnectRequest;
  return SendConnectRequest(c);
}

// Success means only that the attempt has begun. Its outcome comes later through onConnect, which
// is why that callback is required while the others may be null.
int32_t Connect(uint16_t* slotOut, const RtMsgConnectParams* params) {
  if (!params || params->port == 0 || !params->onConnect || !slotOut) return kRtMsgBadArgument;
  uint16_t slot = 0;
  if (const int32_t result =
          AllocateSlot(std::max(params->sendSize, kMinimumRing), std::max(params->receiveSize, kMinimumRing), &slot);
      result != 0) {
    return result;
  }
  const int32_t result = SetUp(slot, slotOut, params);
  // onConnect is not called for a failure here; the returned code is the report. The slot number
  // may already have been given out, but it is no longer valid.
  if (result != 0) CloseConnection(slot);
  return result;
}

}  // namespace

namespace rtmsg {

// Before start-up there is no lock to take, so the scope is not held and entry points answer
// kRtMsgLock.
LockScope::LockScope() : mHeld(TheClient().lock.initialised && RtLockAcquire(&TheClient().lock) == 0) {}
LockScope::~LockScope() {
  if (mHeld) RtLockRelease(&TheClient().lock);
}

bool Started() { return TheClient().started; }

// The address holds only until the buffer grows, which a connect with larger rings can cause, so
// it should be fetched anew for each use.
uint8_t* Scratch() {
  GrowScratch(kRtMsgLargest);
  return TheClient().scratch.data();
}

}  // namespace rtmsg

// Takes no lock, as the first call is what creates it. Later calls only raise the count, and their
// key block is ignored.
int32_t RtMsgStartup(const uint8_t* ownKeyBlock) {
  Client& client = TheClient();
  if (client.users == 0) {
    if (RtLockCreate(&client.lock) != 0) return kRtMsgLock;
    if (RtCommInit() != 0) return kRtMsgHandles;
    client.slots.clear();
    rtmsg::ResetSides();
    RtKeyBlockSet(0, ownKeyBlock);
    client.started = true;
  }
  ++client.users;
  return 0;
}

int32_t RtMsgShutdown() {
  Client& client = TheClient();
  if (!client.started) return kRtMsgNotStarted;
  int32_t result = 0;
  {
    // The inner scope ends before RtLockDestroy, so the lock is released before it is destroyed.
    rtmsg::LockScope lock;
    if (!lock.Held()) return kRtMsgLock;
    if (client.users > 1) {
      --client.users;
      return 0;
    }
    // Connections go first, because their goodbyes still need the sockets that RtCommTerm ends.
    for (uint16_t slot = 0; slot < client.slots.size(); ++slot) {
      if (client.slots[slot]) CloseConnection(slot);
    }
    rtmsg::StopSides();
    if (RtCommTerm() != 0) result = kRtMsgHandles;
    client.slots.clear();
    client.scratch = {};
    RtKeyContextDestroyAll(0);
    client.started = false;
    --client.users;
  }
  RtLockDestroy(&client.lock);
  return result;
}

int32_t RtMsgConnectDefaults(RtMsgConnectParams* params) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  if (!params) return kRtMsgBadArgument;
  *params = {};
  return 0;
}

int32_t RtMsgConnect(uint16_t* slot, const RtMsgConnectParams* params) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  if (!TheClient().started) return kRtMsgNotStarted;
  return Connect(slot, params);
}

int32_t RtMsgClose(uint16_t slot) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  if (TheClient().slots.empty()) return kRtMsgMalformed;
  RtMsgConnection* c = Find(slot);
  if (!c) return kRtMsgBadArgument;
  if (c->stepping) {
    // The step that called back still uses the record, so UpdateConnection closes it when the step
    // is over.
    c->closeRequested = true;
    return 0;
  }
  CloseConnection(slot);
  return 0;
}

int32_t RtMsgCloseAll() {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  Client& client = TheClient();
  for (uint16_t slot = 0; slot < client.slots.size(); ++slot) {
    if (client.slots[slot] && InUse(*client.slots[slot])) CloseConnection(slot);
  }
  return 0;
}

int32_t RtMsgUpdateConnection(uint16_t slot, bool process) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  RtMsgConnection* c = Find(slot);
  if (!c) return MissingSlot(slot);
  return UpdateConnection(*c, process);
}

int32_t RtMsgUpdate(bool process) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  Client& client = TheClient();
  for (auto& slot : client.slots) {
    if (!slot || !InUse(*slot)) continue;
    // The first error ends the round: later slots and the datagram and echo sides get no step in
    // it.
    if (const int32_t result = UpdateConnection(*slot, process); result != 0) return result;
  }
  return rtmsg::UpdateSides(process);
}

int32_t RtMsgSend(uint16_t slot, uint16_t destination, uint8_t flags, const uint8_t* data, uint32_t length) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  if (slot >= TheClient().slots.size()) return kRtMsgBadArgument;
  // A free slot is no more accepted than one still connecting.
  RtMsgConnection* c = Find(slot);
  if (!c || c->state != RtMsgState::Accepted) return kRtMsgState;
  if (!data || length > kRtMsgLargest) return kRtMsgBadArgument;
  // 65534 goes out as a broadcast, 65535 to the server, and any other number is taken as a
  // client's index.
  const RtFrameKind kind = destination == kRtMsgAllClients ? RtFrameKind::Broadcast
                           : destination == kRtMsgServer   ? RtFrameKind::ToServer
                                                           : RtFrameKind::ToClient;
  if (const int32_t result = Queue(*c, kind, destination, data, length); result != 0) return result;
  // Marked only after the message was taken. Even an urgent message leaves for the socket at the
  // next update, not here.
  if (flags & 128) MarkUrgent(*c, destination);
  return 0;
}

// Like RtMsgSendSetting, this needs only a slot in use, not an accepted connection, since Queue
// checks no more than that.
int32_t RtMsgSendSwitch(uint16_t slot, bool on) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  RtMsgConnection* c = Find(slot);
  if (!c) return MissingSlot(slot);
  const uint8_t notice[2] = {2, static_cast<uint8_t>(on ? 1 : 0)};
  return Queue(*c, RtFrameKind::Switch, kRtMsgServer, notice, 2);
}

int32_t RtMsgSendSetting(uint16_t slot, uint16_t value) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  RtMsgConnection* c = Find(slot);
  if (!c) return MissingSlot(slot);
  uint8_t notice[2];
  host::StoreScalar<uint16_t>(notice, value);
  return Queue(*c, RtFrameKind::Setting, kRtMsgServer, notice, 2);
}

int32_t RtMsgSetBatchDelay(uint16_t slot, uint32_t ms) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  RtMsgConnection* c = Find(slot);
  if (!c || !InUse(*c)) return MissingSlot(slot);
  c->batchDelay = ms;
  return 0;
}

int32_t RtMsgConnectionUsage(uint16_t slot, uint32_t* sendBytes, uint32_t* receiveBytes, uint32_t* sendPercent,
                             uint32_t* receivePercent) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  RtMsgConnection* c = Find(slot);
  if (!c || !InUse(*c)) return MissingSlot(slot);
  uint32_t sent = 0, received = 0;
  RtByteRingUsed(&c->send, &sent);
  RtByteRingUsed(&c->receive, &received);
  if (sendBytes) *sendBytes = sent;
  if (receiveBytes) *receiveBytes = received;
  // 8192 bytes in a ring of 32768 give 25; fractions are dropped. Messages still waiting in the
  // batch are not counted.
  if (sendPercent) *sendPercent = std::min<uint32_t>(100, sent * 100 / c->send.capacity);
  if (receivePercent) *receivePercent = std::min<uint32_t>(100, received * 100 / c->receive.capacity);
  return 0;
}

// Copies exactly 16 bytes as the server sent them and adds no zero, so the caller needs room for
// 16 and must end the text itself.
int32_t RtMsgReplyText(uint16_t slot, char* text) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  RtMsgConnection* c = Find(slot);
  if (!text) return kRtMsgBadArgument;
  if (!c || c->state != RtMsgState::Accepted) return kRtMsgState;
  std::memcpy(text, c->text, 16);
  return 0;
}

int32_t RtMsgUnsupported(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  rtmsg::LockScope lock;
  if (!lock.Held()) return kRtMsgLock;
  return kRtMsgUnexpectedKind;
}

int32_t RtMsgBuildTime(char* text, int size) { return PsSockBuildStamp(text, size); }

// A failed connection shows Failed until it is closed. A number beyond the table gives Free as
// well.
RtMsgState RtMsgSlotState(uint16_t slot) {
  const RtMsgConnection* c = Find(slot);
  return c ? c->state : RtMsgState::Free;
}
