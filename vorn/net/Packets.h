/*
 * Defines the messages of a network game as value classes, each joining a header to a payload.
 * Construction settles routing, recipient and delivery mode, either through a shared base or in
 * the class's own default constructor, and the payload constructors build on that. Save and Load
 * then carry the payload as bytes and must agree on its order. Joining and game-control packets go
 * to the net manager or the game controller, while packets about play, such as scores and bumps,
 * go to the world.
 */
#pragma once

// The packets that the consoles of a network game exchange. Each body begins with a 2-byte routing header; a player
// travels as its id and is looked up when it is first used.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "vorn/core/Attachment.h"
#include "vorn/core/ZuStr.h"
#include "vorn/core/msg/Gem.h"
#include "vorn/core/msg/Message.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/players/Player.h"
#include "vorn/net/lobby/GameDelivery.h"
#include "vorn/net/lobby/LobbyMsgs.h"
#include "vorn/profile/avatar/VornAppearance.h"
#include "vorn/remix/RemixInfo.h"

// A forward declaration is enough because only SetPhrasePacket uses the class here, and the
// members of it that handle the reference are defined out of line.
class Phrase;
// Holds what a packet is routed by. The fields are public and stay changeable after construction:
// TracksUpdatePacket and PlayerUpdatePacket first take their default header and then pick another
// mode.
class Packet : public Message {
 public:
  enum class Routing { ToHost = 0, ToOne = 1, ToOthers = 2, ToAll = 3 };
  // The recipient is checked on arrival against the one that belongs to the packet's class, so a
  // class may change its recipient only if all consoles of a game change together.
  enum class Recipient { NetManager = 0, GameController = 1, World = 2 };

  Packet() = default;
  Packet(Routing routing, Recipient recipient, GameDelivery mode)
      : routing(routing), recipient(recipient), mode(mode) {}

  void SetFrom(int client) { from = client; }
  int GetFrom() const { return from; }
  void SetTo(int client) { to = client; }
  int GetTo() const { return to; }

  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  Routing routing = Routing::ToOthers;
  Recipient recipient = Recipient::NetManager;
  // The mode is not sent. A default-made packet that is then loaded therefore shows the mode of
  // its constructor, which may differ from the one its sender chose.
  GameDelivery mode = GameDelivery::ReliableOrdered;
  int from = -1;
  // Stays -1 until SetTo is called. ToOne routing names no console by itself, so such a packet
  // needs its target set before it goes out.
  int to = -1;
};

/// A player named by its id; -1 is none and -2 the null player.
class PlayerRef {
 public:
  PlayerRef() = default;
  // Explicit, so that a raw pointer does not become a reference unnoticed; the packets below spell
  // out the conversion.
  explicit PlayerRef(Player* player);
  /// The player is looked up when it is first asked for.
  static PlayerRef ById(int id) {
    // Goes through SetId and not through the Player constructor, so that no player has to exist
    // yet when an id is read from a packet.
    PlayerRef ref;
    ref.SetId(id);
    return ref;
  }

  /// Null for none and for an id that no player of the game holds yet; a null is looked up again at the next call.
  Player* Get() const;
  int Id() const { return mId; }
  // The cached pointer must go with the old id. If player 3 were cached and the id became 5, Get
  // would otherwise keep returning player 3.
  void SetId(int id) { mId = id, mPlayer = nullptr; }

 private:
  // Mutable because the const Get keeps the player it finds. It is a plain pointer that does not
  // own the player, so a reference that has been resolved must not be used after that player is
  // destroyed.
  mutable Player* mPlayer = nullptr;
  int mId = -1;
};

// The bases that fix where a joining or game-control packet goes and who handles it there. Their packets travel
// reliably and in order.
struct ToHostPacket : Packet {
  // Since the base's default constructor sets the header, a class built on it gets the right one
  // whether its payload constructor delegates to its own default constructor or only initialises
  // fields.
  ToHostPacket() : Packet(Routing::ToHost, Recipient::NetManager, GameDelivery::ReliableOrdered) {}
};
struct ToSingleNetManagerPacket : Packet {
  ToSingleNetManagerPacket() : Packet(Routing::ToOne, Recipient::NetManager, GameDelivery::ReliableOrdered) {}
};
struct ToAllOtherNetManagersPacket : Packet {
  ToAllOtherNetManagersPacket() : Packet(Routing::ToOthers, Recipient::NetManager, GameDelivery::ReliableOrdered) {}
};
struct ToAllNetManagersPacket : Packet {
  ToAllNetManagersPacket() : Packet(Routing::ToAll, Recipient::NetManager, GameDelivery::ReliableOrdered) {}
};
struct ToAllGameControllersPacket : Packet {
  ToAllGameControllersPacket() : Packet(Routing::ToAll, Recipient::GameController, GameDelivery::ReliableOrdered) {}
};

