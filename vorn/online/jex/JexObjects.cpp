/*
 * Keeps a set of named objects alike on the consoles of one connection: whoever holds an object,
 * or owns it while nobody holds it, compares its data with what was last sent and spreads the
 * differences. A joining console first gets a range of object handles and stream slots from the
 * space's master and announces itself; after that ObjectUpdate drives refreshes, field updates and
 * stream chunks. The Handle functions are the receiving side. They share one current space,
 * gSpace, and tables of types, scopes and stream types that outlive it until ResetObjects.
 * Messages carry indices into these tables, so the consoles must register in the same order.
 */
#include "vorn/online/jex/JexObjects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "host/base/Bytes.h"
#include "vorn/online/jex/JexInternal.h"

namespace jex {
namespace {

// Full copies are resent when lost but, unlike the notices sent with kNoticeFlags, ask for no
// ordering.
constexpr uint8_t kCopyFlags = kJexReliable;
// Ten bytes of fixed values plus the sixteen of the name. The first field's bytes start here, for
// the sender in ObjectMessage and for the receiver in CopyFields.
constexpr uint32_t kObjectHeader = 26;
/// Where the object message's header keeps each value; a spare byte follows the lifetime.
enum ObjectHeaderField : uint32_t {
  kOwnerAt = 0,
  kTypeAt = 1,
  kScopeAt = 2,
  kBAt = 3,
  kLifetimeAt = 4,
  kHolderAt = 6,
  kHandleAt = 8,
  kNameAt = 10,
};
// The closing zero is included, so a name has at most 15 characters that count.
constexpr uint32_t kObjectName = 16;
constexpr uint32_t kFieldHeader = 4;
constexpr uint32_t kRequestPeriodMs = 500;
constexpr uint32_t kGrantLimitMs = 30000;
constexpr uint32_t kMemberPingMs = 3000;
constexpr uint16_t kNobody = 65535;
constexpr int kScopes = 16;

// Free handles may be granted to a member. Reserved ones lie in some member's range but carry no
// object yet. Used ones have an entry in Space::objects, and the two are changed together.
enum class HandleState : uint8_t { Free = 0, Reserved = 1, Used = 2 };

// One run of `count` elements of `size` bytes at `offset` in the object's data. The attributes
// decide how often it is compared, what counts as a change and how it is sent.
struct FieldDescription {
  uint32_t offset = 0;
  uint32_t size = 0;
  uint32_t count = 0;
  JexFieldAttributes attributes;
  uint32_t Bytes() const { return size * count; }
};

// A registered layout. The fields are flat: those of nested types have already been moved in with
// their final offsets, so the code that sends and receives can walk a single list.
struct ObjectType {
  bool used = false;
  uint32_t dataSize = 0;
  int fieldCount = 0;
  FieldDescription fields[kJexObjectFields];
  JexObjectCallback created = nullptr;
  JexObjectChangedCallback changed = nullptr;
  JexObjectCallback deleted = nullptr;
};

// An object owned here or the copy of another console's. The owner decides over deletion and
// holding; the holder, when there is one, is the console whose data counts. `current` is what the
// program reads and writes, `previous` what the other consoles were last told or last told us.
struct Object {
  uint8_t type = 0;
  uint8_t scope = 0;
  uint8_t lifetime = 0;
  uint8_t b = 0;
  int32_t holder = -1;
  uint32_t owner = 0;
  char name[16] = {};
  RtBuffer current, previous;
  uint32_t timeOffset = 0;  ///< network time at creation plus the creator's offset
  uint32_t refreshPeriod = 0;
  uint32_t lastRefresh = 0;
  // False until a full copy has gone out from this console. As a received copy also starts with
  // false, a console that takes over an object begins with a full copy to the members in scope.
  bool refreshed = false;
  // Network time of the last full copy per client, compared with Member::entered to find the
  // members that came later.
  uint32_t lastSent[kJexMaxClients] = {};
  uint32_t fieldSent[kJexObjectFields] = {};
};

// What is known about one client in the space. kJexNoObject as first handle and kJexStreams as
// first stream mean that it has no such range.
struct Member {
  bool present = false;
  uint32_t entered = 0;
  uint16_t focus = kJexNoObject;
  uint16_t firstHandle = kJexNoObject;
  uint16_t handleCount = 0;
  uint16_t firstStream = kJexStreams;
  uint16_t streamCount = 0;
  char name[12] = {};
};

struct StreamType {
  JexStreamOpenCallback onData = nullptr;
  JexStreamCloseCallback onClose = nullptr;
  bool relay = false;
};

// One stream slot, for an own stream or the copy of another member's. `read` and `write` count
// bytes since opening and are reduced by the buffer size only on access, so `write - read` is the
// number of bytes still waiting.
struct Stream {
  bool open = false;
  bool ring = false;
  bool hasBuffer = false;
  uint8_t type = 0;
  bool closing = false;
  bool toAll = false;
  int32_t receiver = -1;
  uint32_t owner = 0;
  RtBuffer buffer;
  uint32_t read = 0;   ///< what has been sent, for an own stream
  uint32_t write = 0;  ///< what has been written
  uint32_t rate = 0;
  uint32_t largestChunk = 0;
  uint32_t lastSend = 0;
};

// The state of the one current object space. `waiting` and `ready` are not true together: a
// console waits for its range, then becomes ready, or has neither after a timeout.
struct Space {
  int32_t connection = -1;
  bool ready = false;
  bool waiting = false;
  uint32_t master = kJexNoClient;
  JexReadyCallback onReady = nullptr;
  JexSpaceCallback onEntered = nullptr;
  JexSpaceCallback onLeft = nullptr;
  Member members[kJexMaxClients];
  HandleState state[kJexObjectHandles] = {};
  RtUnique<Object> objects[kJexObjectHandles];
  // One past the highest handle that has carried an object. It does not shrink when objects go, so
  // loops up to it must expect empty slots.
  uint32_t highWater = 0;
  uint32_t wanted = 0;
  uint32_t streamsWanted = 0;
  uint8_t streamOwned[kJexStreams] = {};  ///< 1: in some member's range
  Stream streams[kJexStreams];
  uint32_t requestStart = 0;
  uint32_t lastRequest = 0;
  uint32_t lastPing = 0;  ///< network time
  char name[12] = {};
};

ObjectType gTypes[kJexObjectTypes];
uint32_t gTypeCount = 0;
JexScopePredicate gScopes[kScopes] = {};
uint32_t gScopeCount = 0;
JexFieldAttributes gAttributes[kMaxFields];
StreamType gStreamTypes[kJexStreamTypes];
uint32_t gStreamTypeCount = 0;
constexpr uint32_t kStreamHeader = 12;
constexpr uint32_t kRtMsgLargestChunk = 512;
constexpr uint32_t kPeerStreamRate = 90000;
RtUnique<Space> gSpace;

// Null both without a space and when the space's connection is gone.
ConnectionRecord* Current() { return gSpace ? Connection(gSpace->connection) : nullptr; }
// Gives kJexNoClient when there is no current connection, so the result has to be checked before
// it is used as an index into the members.
uint32_t Own() { return Current() ? Current()->ownIndex : kJexNoClient; }
uint32_t NetTime() { return Lib().netClock; }

bool InScope(const Object& object, uint32_t member, uint32_t handle) {
  // Scope 0 means everyone. Other numbers count from 1, so scope 3 asks gScopes[2]; a number
  // without a registered predicate lets nobody in.
  if (object.scope == 0) return true;
  const JexScopePredicate predicate = object.scope <= gScopeCount ? gScopes[object.scope - 1] : nullptr;
  return predicate && predicate(static_cast<int32_t>(member), static_cast<int32_t>(handle)) != 0;
}

bool IsMember(uint32_t client) { return client < kJexMaxClients && gSpace->members[client].present; }

void SendTo(System type, uint8_t flags, uint32_t client, const uint8_t* data, uint32_t length) {
  SendSystem(type, flags, gSpace->connection, static_cast<int32_t>(client), data, static_cast<int32_t>(length));
}

/// To every other member with an information record.
void SendToMembers(System type, uint8_t flags, const uint8_t* data, uint32_t length) {
  for (uint32_t client = 0; client < Lib().clientLimit; ++client) {
    if (client != Own() && IsMember(client)) SendTo(type, flags, client, data, length);
  }
}

/// To every active client of the connection, members or not yet.
void SendToClients(System type, uint8_t flags, const uint8_t* data, uint32_t length) {
  const ConnectionRecord* c = Current();
  for (uint32_t client = 0; c && client < Lib().clientLimit; ++client) {
    // Tests the connection's active flag and not the member record, because range requests and
    // member information must also reach clients that have not announced themselves here yet.
    if (client != c->ownIndex && c->clients[client].active) SendTo(type, flags, client, data, length);
  }
}

// Announces this console's focus object and its handle and stream ranges, to one client or, with a
// negative `to`, to every active one. The receivers reserve the ranges too, which lets another
// console take over as master and still grant only what is free.
void SendMemberInfo(int32_t to) {
  const uint32_t own = Own();
  if (own >= kJexMaxClients) return;
  const Member& self = gSpace->members[own];
  // Offsets that are not stored below stay zero. HandleMemberInfo reads the same positions, so the
  // two must change together.
  uint8_t info[36] = {static_cast<uint8_t>(own)};
  host::StoreScalar<uint16_t>(info + 8, self.focus);
  host::StoreScalar<uint16_t>(info + 10, self.firstHandle);
  host::StoreScalar<uint16_t>(info + 12, self.handleCount);
  host::StoreScalar<uint16_t>(info + 14, self.firstStream);
  host::StoreScalar<uint16_t>(info + 16, self.streamCount);
  std::memcpy(info + 22, self.name, 12);
  if (to < 0) {
    SendToClients(System::MemberInfo, kNoticeFlags, info, sizeof info);
  } else {
    SendTo(System::MemberInfo, kNoticeFlags, static_cast<uint32_t>(to), info, sizeof info);
  }
}

void Reserve(uint16_t first, uint16_t count) {
  for (uint32_t handle = first; handle < std::min<uint32_t>(first + count, kJexObjectHandles); ++handle) {
    // Only free handles change. A handle that already carries an object must stay Used, as this
    // also runs for repeated member information.
    if (gSpace->state[handle] == HandleState::Free) gSpace->state[handle] = HandleState::Reserved;
  }
}

/// The first run of `count` stream slots in nobody's range; kJexStreams when there is none.
uint32_t FreeStreams(uint32_t count) {
  uint32_t run = 0;
  for (uint32_t stream = 0; stream < kJexStreams; ++stream) {
    // With slots 0 to 3 taken and two wanted, the run is 1 at slot 4 and 2 at slot 5, which gives
    // 5 + 1 - 2 = 4 as the first slot.
    run = gSpace->streamOwned[stream] ? 0 : run + 1;
    if (run == count) return stream + 1 - count;
  }
  return count == 0 ? 0 : kJexStreams;
}

// Records a stream range for a member and marks its slots as taken. The count is cut at the end of
// the table, so a slot number below streamCount added to firstStream stays a valid index.
void OwnStreams(Member& member, uint32_t first, uint32_t count) {
  if (first >= kJexStreams) return;
  member.firstStream = static_cast<uint16_t>(first);
  member.streamCount = static_cast<uint16_t>(std::min<uint32_t>(count, kJexStreams - first));
  for (uint32_t stream = first; stream < first + member.streamCount; ++stream) gSpace->streamOwned[stream] = 1;
}

/// Sends a stream's data or closing notice to its receivers: a to-all stream of a relay type goes through the
/// object master while this console is not the master.
void SendStreamMessage(const Stream& stream, System type, const uint8_t* message, uint32_t length) {
  if (stream.toAll && gStreamTypes[stream.type].relay && gSpace->master != Own()) {
    SendTo(type, kNoticeFlags, gSpace->master, message, length);
  } else if (stream.toAll) {
    SendToMembers(type, kNoticeFlags, message, length);
  } else {
    SendTo(type, kNoticeFlags, static_cast<uint32_t>(stream.receiver), message, length);
  }
}

// Sends at most one chunk for each own stream per update and finishes the streams marked for
// closing. It indexes the members with Own() unchecked, relying on ObjectUpdate having tested it.
void SendStreams() {
  const uint32_t now = NowMs();
  const uint32_t own = Own();
  const Member& self = gSpace->members[own];
  if (self.firstStream >= kJexStreams) return;
  for (uint32_t index = self.firstStream; index < static_cast<uint32_t>(self.firstStream) + self.streamCount; ++index) {
    Stream& stream = gSpace->streams[index];
    // The slot must be open and ours.
    if (!stream.open || stream.owner != own) continue;
    const uint32_t waiting = stream.write - stream.read;
    const uint32_t chunk = std::min({waiting, stream.largestChunk, kRtMsgLargestChunk});
    // Holds the stream to its rate in bytes per second, with two percent to spare. At 90000, a
    // chunk of 512 needs 512000 < 91800 times the elapsed milliseconds, so it goes out once 6 ms
    // have passed. A chunk that is not due stays in the buffer for a later update.
    if (chunk > 0 &&
        static_cast<double>(chunk) * 1000.0 < stream.rate * static_cast<double>(now - stream.lastSend) * 1.02) {
      std::vector<uint8_t> message(kStreamHeader + chunk);
      // The slot goes out relative to the sender's range; the receiver adds the first stream it
      // knows for that member.
      message[0] = static_cast<uint8_t>(index - self.firstStream);
      message[1] = stream.toAll;
      message[2] = stream.type;
      message[3] = stream.ring;
      message[4] = stream.hasBuffer;
      host::StoreScalar<uint16_t>(message.data() + 6, static_cast<uint16_t>(stream.buffer.size));
      // A chunk may run over the end of the buffer. With a size of 1000 and 990 bytes read, 30
      // bytes leave at offset 990: ten from the end, then twenty from the start.
      host::StoreScalar<uint16_t>(message.data() + 8, static_cast<uint16_t>(stream.read % stream.buffer.size));
      host::StoreScalar<uint16_t>(message.data() + 10, static_cast<uint16_t>(chunk));
      for (uint32_t i = 0; i < chunk; ++i)
        message[kStreamHeader + i] = stream.buffer.data[(stream.read + i) % stream.buffer.size];
      SendStreamMessage(stream, System::StreamData, message.data(), static_cast<uint32_t>(message.size()));
      stream.read += chunk;
      stream.lastSend = now;
    }
    // The closing notice waits until everything written has been sent, so JexCloseStream loses no
    // data. Clearing the slot afterwards releases the buffer and makes the slot available to
    // JexOpenStream.
    if (stream.closing && stream.read == stream.write) {
      const uint8_t closed = static_cast<uint8_t>(index - self.firstStream);
      SendStreamMessage(stream, System::StreamClosed, &closed, 1);
      stream = {};
    }
  }
}

// The common end of the ways into a space: as master, without any range, or after a grant. The own
// ranges must be set before, because the member information sent here carries them.
void BecomeReady() {
  gSpace->ready = true;
  gSpace->waiting = false;
  SendMemberInfo(-1);
  JexSetBroadcastFlag(gSpace->connection, true);
  if (gSpace->onReady) gSpace->onReady(0);
}

// Removes the object at a handle, if there is one, and tells its type's callback.
void FreeHandle(uint32_t handle) {
  Object* object = gSpace->objects[handle].get();
  if (!object) return;
  const ObjectType& type = gTypes[object->type];
  // Called while the object is still in place, so that the callback can read its data and name.
  if (type.deleted) type.deleted(static_cast<int32_t>(object->owner), static_cast<int32_t>(handle));
  const Member& owner = gSpace->members[object->owner];
  // A handle inside its owner's range goes back to that range. An object that the master inherited
  // lies outside the master's range, so its handle becomes free for a new grant.
  const bool inRange = owner.firstHandle != kJexNoObject && handle >= owner.firstHandle &&
                       handle < static_cast<uint32_t>(owner.firstHandle) + owner.handleCount;
  gSpace->state[handle] = inRange ? HandleState::Reserved : HandleState::Free;
  gSpace->objects[handle].reset();
}

/// The object message: header, then each field's bytes in field order.
std::vector<uint8_t> ObjectMessage(uint32_t handle, const Object& object) {
  const ObjectType& type = gTypes[object.type];
  std::vector<uint8_t> message(kObjectHeader);
  message[kOwnerAt] = static_cast<uint8_t>(object.owner);
  message[kTypeAt] = object.type;
  message[kScopeAt] = object.scope;
  message[kBAt] = object.b;
  message[kLifetimeAt] = object.lifetime;
  // A holder of -1 travels as 65535, and StoreCopy turns it back.
  host::StoreScalar<uint16_t>(message.data() + kHolderAt,
                              object.holder < 0 ? kNobody : static_cast<uint16_t>(object.holder));
  host::StoreScalar<uint16_t>(message.data() + kHandleAt, static_cast<uint16_t>(handle));
  std::memcpy(message.data() + kNameAt, object.name, kObjectName);
  for (int i = 0; i < type.fieldCount; ++i) {
    const FieldDescription& field = type.fields[i];
    // Only described fields are sent, packed without the gaps between them. Bytes of the object
    // that no field covers stay local.
    message.insert(message.end(), object.current.data + field.offset,
                   object.current.data + field.offset + field.Bytes());
  }
  return message;
}

/// A full copy to one member, or to everyone in scope with `member` -1.
void SendFullCopy(uint32_t handle, Object& object, int32_t member) {
  // The message is built once and sent unchanged to each receiver.
  const std::vector<uint8_t> message = ObjectMessage(handle, object);
  const uint32_t now = NetTime();
  // A full copy contains every field, so the fields' sending periods start again from here.
  std::fill(std::begin(object.fieldSent), std::end(object.fieldSent), now);
  object.lastRefresh = now;
  object.refreshed = true;
  if (member >= 0) {
    // A single receiver gets the copy whatever the object's scope. `previous` is left alone on
    // this path: the other members have not seen these values, so pending changes must still show
    // up as differences.
    SendTo(System::Object, kCopyFlags, static_cast<uint32_t>(member), message.data(),
           static_cast<uint32_t>(message.size()));
    object.lastSent[member] = now;
    return;
  }
  for (uint32_t client = 0; client < Lib().clientLimit; ++client) {
    if (client == Own() || !IsMember(client)) continue;
    object.lastSent[client] = now;
    if (InScope(object, client, handle)) {
      SendTo(System::Object, kCopyFlags, client, message.data(), static_cast<uint32_t>(message.size()));
    }
  }
  // Everybody in scope now has the current data, which makes it the base for the next comparison.
  std::memcpy(object.previous.data, object.current.data, gTypes[object.type].dataSize);
}

// Reads one element as a double. That holds every value of these kinds exactly, including the
// 32-bit integers, so differences between them neither overflow nor wrap.
double Element(const uint8_t* at, JexElementKind kind) {
  switch (kind) {
    case JexElementKind::Int8:
      return static_cast<int8_t>(*at);
    case JexElementKind::Uint8:
      return *at;
    case JexElementKind::Int16:
      return host::LoadScalar<int16_t>(at);
    case JexElementKind::Uint16:
      return host::LoadScalar<uint16_t>(at);
    case JexElementKind::Int32:
      return host::LoadScalar<int32_t>(at);
    case JexElementKind::Uint32:
      return host::LoadScalar<uint32_t>(at);
    case JexElementKind::Float:
      return host::LoadScalar<float>(at);
    case JexElementKind::Double:
      return host::LoadScalar<double>(at);
    default:
      return 0;
  }
}

// Whether a field differs enough from what was last sent. Since `before` is the last sent value
// and not that of the last update, slow drift adds up: with a threshold of 5 and steps of 2, the
// third step, at 6, counts.
bool Changed(const FieldDescription& field, const uint8_t* now, const uint8_t* before) {
  const JexFieldAttributes& a = field.attributes;
  if (a.kind == JexElementKind::Point) {
    // Points are three floats, and it is the distance moved that counts, compared in squares to
    // spare the root. A move of (3, 4, 0) gives 25: a change with threshold 4, none with threshold
    // 5.
    for (uint32_t i = 0; i + 12 <= field.Bytes(); i += 12) {
      double distance = 0;
      for (int axis = 0; axis < 3; ++axis) {
        const double d = host::LoadScalar<float>(now + i + 4 * axis) - host::LoadScalar<float>(before + i + 4 * axis);
        distance += d * d;
      }
      if (distance > a.threshold * a.threshold) return true;
    }
    return false;
  }
  const uint32_t kind = static_cast<uint32_t>(a.kind);
  // For any other kind no change is seen, so such a field reaches the others in full copies only.
  if (kind > 7) return false;
  for (uint32_t i = 0; i < field.count; ++i) {
    const double difference =
        std::fabs(Element(now + i * field.size, a.kind) - Element(before + i * field.size, a.kind));
    // With `compare` 1 any difference counts; otherwise it must exceed the threshold, and one
    // equal to it does not.
    if (a.compare == 1 ? difference != 0 : difference > a.threshold) return true;
  }
  return false;
}

// Sends what one object needs now: a full copy to all when it is new or its refresh is due, else
// full copies for members who came later, then the fields that changed.
void UpdateObject(uint32_t handle, Object& object) {
  const uint32_t now = NetTime();
  // A refresh period of 0 means that no periodic copy is sent. After a full copy to everyone there
  // is nothing left to compare, hence the return.
  if (!object.refreshed || (object.refreshPeriod && now - object.lastRefresh >= object.refreshPeriod)) {
    SendFullCopy(handle, object, -1);
    return;
  }
  for (uint32_t client = 0; client < Lib().clientLimit; ++client) {
    if (client == Own() || !IsMember(client)) continue;
    // The last full copy for this client is older than its entry, so it has none from this stay in
    // the space.
    if (object.lastSent[client] < gSpace->members[client].entered && InScope(object, client, handle)) {
      SendFullCopy(handle, object, static_cast<int32_t>(client));
    }
  }
  const ObjectType& type = gTypes[object.type];
  for (int i = 0; i < type.fieldCount; ++i) {
    const FieldDescription& field = type.fields[i];
    // A field within its period is not even compared. Its change stays visible against `previous`
    // and goes out once the period has passed.
    if (now - object.fieldSent[i] < field.attributes.period) continue;
    uint8_t* current = object.current.data + field.offset;
    uint8_t* previous = object.previous.data + field.offset;
    if (!Changed(field, current, previous)) continue;
    std::vector<uint8_t> update(kFieldHeader);
    update[0] = object.type;
    update[1] = static_cast<uint8_t>(i);
    host::StoreScalar<uint16_t>(update.data() + 2, static_cast<uint16_t>(handle));
    update.insert(update.end(), current, current + field.Bytes());
    for (uint32_t client = 0; client < Lib().clientLimit; ++client) {
      if (client != Own() && IsMember(client) && InScope(object, client, handle)) {
        SendTo(System::FieldUpdate, field.attributes.flags, client, update.data(),
               static_cast<uint32_t>(update.size()));
      }
    }
    // The sent value becomes the new base even when no member was in scope.
    std::memcpy(previous, current, field.Bytes());
    object.fieldSent[i] = now;
  }
}

bool FromCurrent(int32_t connection) { return gSpace && gSpace->connection == connection; }

}  // namespace

// The attributes are kept beside the pending message description, one entry per pending field.
void ClearFieldAttributes() {
  for (JexFieldAttributes& attributes : gAttributes) attributes = {};
}

// Drops the space and every registration without sending anything or calling the deletion
// callbacks. JexLeaveObjectSpace is the way out that does both and keeps the registrations.
void ResetObjects() {
  gSpace.reset();
  gStreamTypeCount = 0;
  for (ObjectType& type : gTypes) type = {};
  gTypeCount = 0;
  gScopeCount = 0;
}

namespace {

/// Every few seconds of network time the members' latencies are measured, which keeps the network clock in step.
void PingMembers() {
  const uint32_t now = NetTime();
  // The network clock can be set back, as HandleRangeGrant does. If it drops from 10000 to 4000
  // the first test fails, so the pings go out at once and lastPing starts again from 4000; the
  // difference alone would wrap around.
  if (now >= gSpace->lastPing && now - gSpace->lastPing < kMemberPingMs) return;
  gSpace->lastPing = now;
  const ConnectionRecord& c = *Current();
  for (uint32_t client = 0; client < Lib().clientLimit; ++client) {
    if (client != c.ownIndex && c.clients[client].active) InternalPing(gSpace->connection, client);
  }
}

}  // namespace

// The periodic step of the object space: pings, then either the wait for a range or the sending of
// objects and streams. The checks at the top are what the functions called below rely on for a
// valid connection and own index.
void ObjectUpdate() {
  if (!gSpace || !Current() || Current()->state != JexState::Connected || Own() >= kJexMaxClients) return;
  PingMembers();
  if (gSpace->waiting) {
    const uint32_t now = NowMs();
    // After 30 seconds without a grant the wait ends with an error. `ready` stays false, so later
    // updates stop after the pings until the program joins again.
    if (now - gSpace->requestStart >= kGrantLimitMs) {
      gSpace->waiting = false;
      if (gSpace->onReady) gSpace->onReady(kJexTimedOut);
    } else if (now - gSpace->lastRequest >= kRequestPeriodMs) {
      uint8_t request[6] = {static_cast<uint8_t>(Own())};
      host::StoreScalar<uint16_t>(request + 2, static_cast<uint16_t>(gSpace->wanted));
      host::StoreScalar<uint16_t>(request + 4, static_cast<uint16_t>(gSpace->streamsWanted));
      // The request goes to every active client, because a newcomer does not know who the master
      // is; the others ignore it. It is repeated every 500 ms until a grant arrives.
      SendToClients(System::RangeRequest, kNoticeFlags, request, sizeof request);
      gSpace->lastRequest = now;
    }
    return;
  }
  if (!gSpace->ready) return;
  for (uint32_t handle = 0; handle < gSpace->highWater; ++handle) {
    Object* object = gSpace->objects[handle].get();
    if (!object) continue;
    const bool holds = object->holder == static_cast<int32_t>(Own());
    // The same rule by which the receivers accept data: the holder sends, or the owner while there
    // is no holder. With it, two consoles do not send rival versions of one object.
    if (holds || (object->holder < 0 && object->owner == Own())) UpdateObject(handle, *object);
  }
  SendStreams();
}

bool ObjectSpaceCurrent() { return Current() != nullptr; }

int32_t ObjectSpaceConnection() { return Current() ? gSpace->connection : -1; }

bool HasMemberInfo(int32_t connection, uint32_t client) { return FromCurrent(connection) && IsMember(client); }

// Stays silent until this console is ready. The ranges are not final before that, and BecomeReady
// announces them to everyone anyway.
void AnswerWithMemberInfo(int32_t connection, uint32_t client) {
  if (FromCurrent(connection) && gSpace->ready && client < kJexMaxClients && client != Own()) {
    SendMemberInfo(static_cast<int32_t>(client));
  }
}

// Takes a member out of the space: chooses a new master, passes on or removes its objects, then
// frees its ranges. The member record is cleared last because the steps before still read it.
void ObjectsMemberLeft(int32_t connection, uint32_t client) {
  if (!FromCurrent(connection) || !IsMember(client)) return;
  // Told first, while the member's record and objects can still be looked up.
  if (gSpace->onLeft) gSpace->onLeft(connection, static_cast<int32_t>(client));
  // The member with the lowest index takes over, this console included. If master 0 leaves members
  // 2 and 5 behind, both settle on 2 without exchanging a message.
  if (gSpace->master == client) {
    gSpace->master = kJexNoClient;
    for (uint32_t other = 0; other < kJexMaxClients; ++other) {
      if (other != client && IsMember(other)) {
        gSpace->master = other;
        break;
      }
    }
  }
  for (uint32_t handle = 0; handle < gSpace->highWater; ++handle) {
    Object* object = gSpace->objects[handle].get();
    if (!object) continue;
    if (object->holder == static_cast<int32_t>(client)) object->holder = -1;
    if (object->owner != client) continue;
    const auto lifetime = static_cast<JexLifetime>(object->lifetime);
    // Objects with a surviving lifetime go to the new master, if there is one. They keep their
    // handle, which stays Used although its range is given up.
    if ((lifetime == JexLifetime::Survives || lifetime == JexLifetime::SurvivesToo) &&
        gSpace->master < kJexMaxClients) {
      object->owner = gSpace->master;
    } else {
      // The leaver's range is still recorded, so this leaves the handle Reserved; the loop below
      // then frees it along with the unused rest of the range.
      FreeHandle(handle);
    }
  }
  const Member& leaver = gSpace->members[client];
  if (leaver.firstHandle != kJexNoObject) {
    for (uint32_t handle = leaver.firstHandle;
         handle < std::min<uint32_t>(leaver.firstHandle + leaver.handleCount, kJexObjectHandles); ++handle) {
      if (gSpace->state[handle] == HandleState::Reserved) gSpace->state[handle] = HandleState::Free;
    }
  }
  if (leaver.firstStream < kJexStreams) {
    for (uint32_t stream = leaver.firstStream;
         stream < std::min<uint32_t>(leaver.firstStream + leaver.streamCount, kJexStreams); ++stream) {
      gSpace->streams[stream] = {};
      gSpace->streamOwned[stream] = 0;
    }
  }
  gSpace->members[client] = {};
}

/// Lays the fields of an object message, which follow its header in field order, into an object's data.
void CopyFields(const ObjectType& type, const uint8_t* record, uint8_t* data) {
  uint32_t at = kObjectHeader;
  for (int i = 0; i < type.fieldCount; ++i) {
    std::memcpy(data + type.fields[i].offset, record + at, type.fields[i].Bytes());
    at += type.fields[i].Bytes();
  }
}

/// A member asks this console to create the named object in its own range, unless it has one of that name.
void CreateAskedObject(int32_t connection, uint8_t typeIndex, const uint8_t* record) {
  const ObjectType& type = gTypes[typeIndex];
  char name[kObjectName];
  std::memcpy(name, record + kNameAt, kObjectName);
  name[kObjectName - 1] = 0;
  // Makes a repeated request harmless: the object from the first one stays as it is. The name is
  // cut to 15 characters before, as stored names are.
  if (JexFindObject(name, connection, static_cast<int32_t>(Own())) >= 0) return;
  std::vector<uint8_t> data(type.dataSize);
  CopyFields(type, record, data.data());
  uint32_t created = 0;
  // The object starts unheld, so this console, as its owner, sends it out with the next update.
  if (JexCreateObject(&created, kJexCreateUnheld, static_cast<JexLifetime>(record[kLifetimeAt]), 0, record[kScopeAt], 0,
                      record[kBAt], data.data(), name, typeIndex) == 0 &&
      type.created) {
    // JexCreateObject does not call the callback itself, since its caller knows about the object.
    // Here the program has not asked for it and must be told.
    type.created(static_cast<int32_t>(Own()), static_cast<int32_t>(created));
  }
}

/// The slot of another console's object at `handle`, with room for its data; null where it cannot be kept. A handle
/// in use stays the object it is: another console's copy of it, or one of another type, is refused.
Object* CopySlot(uint16_t handle, uint32_t owner, uint8_t typeIndex, bool& fresh) {
  // Taken by reference, so that a new object is made directly in the table.
  RtUnique<Object>& slot = gSpace->objects[handle];
  if (slot && (slot->owner != owner || slot->type != typeIndex)) return nullptr;
  fresh = !slot;
  if (!fresh) return slot.get();
  slot = RtMake<Object>();
  if (!slot) return nullptr;
  const uint32_t size = std::max<uint32_t>(gTypes[typeIndex].dataSize, 1);
  slot->current = RtBuffer(size);
  slot->previous = RtBuffer(size);
  if (!slot->current || !slot->previous) {
    // An object without both buffers must not stay in the table, as the other functions use them
    // unchecked.
    slot.reset();
    return nullptr;
  }
  return slot.get();
}

/// Keeps the copy of another console's object that an object message brings, and tells the type's callback.
void StoreCopy(uint16_t handle, uint32_t owner, uint8_t typeIndex, const uint8_t* record) {
  bool fresh = false;
  Object* copy = CopySlot(handle, owner, typeIndex, fresh);
  if (!copy) return;
  const ObjectType& type = gTypes[typeIndex];
  Object& object = *copy;
  object.type = typeIndex;
  object.owner = owner;
  object.scope = record[kScopeAt];
  object.b = record[kBAt];
  object.lifetime = record[kLifetimeAt];
  const uint16_t holder = host::LoadScalar<uint16_t>(record + kHolderAt);
  object.holder = holder == kNobody ? -1 : holder;
  std::memcpy(object.name, record + kNameAt, kObjectName);
  // The name comes from another console and need not end in a zero.
  object.name[kObjectName - 1] = 0;
  CopyFields(type, record, object.current.data);
  // `previous` gets the same bytes. If this console later holds the object, only its own changes
  // then count as differences.
  CopyFields(type, record, object.previous.data);
  gSpace->state[handle] = HandleState::Used;
  gSpace->highWater = std::max<uint32_t>(gSpace->highWater, handle + 1u);
  if (fresh) {
    if (type.created) type.created(static_cast<int32_t>(owner), handle);
  } else if (type.changed) {
    // In place of a field index, -1 says that the whole object was renewed and -2 that only its
    // holder changed.
    type.changed(object.holder, handle, -1);
  }
}

/// Whether `sender` sends the copies of an object: its owner, or the member holding it, as the copy kept here says,
/// or for an object not seen yet as the message says.
bool SendsCopies(uint16_t handle, uint32_t owner, uint32_t sender, const uint8_t* record) {
  if (sender == owner) return true;
  const Object* known = gSpace->objects[handle].get();
  const uint16_t named = host::LoadScalar<uint16_t>(record + kHolderAt);
  // A known copy's holder outweighs the one named in the message, so a sender cannot make itself
  // holder by saying so. Only for an unseen handle is the message's value used.
  const int32_t holder = known ? known->holder : named == kNobody ? -1 : named;
  return holder >= 0 && static_cast<uint32_t>(holder) == sender;
}

// Takes one object message and returns how many bytes it used. For an unknown type the length
// cannot be worked out, so the whole rest is taken.
int32_t HandleObjectMessage(int32_t connection, int32_t, int32_t sender, const uint8_t* record) {
  const uint32_t available = Lib().dispatchLength;
  const uint8_t typeIndex = record[kTypeAt];
  // Anything out of range is ignored: this message may come from anyone.
  if (!FromCurrent(connection) || typeIndex >= gTypeCount || !gTypes[typeIndex].used) {
    return static_cast<int32_t>(available);
  }
  const ObjectType& type = gTypes[typeIndex];
  uint32_t length = kObjectHeader;
  // The length follows from the type alone: fields of 12 and 4 bytes make 26 + 16 = 42.
  for (int i = 0; i < type.fieldCount; ++i) length += type.fields[i].Bytes();
  if (length > available) return static_cast<int32_t>(available);
  const uint16_t handle = host::LoadScalar<uint16_t>(record + kHandleAt);
  const uint32_t owner = record[kOwnerAt];
  // A message that names this console as owner is not a copy but a request from
  // JexRequestRemoteObject; its handle means nothing.
  if (owner == Own() && IsMember(static_cast<uint32_t>(sender))) {
    CreateAskedObject(connection, typeIndex, record);
  } else if (handle < kJexObjectHandles && owner != Own() && owner < kJexMaxClients &&
             SendsCopies(handle, owner, static_cast<uint32_t>(sender), record)) {
    StoreCopy(handle, owner, typeIndex, record);
  }
  return static_cast<int32_t>(length);
}

// Puts one field's new bytes into the copy kept here and returns the bytes used. A field of three
// floats takes 4 + 12 = 16.
int32_t HandleFieldUpdate(int32_t connection, int32_t, int32_t sender, const uint8_t* record) {
  const uint32_t available = Lib().dispatchLength;
  const uint8_t typeIndex = record[0], fieldIndex = record[1];
  const uint16_t handle = host::LoadScalar<uint16_t>(record + 2);
  if (!FromCurrent(connection) || typeIndex >= gTypeCount || handle >= kJexObjectHandles) {
    return static_cast<int32_t>(available);
  }
  const ObjectType& type = gTypes[typeIndex];
  if (fieldIndex >= type.fieldCount) return static_cast<int32_t>(available);
  const FieldDescription& field = type.fields[fieldIndex];
  const uint32_t length = kFieldHeader + field.Bytes();
  if (length > available) return static_cast<int32_t>(available);
  Object* object = gSpace->objects[handle].get();
  // Only the console that sends the object's updates may change it: its holder, or its owner while nobody holds it.
  const bool fromHolder = object && (static_cast<int32_t>(sender) == object->holder ||
                                     (object->holder < 0 && static_cast<uint32_t>(sender) == object->owner));
  // The message is well formed but not for this copy, so its own length is returned and not the
  // whole rest.
  if (!object || object->type != typeIndex || !fromHolder) return static_cast<int32_t>(length);
  std::memcpy(object->current.data + field.offset, record + kFieldHeader, field.Bytes());
  // As with full copies, the received value is also the base for later comparison.
  std::memcpy(object->previous.data + field.offset, record + kFieldHeader, field.Bytes());
  object->fieldSent[fieldIndex] = NetTime();
  if (type.changed) type.changed(object->holder, handle, fieldIndex);
  return static_cast<int32_t>(length);
}

// The master's side of a join: looks for a free run of handles and one of stream slots, and grants
// both or nothing.
void HandleRangeRequest(int32_t connection, uint32_t sender, const uint8_t* record) {
  if (!FromCurrent(connection) || gSpace->master != Own() || sender >= kJexMaxClients) return;
  // The sender has announced itself with a range already, so this is a repeated request that
  // crossed the grant.
  if (gSpace->members[sender].present && gSpace->members[sender].firstHandle != kJexNoObject) return;
  const uint32_t wanted = std::min<uint32_t>(host::LoadScalar<uint16_t>(record + 2), kJexObjectHandles);
  uint32_t first = 0, run = 0;
  // Takes the first run long enough. With 10 and 11 free, 12 taken and four wanted, the run
  // reaches 2, falls back to 0 at 12 and starts again at 13.
  for (uint32_t handle = 0; handle < kJexObjectHandles && run < wanted; ++handle) {
    if (gSpace->state[handle] == HandleState::Free) {
      if (run++ == 0) first = handle;
    } else {
      run = 0;
    }
  }
  const uint32_t streams = std::min<uint32_t>(host::LoadScalar<uint16_t>(record + 4), kJexStreams - 1);
  const uint32_t firstStream = FreeStreams(streams);
  // There is no refusal message. The asker repeats its request until room appears or its 30
  // seconds are over.
  if (run < wanted || firstStream >= kJexStreams) return;
  Reserve(static_cast<uint16_t>(first), static_cast<uint16_t>(wanted));
  Member& member = gSpace->members[sender];
  member.firstHandle = static_cast<uint16_t>(first);
  member.handleCount = static_cast<uint16_t>(wanted);
  OwnStreams(member, firstStream, streams);
  uint8_t grant[8];
  // The grant carries the network clock and the two first positions. The counts are left out, as
  // the asker knows what it wanted.
  host::StoreScalar<uint32_t>(grant, NetTime());
  host::StoreScalar<uint16_t>(grant + 4, static_cast<uint16_t>(first));
  host::StoreScalar<uint16_t>(grant + 6, static_cast<uint16_t>(firstStream));
  SendTo(System::RangeGrant, kNoticeFlags, sender, grant, sizeof grant);
  // Pings the newcomer at once and does not wait for the next round of PingMembers.
  for (int i = 0; i < 3; ++i) InternalPing(connection, sender);
}

// Accepts the first grant only: BecomeReady ends the wait, so a second one changes nothing.
// Whoever grants is taken as the master.
void HandleRangeGrant(int32_t connection, uint32_t sender, const uint8_t* record) {
  if (!FromCurrent(connection) || !gSpace->waiting || sender >= kJexMaxClients) return;
  const uint16_t first = host::LoadScalar<uint16_t>(record + 4);
  if (first >= kJexObjectHandles) return;
  gSpace->master = sender;
  // The network clock is set before BecomeReady, so that what follows already works with the
  // master's time.
  Lib().netClock = host::LoadScalar<uint32_t>(record);
  Member& self = gSpace->members[Own()];
  self.firstHandle = first;
  // Cut at the end of the table, so that the range holds valid handles whatever the message says.
  self.handleCount = static_cast<uint16_t>(std::min<uint32_t>(gSpace->wanted, kJexObjectHandles - first));
  Reserve(self.firstHandle, self.handleCount);
  OwnStreams(self, host::LoadScalar<uint16_t>(record + 6), gSpace->streamsWanted);
  BecomeReady();
}

void HandleObjectDeleted(int32_t connection, uint32_t sender, const uint8_t* record) {
  const uint16_t handle = host::LoadScalar<uint16_t>(record);
  if (!FromCurrent(connection) || handle >= kJexObjectHandles) return;
  const Object* object = gSpace->objects[handle].get();
  // Deletion is the owner's right; a notice from anyone else, the holder included, has no effect.
  if (object && object->owner == sender) FreeHandle(handle);
}

// The owner decides who holds an object, which settles requests that arrive together: the first
// one wins. A late one gets no answer, but its sender sees the winner in the Holder notice.
void HandleHoldRequest(int32_t connection, uint32_t sender, const uint8_t* record) {
  const uint16_t handle = host::LoadScalar<uint16_t>(record);
  if (!FromCurrent(connection) || handle >= kJexObjectHandles || !IsMember(sender)) return;
  Object* object = gSpace->objects[handle].get();
  if (!object || object->owner != Own() || object->holder >= 0) return;
  object->holder = static_cast<int32_t>(sender);
  uint8_t holder[4] = {static_cast<uint8_t>(sender)};
  host::StoreScalar<uint16_t>(holder + 2, handle);
  // The notice goes to all members, the asker too, which learns from it that it now holds the
  // object.
  SendToMembers(System::Holder, kNoticeFlags, holder, sizeof holder);
}

// Believed from the owner only, since the owner is the one that settles competing requests.
void HandleHolder(int32_t connection, uint32_t sender, const uint8_t* record) {
  const uint16_t handle = host::LoadScalar<uint16_t>(record + 2);
  if (!FromCurrent(connection) || handle >= kJexObjectHandles) return;
  Object* object = gSpace->objects[handle].get();
  if (!object || object->owner != sender || record[0] >= kJexMaxClients) return;
  object->holder = record[0];
  if (gTypes[object->type].changed) gTypes[object->type].changed(object->holder, handle, -2);
}

void HandleRelease(int32_t connection, uint32_t sender, const uint8_t* record) {
  const uint16_t handle = host::LoadScalar<uint16_t>(record);
  if (!FromCurrent(connection) || handle >= kJexObjectHandles) return;
  Object* object = gSpace->objects[handle].get();
  // Only the current holder can let go. A late release from a former one must not take the object
  // from its successor.
  if (!object || object->holder != static_cast<int32_t>(sender)) return;
  object->holder = -1;
  if (gTypes[object->type].changed) gTypes[object->type].changed(-1, handle, -2);
}

// Records a member's focus and ranges. The first information of a client makes it a member; later
// ones, such as after a change of focus, only update the record.
void HandleMemberInfo(int32_t connection, uint32_t sender, const uint8_t* record) {
  if (!FromCurrent(connection) || sender >= kJexMaxClients || record[0] != sender || sender == Own()) return;
  Member& member = gSpace->members[sender];
  const bool entering = !member.present;
  member.present = true;
  member.focus = host::LoadScalar<uint16_t>(record + 8);
  const uint16_t first = host::LoadScalar<uint16_t>(record + 10);
  const uint16_t count = host::LoadScalar<uint16_t>(record + 12);
  if (first < kJexObjectHandles) {
    member.firstHandle = first;
    member.handleCount = static_cast<uint16_t>(std::min<uint32_t>(count, kJexObjectHandles - first));
    Reserve(member.firstHandle, member.handleCount);
  }
  const uint16_t firstStream = host::LoadScalar<uint16_t>(record + 14);
  if (firstStream < kJexStreams) OwnStreams(member, firstStream, host::LoadScalar<uint16_t>(record + 16));
  std::memcpy(member.name, record + 22, 12);
  member.name[11] = 0;
  // Answering only a newcomer ends the exchange. A announces itself, B answers, A finds B new and
  // answers once more, and B, knowing A by now, stays silent.
  if (!entering) return;
  // One more than the present time, so that a lastSent of 0, which means nothing was sent, is
  // below it even while the network clock stands at 0. UpdateObject then sends the member its full
  // copies.
  member.entered = NetTime() + 1;
  if (gSpace->onEntered) gSpace->onEntered(connection, static_cast<int32_t>(sender));
  if (gSpace->ready) SendMemberInfo(static_cast<int32_t>(sender));
}

// Takes a chunk of another member's stream, opening the local copy on its first chunk, and returns
// the bytes used. There is no separate opening message, which is why each chunk repeats the
// stream's settings.
int32_t HandleStreamData(int32_t connection, int32_t, int32_t senderIndex, const uint8_t* record) {
  const uint32_t available = Lib().dispatchLength;
  const uint32_t length = host::LoadScalar<uint16_t>(record + 10);
  const uint32_t consumed = std::min(kStreamHeader + length, available);
  const auto sender = static_cast<uint32_t>(senderIndex);
  if (!FromCurrent(connection) || !IsMember(sender) || kStreamHeader + length > available) {
    return static_cast<int32_t>(consumed);
  }
  const Member& from = gSpace->members[sender];
  const uint32_t index = static_cast<uint32_t>(from.firstStream) + record[0];
  const uint8_t type = record[2];
  const uint32_t size = host::LoadScalar<uint16_t>(record + 6);
  const uint32_t offset = host::LoadScalar<uint16_t>(record + 8);
  const bool ring = record[3] != 0;
  // A ring may run over the end, any other stream must fit. With a size of 1000, 30 bytes at
  // offset 990 are accepted for a ring and ignored otherwise.
  const bool fits = ring ? length <= size && offset < size : offset + length <= size;
  if (from.firstStream >= kJexStreams || record[0] >= from.streamCount || type >= gStreamTypeCount || size == 0 ||
      !fits) {
    return static_cast<int32_t>(consumed);
  }
  Stream& stream = gSpace->streams[index];
  // Data in the slot of a closed stream that the master kept belongs to a stream opened since.
  if (!stream.open || stream.closing) {
    stream = {};
    stream.buffer = RtBuffer(size);
    if (!stream.buffer) return static_cast<int32_t>(consumed);
    stream.open = true;
    stream.owner = sender;
    stream.type = type;
    stream.ring = ring;
    stream.toAll = record[1] != 0;
    stream.hasBuffer = record[4] != 0;
    stream.rate = kPeerStreamRate;
  }
  // An open stream keeps its owner and size; the write below wraps by this size and relies on the
  // buffer having it.
  if (stream.owner != sender || stream.buffer.size != size) return static_cast<int32_t>(consumed);
  for (uint32_t i = 0; i < length; ++i) stream.buffer.data[(offset + i) % size] = record[kStreamHeader + i];
  if (gStreamTypes[type].onData)
    gStreamTypes[type].onData(senderIndex, static_cast<int32_t>(index), record + kStreamHeader, length);
  return static_cast<int32_t>(consumed);
}

void HandleStreamClosed(int32_t connection, uint32_t sender, const uint8_t* record) {
  if (!FromCurrent(connection) || !IsMember(sender)) return;
  const Member& from = gSpace->members[sender];
  if (from.firstStream >= kJexStreams || record[0] >= from.streamCount) return;
  const uint32_t index = static_cast<uint32_t>(from.firstStream) + record[0];
  Stream& stream = gSpace->streams[index];
  if (!stream.open || stream.owner != sender) return;
  // Called before the slot is cleared, so the index still refers to the stream.
  if (gStreamTypes[stream.type].onClose)
    gStreamTypes[stream.type].onClose(static_cast<int32_t>(sender), static_cast<int32_t>(index));
  // The master keeps its copy of a relayed stream to everyone.
  if (stream.toAll && gStreamTypes[stream.type].relay && gSpace->master == Own()) {
    stream.closing = true;
  } else {
    stream = {};
  }
}

void HandleSpaceLeave(int32_t connection, uint32_t sender, const uint8_t* record) {
  // A client can report only its own leaving, not that of another.
  if (record[0] == sender) ObjectsMemberLeft(connection, sender);
}

}  // namespace jex

