/*
 * Defines the plain records of players, rooms and games, and the messages that carry them or a
 * result code. Each message type passes its own class, a number and its name to MessageOf,
 * directly or through LobbyCodeMsg, which adds one code where 0 means success. A list is spread
 * over messages with one entry each, with a separate end message that has no fields. Records are
 * held by value, so a message keeps its own copy of what it was built from.
 */
#pragma once

// The results of lobby requests, lobby lists, chat and hosting, from the lobby client to the lobby adapter and on to
// the online screens. They travel only inside the program and have no stream form.

#include <ostream>

#include "vorn/core/ZuStr.h"
#include "vorn/core/msg/Message.h"
#include "vorn/online/jex/Jex.h"

/// One player of a game world, as the lobby's game player list reports it.
struct NetPlayerInfo {
  // Starts at 0, while LobbyPlayerEntry starts at -1, so a test for an unfilled account id does
  // not carry over from one to the other.
  int accountId = 0;
  ZuStr screenName;
  ZuStr stats;
  int connection = 0;
};
// Needed by GamePlayerListResultMsg, whose inline Print streams the whole record.
std::ostream& operator<<(std::ostream& out, const NetPlayerInfo& info);

/// The text form of a connection record, keys masked.
void PrintConnectInfo(std::ostream& out, const ConnectionInfo& info);

// One entry of a player list. Unlike NetPlayerInfo it has no connection number.
struct LobbyPlayerEntry {
  int accountId = -1;
  ZuStr screenName;
  ZuStr stats;
};

// The answer about a single player. It holds no account id, so whoever handles it must already
// know which player was asked for.
struct LobbyPlayerDetails {
  ZuStr screenName;
  int status = 0;
  ZuStr stats;
};

struct ChatroomInfo {
  // The initial -1 marks a record that no room has filled yet.
  int roomId = -1;
  ZuStr name;
  int memberCount = 0;
  // The most members the room takes; the text form shows it after the slash, behind the member
  // count.
  int sizeLimit = 0;
};

struct LobbyGameEntry {
  int worldId = -1;
  // For a game listed by another console this is the packed text that DecodeGameName splits into
  // level, arena and settings.
  ZuStr name;
  // DecodeGameName compares this with the player limit in the name to tell a full game from an
  // open one.
  int playerCount = 0;
  // DecodeGameName does not read this; the status it sets comes from the name and the player count
  // alone.
  int joinable = 0;
};

/// What the lobby's game-info answer says of one game world.
struct LobbyGameRecord {
  // All nine numbers of the record start at -1, so a field that was not filled can be told from a
  // real 0.
  int numbers[5] = {-1, -1, -1, -1, -1};
  ZuStr gameName;
  ZuStr gameStats;
  // Together with `numbers` this makes nine values, as many as LobbyClient::UpdateGameWorld takes.
  int moreNumbers[4] = {-1, -1, -1, -1};
};

/// A result with one number, printed as it stands.
template <class Self, int Id, MessageName ClassName>
struct LobbyCodeMsg : MessageOf<Self, Id, ClassName> {
  // Self, the number and the name belong to one message type: when a declaration is copied for a
  // new message, all three have to change, and the number must not be in use already.
  LobbyCodeMsg() = default;
  explicit LobbyCodeMsg(int code) : code(code) {}
  void Print(std::ostream& out) const override { out << code; }
  // Holds only for results where 0 is success; LSConnectResultMsg counts the other way and so does
  // not build on this template.
  bool Succeeded() const { return code == 0; }

  int code = 0;
};

// Success is 1 here, not 0 as in the code messages, and there is no Succeeded(), so callers have
// to compare `result` themselves.
struct LSConnectResultMsg : MessageOf<LSConnectResultMsg, 650, "LSConnectResultMsg"> {
  LSConnectResultMsg() = default;
  LSConnectResultMsg(int result, int detail) : result(result), detail(detail) {}
  // Prints the detail alone, so the words "failure reason" appear for a successful connection too;
  // `result` is what decides.
  void Print(std::ostream& out) const override { out << "failure reason: " << detail; }

  int result = 0;  ///< 1 connected
  int detail = 0;  ///< 1 the server did not answer its probe, 2 the lobby connection failed
};