// Ties a class to its message id and its name. The classes below use up the ids 600 to 635, each
// once and not in the order of the file, so a new packet needs a number outside that range.
template <class Self, int Id, MessageName ClassName, class Base = Packet>
using PacketOf = MessageOf<Self, Id, ClassName, Base>;

struct PSJoinRequestPacket : PacketOf<PSJoinRequestPacket, 600, "PSJoinRequestPacket", ToHostPacket> {
  PSJoinRequestPacket() = default;
  // Also names client 0 as the sender in place of the usual -1. That is assigned in the body
  // because the field belongs to Packet and cannot appear in this class's initialiser list.
  PSJoinRequestPacket(const VornAppearance& appearance, int value) : PSJoinRequestPacket() {
    this->appearance = appearance, this->value = value, from = 0;
  }
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  VornAppearance appearance;
  int value = 0;
};

struct SPJoinAcceptPacket : PacketOf<SPJoinAcceptPacket, 601, "SPJoinAcceptPacket", ToSingleNetManagerPacket> {
  SPJoinAcceptPacket() = default;
  // The player list starts empty and the target is still -1. The caller adds the players one at a
  // time with AddPlayerInfo, which keeps their order and does not look for duplicates.
  SPJoinAcceptPacket(int plid, const GameParams& params, const ZuStr& clr, const VornAppearance& appearance)
      : plid(plid), params(params), clr(clr), appearance(appearance) {}
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  int plid = 0;
  GameParams params;
  ZuStr clr;
  VornAppearance appearance;
  std::vector<PlayerInfo> players;

  void AddPlayerInfo(const PlayerInfo& info) { players.push_back(info); }
};

struct SPJoinDenyPacket : PacketOf<SPJoinDenyPacket, 602, "SPJoinDenyPacket", ToSingleNetManagerPacket> {
  SPJoinDenyPacket() = default;
  explicit SPJoinDenyPacket(int reason) : reason(reason) {}
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  int reason = 0;
};

// Routed ToAll where the status packets use ToOthers, so the console that sends it is among those
// that handle the new player.
struct SCPlayerJoinedPacket : PacketOf<SCPlayerJoinedPacket, 603, "SCPlayerJoinedPacket", ToAllNetManagersPacket> {
  SCPlayerJoinedPacket() = default;
  explicit SCPlayerJoinedPacket(const PlayerInfo& info) : SCPlayerJoinedPacket() { this->info = info; }
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  PlayerInfo info;
};

struct CSClientStatusPacket : PacketOf<CSClientStatusPacket, 604, "CSClientStatusPacket", ToAllOtherNetManagersPacket> {
  CSClientStatusPacket() = default;
  // The parameter hides the field of the same name. Without this-> the assignment would only copy
  // the parameter onto itself, and the packet would carry 0.
  explicit CSClientStatusPacket(int status) : CSClientStatusPacket() { this->status = status; }
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  int status = 0;
};

struct SCAllClientsStatusPacket
    : PacketOf<SCAllClientsStatusPacket, 605, "SCAllClientsStatusPacket", ToAllOtherNetManagersPacket> {
  struct Entry {
    int id = 0;  ///< the client index
    int status = 0;
  };

  SCAllClientsStatusPacket() = default;
  // Entries are kept in call order without a check for repeats: adding client 2 twice sends two
  // entries for it.
  void Add(int id, int status) { clients.push_back({id, status}); }
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  std::vector<Entry> clients;
};

struct SCAllPlayersInfoPacket
    : PacketOf<SCAllPlayersInfoPacket, 606, "SCAllPlayersInfoPacket", ToAllOtherNetManagersPacket> {
  SCAllPlayersInfoPacket() = default;
  explicit SCAllPlayersInfoPacket(int value) : value(value) {}
  // Both arguments are ints, so a swapped slot and track would compile without a word; the slot is
  // the pair's first value.
  void Add(int slot, int track) { players.emplace_back(slot, track); }
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  int value = 0;                             ///< the game's seed
  std::vector<std::pair<int, int>> players;  ///< slot and track
};