using namespace jex;

// Applies to the field added last to the pending description, so it must follow that field and
// come before the type is registered.
int32_t JexMsgDescFieldAttributes(const JexFieldAttributes& attributes) {
  if (PendingFieldCount() == 0) return kJexBadArgument;
  gAttributes[PendingFieldCount() - 1] = attributes;
  return 0;
}

// Turns the pending message description into an object type. The entry is put together locally and
// stored only when every field is valid, so a failure leaves the table as it was.
int32_t JexRegisterObjectType(uint32_t* type, const char* name, int32_t dataSize) {
  if (!type || !name || dataSize <= 0) return kJexBadArgument;
  if (!Lib().started) return kJexNotStarted;
  if (gTypeCount >= kJexObjectTypes || PendingFieldCount() > kJexObjectFields) return kJexBadArgument;
  ObjectType entry;
  const auto add = [&](const FieldDescription& description) {
    // Checks every field against the object's size, nested ones included. Copies between messages
    // and objects trust these offsets later.
    if (entry.fieldCount >= kJexObjectFields ||
        description.offset + description.Bytes() > static_cast<uint32_t>(dataSize)) {
      return false;
    }
    entry.fields[entry.fieldCount++] = description;
    return true;
  };
  for (int i = 0; i < PendingFieldCount(); ++i) {
    const Descriptor::Field& field = PendingField(i);
    FieldDescription description;
    // The pending description holds offsets negated: -16 stands for byte 16.
    description.offset = static_cast<uint32_t>(-field.offset);
    description.size = static_cast<uint32_t>(field.size);
    description.count = static_cast<uint32_t>(field.count);
    description.attributes = gAttributes[i];
    const uint32_t kind = static_cast<uint32_t>(description.attributes.kind);
    if (kind < kJexNestedKinds) {
      if (!add(description)) return kJexBadArgument;
      continue;
    }
    // The field is an object of another type: its fields take its place, at its offset.
    const uint32_t nested = kind - kJexNestedKinds;
    // Only types registered before can be nested, so a type cannot contain itself.
    if (nested >= gTypeCount || !gTypes[nested].used) return kJexBadArgument;
    for (int n = 0; n < gTypes[nested].fieldCount; ++n) {
      FieldDescription inner = gTypes[nested].fields[n];
      // A nested object at offset 32 with a field at 8 yields one at 40. One level is enough here,
      // because the nested type's own fields were flattened when it was registered.
      inner.offset += description.offset;
      if (!add(inner)) return kJexBadArgument;
    }
  }
  gTypes[gTypeCount] = entry;
  ObjectType& stored = gTypes[gTypeCount];
  stored.dataSize = static_cast<uint32_t>(dataSize);
  stored.used = true;
  *type = gTypeCount++;
  return 0;
}