struct LSDisconnectResultMsg : MessageOf<LSDisconnectResultMsg, 651, "LSDisconnectResultMsg"> {};
// The inherited constructor is enough here, since the code is the only field. Messages with
// further fields declare their own constructors instead.
struct LSSessionBeginResultMsg : LobbyCodeMsg<LSSessionBeginResultMsg, 652, "LSSessionBeginResultMsg"> {
  using LobbyCodeMsg::LobbyCodeMsg;
};
struct LSSessionEndResultMsg : LobbyCodeMsg<LSSessionEndResultMsg, 653, "LSSessionEndResultMsg"> {
  using LobbyCodeMsg::LobbyCodeMsg;
};
struct LSCreateAccountResultMsg : LobbyCodeMsg<LSCreateAccountResultMsg, 654, "LSCreateAccountResultMsg"> {
  // Declaring the constructor below would otherwise remove the implicit default one.
  LSCreateAccountResultMsg() = default;
  // The one-number constructor is not inherited, so a code has to come with its text. Print is
  // inherited and shows the code without the text.
  LSCreateAccountResultMsg(int code, const ZuStr& text) : LobbyCodeMsg(code), text(text) {}

  ZuStr text;
};
struct LSLoginToAccountResultMsg : LobbyCodeMsg<LSLoginToAccountResultMsg, 655, "LSLoginToAccountResultMsg"> {
  using LobbyCodeMsg::LobbyCodeMsg;
};
/// 0 logged in; the lobby adapter gives the other codes.
struct LSCreateUserResultMsg : LobbyCodeMsg<LSCreateUserResultMsg, 656, "LSCreateUserResultMsg"> {
  using LobbyCodeMsg::LobbyCodeMsg;
};
struct LSLoginToUserResultMsg : LobbyCodeMsg<LSLoginToUserResultMsg, 657, "LSLoginToUserResultMsg"> {
  using LobbyCodeMsg::LobbyCodeMsg;
};
struct LSDeleteUserResultMsg : LobbyCodeMsg<LSDeleteUserResultMsg, 658, "LSDeleteUserResultMsg"> {
  using LobbyCodeMsg::LobbyCodeMsg;
};
struct LSCreateScreenNameResultMsg : LobbyCodeMsg<LSCreateScreenNameResultMsg, 659, "LSCreateScreenNameResultMsg"> {
  LSCreateScreenNameResultMsg() = default;
  // The two texts have the same type, so swapping them still compiles; their order has to be kept
  // by the caller.
  LSCreateScreenNameResultMsg(int code, int number, const ZuStr& first, const ZuStr& second)
      : LobbyCodeMsg(code), number(number), first(first), second(second) {}

  int number = 0;
  ZuStr first, second;
};
struct LSLoginToScreenNameResultMsg : LobbyCodeMsg<LSLoginToScreenNameResultMsg, 660, "LSLoginToScreenNameResultMsg"> {
  LSLoginToScreenNameResultMsg() = default;
  // Three texts stand in a row between two numbers, and the compiler catches no mix-up among them.
  // The text form shows only the code.
  LSLoginToScreenNameResultMsg(int code, int number, const ZuStr& first, const ZuStr& second, const ZuStr& third,
                               int last)
      : LobbyCodeMsg(code), number(number), first(first), second(second), third(third), last(last) {}

  int number = 0;
  ZuStr first, second, third;
  int last = 0;
};
// Has a code but is not built on LobbyCodeMsg, so it offers neither Succeeded() nor a Print of its
// own.
struct LSScreenNameUpdateResultMsg : MessageOf<LSScreenNameUpdateResultMsg, 661, "LSScreenNameUpdateResultMsg"> {
  LSScreenNameUpdateResultMsg() = default;
  explicit LSScreenNameUpdateResultMsg(int code) : code(code) {}

  int code = 0;
};

struct LobbyLocationListResultMsg : MessageOf<LobbyLocationListResultMsg, 662, "LobbyLocationListResultMsg"> {
  LobbyLocationListResultMsg() = default;
  LobbyLocationListResultMsg(int id, const ZuStr& name) : id(id), name(name) {}
  // Location 4 named North prints as 4:North.
  void Print(std::ostream& out) const override { out << id << ':' << name; }

  int id = -1;
  ZuStr name;
};
struct LobbyLocationListEndMsg : MessageOf<LobbyLocationListEndMsg, 663, "LobbyLocationListEndMsg"> {};
struct LobbyPickLocationResultMsg : LobbyCodeMsg<LobbyPickLocationResultMsg, 664, "LobbyPickLocationResultMsg"> {
  using LobbyCodeMsg::LobbyCodeMsg;
};
// Carries one announcement text; LobbyAnnouncementListEndMsg is the counterpart without a text.
struct LobbyAnnouncementListResultMsg
    : MessageOf<LobbyAnnouncementListResultMsg, 665, "LobbyAnnouncementListResultMsg"> {
  LobbyAnnouncementListResultMsg() = default;
  explicit LobbyAnnouncementListResultMsg(const ZuStr& text) : text(text) {}
  void Print(std::ostream& out) const override { out << text; }

  ZuStr text;
};
struct LobbyAnnouncementListEndMsg : MessageOf<LobbyAnnouncementListEndMsg, 666, "LobbyAnnouncementListEndMsg"> {};

