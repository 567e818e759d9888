#pragma once

// What the main processor can ask of kelonet, the network library module. It serves no remote procedure call: the
// client lays 32-byte requests in a ring in I/O processor memory, wakes the module with SIF command 1, and gets a
// 32-byte reply, and any output, in its own memory by DMA. Words are little-endian; texts and data blocks that a
// request names are I/O processor addresses. A member is named by a group and a function code, and called by the
// handler word that the member table gives for them.

#include <cstddef>
#include <cstdint>

namespace kelonet {

/// Four characters as a word, the first in the top byte: 'netw' is 0x6E657477.
constexpr uint32_t Code(const char (&text)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8 | static_cast<uint8_t>(text[3]);
}

// ---- The wake-up command and the request ring

inline constexpr uint32_t kWakeCommand = 1;
/// Option words of the wake-up command. An odd word is an EE address plus 1, which receives kVersionText; any other
/// attaches the queue header at that I/O processor address, unless one is attached.
inline constexpr uint32_t kWakeOnly = 0xFFFF'FFFF;
inline constexpr uint32_t kDetach = 0;
inline constexpr char kVersionText[16] = {'R', 'P', 'C', ' ', 'I', 'O', 'P', ' ',
                                          'V', 'e', 'r', ' ', '1', '.', '0', ' '};

/// Byte offsets of the words of the queue header that the module reads. It clears the first kQueueHeaderSize
/// bytes when the client detaches.
enum QueueHeader : uint32_t {
  kSequenceModulus = 0x04,
  kFirstSlot = 0x14,  ///< I/O processor address of request slot 0
  kSlotsEnd = 0x18,   ///< just past the last slot
  kStagingArea = 0x20,
  kReplyRing = 0x28,  ///< an EE address
  kDmaIds = 0x38,
};
inline constexpr size_t kQueueHeaderSize = 64;
inline constexpr size_t kSlotSize = 32;

/// The words of a request record.
enum RequestWord : size_t {
  kArg2 = 0,
  kArg3 = 1,
  kOutputAddress = 2,  ///< an EE address
  kOutputCapacity = 3,
  kArg0 = 4,  ///< as a rule the instance that the group's 'crea' gave
  kArg1 = 5,
  kHandler = 6,
  kSequence = 7,
};
/// The handler word of the member table call.
inline constexpr uint32_t kTableCall = 1;

/// The words of a reply record; the others are 0.
enum ReplyWord : size_t {
  kReplyOutputAddress = 2,
  kReplyOutputLength = 3,
  kReplyArg0 = 4,
  kReplyResult = 5,
  kReplySequence = 7,
};

/// A member table entry: four words.
enum MemberWord : size_t { kMemberIndex = 0, kMemberGroup = 1, kMemberFunction = 2, kMemberHandler = 3 };
inline constexpr size_t kMemberSize = 16;
/// The table grows by this many entries when it is full.
inline constexpr size_t kMemberTableStep = 32;

/// A push block: a 16-byte header, the payload padded to 16 bytes, and a 16-byte trailer. Word 0 of each holds the
/// EE address of the other, word 2 the tag and word 3 the payload's length.
inline constexpr size_t kPushHeaderSize = 16;

// ---- Groups and functions

inline constexpr uint32_t kCreate = Code("crea");
inline constexpr uint32_t kDestroy = Code("dest");
inline constexpr uint32_t kStatus = Code("stat");
inline constexpr uint32_t kSend = Code("send");
inline constexpr uint32_t kReceive = Code("recv");
inline constexpr uint32_t kConnect = Code("conn");

inline constexpr uint32_t kNetwork = Code("netw");
inline constexpr uint32_t kNetworkStartup = Code("star");
inline constexpr uint32_t kNetworkShutdown = Code("shut");
inline constexpr uint32_t kNetworkList = Code("list");
/// 'stat' selectors of 'netw'.
inline constexpr uint32_t kOnline = Code("onln");
inline constexpr uint32_t kConnection = Code("conn");
inline constexpr uint32_t kHostAddress = Code("host");
/// One entry of 'list': a number, the device's and the interface's user names, and the text for 'star'.
inline constexpr size_t kListEntrySize = 256;
enum ListEntry : size_t { kListNumber = 0, kListDevice = 4, kListInterface = 66, kListText = 128 };
inline constexpr size_t kListNameSize = 62;
/// 'host' results below real addresses.
enum HostAddressResult : uint32_t { kHostUnknown = 0, kHostNotFound = 1, kHostUnnamed = 2 };
/// 'conn' states, as codes: '+' connected, '~' on the way, '-' failed.
inline constexpr uint32_t kStateOnline = Code("+onl");
inline constexpr uint32_t kStateWaiting = Code("~???");
inline constexpr uint32_t kStateNoDevice = Code("-dev");
inline constexpr uint32_t kStateBadInterface = Code("-dif");
inline constexpr uint32_t kStateBadConfiguration = Code("-cfg");
inline constexpr uint32_t kStateNoState = Code("-ini");
inline constexpr uint32_t kStateNoDialTone = Code("-ton");
inline constexpr uint32_t kStateBusy = Code("-bsy");
inline constexpr uint32_t kStateNoConnection = Code("-con");
inline constexpr uint32_t kStateFailed = Code("-???");
inline constexpr uint32_t kStateNoName = Code("-dns");
inline constexpr uint32_t kStateNoLink = Code("~lnk");
inline constexpr uint32_t kStateDhcp = Code("~dhp");
inline constexpr uint32_t kStatePpp = Code("~ppp");
inline constexpr uint32_t kStateEthernet = Code("~eth");
inline constexpr uint32_t kStateDialing = Code("~dil");
inline constexpr uint32_t kStateLcp = Code("~lcp");
inline constexpr uint32_t kStateAuthenticating = Code("~ath");
inline constexpr uint32_t kStateIpcp = Code("~ipp");
inline constexpr uint32_t kStateModem = Code("~mdm");
/// An interface that is neither Ethernet nor dial-up has no state to tell.
inline constexpr uint32_t kStateOtherKind = 0;

inline constexpr uint32_t kHttp = Code("http");
inline constexpr uint32_t kHttpGet = Code("get ");
inline constexpr uint32_t kHttpInfo = Code("info");
inline constexpr uint32_t kHttpData = Code("data");
/// 'get ' modes.
enum HttpMode : int32_t { kHttpHead = 1, kHttpKeepHeader = 2, kHttpDrain = 4 };
/// 'info' selectors.
inline constexpr uint32_t kHttpDone = Code("done");
inline constexpr uint32_t kHttpHasData = Code("data");
inline constexpr uint32_t kHttpMode = Code("mode");
inline constexpr uint32_t kHttpHeaderLength = Code("head");
inline constexpr uint32_t kHttpBodyLength = Code("body");
inline constexpr uint32_t kHttpDate = Code("date");
inline constexpr uint32_t kHttpCode = Code("code");
inline constexpr size_t kHttpBufferSize = 4096;

/// A session's 'send' answers 0 when the message went, its length when it waits for the connection that is up, -1
/// when it waits for a reconnection (only the newest waits), and -2 while an earlier message still waits on a live
/// connection: that one is never pushed out, so the client offers the new one again later.
inline constexpr uint32_t kSession = Code("sess");
inline constexpr uint32_t kSessionDisconnect = Code("disc");
/// Lobby messages begin with a 12-byte header of three big-endian words: kind, value and total length.
inline constexpr size_t kMessageHeaderSize = 12;
inline constexpr uint32_t kMaxMessageSize = 32768;
inline constexpr uint32_t kMarkerKind = 0xFFFF'FFFF;
inline constexpr uint32_t kConnectedValue = 0xFFFF'FFFF;
inline constexpr uint32_t kDisconnectedValue = 0xFEFE'FEFE;
inline constexpr uint32_t kPingKind = Code("~png");
/// What 'stat' copies of a session, from offset 0: server and local address (16 bytes each), then words.
enum SessionStatus : size_t {
  kSessionServer = 0,
  kSessionLocal = 16,
  kSessionState = 32,
  kSessionConnectTime = 36,
  kSessionServerTime = 40,
  kSessionPingTick = 44,
  kSessionPendingLength = 48,
  kSessionPendingBlock = 52,
  kSessionParsed = 56,
  kSessionFill = 60,
  kSessionLastLength = 64,
  kSessionBufferSize = 68,
  kSessionBuffer = 76,
};
/// What a session's record holds before the part that 'stat' copies: the socket and the lock.
inline constexpr size_t kSessionRecordHead = 16;
inline constexpr size_t kMinSessionBuffer = 256;
enum SessionState : uint32_t { kSessionIdle = 0, kSessionConnecting = 1, kSessionConnected = 2, kSessionLost = 3 };

inline constexpr uint32_t kGameLink = Code("gmlk");
/// A game packet record: 16-bit record size, kind, payload length, payload.
inline constexpr size_t kGamePacketHeader = 4;
enum GamePacketKind : uint8_t { kKeepAlive = 0, kEcho = 1, kDisconnect = 3, kTimingFlag = 0x40 };
inline constexpr size_t kGameLinkStatusSize = 324;

inline constexpr uint32_t kGameUtil = Code("gmut");
inline constexpr uint32_t kGameUtilReset = Code("rset");
inline constexpr uint32_t kGameUtilComplete = Code("comp");
inline constexpr uint32_t kGameUtilTable = Code("tabl");
inline constexpr uint32_t kGameUtilAdvert = Code("advt");
inline constexpr uint32_t kGameUtilWithdraw = Code("with");
inline constexpr uint32_t kGameUtilLocate = Code("loca");
inline constexpr uint32_t kGameUtilQuery = Code("quer");
/// 'stat' selectors of 'gmut'.
inline constexpr uint32_t kRoleHost = Code("host");
inline constexpr uint32_t kRoleJoin = Code("join");
inline constexpr uint32_t kHostIp = Code("hoip");
inline constexpr uint32_t kPeerIp = Code("peip");
/// 'conn' roles.
enum Role : int32_t { kFindByName = -1, kListen = 0, kJoin = 1 };

inline constexpr uint32_t kPing = Code("ping");
inline constexpr uint32_t kPingRequest = Code("requ");
inline constexpr uint32_t kPingResponse = Code("resp");
inline constexpr size_t kPingReplyHeader = 12;

}  // namespace kelonet