// Must follow the registration of the type, which overwrites the whole entry and with it any
// callbacks set earlier.
int32_t JexSetObjectTypeCallbacks(uint32_t type, JexObjectCallback created, JexObjectChangedCallback changed,
                                  JexObjectCallback deleted) {
  if (type >= kJexObjectTypes) return kJexBadArgument;
  if (!Lib().started) return kJexNotStarted;
  gTypes[type].created = created;
  gTypes[type].changed = changed;
  gTypes[type].deleted = deleted;
  return 0;
}

int32_t JexRegisterScope(uint32_t* scope, JexScopePredicate predicate) {
  if (!scope) return kJexBadArgument;
  if (!Lib().started) return kJexNotStarted;
  if (gScopeCount >= kScopes) return kJexNoMemory;
  // The count is raised before it is handed out, so the first scope is number 1 and 0 remains for
  // everyone.
  gScopes[gScopeCount++] = predicate;
  *scope = gScopeCount;
  return 0;
}

// Starts a new object space in place of the present one. A master, or a console that wants neither
// handles nor streams, is ready at once and gets `onReady` before this returns; the others are
// told from ObjectUpdate or HandleRangeGrant.
int32_t JexJoinObjectSpace(int32_t connection, const char* name, uint32_t handlesWanted, uint32_t streamsWanted,
                           JexSpaceMode mode, JexReadyCallback onReady, JexSpaceCallback onEntered,
                           JexSpaceCallback onLeft) {
  ConnectionRecord* c = Connection(connection);
  if (!c || !name || handlesWanted >= kJexObjectHandles || streamsWanted >= 2048) return kJexBadArgument;
  if (c->ownIndex >= kJexMaxClients) return kJexBadArgument;
  gSpace = RtMake<Space>();
  if (!gSpace) return kJexNoMemory;
  gSpace->connection = connection;
  gSpace->onReady = onReady;
  gSpace->onEntered = onEntered;
  gSpace->onLeft = onLeft;
  gSpace->wanted = handlesWanted;
  gSpace->streamsWanted = streamsWanted;
  // Eleven characters at most; the buffer starts zeroed, so the twelfth byte ends the name.
  std::strncpy(gSpace->name, name, 11);
  Member& self = gSpace->members[c->ownIndex];
  self.present = true;
  self.entered = NetTime();
  std::memcpy(self.name, gSpace->name, 12);
  // With MasterWhenFirst, a join sequence of 0 or 1 on the connection makes this console the
  // master.
  const bool master = mode == JexSpaceMode::Master || (mode == JexSpaceMode::MasterWhenFirst && c->joinSequence <= 1);
  if (master) {
    gSpace->master = c->ownIndex;
    c->objectMaster = c->ownIndex;
    self.firstHandle = 0;
    self.handleCount = static_cast<uint16_t>(handlesWanted);
    Reserve(0, static_cast<uint16_t>(handlesWanted));
    OwnStreams(self, 0, streamsWanted);
    BecomeReady();
  } else if (handlesWanted == 0 && streamsWanted == 0) {
    BecomeReady();
  } else {
    gSpace->waiting = true;
    gSpace->requestStart = NowMs();
    // Set one period back so that the first request leaves with the next update: started at 10000,
    // lastRequest is 9500 and the 500 ms have already passed.
    gSpace->lastRequest = gSpace->requestStart - kRequestPeriodMs;
  }
  return 0;
}

