/*
 * Turns received bytes into handler calls. DispatchDatagram and DispatchTransport name the sender
 * and pass the bytes to Walk, which splits a run of {class, type, payload} messages, finds the
 * descriptor for a type and moves on by the count its handler returns. Fragments come in as system
 * messages, are gathered by client and sequence number, and the finished message goes to its own
 * handler. Descriptors are built from one shared list of pending fields: begin, add fields,
 * register. Both ends must register in the same order, because the type byte is a position within
 * its class.
 */
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "host/base/Bytes.h"
#include "vorn/online/jex/JexInternal.h"
#include "vorn/online/transport/RtMsg.h"

namespace jex {
namespace {

// The field list under construction, shared by the JexMsgDesc calls and RegisterSystemTypes.
// Registering copies it but does not empty it, so a second registration without JexMsgDescBegin
// describes the same fields again.
struct Pending {
  int count = 0;
  Descriptor::Field fields[kMaxFields];
};
Pending gPending;

/// Whether a datagram sender that is no member may send this system type.
bool StrangerMay(uint8_t type) {
  const Library& lib = Lib();
  for (const System allowed : {System::Ping, System::HostSearch, System::HostAnswer, System::JoinRequest,
                               System::ClientJoined, System::PeerDescription, System::Probe, System::Refusal}) {
    // The type byte is a registration number, not a System value, so the comparison goes through
    // systemTypes.
    if (lib.systemTypes[static_cast<int>(allowed)] == type) return true;
  }
  return false;
}

// Size of the described record: the furthest field end, rounded up to the largest element size,
// which counts as 4 at most. Ping has fields at 0 (4 bytes), 4 and 5 (1 byte each), so its extent
// is 6 and its size 8. Without fields the size is 0.
uint32_t DescribedSize(const Descriptor& descriptor) {
  uint32_t extent = 0, alignment = 1;
  for (int i = 0; i < descriptor.fieldCount; ++i) {
    const Descriptor::Field& field = descriptor.fields[i];
    // Offsets are stored negated, as structure minus field, hence the minus sign here.
    extent = std::max<uint32_t>(extent, static_cast<uint32_t>(-field.offset + field.size * field.count));
    alignment = std::max<uint32_t>(alignment, std::min<uint32_t>(static_cast<uint32_t>(field.size), 4));
  }
  return host::RoundUp(extent, alignment);
}

/// The lobby's and the game server's messages, which only a server connection may carry.
bool ServerClass(uint8_t messageClass) {
  return messageClass == static_cast<uint8_t>(JexClass::Lobby) || messageClass == static_cast<uint8_t>(JexClass::Tesk);
}

/// What handlers get as the world: that of the object space's connection, -1 without one.
int32_t World() {
  const ConnectionRecord* c = Connection(ObjectSpaceConnection());
  return c ? static_cast<int32_t>(c->world) : -1;
}

/// Walks a run of messages. Returns false when the run was malformed.
bool Walk(int32_t connection, uint32_t sender, bool fromDatagram, const char* address, uint16_t port,
          const uint8_t* data, uint32_t length) {
  Library& lib = Lib();
  uint32_t at = 0;
  // A message needs its two header bytes. A single byte left over ends the loop and fails the
  // final length test.
  while (at + 2 <= length) {
    const uint8_t messageClass = data[at];
    const uint8_t type = data[at + 1];
    if (messageClass >= kJexClasses || type >= lib.typeCount[messageClass]) return false;
    // Returning true drops this message and the rest of the run without calling the run malformed.
    // Walk does the same for a stranger's forbidden type and for a type without a handler.
    if (ServerClass(messageClass) && (fromDatagram || sender != kJexServer)) return true;
    if (fromDatagram && sender == kJexNoClient &&
        (messageClass != static_cast<uint8_t>(JexClass::System) || !StrangerMay(type))) {
      return true;
    }
    const Descriptor* descriptor = lib.types[messageClass][type].get();
    if (!descriptor || !descriptor->handler) return true;
    const uint32_t remaining = length - at - 2;
    // The whole described record must have arrived; more may follow it, either a variable tail or
    // further messages.
    if (descriptor->size > remaining || remaining > kDispatchBuffer) return false;
    // The handler gets everything left in the run, moved to the start of the dispatch buffer.
    // Zeroing the remainder keeps bytes of an earlier message from showing up behind a short one.
    std::memcpy(lib.dispatch.data, data + at + 2, remaining);
    std::memset(lib.dispatch.data + remaining, 0, kDispatchBuffer - remaining);
    lib.dispatchLength = remaining;
    // Kept so that a change of session host made by the handler can be noticed below.
    const uint32_t hostBefore = lib.sessionHost;
    const int32_t consumed = descriptor->handler(connection, World(), static_cast<int32_t>(sender), lib.dispatch.data);
    if (consumed == -1) return true;
    if (consumed < 0 || static_cast<uint32_t>(consumed) > remaining) return false;
    // Two header bytes plus what the handler consumed: a Ping at 0 returns 8, so the next message
    // starts at 10. In a run of 10 bytes that is the proper end.
    at += 2 + static_cast<uint32_t>(consumed);
    // A handler may have just made the sender a member or changed the host, so the address is
    // looked up again. Messages behind a join request in the same datagram can then run under the
    // new client index. If the lookup finds nobody, the connection stays as it was.
    if (fromDatagram && (sender == kJexNoClient || lib.sessionHost != hostBefore)) {
      int32_t found = kJexUnknownConnection;
      sender = LookUpSender(address, port, &found);
      if (sender != kJexNoClient) connection = found;
    }
  }
  return at == length;
}

// ---- Handlers of the system messages

template <void (*Body)(int32_t, uint32_t, const uint8_t*), System Type>
int32_t Handle(int32_t connection, int32_t, int32_t sender, const uint8_t* record) {
  Body(connection, static_cast<uint32_t>(sender), record);
  // Consumes exactly the registered size, padding included, so the sending side must send the
  // padded record.
  return static_cast<int32_t>(Lib().types[0][Lib().systemTypes[static_cast<int>(Type)]]->size);
}

void HandleToken(int32_t connection, uint32_t sender, const uint8_t* record) {
  ConnectionRecord* c = Connection(connection);
  // The token is accepted from a server only, and not on the peer connection.
  if (c && connection != kJexPeerConnection && sender == kJexServer) std::memcpy(c->token, record, 16);
}

// Delivers a reassembled message straight from the slot's buffer, then frees the slot even if no
// handler took it. The handler's return value is ignored, since nothing follows the message in
// that buffer.
void Complete(int32_t connection, uint32_t sender, Reassembly& slot) {
  Library& lib = Lib();
  // Fragments are collected only from clients, never from the server, so the server's classes never come whole.
  const Descriptor* descriptor = slot.messageClass < kJexClasses && !ServerClass(slot.messageClass)
                                     ? lib.types[slot.messageClass][slot.type].get()
                                     : nullptr;
  if (descriptor && descriptor->handler && slot.type < lib.typeCount[slot.messageClass] &&
      descriptor->size <= slot.total) {
    lib.dispatchLength = slot.total;
    descriptor->handler(connection, World(), static_cast<int32_t>(sender), slot.buffer.data);
  }
  slot.state = 0;
  slot.buffer = {};
  slot.marks = {};
}

// Stores one piece of a long message and delivers the message once its last missing piece is in.
// Pieces may come in any order. It returns its own byte count, because the piece behind the header
// varies in length.
int32_t HandleFragment(int32_t connection, int32_t, int32_t sender, const uint8_t* record) {
  Library& lib = Lib();
  // Read first, because Complete overwrites dispatchLength with the length of the whole message.
  const uint32_t available = lib.dispatchLength;
  const uint32_t pieceLength = host::LoadScalar<uint16_t>(record + 2);
  const uint8_t sequence = record[8];
  // A fragment that names no slot is only its header; what follows it is read as the next message.
  if (connection < 0 || connection >= kJexConnections || sender < 0 || sender >= kJexMaxClients ||
      sequence >= kFragmentSlots) {
    return static_cast<int32_t>(kFragmentHeader);
  }
  // A piece longer than the run leaves the run's end behind, which makes the run malformed.
  const uint32_t consumed = kFragmentHeader + pieceLength;
  const uint32_t count = host::LoadScalar<uint16_t>(record + 4);
  const uint32_t index = host::LoadScalar<uint16_t>(record + 6);
  const uint32_t total = host::LoadScalar<uint32_t>(record + 12);
  const uint32_t offset = host::LoadScalar<uint32_t>(record + 16);
  // These bounds keep the copy below inside the buffer. With count 3 the total may be at most 3 *
  // 488 = 1464; at offset 976 a piece may then hold up to 488 bytes. Subtracting the offset from
  // the total, after checking it, avoids an overflowing sum.
  const bool sane = consumed <= available && count > 0 && index < count &&
                    total <= count * static_cast<uint32_t>(kJexFragmentData) && offset <= total &&
                    pieceLength <= total - offset && lib.clientTables;
  // The bad piece is skipped. If it also claims more bytes than arrived, the returned count makes
  // Walk report the run as malformed.
  if (!sane) return static_cast<int32_t>(consumed);
  Reassembly& slot = lib.clientTables->fragments[sender][sequence];
  if (slot.state == 2 &&
      (slot.count != count || slot.total != total || slot.messageClass != record[0] || slot.type != record[1])) {
    slot = {};  // a stale message of the same sequence number
  }
  // State 0 is a free slot, 2 one that is collecting. Whichever piece comes first sets up the
  // slot.
  if (slot.state == 0) {
    slot.count = count;
    slot.total = total;
    slot.messageClass = record[0];
    slot.type = record[1];
    slot.firstTime = lib.netClock;
    // A total of 0 passes the checks above, so at least one byte is requested.
    slot.buffer = RtBuffer(std::max<uint32_t>(total, 1));
    slot.marks = RtBuffer(count);
    if (!slot.buffer || !slot.marks) {
      slot = {};
      return static_cast<int32_t>(consumed);
    }
    slot.state = 2;
  }
  std::memcpy(slot.buffer.data + offset, record + kFragmentHeader, pieceLength);
  // One mark per piece rather than a counter, so a repeated piece cannot complete the message
  // early.
  slot.marks.data[index] = 1;
  if (std::all_of(slot.marks.data, slot.marks.data + slot.count, [](uint8_t mark) { return mark != 0; })) {
    Complete(connection, static_cast<uint32_t>(sender), slot);
  }
  return static_cast<int32_t>(consumed);
}

struct SystemType {
  System type;
  JexHandler handler;
  std::initializer_list<Descriptor::Field> fields;
};

}  // namespace

// Registers the library's own messages through the same call the application uses. It must run
// after the library is marked started, as JexMsgDescRegister refuses before that.
void RegisterSystemTypes() {
  // Table order decides the type numbers on the wire, so moving or inserting a row renumbers the
  // rows after it. Fields are {negated offset, element size, count}: MemberInfo ends at 22 + 12 =
  // 34 and is padded to 36.
  const SystemType kTypes[] = {
      {System::Token, Handle<HandleToken, System::Token>, {{0, 1, 16}}},
      {System::Ping, Handle<HandlePing, System::Ping>, {{0, 4, 1}, {-4, 1, 1}, {-5, 1, 1}}},
      {System::Fragment,
       HandleFragment,
       {{0, 1, 1}, {-1, 1, 1}, {-2, 2, 1}, {-4, 2, 1}, {-6, 2, 1}, {-8, 1, 1}, {-12, 4, 1}, {-16, 4, 1}}},
      {System::FieldUpdate, HandleFieldUpdate, {{0, 1, 1}, {-1, 1, 1}, {-2, 2, 1}}},
      {System::Object,
       HandleObjectMessage,
       {{0, 1, 1}, {-1, 1, 1}, {-2, 1, 1}, {-3, 1, 1}, {-4, 1, 1}, {-6, 2, 1}, {-8, 2, 1}, {-10, 1, 16}}},
      {System::StreamClosed, Handle<HandleStreamClosed, System::StreamClosed>, {{0, 1, 1}}},
      {System::Clock, Handle<HandleClock, System::Clock>, {{0, 4, 1}}},
      {System::RangeRequest, Handle<HandleRangeRequest, System::RangeRequest>, {{0, 1, 1}, {-2, 2, 1}, {-4, 2, 1}}},
      {System::JoinRequest, Handle<HandleJoinRequest, System::JoinRequest>, {{0, 1, 4}, {-4, 1, 64}}},
      {System::RangeGrant, Handle<HandleRangeGrant, System::RangeGrant>, {{0, 4, 1}, {-4, 2, 1}, {-6, 2, 1}}},
      {System::ObjectDeleted, Handle<HandleObjectDeleted, System::ObjectDeleted>, {{0, 2, 1}}},
      {System::HoldRequest, Handle<HandleHoldRequest, System::HoldRequest>, {{0, 2, 1}}},
      {System::Holder, Handle<HandleHolder, System::Holder>, {{0, 1, 1}, {-2, 2, 1}}},
      {System::Release, Handle<HandleRelease, System::Release>, {{0, 2, 1}}},
      {System::StreamData,
       HandleStreamData,
       {{0, 1, 1}, {-1, 1, 1}, {-2, 1, 1}, {-3, 1, 1}, {-4, 1, 1}, {-6, 2, 1}, {-8, 2, 1}, {-10, 2, 1}}},
      {System::MemberInfo,
       Handle<HandleMemberInfo, System::MemberInfo>,
       {{0, 1, 1},
        {-1, 1, 1},
        {-4, 4, 1},
        {-8, 2, 1},
        {-10, 2, 1},
        {-12, 2, 1},
        {-14, 2, 1},
        {-16, 2, 1},
        {-22, 1, 12}}},
      {System::ClientJoined,
       Handle<HandleClientJoined, System::ClientJoined>,
       {{0, 1, 1}, {-1, 1, 1}, {-2, 1, 4}, {-8, 1, 64}}},
      {System::Leave, Handle<HandleLeave, System::Leave>, {{0, 1, 1}, {-1, 1, 1}}},
      {System::SpaceLeave, Handle<HandleSpaceLeave, System::SpaceLeave>, {{0, 1, 1}}},
      {System::HostSearch, Handle<HandleHostSearch, System::HostSearch>, {{0, 4, 1}}},
      {System::HostAnswer, Handle<HandleHostAnswer, System::HostAnswer>, {{0, 4, 1}, {-4, 1, 4}}},
      {System::Flags, Handle<HandleFlags, System::Flags>, {{0, 1, 1}}},
      {System::PeerDescription,
       Handle<HandlePeerDescription, System::PeerDescription>,
       {{0, 4, 1}, {-4, 4, 1}, {-8, 2, 1}, {-10, 2, 1}, {-12, 1, 1}, {-13, 1, 1}, {-14, 1, 1}, {-15, 1, 1}}},
      {System::Probe, Handle<HandleProbe, System::Probe>, {{0, 4, 1}, {-4, 4, 1}, {-8, 2, 1}, {-10, 2, 1}}},
      {System::Refusal, Handle<HandleRefusal, System::Refusal>, {{0, 4, 1}}},
      {System::ClientLeft,
       Handle<HandleClientLeft, System::ClientLeft>,
       {{0, 1, 1}, {-1, 1, 1}, {-4, 4, 1}, {-8, 4, 1}, {-12, 2, 1}, {-14, 2, 1}}},
  };
  // Catches a System value added without a row here.
  static_assert(std::size(kTypes) == static_cast<size_t>(System::Count));
  for (const SystemType& entry : kTypes) {
    gPending.count = 0;
    for (const Descriptor::Field& field : entry.fields) gPending.fields[gPending.count++] = field;
    JexMsgDescRegister(&Lib().systemTypes[static_cast<int>(entry.type)], static_cast<int32_t>(JexClass::System),
                       entry.handler);
  }
}

int PendingFieldCount() { return gPending.count; }
const Descriptor::Field& PendingField(int index) { return gPending.fields[index]; }

// Finds the lowest client with this address and port in either of its two entries. Unreachable
// clients are skipped, so their datagrams can count as a stranger's. The preference decides just
// which entry is compared first.
uint32_t FindSender(int32_t connection, const char* address, uint16_t port) {
  const ConnectionRecord* c = Connection(connection);
  if (!c) return kJexNoClient;
  for (uint32_t client = 0; client < kJexMaxClients; ++client) {
    const ClientRecord& record = c->clients[client];
    if (record.preferred == Preference::Unreachable) continue;
    const bool untested = record.preferred == Preference::Untested;
    const int first = untested || record.preferred == Preference::Private ? 1 : 0;
    for (const int which : {first, 1 - first}) {
      const AddressEntry& entry = record.entries[which];
      if (entry.Set() && entry.port == port && std::strncmp(entry.address, address, 16) == 0) return client;
    }
  }
  return kJexNoClient;
}

// Searches the object space's connection first, then the others in index order. The order matters
// when the same address is a client on several connections: the object space's index wins.
uint32_t LookUpSender(const char* address, uint16_t port, int32_t* connection) {
  *connection = kJexUnknownConnection;
  const int32_t space = ObjectSpaceConnection();
  if (space >= 0) {
    if (const uint32_t client = FindSender(space, address, port); client != kJexNoClient) {
      *connection = space;
      return client;
    }
  }
  for (int32_t index = 0; index < kJexConnections; ++index) {
    if (index == space) continue;
    if (const uint32_t client = FindSender(index, address, port); client != kJexNoClient) {
      *connection = index;
      return client;
    }
  }
  return kJexNoClient;
}

// Drops a client's half-collected messages and their buffers. The range check also covers
// kJexNoClient, which is 256.
void ClearFragments(uint32_t client) {
  Library& lib = Lib();
  if (!lib.clientTables || client >= kJexMaxClients) return;
  for (Reassembly& slot : lib.clientTables->fragments[client]) slot = {};
}

void DispatchDatagram(const char* address, uint16_t port, const uint8_t* data, uint32_t length) {
  Library& lib = Lib();
  // Ignores datagrams from the console's own addresses, such as a broadcast that comes back.
  for (const AddressEntry& own : lib.local) {
    if (own.port == port && std::strncmp(own.address, address, 16) == 0) return;
  }
  // Handlers are not given an address, so it is left in the library before the walk. Clearing
  // first and copying at most 15 characters keeps the text terminated.
  std::memset(lib.lastSender, 0, sizeof lib.lastSender);
  std::strncpy(lib.lastSender, address, 15);
  lib.lastSenderPort = port;
  int32_t connection = kJexUnknownConnection;
  uint32_t sender = LookUpSender(address, port, &connection);
  // A stranger is handled on the peer connection, where Walk limits it to the types StrangerMay
  // lists.
  if (sender == kJexNoClient) connection = kJexPeerConnection;
  if (sender != kJexNoClient) {
    ClientRecord& record = Connection(connection)->clients[sender];
    // Done before the walk, so even a malformed datagram counts as a sign of life from an active
    // client.
    if (record.active) RtClockRead(&record.lastHeard);
  }
  // A damaged datagram is dropped whoever sent it: it must not read as a lost connection.
  Walk(connection, sender, true, address, port, data, length);
}

// Unlike a datagram, a malformed run from the transport sets protocolError. The sender comes from
// the transport and is not looked up by address.
void DispatchTransport(int32_t connection, uint16_t sender, const uint8_t* data, uint32_t length) {
  if (!Walk(connection, sender == kRtMsgServer ? kJexServer : sender, false, "", 0, data, length)) {
    Lib().protocolError = true;
  }
}

}  // namespace jex