struct LSAnonymousLoginResultMsg : MessageOf<LSAnonymousLoginResultMsg, 667, "LSAnonymousLoginResultMsg"> {
  LSAnonymousLoginResultMsg() = default;
  LSAnonymousLoginResultMsg(int result, int world, const ConnectionInfo& info)
      : result(result), world(world), info(info) {}
  // Two different world numbers are shown: the message's own `world` and the one inside the
  // connection record.
  void Print(std::ostream& out) const override { out << result << " lobrin:" << world << " lobby:" << info.WorldId; }

  int result = 0;
  int world = 0;
  // A full copy of the record, so the message does not depend on the object it was built from.
  ConnectionInfo info;
};
struct LSJoinChatroomResultMsg : MessageOf<LSJoinChatroomResultMsg, 668, "LSJoinChatroomResultMsg"> {
  LSJoinChatroomResultMsg() = default;
  LSJoinChatroomResultMsg(int result, int roomId, const ConnectionInfo& info)
      : result(result), roomId(roomId), info(info) {}
  void Print(std::ostream& out) const override { out << result << " w" << roomId; }

  int result = 0;
  // Starts at 0, while the room id of LSCreateChatroomResultMsg starts at -1; neither default says
  // that a room was joined or made.
  int roomId = 0;
  ConnectionInfo info;
};
/// 0 made, 1 the name is taken, 2 refused by the adapter, 3 any other failure.
struct LSCreateChatroomResultMsg : MessageOf<LSCreateChatroomResultMsg, 669, "LSCreateChatroomResultMsg"> {
  LSCreateChatroomResultMsg() = default;
  // Takes a room id for failures too, so test the code before using the id.
  LSCreateChatroomResultMsg(int code, int roomId) : code(code), roomId(roomId) {}
  void Print(std::ostream& out) const override { out << code << " id:" << roomId; }
  bool Succeeded() const { return code == 0; }

  int code = 0;
  int roomId = -1;
};
struct LSChangedChatroomResultMsg : LobbyCodeMsg<LSChangedChatroomResultMsg, 670, "LSChangedChatroomResultMsg"> {
  using LobbyCodeMsg::LobbyCodeMsg;
};
struct LSCreateGameResultMsg : LobbyCodeMsg<LSCreateGameResultMsg, 671, "LSCreateGameResultMsg"> {
  LSCreateGameResultMsg() = default;
  // The world id is stored but not printed, as Print comes from LobbyCodeMsg;
  // LSServerCreateGameResultMsg does print its own.
  LSCreateGameResultMsg(int result, int worldId) : LobbyCodeMsg(result), worldId(worldId) {}

  int worldId = -1;
};
/// 0 joined, 1 failed or timed out, 2 the game is full.
struct LSJoinGameResultMsg : MessageOf<LSJoinGameResultMsg, 672, "LSJoinGameResultMsg"> {
  LSJoinGameResultMsg() = default;
  // The defaults let a failure be built from its code alone: LSJoinGameResultMsg(2) reports a full
  // game with type 0 and an empty-initialised record. Only a code of 0 makes the other two fields
  // worth reading.
  explicit LSJoinGameResultMsg(int code, int gameType = 0, const ConnectionInfo& info = {})
      : code(code), gameType(gameType), info(info) {}
  void Print(std::ostream& out) const override;
  bool Succeeded() const { return code == 0; }

  int code = 0;
  int gameType = 0;
  ConnectionInfo info;
};
struct HostGameResultMsg : LobbyCodeMsg<HostGameResultMsg, 673, "HostGameResultMsg"> {
  using LobbyCodeMsg::LobbyCodeMsg;
};
// Has no result code, only the record, so it cannot itself report a failure.
struct LSGetGameAddressResultMsg : MessageOf<LSGetGameAddressResultMsg, 674, "LSGetGameAddressResultMsg"> {
  LSGetGameAddressResultMsg() = default;
  explicit LSGetGameAddressResultMsg(const ConnectionInfo& info) : info(info) {}

  ConnectionInfo info;
};
struct LSChatMessage2Msg : MessageOf<LSChatMessage2Msg, 676, "LSChatMessage2Msg"> {
  LSChatMessage2Msg() = default;
  // The text comes first and the sender second; both are ZuStr, so a swapped call compiles and
  // shows the name as the line.
  LSChatMessage2Msg(const ZuStr& text, const ZuStr& sender) : text(text), sender(sender) {}

