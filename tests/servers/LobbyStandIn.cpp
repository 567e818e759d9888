/*
 * Runs a game lobby on one TCP listener and one UDP socket, served by a single polling thread. Run
 * cuts the received bytes into frames for HandleFrame, which passes class-1 messages to
 * HandleLobby and class-3 messages to HandleTesk; these reply through Answer, List or Push.
 * Sessions are found by key, rooms and games by id, so a console can carry its session over to
 * another connection. Run holds the state's mutex while it handles a turn, and the public calls
 * that touch the state take it from their own threads.
 */
#include "tests/servers/LobbyStandIn.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace test {
namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

constexpr int kClientLimit = 32;
constexpr auto kGameExpiry = std::chrono::seconds(120);

// Frame kinds of the stream.
enum Kind : uint8_t {
  kConnect = 0,
  kGoodbye = 1,
  kKeepAlive = 5,
  kFromClient = 3,
  kAccepted = 7,
  kFromServer = 10,
  kToServer = 11,
};

// Class-1 types, by their place in the catalogue.
enum Lobby : uint8_t {
  kGameWorldUpdate = 0,
  kGameReport = 1,
  kWorldStatus = 2,
  kSessionBegin = 3,
  kSessionEnd = 5,
  kAnonymousLogin = 25,
  kCreateChatroom = 33,
  kJoinGame = 35,
  kJoinChatroom = 37,
  kGameList = 41,
  kChatroomList = 43,
  kPlayerList = 45,
  kGamePlayerList = 47,
  kChatroomInfo = 53,
  kSendChat = 59,
  kUserAction = 73,
  kAnnouncements = 75,
  kListEntry = 78,
  kListId = 80,
  kNotice = 134,
  kWorldNumbers = 138,
  kLocations = 140,
  kPickLocation = 142,
  kTextFilter = 152,
};

// Class-3 types.
enum Tesk : uint8_t {
  kReport = 0,
  kGameServer = 1,
  kTeskSession = 3,
  kEndSession = 5,
  kAnswer = 10,
  kCreateWorld = 15,
};

constexpr uint8_t kLobbyClass = 1;
constexpr uint8_t kTeskClass = 3;
constexpr int32_t kListDone = 1;
constexpr int32_t kFailure = -966;

/// A record written field by field at fixed offsets.
struct Record {
  // Fields that no setter writes go out as zero. The setters write at the offset they are given,
  // so the size passed here must cover the last field.
  explicit Record(size_t size) : bytes(size, 0) {}
  Record& Int(size_t at, int32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
    return *this;
  }
  Record& Byte(size_t at, uint8_t value) {
    bytes[at] = value;
    return *this;
  }
  // Clears the whole field and copies at most size - 1 bytes, so a NUL always ends the text: a
  // field of 17 holds a key of 16 characters. The size must be at least 1.
  Record& Text(size_t at, size_t size, const std::string& text) {
    std::memset(bytes.data() + at, 0, size);
    std::memcpy(bytes.data() + at, text.data(), std::min(text.size(), size - 1));
    return *this;
  }
  Record& Raw(size_t at, const uint8_t* data, size_t size) {
    std::memcpy(bytes.data() + at, data, size);
    return *this;
  }
  Bytes bytes;
};

// A record too short for the value gives 0. No room or game has the id 0, so a lookup with an id
// from a short request finds nothing.
int32_t IntAt(const Bytes& record, size_t at) {
  int32_t value = 0;
  if (at + 4 <= record.size()) std::memcpy(&value, record.data() + at, 4);
  return value;
}

uint16_t ShortAt(const Bytes& record, size_t at) {
  uint16_t value = 0;
  if (at + 2 <= record.size()) std::memcpy(&value, record.data() + at, 2);
  return value;
}

// Reading stops at the first NUL, the end of the field or the end of the record, whichever comes
// first, so a field without a terminator is still read within its bounds.
std::string TextAt(const Bytes& record, size_t at, size_t size) {
  if (at >= record.size()) return {};
  size = std::min(size, record.size() - at);
  const auto* start = reinterpret_cast<const char*>(record.data() + at);
  return std::string(start, strnlen(start, size));
}

struct NetAddress {
  int32_t kind = 0;
  std::string text;
  int32_t port = 0;
};

// An address takes 24 bytes: 4 for the kind, 16 for the text and 4 for the port. A second one
// therefore starts 24 further on, as at 416 and 440 in a request to create a world.
void PutAddress(Record& record, size_t at, const NetAddress& address) {
  record.Int(at, address.kind).Text(at + 4, 16, address.text).Int(at + 20, address.port);
}