// Tells the others, runs the deletion callbacks for every object kept here and drops the space.
// The message has to go first, since sending needs the space's connection.
int32_t JexLeaveObjectSpace(int32_t connection) {
  if (!FromCurrent(connection)) return kJexBadArgument;
  JexSetBroadcastFlag(connection, false);
  const uint8_t leave = static_cast<uint8_t>(Own());
  SendToClients(System::SpaceLeave, kCopyFlags, &leave, 1);
  for (uint32_t handle = 0; handle < gSpace->highWater; ++handle) FreeHandle(handle);
  gSpace.reset();
  return 0;
}

// Makes an object in the first unused handle of the own range. Nothing is sent here: as
// `refreshed` is false, the next ObjectUpdate sends the full copy if this console is the one to
// send it.
int32_t JexCreateObject(uint32_t* handleOut, uint32_t mode, JexLifetime lifetime, uint32_t timeOffset, uint8_t scope,
                        uint32_t refreshPeriod, uint8_t b, const void* data, const char* name, uint32_t type) {
  // A type not yet registered has no data to make an object of.
  if (!handleOut || !name || type >= gTypeCount) return kJexBadArgument;
  if (!gSpace || !Current()) return kJexBadConnection;
  const uint32_t own = Own();
  if (own >= kJexMaxClients || !gSpace->ready) return kJexNotMember;
  const Member& self = gSpace->members[own];
  uint32_t handle = kJexObjectHandles;
  for (uint32_t h = self.firstHandle; self.firstHandle != kJexNoObject && h < self.firstHandle + self.handleCount;
       ++h) {
    if (h < kJexObjectHandles && gSpace->state[h] != HandleState::Used) {
      handle = h;
      break;
    }
  }
  // The range is used up, or this console joined without one.
  if (handle >= kJexObjectHandles) return kJexNoHandle;
  RtUnique<Object> object = RtMake<Object>();
  const ObjectType& entry = gTypes[type];
  if (!object) return kJexNoMemory;
  object->current = RtBuffer(entry.dataSize);
  object->previous = RtBuffer(entry.dataSize);
  if (!object->current || !object->previous) return kJexNoMemory;
  if (data) std::memcpy(object->current.data, data, entry.dataSize);
  // Equal buffers mean that no field counts as changed until the program writes to the object.
  std::memcpy(object->previous.data, object->current.data, entry.dataSize);
  object->type = static_cast<uint8_t>(type);
  object->scope = scope;
  object->lifetime = static_cast<uint8_t>(lifetime);
  object->b = b;
  object->holder = mode == kJexCreateUnheld ? -1 : static_cast<int32_t>(own);
  object->owner = own;
  std::strncpy(object->name, name, 15);
  object->refreshPeriod = refreshPeriod;
  object->timeOffset = NetTime() + timeOffset;
  // Stored only now that nothing can fail any more, so an error above leaves the handle unused.
  gSpace->objects[handle] = std::move(object);
  gSpace->state[handle] = HandleState::Used;
  gSpace->highWater = std::max(gSpace->highWater, handle + 1);
  *handleOut = handle;
  return 0;
}