/// Announces the remix that the host streams next in `SCRemixStreamPacket` pieces.
struct SCRemixSharingBeginPacket
    : PacketOf<SCRemixSharingBeginPacket, 607, "SCRemixSharingBeginPacket", ToAllOtherNetManagersPacket> {
  SCRemixSharingBeginPacket() = default;
  SCRemixSharingBeginPacket(const ZuStr& title, const ZuStr& sender, int size, bool shareOnly, const RemixInfo& remix)
      : SCRemixSharingBeginPacket() {
    this->title = title, this->sender = sender, this->size = size, this->shareOnly = shareOnly, this->remix = remix;
  }
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  ZuStr title;
  ZuStr sender;
  int size = 0;
  bool shareOnly = false;
  RemixInfo remix;
};

/// A guest's receipt for one stored remix piece.
struct CSReceivedRemixPacket : PacketOf<CSReceivedRemixPacket, 608, "CSReceivedRemixPacket", ToHostPacket> {
  CSReceivedRemixPacket() = default;
  explicit CSReceivedRemixPacket(bool flag) : CSReceivedRemixPacket() { this->flag = flag; }
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  bool flag = false;
};

/// The parameters of the next game, to the host and from it.
template <class Self, int Id, MessageName ClassName, class Base>
struct ParamsPacket : PacketOf<Self, Id, ClassName, Base> {
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  // Both load-level packets share this payload and its Save and Load, so a change to the stored
  // form of the parameters affects the request to the host and the host's order alike.
  GameParams params;
};

// Differs from SCLoadLevelPacket in id and header: this one goes to the host's net manager, the
// other to the game controllers of all consoles.
struct BSLoadLevelPacket : ParamsPacket<BSLoadLevelPacket, 609, "BSLoadLevelPacket", ToHostPacket> {
  BSLoadLevelPacket() = default;
  // Sets the sender to client 0, as PSJoinRequestPacket does; SCLoadLevelPacket leaves it at -1.
  explicit BSLoadLevelPacket(const GameParams& params) : BSLoadLevelPacket() { this->params = params, from = 0; }
};

struct SCLoadLevelPacket : ParamsPacket<SCLoadLevelPacket, 610, "SCLoadLevelPacket", ToAllGameControllersPacket> {
  SCLoadLevelPacket() = default;
  explicit SCLoadLevelPacket(const GameParams& params) { this->params = params; }
};

// Has no payload of its own. Its class id and header are the whole message, so there is no Save or
// Load to keep in step.
struct CSInitiatePlayPacket : PacketOf<CSInitiatePlayPacket, 611, "CSInitiatePlayPacket", ToHostPacket> {
  CSInitiatePlayPacket() = default;
};

struct SCStartPlayingPacket : PacketOf<SCStartPlayingPacket, 612, "SCStartPlayingPacket", ToAllGameControllersPacket> {
  SCStartPlayingPacket() = default;
  explicit SCStartPlayingPacket(int startTime) : SCStartPlayingPacket() { this->startTime = startTime; }
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  int startTime = 0;  ///< on the network game's clock
};

struct SCGameOverPacket : PacketOf<SCGameOverPacket, 613, "SCGameOverPacket", ToAllGameControllersPacket> {
  SCGameOverPacket() = default;
  explicit SCGameOverPacket(bool result) : SCGameOverPacket() { this->result = result; }
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  bool result = false;
};

struct SCGameAbortedPacket : PacketOf<SCGameAbortedPacket, 614, "SCGameAbortedPacket", ToAllOtherNetManagersPacket> {
  SCGameAbortedPacket() = default;
};

struct SCBootPacket : PacketOf<SCBootPacket, 632, "SCBootPacket", ToAllOtherNetManagersPacket> {
  SCBootPacket() = default;
  explicit SCBootPacket(int player) : player(player) {}
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  int player = 0;  ///< the booted player's lobby value
};

struct HeartbeatPacket : PacketOf<HeartbeatPacket, 626, "HeartbeatPacket", ToAllOtherNetManagersPacket> {
  HeartbeatPacket() = default;
  explicit HeartbeatPacket(int value) : HeartbeatPacket() { this->value = value; }
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  // A heartbeat made without an argument carries 3, not 0; the other constructor overwrites it.
  int value = 3;
};

