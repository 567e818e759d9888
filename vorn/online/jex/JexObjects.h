#pragma once

// The object space of Jex: members of one connection share named objects. One member, the object master, hands each
// member a range of object handles; members create objects in their own range, and the library sends each object
// in full and then its changed fields to the other members. Members also open byte streams in their own range of
// stream slots, which carry data to one member or to all at a set rate.

#include <cstdint>

#include "vorn/online/jex/Jex.h"

inline constexpr int kJexObjectHandles = 4096;
inline constexpr uint16_t kJexNoObject = 4096;
inline constexpr int kJexObjectTypes = 16;
inline constexpr int kJexObjectFields = 64;

/// How a field's elements are compared to tell a change.
enum class JexElementKind : uint8_t {
  Int8 = 0,
  Uint8 = 1,
  Int16 = 2,
  Uint16 = 3,
  Int32 = 4,
  Uint32 = 5,
  Float = 6,
  Double = 7,
  Point = 13,  ///< three floats, compared by distance
};

/// Element kinds from this one on name an object type (kind minus this) whose fields a field stands for.
inline constexpr uint32_t kJexNestedKinds = 16;
/// The kind of a field that holds an object of `type`: the type's fields replace it, shifted by its offset.
constexpr JexElementKind JexNestedKind(uint32_t type) { return static_cast<JexElementKind>(kJexNestedKinds + type); }

/// Mode 1: any change counts; other modes: a change above the threshold.
struct JexFieldAttributes {
  JexElementKind kind = JexElementKind::Int32;
  uint32_t period = 0;  ///< ms between two updates of the field
  uint8_t compare = 1;
  double threshold = 0;
  uint8_t flags = kJexReliable;
};

using JexObjectCallback = void (*)(int32_t owner, int32_t handle);
/// `what`: a field index, -1 a full refresh, -2 a change of holder.
using JexObjectChangedCallback = void (*)(int32_t holder, int32_t handle, int32_t what);
using JexSpaceCallback = void (*)(int32_t connection, int32_t client);
using JexReadyCallback = void (*)(int32_t error);
using JexScopePredicate = int32_t (*)(int32_t member, int32_t handle);

enum class JexSpaceMode : uint32_t { Member = 0, Master = 1, MasterWhenFirst = 2 };
enum class JexLifetime : uint8_t { WithOwner = 0, Survives = 3, SurvivesToo = 4 };

/// Gives the field described last its kind, period, comparison and send flags.
int32_t JexMsgDescFieldAttributes(const JexFieldAttributes& attributes);
int32_t JexRegisterObjectType(uint32_t* type, const char* name, int32_t dataSize);
int32_t JexSetObjectTypeCallbacks(uint32_t type, JexObjectCallback created, JexObjectChangedCallback changed,
                                  JexObjectCallback deleted);
int32_t JexRegisterScope(uint32_t* scope, JexScopePredicate predicate);
int32_t JexJoinObjectSpace(int32_t connection, const char* name, uint32_t handlesWanted, uint32_t streamsWanted,
                           JexSpaceMode mode, JexReadyCallback onReady, JexSpaceCallback onEntered,
                           JexSpaceCallback onLeft);
int32_t JexLeaveObjectSpace(int32_t connection);
/// The creation mode in which nobody holds the new object; in any other the creator does.
inline constexpr uint32_t kJexCreateUnheld = 2;
int32_t JexCreateObject(uint32_t* handle, uint32_t mode, JexLifetime lifetime, uint32_t timeOffset, uint8_t scope,
                        uint32_t refreshPeriod, uint8_t b, const void* data, const char* name, uint32_t type);
int32_t JexDeleteObject(uint32_t handle);
int32_t JexHoldObject(uint32_t handle);
int32_t JexReleaseObject(uint32_t handle);
/// The handle, or -1.
int32_t JexFindObject(const char* name, int32_t connection, int32_t client);
/// The object's current data; null for an unused handle.
uint8_t* JexObjectData(uint32_t handle);
/// Empty for an unused handle.
const char* JexObjectName(uint32_t handle);
int32_t JexGetMemberState(uint32_t* state, int32_t connection, int32_t client);
int32_t JexSendObjectTo(int32_t client, uint32_t handle);
/// Tells the members which object this console, its holder, looks at.
int32_t JexSetFocusObject(uint32_t handle);
/// Asks `destination` to create the named object in its own range; the handle of it when it is known already,
/// kJexNoObject until its copy arrives.
int32_t JexRequestRemoteObject(uint32_t* handle, int32_t destination, uint32_t type, JexLifetime lifetime, uint8_t b,
                               uint8_t scope, const char* name, const void* data);

inline constexpr int kJexStreams = 2048;
inline constexpr int kJexStreamTypes = 16;
/// Data of a stream arrived: `data` is the bytes just received.
using JexStreamOpenCallback = void (*)(int32_t sender, int32_t stream, const uint8_t* data, uint32_t length);
using JexStreamCloseCallback = void (*)(int32_t sender, int32_t stream);

int32_t JexRegisterStreamType(uint32_t* type, JexStreamOpenCallback onData, JexStreamCloseCallback onClose, bool relay);
/// `receiver` -1 sends to every member; `rate` is bytes a second.
int32_t JexOpenStream(uint32_t* stream, uint32_t bufferSize, uint32_t rate, uint32_t type, bool ring, int32_t receiver,
                      bool hasBuffer, uint32_t largestChunk);
int32_t JexWriteStream(uint32_t stream, const void* data, uint32_t length);
/// The rest of the data goes first, then the closing notice.
int32_t JexCloseStream(uint32_t stream);