int32_t JexDeleteObject(uint32_t handle) {
  if (handle >= kJexObjectHandles) return kJexBadArgument;
  if (!gSpace || !gSpace->objects[handle]) return kJexOutOfRange;
  // The owner's deletion is announced to the members. Any other console removes just its own copy,
  // as HandleObjectDeleted would ignore its notice.
  if (gSpace->objects[handle]->owner == Own()) {
    uint8_t message[2];
    host::StoreScalar<uint16_t>(message, static_cast<uint16_t>(handle));
    SendToMembers(System::ObjectDeleted, kNoticeFlags, message, 2);
  }
  FreeHandle(handle);
  return 0;
}

// Returns 0 also when the hold was only asked for. On a console that is not the owner, the program
// holds the object once the `changed` callback names it with -2.
int32_t JexHoldObject(uint32_t handle) {
  if (handle >= kJexObjectHandles) return kJexBadArgument;
  if (!gSpace || !gSpace->objects[handle]) return kJexOutOfRange;
  Object& object = *gSpace->objects[handle];
  if (object.holder >= 0 && object.holder != static_cast<int32_t>(Own())) return kJexAlreadyOwned;
  uint8_t message[4] = {static_cast<uint8_t>(Own())};
  host::StoreScalar<uint16_t>(message + 2, static_cast<uint16_t>(handle));
  if (object.owner == Own()) {
    object.holder = static_cast<int32_t>(Own());
    SendToMembers(System::Holder, kNoticeFlags, message, 4);
  } else {
    // The request consists of the handle alone, which sits at byte 2 of the Holder message
    // prepared above.
    SendTo(System::HoldRequest, kNoticeFlags, object.owner, message + 2, 2);
  }
  return 0;
}