/// A line of the launch room's chat.
struct LaunchpadChatPacket : PacketOf<LaunchpadChatPacket, 628, "LaunchpadChatPacket", ToAllOtherNetManagersPacket> {
  LaunchpadChatPacket() = default;
  // The speaker travels as a written name and a number, whereas GameChatPacket sends a PlayerRef
  // that the receiver has to resolve.
  LaunchpadChatPacket(const ZuStr& name, int value, const ZuStr& text) : LaunchpadChatPacket() {
    this->name = name, this->value = value, this->text = text;
  }
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  ZuStr name;
  int value = 0;
  ZuStr text;
};

/// One piece of the remix file being shared.
struct SCRemixStreamPacket : PacketOf<SCRemixStreamPacket, 633, "SCRemixStreamPacket", ToAllOtherNetManagersPacket> {
  // The sender has to cut the file to this size itself: 600 bytes make pieces of 256, 256 and 88.
  // A piece carries no offset, so the file can be joined again only because its base sends
  // reliably and in order.
  static constexpr int kMaxPiece = 256;

  SCRemixStreamPacket() = default;
  /// Copies at most `kMaxPiece` bytes.
  SCRemixStreamPacket(const void* data, int size);
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  /// A size outside 0 to `kMaxPiece`, or more bytes than remain, fails the stream.
  void Load(IBStream& in) override;

  // Only this many bytes at the front of the array belong to the piece. A default-made packet has
  // size 0 and a zeroed array.
  int size = 0;
  std::array<uint8_t, kMaxPiece> data{};
};

/// The client index of the console whose player the host removed.
struct ClientDroppedPacket : PacketOf<ClientDroppedPacket, 635, "ClientDroppedPacket", ToAllOtherNetManagersPacket> {
  ClientDroppedPacket() = default;
  explicit ClientDroppedPacket(int player) : ClientDroppedPacket() { this->player = player; }
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  int player = 0;
};

// A play packet's creator gives it the header its class is sent with, not the plain one: the network game refuses a
// received packet whose recipient is not its class's, so that a peer cannot hand a packet to the wrong handler.
struct UpdateScorePacket : PacketOf<UpdateScorePacket, 619, "UpdateScorePacket"> {
  // Super passes the header on to Packet. Reliable without order suits a difference: 100 and then
  // 50 add up the same in either order, while a lost one would leave the consoles with different
  // sums.
  UpdateScorePacket() : Super(Routing::ToOthers, Recipient::World, GameDelivery::Reliable) {}
  UpdateScorePacket(int pid, int delta) : UpdateScorePacket() { this->pid = pid, this->delta = delta; }
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  // A bare number and not a PlayerRef, so the packet neither resolves nor caches a player.
  int pid = 0;
  int delta = 0;
};

struct TracksUpdatePacket : PacketOf<TracksUpdatePacket, 620, "TracksUpdatePacket"> {
  struct Entry {
    int playerId = 0;
    int track = -1;
    int order = 0;
    // Fourteen bits hold 0 to 16383, so larger tags wrap: 16390 arrives as 6. Compare a received
    // tag only with one cut down in the same way.
    int tag = 0;  ///< the low 14 bits travel
  };

  TracksUpdatePacket() : Super(Routing::ToAll, Recipient::World, GameDelivery::ReliableOrdered) {}
  TracksUpdatePacket(bool flag, bool bump) : TracksUpdatePacket() {
    // The flag is not stored; it only replaces the mode that the default constructor has just set.
    // An update sent as Unreliable may be lost or overtaken, so it should be one that a later
    // update makes good.
    mode = flag ? GameDelivery::Unreliable : GameDelivery::ReliableOrdered, this->bump = bump;
  }
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  /// Fails the stream on a count that the bytes cannot hold.
  void Load(IBStream& in) override;

  std::vector<Entry> entries;
  bool bump = false;
};

struct BumpPacket : PacketOf<BumpPacket, 621, "BumpPacket"> {
  BumpPacket() : Super(Routing::ToHost, Recipient::World, GameDelivery::ReliableOrdered) {}
  // The tag comes before the track in the arguments, but the fields stand the other way round: the
  // tag goes to v and the track to tr. Both are ints, so a mix-up would not be caught.
  BumpPacket(Player* player, int tag, int track) : BumpPacket() {
    this->player = PlayerRef(player), tr = track, v = tag;
  }
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  PlayerRef player;
  int tr = 0;
  int v = 0;
};