  ZuStr text;
  ZuStr sender;
};
struct LobbyPlayerListResultMsg : MessageOf<LobbyPlayerListResultMsg, 678, "LobbyPlayerListResultMsg"> {
  LobbyPlayerListResultMsg() = default;
  explicit LobbyPlayerListResultMsg(const LobbyPlayerEntry& entry) : entry(entry) {}
  void Print(std::ostream& out) const override;

  LobbyPlayerEntry entry;
};
struct LobbyPlayerListEndMsg : MessageOf<LobbyPlayerListEndMsg, 679, "LobbyPlayerListEndMsg"> {};
// Carries the details without an account id, as LobbyPlayerDetails has none.
struct LobbyPlayerInfoResultMsg : MessageOf<LobbyPlayerInfoResultMsg, 680, "LobbyPlayerInfoResultMsg"> {
  LobbyPlayerInfoResultMsg() = default;
  explicit LobbyPlayerInfoResultMsg(const LobbyPlayerDetails& details) : details(details) {}
  void Print(std::ostream& out) const override;

  LobbyPlayerDetails details;
};
struct LobbyChatroomListResultMsg : MessageOf<LobbyChatroomListResultMsg, 681, "LobbyChatroomListResultMsg"> {
  LobbyChatroomListResultMsg() = default;
  explicit LobbyChatroomListResultMsg(const ChatroomInfo& entry) : entry(entry) {}
  void Print(std::ostream& out) const override;

  ChatroomInfo entry;
};
struct LobbyChatroomListEndMsg : MessageOf<LobbyChatroomListEndMsg, 682, "LobbyChatroomListEndMsg"> {};
// Carries only the room's name, not its id, so the answer has to be matched to its request by the
// receiver.
struct LobbyChatroomInfoResultMsg : MessageOf<LobbyChatroomInfoResultMsg, 683, "LobbyChatroomInfoResultMsg"> {
  LobbyChatroomInfoResultMsg() = default;
  explicit LobbyChatroomInfoResultMsg(const ZuStr& name) : name(name) {}
  void Print(std::ostream& out) const override { out << name; }

  ZuStr name;
};
// One listed game, with its name still packed; DecodeGameName takes this entry and makes the
// descriptor that the screens use.
struct LobbyGameListResultMsg : MessageOf<LobbyGameListResultMsg, 684, "LobbyGameListResultMsg"> {
  LobbyGameListResultMsg() = default;
  explicit LobbyGameListResultMsg(const LobbyGameEntry& entry) : entry(entry) {}

  LobbyGameEntry entry;
};
struct LobbyGameListEndMsg : MessageOf<LobbyGameListEndMsg, 685, "LobbyGameListEndMsg"> {};
struct LobbyGameInfoResultMsg : MessageOf<LobbyGameInfoResultMsg, 686, "LobbyGameInfoResultMsg"> {
  LobbyGameInfoResultMsg() = default;
  // The result travels beside the record, so check it first: a record left at its defaults has -1
  // in all its numbers.
  LobbyGameInfoResultMsg(int result, const LobbyGameRecord& record) : result(result), record(record) {}

  int result = 0;
  LobbyGameRecord record;
};
struct GamePlayerListResultMsg : MessageOf<GamePlayerListResultMsg, 687, "GamePlayerListResultMsg"> {
  GamePlayerListResultMsg() = default;
  explicit GamePlayerListResultMsg(const NetPlayerInfo& info) : info(info) {}
  void Print(std::ostream& out) const override { out << info; }

  NetPlayerInfo info;
};
struct GamePlayerListEndMsg : MessageOf<GamePlayerListEndMsg, 688, "GamePlayerListEndMsg"> {};
struct LSServerSessionBeginResultMsg
    : LobbyCodeMsg<LSServerSessionBeginResultMsg, 689, "LSServerSessionBeginResultMsg"> {
  using LobbyCodeMsg::LobbyCodeMsg;
};
struct LSServerHostResultMsg : LobbyCodeMsg<LSServerHostResultMsg, 690, "LSServerHostResultMsg"> {
  using LobbyCodeMsg::LobbyCodeMsg;
};
// Holds the same two values as LSCreateGameResultMsg but has no Succeeded(), so `result` has to be
// tested directly.
struct LSServerCreateGameResultMsg : MessageOf<LSServerCreateGameResultMsg, 691, "LSServerCreateGameResultMsg"> {
  LSServerCreateGameResultMsg() = default;
  LSServerCreateGameResultMsg(int result, int worldId) : result(result), worldId(worldId) {}
  void Print(std::ostream& out) const override { out << result << " w" << worldId; }

  int result = 0;
  int worldId = -1;
};