// Needs no consent from the owner. The notice goes to all members, after which the owner sends the
// object's updates again.
int32_t JexReleaseObject(uint32_t handle) {
  if (handle >= kJexObjectHandles) return kJexBadArgument;
  if (!gSpace || !gSpace->objects[handle] || gSpace->objects[handle]->holder != static_cast<int32_t>(Own())) {
    return kJexOutOfRange;
  }
  gSpace->objects[handle]->holder = -1;
  uint8_t message[2];
  host::StoreScalar<uint16_t>(message, static_cast<uint16_t>(handle));
  SendToMembers(System::Release, kNoticeFlags, message, 2);
  return 0;
}

// A name is looked for in the client's range of handles, whoever holds or has taken over what is there.
int32_t JexFindObject(const char* name, int32_t connection, int32_t client) {
  if (!name || !FromCurrent(connection) || client < 0 || client >= kJexMaxClients) return -1;
  const Member& member = gSpace->members[client];
  if (member.firstHandle == kJexNoObject) return -1;
  // The range, the high-water mark and the table each limit the search, so a large range with few
  // objects is soon done.
  const uint32_t end =
      std::min<uint32_t>({uint32_t{member.firstHandle} + member.handleCount, gSpace->highWater, kJexObjectHandles});
  for (uint32_t handle = member.firstHandle; handle < end; ++handle) {
    const Object* object = gSpace->objects[handle].get();
    if (object && gSpace->state[handle] == HandleState::Used && std::strncmp(object->name, name, 16) == 0) {
      return static_cast<int32_t>(handle);
    }
  }
  return -1;
}