/// The gems that a console's players placed in one time window.
struct AddGemPacket : PacketOf<AddGemPacket, 615, "AddGemPacket"> {
  // Unreliable, so a lost packet takes all the gems in it along and is not sent again by the
  // transport.
  AddGemPacket() : Super(Routing::ToOthers, Recipient::World, GameDelivery::Unreliable) {}
  void Add(const Gem& gem) { gems.push_back(gem); }
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  /// A count beyond the data fails the stream.
  void Load(IBStream& in) override;

  // Add appends without a limit or a check for repeats, and the gems keep the order in which they
  // were added.
  std::vector<Gem> gems;
};

/// A whole phrase for a bar. The packet holds a reference to it; a damaged one loads as none.
struct SetPhrasePacket : PacketOf<SetPhrasePacket, 616, "SetPhrasePacket"> {
  // The constructors, the destructor and the copies stay out of line because they handle a
  // reference to a class that is only declared here. Defaulting them in the header would need the
  // full Phrase.
  SetPhrasePacket();
  SetPhrasePacket(Phrase* phrase, int bar, int track);
  ~SetPhrasePacket() override;
  // Declaring the copies and the destructor leaves the class without move operations, so moving
  // such a packet copies it and takes a further reference to the phrase.
  SetPhrasePacket(const SetPhrasePacket& other);
  SetPhrasePacket& operator=(const SetPhrasePacket& other);
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  int tr = 0;
  int b = 0;
  RefPtr<Phrase> phrase;
};

struct DeletePhrasePacket : PacketOf<DeletePhrasePacket, 617, "DeletePhrasePacket"> {
  DeletePhrasePacket() : Super(Routing::ToOthers, Recipient::World, GameDelivery::ReliableOrdered) {}
  // The order of the arguments is bar, links, track. The bool sits between two ints, and since
  // ints and bools convert silently, swapped arguments would still compile.
  DeletePhrasePacket(int bar, bool links, int track) : DeletePhrasePacket() {
    b = bar, this->links = links, tr = track;
  }
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  int tr = 0;
  int b = 0;
  bool links = false;
};

struct SetOwnerPacket : PacketOf<SetOwnerPacket, 618, "SetOwnerPacket"> {
  SetOwnerPacket() : Super(Routing::ToOthers, Recipient::World, GameDelivery::ReliableOrdered) {}
  // Bar, points and track are three ints in a row and go to b, pts and tr, so their order at a
  // call needs care.
  SetOwnerPacket(Player* owner, int bar, int points, int track) : SetOwnerPacket() {
    this->owner = PlayerRef(owner), b = bar, pts = points, tr = track;
  }
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  PlayerRef owner;
  int tr = 0;
  int b = 0;
  int pts = 0;
};

struct NeutralizePacket : PacketOf<NeutralizePacket, 622, "NeutralizePacket"> {
  struct Entry {
    PlayerRef player;
    int amount = 0;
  };

  NeutralizePacket() : Super(Routing::ToOthers, Recipient::World, GameDelivery::ReliableOrdered) {}
  NeutralizePacket(int bar, int bars, int track) : NeutralizePacket() { this->bar = bar, len = bars, tr = track; }
  // Each call adds an entry, even for a player who is already listed, so the amounts for one
  // player are not merged here.
  void Add(Player* player, int amount) { entries.push_back({PlayerRef(player), amount}); }
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  std::vector<Entry> entries;
  int bar = 0;
  int len = 0;
  int tr = 0;
};

struct CripplePacket : PacketOf<CripplePacket, 623, "CripplePacket"> {
  CripplePacket() : Super(Routing::ToOthers, Recipient::World, GameDelivery::ReliableOrdered) {}
  CripplePacket(Player* player, const std::vector<Player*>& victims);
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  // The index given to GetVictim must lie from 0 to one below this count, because it goes to the
  // vector unchecked. With three victims, 2 is the last valid index.
  int VictimCount() const { return static_cast<int>(victims.size()); }
  /// Null for a victim that names no player of the game.
  Player* GetVictim(int index) const { return victims[index].Get(); }

  PlayerRef player;
  std::vector<PlayerRef> victims;
};

struct AutocatchPacket : PacketOf<AutocatchPacket, 624, "AutocatchPacket"> {
  AutocatchPacket() : Super(Routing::ToOthers, Recipient::World, GameDelivery::ReliableOrdered) {}
  // The argument bars is stored as len, as in NeutralizePacket, so bar and len together describe a
  // run of bars on one track.
  AutocatchPacket(Player* player, int bar, int bars, int track) : AutocatchPacket() {
    this->player = PlayerRef(player), this->bar = bar, len = bars, tr = track;
  }
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  PlayerRef player;
  int bar = 0;
  int len = 0;
  int tr = 0;
};