int32_t JexMsgDescBegin() {
  if (!jex::Lib().started) return kJexNotStarted;
  jex::gPending.count = 0;
  jex::ClearFieldAttributes();
  return 0;
}

// Appends one field to the pending list. Only the distance between the two pointers is kept, so
// any instance of the structure will do; a field at byte 12 is stored as -12.
int32_t JexMsgDescField(const void* structure, const void* field, int32_t elementSize, int32_t elementCount) {
  if (!structure || !field || elementSize <= 0 || elementCount <= 0) return kJexBadArgument;
  if (!jex::Lib().started) return kJexNotStarted;
  // Size and count are stored in 16 signed bits, hence the limit of 0x7FFF.
  if (jex::gPending.count >= jex::kMaxFields || elementSize > 0x7FFF || elementCount > 0x7FFF) return kJexBadArgument;
  const auto offset = static_cast<const uint8_t*>(structure) - static_cast<const uint8_t*>(field);
  jex::gPending.fields[jex::gPending.count++] = {static_cast<int32_t>(offset), static_cast<int16_t>(elementSize),
                                                 static_cast<int16_t>(elementCount)};
  return 0;
}

// Takes the pending fields as they stand and assigns the next number in the class. A null handler
// is accepted, but Walk stops at such a message. On failure no number is used up and the caller's
// type is left alone.
int32_t JexMsgDescRegister(uint32_t* type, int32_t messageClass, JexHandler handler) {
  if (!type || messageClass < 0 || messageClass >= kJexClasses) return kJexBadArgument;
  jex::Library& lib = jex::Lib();
  if (!lib.started) return kJexNotStarted;
  // The type travels as one byte, so a class holds at most 256 types, 0 to 255.
  if (lib.typeCount[messageClass] >= kJexMaxClients) return kJexBadArgument;
  RtUnique<jex::Descriptor> descriptor = RtMake<jex::Descriptor>();
  if (!descriptor) return kJexNoMemory;
  descriptor->fieldCount = jex::gPending.count;
  std::copy_n(jex::gPending.fields, jex::gPending.count, descriptor->fields);
  descriptor->handler = handler;
  descriptor->size = jex::DescribedSize(*descriptor);
  *type = lib.typeCount[messageClass];
  lib.types[messageClass][*type] = std::move(descriptor);
  ++lib.typeCount[messageClass];
  return 0;
}

int32_t JexMsgDescRegisterApp(uint32_t* type, JexHandler handler) {
  return JexMsgDescRegister(type, static_cast<int32_t>(JexClass::App), handler);
}

// For a message taken from a run, this is everything behind its two header bytes, including any
// messages that follow. For a reassembled one it is the full total.
int32_t JexGetDispatchLength(uint32_t* length) {
  if (!length) return kJexBadArgument;
  *length = jex::Lib().dispatchLength;
  return 0;
}