// The program changes an object by writing here; no further call is needed, as ObjectUpdate finds
// the difference. The pointer holds only until the object is deleted, which a message from another
// console can also cause.
uint8_t* JexObjectData(uint32_t handle) {
  if (!gSpace || handle >= kJexObjectHandles || !gSpace->objects[handle]) return nullptr;
  return gSpace->objects[handle]->current.data;
}

const char* JexObjectName(uint32_t handle) {
  if (!gSpace || handle >= kJexObjectHandles || !gSpace->objects[handle]) return "";
  return gSpace->objects[handle]->name;
}

// Gives 0 for a client that is not active, 1 for an active one and 2 for one that has also entered
// the current object space.
int32_t JexGetMemberState(uint32_t* state, int32_t connection, int32_t client) {
  const ConnectionRecord* c = Connection(connection);
  if (!state || !c || client < 0 || client > 255) return kJexBadArgument;
  if (static_cast<uint32_t>(client) >= Lib().clientLimit) return kJexOutOfRange;
  if (!c->clients[client].active) {
    *state = 0;
  } else {
    *state = FromCurrent(connection) && IsMember(static_cast<uint32_t>(client)) ? 2 : 1;
  }
  return 0;
}

// Sends a full copy at once, to one client regardless of scope or with -1 to all members in scope.
// Receivers take it only from the object's holder or owner.
int32_t JexSendObjectTo(int32_t client, uint32_t handle) {
  if (handle >= kJexObjectHandles || client < -1 || client >= kJexMaxClients) return kJexBadArgument;
  if (!gSpace) return kJexMissing;
  Object* object = gSpace->objects[handle].get();
  if (!object) return kJexOutOfRange;
  SendFullCopy(handle, *object, client);
  return 0;
}