NetAddress AddressAt(const Bytes& record, size_t at) {
  return {IntAt(record, at), TextAt(record, at + 4, 16), IntAt(record, at + 20)};
}

// State owns the sessions through unique_ptr and only ever adds to them, so the plain pointers in
// connections and games stay valid while the list grows. The account is 0 until a login, which is
// how a session that merely hosts is told from a lobby player.
struct Session {
  std::string key;
  std::string access;
  int32_t account = 0;
  std::string name;
  std::string stats;
  int32_t room = 0;
  int32_t game = 0;                                        ///< joined
  int32_t hosted = 0;                                      ///< hosted, for a game-communication session
  std::string peer;                                        ///< the address the console connects from
  std::map<int32_t, std::pair<int32_t, int32_t>> filters;  ///< field: comparison code, value
};

struct Room {
  int32_t id = 0;
  std::string name;
  int32_t size = 0;
};

// The host is not among the players, so counts of a game add one for it. The values are numbered
// from 1 in filters and from 0 here.
struct Game {
  int32_t id = 0;
  std::string name;
  int32_t values[9] = {};
  NetAddress addresses[2];
  Session* host = nullptr;
  std::vector<Session*> players;
  Clock::time_point touched;
};

// The input holds bytes that do not yet make up a whole frame. An fd of -1 marks a closed
// connection, which stays in the list until Run removes it at the end of the turn.
struct Connection {
  int fd = -1;
  Bytes input;
  Session* session = nullptr;
  uint16_t client = 0;
  bool first = true;
  std::string peer;
};

}  // namespace

struct LobbyStandIn::State {
  std::mutex mutex;
  std::vector<std::unique_ptr<Session>> sessions;
  std::vector<Room> rooms{{1, "VORNNET CHATROOM #1", 16}, {2, "VORNNET CHATROOM #2", 16}};
  std::map<int32_t, Game> games;
  std::vector<std::unique_ptr<Connection>> connections;
  int32_t nextAccount = 1001;
  // Created rooms and games draw their ids from this one counter, so they never share an id, and
  // the two fixed rooms lie below its start.
  int32_t nextWorld = 5001;
  int32_t nextKey = 1;
  std::map<int, int> requests;
  std::vector<Bytes> others;
  std::vector<Bytes> answers;
  std::vector<Bytes> reports;
  bool fullHostingKeys = false;
  LobbyStandIn* owner = nullptr;

  Session* NewSession() {
    auto session = std::make_unique<Session>();
    char text[20];
    // The key is one letter and 15 digits, 16 characters in all: the first session gets
    // K000000000000001 and A000000000000001. The counter moves on only after the second text, so
    // both carry the same number.
    std::snprintf(text, sizeof text, "K%015d", nextKey);
    session->key = text;
    std::snprintf(text, sizeof text, "A%015d", nextKey++);
    session->access = text;
    sessions.push_back(std::move(session));
    return sessions.back().get();
  }

  Session* FindSession(const std::string& key) {
    for (auto& session : sessions) {
      if (!key.empty() && session->key.compare(0, 16, key) == 0) return session.get();
    }
    return nullptr;
  }

  /// A connect record to this server for a world, carrying the session's keys.
  void PutConnection(Record& record, size_t at, int32_t kind, const NetAddress& first, const NetAddress& second,
                     int32_t world, const Session* session) {
    record.Int(at, kind);
    PutAddress(record, at + 4, first);
    PutAddress(record, at + 28, second);
    record.Int(at + 52, world);
    // The two keys lie at 120 and 137 from the start of the block, which thus needs 154 bytes: at
    // offset 40 of the login answer it ends at 194 of 196. Without a session both fields keep
    // their zeros.
    if (session) record.Text(at + 120, 17, session->key).Text(at + 137, 17, session->access);
  }

  NetAddress Self() const { return {1, owner->Address(), owner->Port()}; }
  NetAddress Probe() const { return {3, owner->Address(), owner->UdpPort()}; }