struct AdvanceSectionPacket : PacketOf<AdvanceSectionPacket, 625, "AdvanceSectionPacket"> {
  // Reliable but not ordered: each packet arrives, yet two sent close together may arrive the
  // other way round.
  AdvanceSectionPacket() : Super(Routing::ToOthers, Recipient::World, GameDelivery::Reliable) {}
  AdvanceSectionPacket(int bar, bool held) : AdvanceSectionPacket() { value = bar, flag = held; }
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  int value = 0;      ///< the bar
  bool flag = false;  ///< whether it was held before the toggle
};

struct GameChatPacket : PacketOf<GameChatPacket, 627, "GameChatPacket"> {
  // Goes to the world and without a promise of order, while the launch room's chat goes to the net
  // manager in order.
  GameChatPacket() : Super(Routing::ToOthers, Recipient::World, GameDelivery::Reliable) {}
  GameChatPacket(Player* player, const ZuStr& text) : GameChatPacket() {
    this->player = PlayerRef(player), this->text = text;
  }
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  PlayerRef player;
  ZuStr text;
};

struct PlayerUpdatePacket : PacketOf<PlayerUpdatePacket, 629, "PlayerUpdatePacket"> {
  PlayerUpdatePacket() : Super(Routing::ToOthers, Recipient::World, GameDelivery::ReliableOrdered) {}
  PlayerUpdatePacket(bool flag, Player* player, int lane, int track, int tag, bool caught, float axis)
      : PlayerUpdatePacket() {
    // As in TracksUpdatePacket, the flag picks the mode and is not kept. The comma stands outside
    // the conditional, so the assignments after it run for both modes.
    mode = flag ? GameDelivery::Unreliable : GameDelivery::ReliableOrdered, this->player = PlayerRef(player),
    btn = lane, trk = track, v = tag, this->caught = caught, reg = axis;
  }
  // Compares the input state alone and leaves out the player and the header, so an unreliable and
  // a reliable update can count as the same. The axis is compared exactly: 0.50 and 0.51 already
  // differ.
  bool SameState(const PlayerUpdatePacket& other) const {
    return reg == other.reg && btn == other.btn && trk == other.trk && v == other.v && caught == other.caught;
  }
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  PlayerRef player;
  float reg = 0;  ///< the axis value, 0 to 1
  int btn = -1;   ///< the riff lane
  int trk = -1;
  int v = 0;  ///< the selection tag
  bool caught = false;
};

/// A guest's clock reading when it asks the host for the time.
struct RequestTimePacket : PacketOf<RequestTimePacket, 630, "RequestTimePacket"> {
  // Unreliable because a resent clock reading would be out of date when it arrived; asking again
  // gives a better answer than repeating the old question.
  RequestTimePacket() : Super(Routing::ToOthers, Recipient::NetManager, GameDelivery::Unreliable) {}
  explicit RequestTimePacket(int time) : RequestTimePacket() { this->time = time; }
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  int time = 0;
};

/// The host's clock reading, with the asking guest's reading sent back unchanged.
struct TimePacket : PacketOf<TimePacket, 631, "TimePacket"> {
  // Answers one console, so the target must be set. The echo spares the guest from remembering its
  // question: if it asked at 1000 and the answer comes at 1080, the round trip took 80.
  TimePacket() : Super(Routing::ToOne, Recipient::NetManager, GameDelivery::Unreliable) {}
  // The echo comes first here although the field now is declared first. Both are ints, so swapped
  // arguments would compile and give the guest a false time.
  TimePacket(int echo, int now) : TimePacket() { this->echo = echo, this->now = now; }
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  int now = 0;
  int echo = 0;
};

struct JamEffectPacket : PacketOf<JamEffectPacket, 634, "JamEffectPacket"> {
  JamEffectPacket() : Super(Routing::ToOthers, Recipient::World, GameDelivery::Reliable) {}
  // Takes the track before the bar, while the fields are declared with b before tr; the
  // assignments go by name, so the order of the fields does not matter.
  JamEffectPacket(int track, int bar, int type, Player* player) : JamEffectPacket() {
    tr = track, b = bar, this->type = type, this->player = PlayerRef(player);
  }
  void Print(std::ostream& out) const override;
  void Save(OBStream& out) const override;
  void Load(IBStream& in) override;

  int b = 0;
  int tr = 0;
  PlayerRef player;
  int type = 0;
};