int32_t JexRegisterStreamType(uint32_t* type, JexStreamOpenCallback onData, JexStreamCloseCallback onClose,
                              bool relay) {
  if (!type) return kJexBadArgument;
  if (!Lib().started) return kJexNotStarted;
  if (gStreamTypeCount >= kJexStreamTypes) return kJexNoMemory;
  gStreamTypes[gStreamTypeCount] = {onData, onClose, relay};
  *type = gStreamTypeCount++;
  return 0;
}

// Opens a stream in the first closed slot of the own range. The other side learns of it with the
// first chunk.
int32_t JexOpenStream(uint32_t* index, uint32_t bufferSize, uint32_t rate, uint32_t type, bool ring, int32_t receiver,
                      bool hasBuffer, uint32_t largestChunk) {
  // Chunk headers carry the buffer size and the offset in 16 bits, hence the limit of 65535.
  if (!index || bufferSize == 0 || bufferSize > 0xFFFF || type >= gStreamTypeCount || receiver < -1 ||
      receiver >= kJexMaxClients) {
    return kJexBadArgument;
  }
  if (!gSpace || !Current()) return kJexBadConnection;
  if (Own() >= kJexMaxClients || !gSpace->ready) return kJexNotMember;
  const Member& self = gSpace->members[Own()];
  for (uint32_t slot = self.firstStream; self.firstStream < kJexStreams && slot < self.firstStream + self.streamCount;
       ++slot) {
    Stream& stream = gSpace->streams[slot];
    // A stream marked for closing still counts as open until SendStreams has emptied it.
    if (stream.open) continue;
    stream = {};
    stream.buffer = RtBuffer(bufferSize);
    if (!stream.buffer) return kJexNoMemory;
    stream.open = true;
    stream.owner = Own();
    stream.type = static_cast<uint8_t>(type);
    stream.ring = ring;
    stream.hasBuffer = hasBuffer;
    stream.receiver = receiver;
    stream.toAll = receiver == -1;
    stream.rate = rate;
    // SendStreams caps a chunk at 512 bytes in any case, so a larger wish has no effect.
    stream.largestChunk = largestChunk ? largestChunk : kRtMsgLargestChunk;
    stream.lastSend = NowMs();
    *index = slot;
    return 0;
  }
  return kJexNoFreeStream;
}

// Puts bytes into an own stream's buffer, all of them or none. SendStreams passes them on at the
// stream's rate.
int32_t JexWriteStream(uint32_t index, const void* data, uint32_t length) {
  if (index >= kJexStreams || (!data && length)) return kJexBadArgument;
  if (!gSpace) return kJexNoStream;
  Stream& stream = gSpace->streams[index];
  if (!stream.open || stream.owner != Own() || stream.closing) return kJexNoStream;
  // With a size of 1000, 1500 written and 900 sent, 600 bytes wait and 400 are free, so 500 more
  // are refused. Unsent data is thus not overwritten.
  if (length > stream.buffer.size - (stream.write - stream.read)) return kJexNoMemory;
  for (uint32_t i = 0; i < length; ++i) {
    stream.buffer.data[(stream.write + i) % stream.buffer.size] = static_cast<const uint8_t*>(data)[i];
  }
  stream.write += length;
  return 0;
}

int32_t JexCloseStream(uint32_t index) {
  if (index >= kJexStreams) return kJexBadArgument;
  if (!gSpace || !gSpace->streams[index].open || gSpace->streams[index].owner != Own()) return kJexNoStream;
  // Only marks the stream: no more can be written, while what is waiting is still sent before the
  // closing notice.
  gSpace->streams[index].closing = true;
  return 0;
}

// The focus must be an object this console holds. It travels in the member information, so the
// others are told at once.
int32_t JexSetFocusObject(uint32_t handle) {
  if (handle >= kJexObjectHandles) return kJexBadArgument;
  if (!gSpace || !Current()) return kJexOutOfRange;
  if (Own() >= kJexMaxClients || !gSpace->ready) return kJexNotMember;
  const Object* object = gSpace->objects[handle].get();
  if (!object) return kJexIncomplete;
  if (object->holder != static_cast<int32_t>(Own())) return kJexOutOfRange;
  gSpace->members[Own()].focus = static_cast<uint16_t>(handle);
  SendMemberInfo(-1);
  return 0;
}

// Asks another member to create a named object in its range. If a copy is already known here, its
// handle is returned and nothing is sent.
int32_t JexRequestRemoteObject(uint32_t* handle, int32_t destination, uint32_t type, JexLifetime lifetime, uint8_t b,
                               uint8_t scope, const char* name, const void* data) {
  if (!handle || !name || type >= gTypeCount || destination < 0 || destination >= kJexMaxClients) {
    return kJexBadArgument;
  }
  if (!gSpace || !Current()) return kJexOutOfRange;
  char wanted[16] = {};
  // Cut to 15 characters as the creator will do, so that a long name still matches the object made
  // from it.
  std::strncpy(wanted, name, 15);
  if (const int32_t known = JexFindObject(wanted, gSpace->connection, destination); known >= 0) {
    *handle = static_cast<uint32_t>(known);
    return 0;
  }
  // A temporary object, used just to build the message. Naming the destination as its owner is
  // what marks the message as a request there.
  Object request;
  request.type = static_cast<uint8_t>(type);
  request.owner = static_cast<uint32_t>(destination);
  request.lifetime = static_cast<uint8_t>(lifetime);
  request.b = b;
  request.scope = scope;
  std::memcpy(request.name, wanted, 16);
  request.current = RtBuffer(std::max<uint32_t>(gTypes[type].dataSize, 1));
  if (!request.current) return kJexNoMemory;
  if (data) std::memcpy(request.current.data, data, gTypes[type].dataSize);
  // The creator picks the handle from its own range, so 0 is a mere filler. The caller gets
  // kJexNoObject and can find the object by name once its copy has arrived.
  const std::vector<uint8_t> message = ObjectMessage(0, request);
  SendTo(System::Object, kCopyFlags, static_cast<uint32_t>(destination), message.data(),
         static_cast<uint32_t>(message.size()));
  *handle = kJexNoObject;
  return 0;
}