  // A frame is the kind, a 16-bit length that counts the payload alone, and the payload. The
  // length is copied in the machine's byte order, as Run reads it.
  static void SendFrame(Connection& c, uint8_t kind, const Bytes& payload) {
    Bytes frame(3 + payload.size());
    frame[0] = kind;
    const auto length = static_cast<uint16_t>(payload.size());
    std::memcpy(frame.data() + 1, &length, 2);
    std::copy(payload.begin(), payload.end(), frame.begin() + 3);
    size_t sent = 0;
    while (sent < frame.size()) {
      // One send may take only part of the frame, hence the loop. MSG_NOSIGNAL turns a closed peer
      // into an error return instead of a signal that would end the process; the rest of the frame
      // is then dropped and Run closes the socket when its recv fails.
      const ssize_t n = send(c.fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  // The first 21 bytes of the request are echoed over the record, with the byte at 20 set to 0.
  // Callers must therefore put their own fields at 21 or later, and the record must have at least
  // 21 bytes.
  static void Answer(Connection& c, uint8_t messageClass, uint8_t type, const Bytes& request, Record record) {
    std::memcpy(record.bytes.data(), request.data(), std::min<size_t>(21, request.size()));
    record.bytes[20] = 0;
    Bytes payload{messageClass, type};
    payload.insert(payload.end(), record.bytes.begin(), record.bytes.end());
    SendFrame(c, kFromServer, payload);
  }

  // Sends a message that answers no request of the receiver, so no request head is copied into it.
  void Push(Connection& c, uint8_t type, const Record& record) {
    Bytes payload{kLobbyClass, type};
    payload.insert(payload.end(), record.bytes.begin(), record.bytes.end());
    SendFrame(c, kFromServer, payload);
  }

  // A game must pass every filter of the session. Comparison 2 demands an equal value and 0 a
  // smaller one; other codes and fields outside 1 to 9 reject nothing. Field 2 with code 0 and
  // value 5 keeps games whose values[1] is below 5.
  bool Passes(const Session& session, const Game& game) const {
    for (const auto& [field, test] : session.filters) {
      if (field < 1 || field > 9) continue;
      const int32_t value = game.values[field - 1];
      if (test.first == 2 && value != test.second) return false;
      if (test.first == 0 && value >= test.second) return false;
    }
    return true;
  }

  /// Sends one record an element, or a single empty one with status 1.
  template <class Element, class Fill>
  void List(Connection& c, uint8_t type, const Bytes& request, size_t size, size_t endAt, size_t idAt,
            const std::vector<Element>& elements, uint32_t page, uint32_t pageSize, Fill fill) {
    size_t first = 0, count = elements.size();
    if (pageSize > 0) {
      // Pages count from 1, and page 0 is taken as the first. With 13 elements and pages of 10,
      // page 2 starts at 10 and holds 3; page 3 starts beyond the end and gets the empty record. A
      // page size of 0 sends the whole list.
      first = static_cast<size_t>(std::max<uint32_t>(page, 1) - 1) * pageSize;
      count = first < elements.size() ? std::min<size_t>(pageSize, elements.size() - first) : 0;
    }
    if (count == 0) {
      Record record(size);
      record.Int(24, kListDone).Int(idAt, 0).Byte(endAt, 1);
      Answer(c, kLobbyClass, type, request, record);
      return;
    }
    for (size_t i = 0; i < count; ++i) {
      Record record(size);
      fill(record, elements[first + i]);
      // The flag on the last record of the page tells the receiver that no more follow, so exactly
      // one record of an answer carries it.
      record.Byte(endAt, i + 1 == count ? 1 : 0);
      Answer(c, kLobbyClass, type, request, record);
    }
  }

  std::vector<Session*> InRoom(int32_t room) {
    std::vector<Session*> found;
    for (auto& session : sessions) {
      // Testing the account leaves out sessions that never logged in, whose room is 0 as well.
      if (session->room == room && session->account) found.push_back(session.get());
    }
    return found;
  }

  void HandleLobby(Connection& c, uint8_t type, const Bytes& r);
  void HandleTesk(Connection& c, uint8_t type, const Bytes& r);
  void HandleFrame(Connection& c, uint8_t kind, const Bytes& payload);
  void Expire();
};

void LobbyStandIn::State::HandleLobby(Connection& c, uint8_t type, const Bytes& r) {
  // Counted before the session is looked up, so requests that fail or get no answer are included.
  ++requests[type];
  // The key in the request decides, and the connection's own session is only the fallback. A
  // request can thus act for a session that began on another connection.
  Session* session = FindSession(TextAt(r, 21, 17));
  if (!session) session = c.session;
  if (type == kSessionBegin) {
    session = NewSession();
    session->peer = c.peer;
    c.session = session;
    Answer(c, kLobbyClass, 4, r, Record(48).Text(28, 17, session->key));
    return;
  }
  if (!session) {
    // Nothing is known of this console: the answer says so, at the size its request expects.
    static const std::map<uint8_t, std::pair<uint8_t, size_t>> kAnswers = {
        {kSessionEnd, {6, 28}},     {kAnonymousLogin, {26, 196}}, {kCreateChatroom, {34, 32}},
        {kJoinGame, {36, 188}},     {kJoinChatroom, {38, 184}},   {kChatroomInfo, {54, 100}},
        {kListEntry, {79, 28}},     {kListId, {81, 28}},          {kWorldNumbers, {139, 28}},
        {kPickLocation, {143, 28}}, {kGameList, {42, 112}},       {kChatroomList, {44, 104}},
        {kPlayerList, {46, 332}},   {kGamePlayerList, {48, 328}},
    };
    // Types outside the table get no answer at all without a session.
    if (const auto found = kAnswers.find(type); found != kAnswers.end()) {
      Record record(found->second.second);
      record.Int(24, kFailure);
      if (type == kGameList || type == kChatroomList || type == kPlayerList || type == kGamePlayerList) {
        // The list records keep their end flag 4 bytes before their end: 112 - 4 is 108, the
        // offset that List is given for games. Without it the receiver could not tell that this
        // failure ends the list.
        record.Byte(found->second.second - 4, 1);
      }
      Answer(c, kLobbyClass, found->second.first, r, record);
    }
    return;
  }
  switch (type) {
    case kSessionEnd:
      Answer(c, kLobbyClass, 6, r, Record(28));
      break;
    case kLocations:
      Answer(c, kLobbyClass, 141, r, Record(100).Int(24, 1).Text(28, 64, "Loopback").Int(92, 0).Byte(96, 1));
      break;
    case kPickLocation:
      Answer(c, kLobbyClass, 143, r, Record(28));
      break;
    case kTextFilter:
      // A text that begins "(unanswered)" gets no answer, as a request lost on its way.
      if (TextAt(r, 44, 64).starts_with("(unanswered)")) break;
      Answer(c, kLobbyClass, 153, r, Record(92).Text(21, 64, TextAt(r, 44, 64)).Int(88, 0));
      break;
    case kAnonymousLogin: {
      // A repeated login keeps the account it has and only renews the name and stats, and it puts
      // the player back into the first room.
      if (!session->account) session->account = nextAccount++;
      session->name = TextAt(r, 38, 32);
      session->stats = TextAt(r, 70, 256);
      session->room = rooms.front().id;
      Record record(196);
      record.Int(28, session->account).Int(32, 0).Int(36, session->room);
      PutConnection(record, 40, 1, Self(), Probe(), session->room, session);
      Answer(c, kLobbyClass, 26, r, record);
      break;
    }
    case kChatroomInfo: {
      const int32_t id = IntAt(r, 40);
      const auto room = std::find_if(rooms.begin(), rooms.end(), [&](const Room& each) { return each.id == id; });
      Record record(100);
      if (room == rooms.end()) {
        record.Int(24, kFailure);
      } else {
        record.Text(28, 64, room->name).Int(92, static_cast<int32_t>(InRoom(id).size())).Int(96, room->size);
      }
      Answer(c, kLobbyClass, 54, r, record);
      break;
    }
    case kNotice:
      Answer(c, kLobbyClass, 135, r, Record(77).Text(21, 56, "Welcome to the loopback lobby."));
      break;
    case kAnnouncements:
      Answer(c, kLobbyClass, 77, r,
             Record(1036).Int(28, 1).Text(32, 1000, "Consoles on this machine play each other here.").Byte(1032, 1));
      break;
    case kCreateChatroom: {
      // A requested size of 0 or less, or one missing from a short request, becomes 1.
      const Room room{nextWorld++, TextAt(r, 48, 64), std::max(IntAt(r, 44), 1)};
      rooms.push_back(room);
      Answer(c, kLobbyClass, 34, r, Record(32).Int(28, room.id));
      break;
    }
    case kJoinChatroom: {
      const int32_t id = IntAt(r, 40);
      const bool known = std::any_of(rooms.begin(), rooms.end(), [&](const Room& room) { return room.id == id; });
      Record record(184);
      if (known) {
        // Moving to another room is just this assignment, since InRoom finds the members by
        // searching the sessions. An unknown room leaves the player where it was.
        session->room = id;
        PutConnection(record, 28, 1, Self(), Probe(), id, session);
      } else {
        record.Int(24, kFailure);
      }
      Answer(c, kLobbyClass, 38, r, record);
      break;
    }
    case kChatroomList:
      List(c, 44, r, 104, 100, 28, rooms, ShortAt(r, 38), ShortAt(r, 40), [&](Record& record, const Room& room) {
        record.Int(28, room.id).Text(32, 64, room.name).Int(96, static_cast<int32_t>(InRoom(room.id).size()));
      });
      break;
    case kPlayerList: {
      const std::vector<Session*> players = InRoom(IntAt(r, 40));
      List(c, 46, r, 332, 328, 32, players, 0, 0, [](Record& record, Session* player) {
        record.Int(32, player->account).Text(36, 32, player->name).Text(68, 256, player->stats);
      });
      break;
    }
    case kGameList: {
      std::vector<const Game*> listed;
      for (const auto& [id, game] : games) {
        if (Passes(*session, game)) listed.push_back(&game);
      }
      List(c, 42, r, 112, 108, 28, listed, ShortAt(r, 44), ShortAt(r, 46), [](Record& record, const Game* game) {
        // The added one is the host. With a limit of 4, three joined players make the game full,
        // while a limit of 0 counts as 1 and makes it full at once.
        const bool full = static_cast<int32_t>(game->players.size()) + 1 >= std::max(game->values[1], 1);
        // A status other than 0 outranks fullness: it gives 3, otherwise a full game gives 1 and
        // an open one 0.
        record.Int(28, game->id).Text(32, 64, game->name).Int(96, game->values[8] ? 3 : full ? 1 : 0);
        record.Int(104, static_cast<int32_t>(game->players.size()) + 1);
      });
      break;
    }
    case kGamePlayerList: {
      std::vector<Session*> players;
      if (const auto found = games.find(IntAt(r, 40)); found != games.end()) {
        // The host comes first in the list. A game without one, such as those from AddListedGame,
        // lists only those who joined.
        if (found->second.host) players.push_back(found->second.host);
        players.insert(players.end(), found->second.players.begin(), found->second.players.end());
      }
      List(c, 48, r, 328, 324, 28, players, 0, 0, [](Record& record, Session* player) {
        record.Int(28, player->account).Text(32, 32, player->name).Text(64, 256, player->stats);
      });
      break;
    }
    case kSendChat: {
      Record record(128);
      record.Raw(0, r.data(), 21).Byte(20, 0);
      record.Int(24, session->account)
          .Text(28, 32, session->name)
          .Int(60, IntAt(r, 40))
          .Text(64, 64, TextAt(r, 48, 64));
      // Goes to each connection whose logged-in session is in the same room. The sender's own
      // connection is not left out, so it receives its text back in this way.
      for (auto& other : connections) {
        if (other->session && other->session->room == session->room && other->session->account) {
          Push(*other, 60, record);
        }
      }
      break;
    }
    case kJoinGame: {
      Record record(188);
      const auto found = games.find(IntAt(r, 40));
      if (found == games.end()) {
        record.Int(24, kFailure);
      } else {
        Game& game = found->second;
        // Joining twice must not enter the player twice, or the game would count as full too
        // early.
        if (std::find(game.players.begin(), game.players.end(), session) == game.players.end()) {
          game.players.push_back(session);
        }
        session->game = game.id;
        // The answer carries the two addresses that the host gave when it created the world, so
        // the player is directed to the host. No session is passed, which leaves the key fields
        // empty.
        PutConnection(record, 32, 2, game.addresses[0], game.addresses[1], game.id, nullptr);
      }
      Answer(c, kLobbyClass, 36, r, record);
      break;
    }
    case kListEntry:
      // One filter is kept for each field, so a later entry for the same field replaces the
      // earlier one. It stays in force for the session's game lists until a kListId message
      // removes it.
      session->filters[IntAt(r, 40)] = {IntAt(r, 44), IntAt(r, 48)};
      Answer(c, kLobbyClass, 79, r, Record(28));
      break;
    case kListId:
      session->filters.erase(IntAt(r, 40));
      Answer(c, kLobbyClass, 81, r, Record(28));
      break;
    case kWorldNumbers:
      Answer(c, kLobbyClass, 139, r, Record(28));
      break;
    case kGameWorldUpdate:
      if (const auto found = games.find(IntAt(r, 20)); found != games.end()) {
        found->second.name = TextAt(r, 28, 64);
        // The update's numbers are the creation's from its third on, with the first two swapped, and the status
        // last: {kind, player limit, song, difficulty, skill, 0, lobby world, closed, status}.
        int32_t* values = found->second.values;
        values[2] = IntAt(r, 348);
        values[1] = IntAt(r, 352);
        // The numbers from 356 to 376 go to values[3] to values[8]; for i = 7 the offset is 348 +
        // 28 = 376, the status. values[0] keeps what the creation set.
        for (int i = 2; i < 8; ++i) values[i + 1] = IntAt(r, 348 + 4 * static_cast<size_t>(i));
        found->second.touched = Clock::now();
      }
      break;
    case kWorldStatus:
      // Sessions may still hold this id, but ids are not reused, so their later lookups find
      // nothing.
      games.erase(IntAt(r, 20));
      break;
    case kUserAction:
      // Action 2 takes the player out of the joined game. The session's game is reset even when
      // the game itself has already gone.
      if (IntAt(r, 20) == 2 && session->game) {
        if (const auto found = games.find(session->game); found != games.end()) {
          auto& players = found->second.players;
          players.erase(std::remove(players.begin(), players.end(), session), players.end());
        }
        session->game = 0;
      }
      break;
    default:
      break;
  }
}

void LobbyStandIn::State::HandleTesk(Connection& c, uint8_t type, const Bytes& r) {
  Session* session = c.session;
  switch (type) {
    case kTeskSession: {
      session = NewSession();
      session->peer = c.peer;
      c.session = session;
      Record record(180);
      // This first answer points to the UDP address, while the one to kGameServer below points to
      // the TCP address and world 1. Both carry the session's keys, with which HandleFrame finds
      // the session again on a new connection.
      PutConnection(record, 24, 1, Probe(), {}, 0, session);
      if (fullHostingKeys) {
        const std::string key = session->key + "H";
        // Raw fills all 17 bytes of the key field, where Text would keep the last one for the NUL
        // and drop the added letter.
        record.Raw(24 + 120, reinterpret_cast<const uint8_t*>(key.data()), 17);
      }
      Answer(c, kTeskClass, 4, r, record);
      break;
    }
    case kGameServer: {
      Record record(180);
      PutConnection(record, 24, 1, Self(), {}, 1, session);
      Answer(c, kTeskClass, 2, r, record);
      break;
    }
    case kCreateWorld: {
      Game game;
      game.id = nextWorld++;
      game.name = TextAt(r, 21, 64);
      // The nine values end at 376 + 36 = 412, ahead of the first address at 416.
      for (int i = 0; i < 9; ++i) game.values[i] = IntAt(r, 376 + 4 * static_cast<size_t>(i));
      game.addresses[0] = AddressAt(r, 416);
      game.addresses[1] = AddressAt(r, 440);
      // The hosting session and the player's lobby session are separate, so they are matched by
      // the address they connect from. The test for an account passes over sessions that never
      // logged in.
      for (auto& each : sessions) {
        // The lobby player who hosts is the one connecting from the same console.
        if (each->account && session && each->peer == session->peer) game.host = each.get();
      }
      game.touched = Clock::now();
      if (session) session->hosted = game.id;
      games[game.id] = game;
      Answer(c, kTeskClass, 16, r, Record(28).Int(24, game.id));
      break;
    }
    case kEndSession:
      // Ending the session also removes its game from the lists, without waiting for the expiry.
      if (session && session->hosted) games.erase(session->hosted);
      if (session) session->hosted = 0;
      Answer(c, kTeskClass, 6, r, Record(22));
      break;
    case kAnswer:
      answers.push_back(r);
      break;
    case kReport:
      reports.push_back(r);
      if (session && session->hosted) {
        // A report from the host counts as a sign of life and puts off the expiry of its game.
        if (const auto found = games.find(session->hosted); found != games.end()) found->second.touched = Clock::now();
      }
      break;
    default:
      break;
  }
}

void LobbyStandIn::State::HandleFrame(Connection& c, uint8_t kind, const Bytes& payload) {
  if (c.first) {
    c.first = false;
    // The 3 bytes of the frame header are added back, so this is the size of the whole frame as it
    // was sent.
    owner->mFirstFrame = static_cast<int>(payload.size() + 3);
  }
  switch (kind) {
    case kConnect: {
      if (payload.size() >= 107) {
        // A key that matches no session leaves the connection as it was.
        if (Session* known = FindSession(TextAt(payload, 73, 17))) c.session = known;
      }
      uint16_t client = 0;
      // Picks the lowest number that no other open connection holds: with 0 and 2 taken it gives
      // 1. If all 32 are taken it ends at 32.
      while (client < kClientLimit && std::any_of(connections.begin(), connections.end(), [&](const auto& other) {
               return other.get() != &c && other->client == client && other->fd >= 0;
             })) {
        ++client;
      }
      c.client = client;
      Bytes accept(23, 0);
      accept[0] = 1;
      accept[1] = 6;
      std::memcpy(accept.data() + 3, &client, 2);
      const uint16_t value = 1;
      std::memcpy(accept.data() + 5, &value, 2);
      // At most 15 characters are copied, the longest dotted IPv4 address, so the last of the 23
      // bytes stays 0 and ends the text.
      std::memcpy(accept.data() + 7, c.peer.data(), std::min<size_t>(c.peer.size(), 15));
      SendFrame(c, kAccepted, accept);
      break;
    }
    case kKeepAlive:
      ++owner->mKeepAlives;
      SendFrame(c, kKeepAlive, {0xA5});
      break;
    case kToServer:
      if (payload.size() >= 2) {
        // The first two bytes are the class and the type. The handlers' offsets count from the
        // byte after them, while messages of other classes are kept whole, with both bytes.
        const Bytes record(payload.begin() + 2, payload.end());
        if (payload[0] == kLobbyClass) HandleLobby(c, payload[1], record);
        if (payload[0] == kTeskClass) HandleTesk(c, payload[1], record);
        if (payload[0] != kLobbyClass && payload[0] != kTeskClass) others.push_back(payload);
      }
      break;
    default:
      break;
  }
}

void LobbyStandIn::State::Expire() {
  const auto now = Clock::now();
  for (auto it = games.begin(); it != games.end();) {
    // Erasing returns the next game's iterator, so the loop must not step on by itself in that
    // case.
    it = now - it->second.touched > kGameExpiry ? games.erase(it) : std::next(it);
  }
}

// Each step that fails returns early and leaves the thread unstarted; the destructor copes with
// that by testing whether it is joinable. The thread starts last, once the sockets, ports and pipe
// it uses are in place.
LobbyStandIn::LobbyStandIn(uint16_t port, uint16_t udpPort, const std::string& address)
    : mAddress(address), mState(std::make_unique<State>()) {
  mState->owner = this;
  sockaddr_in where{};
  where.sin_family = AF_INET;
  inet_pton(AF_INET, address.c_str(), &where.sin_addr);
  socklen_t length = sizeof where;
  mListener = socket(AF_INET, SOCK_STREAM, 0);
  const int yes = 1;
  setsockopt(mListener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  where.sin_port = htons(port);
  if (bind(mListener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 || listen(mListener, 16) != 0) return;
  // With port 0 the system picks a free port at bind, and this call reads back which one it was.
  getsockname(mListener, reinterpret_cast<sockaddr*>(&where), &length);
  mPort = ntohs(where.sin_port);
  mUdp = socket(AF_INET, SOCK_DGRAM, 0);
  where.sin_port = htons(udpPort);
  if (bind(mUdp, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) return;
  getsockname(mUdp, reinterpret_cast<sockaddr*>(&where), &length);
  mUdpPort = ntohs(where.sin_port);
  if (pipe(mWake) != 0) return;
  mReady = true;
  mThread = std::thread([this] { Run(); });
}

// One byte in the pipe wakes the poll and makes Run return. The join must come before the closing,
// since the thread still uses these descriptors until then.
LobbyStandIn::~LobbyStandIn() {
  if (mThread.joinable()) {
    const char stop = 1;
    [[maybe_unused]] const ssize_t written = write(mWake[1], &stop, 1);
    mThread.join();
  }
  for (auto& connection : mState->connections) {
    if (connection->fd >= 0) close(connection->fd);
  }
  for (const int fd : {mListener, mUdp, mWake[0], mWake[1]}) {
    if (fd >= 0) close(fd);
  }
}

int LobbyStandIn::Requests(int type) const {
  std::lock_guard lock(mState->mutex);
  const auto found = mState->requests.find(type);
  return found == mState->requests.end() ? 0 : found->second;
}

std::vector<std::vector<uint8_t>> LobbyStandIn::TakeOtherMessages() {
  std::lock_guard lock(mState->mutex);
  // Hands over what has gathered and leaves an empty list, so each message is returned once.
  return std::exchange(mState->others, {});
}

std::vector<std::vector<uint8_t>> LobbyStandIn::TakeAnswers() {
  std::lock_guard lock(mState->mutex);
  return std::exchange(mState->answers, {});
}

std::vector<std::vector<uint8_t>> LobbyStandIn::TakeReports() {
  std::lock_guard lock(mState->mutex);
  return std::exchange(mState->reports, {});
}

void LobbyStandIn::SetFullHostingKeys(bool full) {
  std::lock_guard lock(mState->mutex);
  mState->fullHostingKeys = full;
}

// The game has no host and joins the lists as an open one with a limit of 4. Nothing reports for
// it, so it expires after 120 seconds unless a kGameWorldUpdate message renews it.
int LobbyStandIn::AddListedGame(const std::string& name) {
  constexpr int kMaxPlayersValue = 1;
  std::lock_guard lock(mState->mutex);
  Game game;
  game.id = mState->nextWorld++;
  game.name = name;
  game.values[kMaxPlayersValue] = 4;
  game.touched = Clock::now();
  mState->games[game.id] = game;
  return game.id;
}

// Sends from the caller's thread. Holding the mutex keeps these bytes from landing in the middle
// of a frame that Run is sending on the same socket.
void LobbyStandIn::PushToAll(const std::vector<uint8_t>& payload, int source) {
  std::lock_guard lock(mState->mutex);
  Bytes framed;
  if (source >= 0) {
    const auto index = static_cast<uint16_t>(source);
    // The source goes ahead of the payload, low byte first: 258 becomes 2, 1. A negative source
    // adds nothing and changes the frame kind to kFromServer.
    framed = {static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8)};
  }
  framed.insert(framed.end(), payload.begin(), payload.end());
  for (auto& connection : mState->connections) {
    if (connection->fd >= 0) State::SendFrame(*connection, source >= 0 ? kFromClient : kFromServer, framed);
  }
}

void LobbyStandIn::Run() {
  State& state = *mState;
  for (;;) {
    std::vector<pollfd> fds = {{mWake[0], POLLIN, 0}, {mListener, POLLIN, 0}, {mUdp, POLLIN, 0}};
    // The list is read here without the lock, which works because only this thread adds or removes
    // connections. Their entries start at index 3, after the pipe and the two sockets.
    for (auto& connection : state.connections) fds.push_back({connection->fd, POLLIN, 0});
    // The timeout of 500 ms lets games expire even when nothing arrives.
    if (poll(fds.data(), fds.size(), 500) < 0) continue;
    if (fds[0].revents) return;
    std::lock_guard lock(state.mutex);
    state.Expire();
    if (fds[1].revents & POLLIN) {
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const int fd = accept(mListener, reinterpret_cast<sockaddr*>(&from), &length);
      if (fd >= 0) {
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        connection->peer = text;
        state.connections.push_back(std::move(connection));
        ++mConnections;
      }
    }
    if (fds[2].revents & POLLIN) {
      uint8_t datagram[600];
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const ssize_t n = recvfrom(mUdp, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&from), &length);
      // The reply tells the sender the address and port its datagram came from, 4 and 2 bytes
      // copied in network byte order.
      if (n == 4 && datagram[2] == 0xE4 && !mSilent) {
        uint8_t answer[6];
        std::memcpy(answer, &from.sin_addr.s_addr, 4);
        std::memcpy(answer + 4, &from.sin_port, 2);
        sendto(mUdp, answer, 6, 0, reinterpret_cast<sockaddr*>(&from), length);
      }
    }
    // A connection accepted in this turn stands at the end of the list and has no entry yet, so it
    // is first read in the next turn. Nothing may be removed inside this loop, or i - 3 would
    // point to the wrong connection.
    for (size_t i = 3; i < fds.size(); ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Connection& c = *state.connections[i - 3];
      uint8_t buffer[8192];
      const ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        close(c.fd);
        c.fd = -1;
        continue;
      }
      // While silent, the bytes are still read and thrown away, so a peer that closes is noticed
      // all the same.
      if (mSilent) continue;
      c.input.insert(c.input.end(), buffer, buffer + n);
      // A single recv may bring part of a frame or several at once. Whole frames are taken off the
      // front, and the remainder waits for more bytes.
      while (c.input.size() >= 3 && c.fd >= 0) {
        uint16_t length = 0;
        std::memcpy(&length, c.input.data() + 1, 2);
        const bool sealed = c.input[0] & 0x80;
        // The top bit of the kind marks a sealed frame, which has 4 more header bytes unless it is
        // empty. A length of 5 thus needs 8 bytes in all, or 12 when sealed.
        const size_t header = sealed && length ? 7 : 3;
        if (c.input.size() < header + length) break;
        const uint8_t kind = c.input[0] & 0x7F;
        const Bytes payload(c.input.begin() + static_cast<long>(header),
                            c.input.begin() + static_cast<long>(header + length));
        c.input.erase(c.input.begin(), c.input.begin() + static_cast<long>(header + length));
        if (kind == kGoodbye) {
          close(c.fd);
          c.fd = -1;
          break;
        }
        // Sealed frames are taken off the input to keep the stream in step, but their content is
        // not handled. A sealed goodbye still closes the connection, as that test comes first.
        if (!sealed) state.HandleFrame(c, kind, payload);
      }
    }
    std::erase_if(state.connections, [](const auto& connection) { return connection->fd < 0; });
  }
}

}  // namespace test
