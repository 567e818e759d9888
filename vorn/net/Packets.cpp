/*
 * Defines how each network packet is written, read back and printed for logs. Every `Save` and
 * `Load` starts with the two-byte header of `Packet` and then handles its own fields, and both
 * must use the same order and widths, since nothing in the stream names a field. Small, frequent
 * packets squeeze their fields into a `BitGroup`; the others stream whole values, with a count
 * ahead of each list. Players travel as ids in a `PlayerRef` and are turned back into `Player`
 * pointers on the receiving side.
 */
#include "vorn/net/Packets.h"

#include <algorithm>
#include <array>
#include <ostream>

#include "vorn/core/msg/MessageRegistry.h"
#include "vorn/core/stream/BinStream.h"
#include "vorn/core/stream/BitStream.h"
#include "vorn/game/players/Player.h"
#include "vorn/gameplay/phrases/GemRecord.h"
#include "vorn/gameplay/phrases/Phrase.h"

namespace {

// Read back as signed, so three bits hold ids from -4 to 3, with -1 for no player. A larger id
// would not survive the trip: 4 is the bit pattern 100 and comes back as -4.
constexpr int kPlayerIdBits = 3;
// Also signed: tracks from -8 to 7 fit, which leaves room for -1.
constexpr int kTrackBits = 4;

/// Packs fields into `Size` bytes, least significant bit first.
template <int Size>
class BitGroup {
 public:
  // For writing: the bytes start at zero, so bits that no `Put` reaches go out as zero.
  BitGroup() : mStream(mBytes.data(), Size) {}
  // For reading: takes all `Size` bytes from the stream at once, so the stream stands behind the
  // group however many fields are taken from it.
  explicit BitGroup(IBStream& in) : mStream(mBytes.data(), Size) { in.Read(mBytes.data(), Size); }

  // A negative value is passed on as its two's complement bits: -1 in three bits is 111, which
  // `TakeSigned(3)` turns back into -1 but `Take(3)` would give as 7. Returns the group itself so
  // that calls can be chained.
  BitGroup& Put(int32_t value, int bits) {
    mStream.Write(static_cast<uint32_t>(value), bits);
    return *this;
  }
  uint32_t Take(int bits) { return mStream.Read(bits); }
  int32_t TakeSigned(int bits) { return mStream.ReadSigned(bits); }
  void WriteTo(OBStream& out) const { out.Write(mBytes.data(), Size); }

 private:
  // Must stay declared before `mStream`, which is given a pointer to these bytes on construction.
  // For the same reason a group should not be copied: the copy's stream would still point at the
  // first group's bytes.
  std::array<uint8_t, Size> mBytes{};
  BitStream mStream;
};

void PrintPlayer(const PlayerRef& player, std::ostream& out) {
  if (Player* who = player.Get()) {
    out << *who;
  } else {
    out << "[no player]";
  }
}

/// A player packed into a bit group is looked up as the packet arrives; one sent as a whole number waits until it is
/// first used.
void TakePlayer(PlayerRef& player, int32_t id) {
  player.SetId(id);
  player.Get();
}

// Writes the stored id without looking the player up, so a reference that was never resolved is
// passed on unchanged.
OBStream& operator<<(OBStream& out, const PlayerRef& player) { return out << int32_t{player.Id()}; }
IBStream& operator>>(IBStream& in, PlayerRef& player) {
  player.SetId(in.Get<int32_t>());
  return in;
}

// Its construction during static initialization hands these types to the registrar. A new packet
// type has to be added to this list as well as given its `Save` and `Load`.
const MessageRegistrar<PSJoinRequestPacket, SPJoinAcceptPacket, SPJoinDenyPacket, SCPlayerJoinedPacket,
                       CSClientStatusPacket, SCAllClientsStatusPacket, SCAllPlayersInfoPacket,
                       SCRemixSharingBeginPacket, CSReceivedRemixPacket, BSLoadLevelPacket, SCLoadLevelPacket,
                       CSInitiatePlayPacket, SCStartPlayingPacket, SCGameOverPacket, SCGameAbortedPacket,
                       HeartbeatPacket, LaunchpadChatPacket, SCBootPacket, SCRemixStreamPacket, ClientDroppedPacket,
                       RequestTimePacket, TimePacket, UpdateScorePacket, TracksUpdatePacket, BumpPacket, AddGemPacket,
                       SetPhrasePacket, DeletePhrasePacket, SetOwnerPacket, NeutralizePacket, CripplePacket,
                       AutocatchPacket, AdvanceSectionPacket, GameChatPacket, PlayerUpdatePacket, JamEffectPacket>
    gRegistrar;

}  // namespace

void Packet::Print(std::ostream& out) const { out << " from:" << from << " to:" << to << ' '; }

// Fills the two bytes exactly: 2 + 2 + 6 + 6 = 16 bits. Both enums must stay within four values,
// and `from` and `to` within -32 to 31.
void Packet::Save(OBStream& out) const {
  BitGroup<2>()
      .Put(static_cast<int>(routing), 2)
      .Put(static_cast<int>(recipient), 2)
      .Put(from, 6)
      .Put(to, 6)
      .WriteTo(out);
}

void Packet::Load(IBStream& in) {
  BitGroup<2> header(in);
  routing = static_cast<Routing>(header.Take(2));
  recipient = static_cast<Recipient>(header.Take(2));
  // Signed, so that a sender or receiver of -1, sent as 63, arrives as -1 again.
  from = header.TakeSigned(6);
  to = header.TakeSigned(6);
}

// An id of -1 stands for no player, and `Get` then never searches.
PlayerRef::PlayerRef(Player* player) : mPlayer(player), mId(player ? player->GetId() : -1) {}

// Looks the player up on first use and keeps the pointer. A failed search is not remembered, so a
// player who appears later is still found by a later call.
Player* PlayerRef::Get() const {
  if (!mPlayer && mId != -1) mPlayer = Player::FindById(mId);
  return mPlayer;
}

void PSJoinRequestPacket::Print(std::ostream& out) const {
  Packet::Print(out);
  appearance.Print(out);
  out << ' ' << value;
}
void PSJoinRequestPacket::Save(OBStream& out) const {
  Packet::Save(out);
  appearance.Save(out);
  out << value;
}
void PSJoinRequestPacket::Load(IBStream& in) {
  Packet::Load(in);
  appearance.Load(in);
  in >> value;
}

void SPJoinAcceptPacket::Print(std::ostream& out) const {
  Packet::Print(out);
  out << " plid:" << plid << params << " clr:" << clr << " thm:";
  appearance.Print(out);
}
// The order is part of the format: the player list comes last, after its count, so the fields
// ahead of it can be read without knowing how many players follow.
void SPJoinAcceptPacket::Save(OBStream& out) const {
  Packet::Save(out);
  out << plid;
  params.Save(out);
  out << clr;
  appearance.Save(out);
  out << static_cast<int32_t>(players.size());
  for (const PlayerInfo& info : players) info.Save(out);
}
void SPJoinAcceptPacket::Load(IBStream& in) {
  Packet::Load(in);
  in >> plid;
  params.Load(in);
  in >> clr;
  appearance.Load(in);
  // A player's record takes at least its numbers, an empty name and an empty appearance.
  players.resize(in.ReadCount(4 * 6 + 1 + 4 + 4 + 1 + 4));
  for (PlayerInfo& info : players) info.Load(in);
}

void SPJoinDenyPacket::Print(std::ostream& out) const {
  Packet::Print(out);
  out << reason;
}
void SPJoinDenyPacket::Save(OBStream& out) const {
  Packet::Save(out);
  out << reason;
}
void SPJoinDenyPacket::Load(IBStream& in) {
  Packet::Load(in);
  in >> reason;
}

// `value` is sent but left out of the log.
void SCAllPlayersInfoPacket::Print(std::ostream& out) const {
  Packet::Print(out);
  for (const auto& [player, track] : players) out << " (p:" << player << " tr:" << track << ")";
}
void SCAllPlayersInfoPacket::Save(OBStream& out) const {
  Packet::Save(out);
  out << value << static_cast<int32_t>(players.size());
  for (const auto& [slot, track] : players) out << slot << track;
}
void SCAllPlayersInfoPacket::Load(IBStream& in) {
  Packet::Load(in);
  in >> value;
  // Eight bytes is the size of one entry: four for the slot and four for the track.
  players.resize(in.ReadCount(8));
  for (auto& [slot, track] : players) in >> slot >> track;
}

// The members of this template are defined here and not in a header, so only the instantiations
// below have code. Another packet built on `ParamsPacket` needs its own line there, or it will not
// link.
template <class Self, int Id, MessageName ClassName, class Base>
void ParamsPacket<Self, Id, ClassName, Base>::Print(std::ostream& out) const {
  Packet::Print(out);
  out << params;
}
template <class Self, int Id, MessageName ClassName, class Base>
void ParamsPacket<Self, Id, ClassName, Base>::Save(OBStream& out) const {
  Packet::Save(out);
  params.Save(out);
}
template <class Self, int Id, MessageName ClassName, class Base>
void ParamsPacket<Self, Id, ClassName, Base>::Load(IBStream& in) {
  Packet::Load(in);
  params.Load(in);
}
// The arguments must match those of the packet's own base class exactly; a different number or
// name would instantiate an unrelated type.
template struct ParamsPacket<BSLoadLevelPacket, 609, "BSLoadLevelPacket", ToHostPacket>;
template struct ParamsPacket<SCLoadLevelPacket, 610, "SCLoadLevelPacket", ToAllGameControllersPacket>;

void SCStartPlayingPacket::Save(OBStream& out) const {
  Packet::Save(out);
  out << startTime;
}
void SCStartPlayingPacket::Load(IBStream& in) {
  Packet::Load(in);
  in >> startTime;
}

void SCGameOverPacket::Print(std::ostream& out) const {
  Packet::Print(out);
  out << result;
}
void SCGameOverPacket::Save(OBStream& out) const {
  Packet::Save(out);
  out << result;
}
void SCGameOverPacket::Load(IBStream& in) {
  Packet::Load(in);
  in >> result;
}

void SCBootPacket::Print(std::ostream& out) const {
  Packet::Print(out);
  out << player;
}
void SCBootPacket::Save(OBStream& out) const {
  Packet::Save(out);
  out << player;
}
void SCBootPacket::Load(IBStream& in) {
  Packet::Load(in);
  in >> player;
}

void UpdateScorePacket::Print(std::ostream& out) const {
  Packet::Print(out);
  out << "pid:" << pid << " score-delta:" << delta;
}
void UpdateScorePacket::Save(OBStream& out) const {
  Packet::Save(out);
  out << pid << delta;
}
void UpdateScorePacket::Load(IBStream& in) {
  Packet::Load(in);
  in >> pid >> delta;
}

void TracksUpdatePacket::Print(std::ostream& out) const {
  Packet::Print(out);
  for (const Entry& entry : entries)
    out << '(' << entry.playerId << " t" << entry.track << '.' << entry.order << " v" << entry.tag << ")  ";
  out << "bmp?" << bump;
}
void TracksUpdatePacket::Save(OBStream& out) const {
  Packet::Save(out);
  out << static_cast<int32_t>(entries.size());
  for (const Entry& entry : entries) {
    // Each entry takes 3 + 4 + 2 + 14 = 23 of the 24 bits. `order` therefore has to lie within 0
    // to 3 and `tag` within 0 to 16383.
    BitGroup<3>()
        .Put(entry.playerId, kPlayerIdBits)
        .Put(entry.track, kTrackBits)
        .Put(entry.order, 2)
        .Put(entry.tag, 14)
        .WriteTo(out);
  }
  // Follows the entries as a value of its own, since it belongs to the whole table and not to one
  // player.
  out << bump;
}
void TracksUpdatePacket::Load(IBStream& in) {
  Packet::Load(in);
  // Three bytes is the size of one packed entry and has to change together with the `BitGroup<3>`
  // used here and in `Save`.
  entries.resize(in.ReadCount(3));
  for (Entry& entry : entries) {
    BitGroup<3> group(in);
    entry.playerId = group.TakeSigned(kPlayerIdBits);
    entry.track = group.TakeSigned(kTrackBits);
    entry.order = static_cast<int>(group.Take(2));
    entry.tag = static_cast<int>(group.Take(14));
  }
  in >> bump;
}

void BumpPacket::Print(std::ostream& out) const {
  Packet::Print(out);
  PrintPlayer(player, out);
  out << " tr:" << tr << " v:" << v;
}
void BumpPacket::Save(OBStream& out) const {
  Packet::Save(out);
  out << player << tr << v;
}
// The player is only noted by id here; the search happens when a handler first calls `Get`.
void BumpPacket::Load(IBStream& in) {
  Packet::Load(in);
  in >> player >> tr >> v;
}

void AddGemPacket::Print(std::ostream& out) const {
  Packet::Print(out);
  out << '(';
  for (const Gem& gem : gems) {
    Gem::Print(gem, out);
    out << ' ';
  }
  out << ')';
}
void AddGemPacket::Save(OBStream& out) const {
  Packet::Save(out);
  out << static_cast<int32_t>(gems.size());
  for (const Gem& gem : gems) Gem::Save(gem, out);
}
void AddGemPacket::Load(IBStream& in) {
  Packet::Load(in);
  // `kGemWireSize` has to agree with what `Gem::Save` writes for one gem.
  gems.resize(in.ReadCount(kGemWireSize));
  for (Gem& gem : gems) Gem::Load(gem, in);
}

// The other constructor delegates to this one, so routing, recipient and delivery are set in one
// place. Ordered, reliable delivery keeps successive phrases for the same bar from overtaking each
// other.
SetPhrasePacket::SetPhrasePacket() : Super(Routing::ToOthers, Recipient::World, GameDelivery::ReliableOrdered) {}
SetPhrasePacket::SetPhrasePacket(Phrase* phrase, int bar, int track) : SetPhrasePacket() {
  this->phrase = phrase, b = bar, tr = track;
}
// Defaulted in this file, where the include of `Phrase.h` makes `Phrase` a complete type.
SetPhrasePacket::~SetPhrasePacket() = default;
SetPhrasePacket::SetPhrasePacket(const SetPhrasePacket& other) = default;
SetPhrasePacket& SetPhrasePacket::operator=(const SetPhrasePacket& other) = default;
void SetPhrasePacket::Print(std::ostream& out) const {
  Packet::Print(out);
  out << "tr:" << tr << " b:" << b << ' ';
  if (phrase) {
    out << *phrase;
  } else {
    out << "[empty]";
  }
}
void SetPhrasePacket::Save(OBStream& out) const {
  Packet::Save(out);
  out << int32_t{tr} << int32_t{b};
  // The phrase may be null, which is a valid message for an empty bar; the optional form lets
  // `Load` restore that null.
  Phrase::SaveOptional(out, phrase.get());
}
void SetPhrasePacket::Load(IBStream& in) {
  Packet::Load(in);
  tr = in.Get<int32_t>();
  b = in.Get<int32_t>();
  phrase = Phrase::LoadOptional(in);
}

void DeletePhrasePacket::Print(std::ostream& out) const {
  Packet::Print(out);
  out << "tr:" << tr << " b:" << b << " links:" << links;
}
void DeletePhrasePacket::Save(OBStream& out) const {
  Packet::Save(out);
  // Uses 4 + 16 + 1 = 21 of the 24 bits. The bar is read back unsigned, so it has to lie within 0
  // to 65535.
  BitGroup<3>().Put(tr, kTrackBits).Put(b, 16).Put(links, 1).WriteTo(out);
}
void DeletePhrasePacket::Load(IBStream& in) {
  Packet::Load(in);
  BitGroup<3> group(in);
  tr = group.TakeSigned(kTrackBits);
  b = static_cast<int>(group.Take(16));
  links = group.Take(1) != 0;
}

void SetOwnerPacket::Print(std::ostream& out) const {
  Packet::Print(out);
  PrintPlayer(owner, out);
  out << " tr:" << tr << " b:" << b << " pts:" << pts;
}
void SetOwnerPacket::Save(OBStream& out) const {
  Packet::Save(out);
  // Takes the id from the player if one can be found and otherwise falls back on the stored id, so
  // an unresolved owner or -1 is still sent.
  Player* who = owner.Get();
  BitGroup<4>()
      .Put(who ? who->GetId() : owner.Id(), kPlayerIdBits)
      .Put(tr, kTrackBits)
      .Put(b, 16)
      .Put(pts, 9)
      .WriteTo(out);
}
void SetOwnerPacket::Load(IBStream& in) {
  Packet::Load(in);
  BitGroup<4> group(in);
  TakePlayer(owner, group.TakeSigned(kPlayerIdBits));
  tr = group.TakeSigned(kTrackBits);
  b = static_cast<int>(group.Take(16));
  // Nine signed bits carry points from -256 to 255.
  pts = group.TakeSigned(9);
}

void NeutralizePacket::Print(std::ostream& out) const {
  Packet::Print(out);
  out << " bar:" << bar << " len:" << len << " tr:" << tr;
}
void NeutralizePacket::Save(OBStream& out) const {
  Packet::Save(out);
  out << static_cast<int32_t>(entries.size());
  for (const Entry& entry : entries) out << entry.player << entry.amount;
  // These three stand behind the list, so `Load` has to read all entries before it can reach them.
  out << bar << len << tr;
}
void NeutralizePacket::Load(IBStream& in) {
  Packet::Load(in);
  // An entry is the player's four-byte id followed by four bytes for the amount.
  entries.resize(in.ReadCount(8));
  for (Entry& entry : entries) in >> entry.player >> entry.amount;
  in >> bar >> len >> tr;
}

CripplePacket::CripplePacket(Player* player, const std::vector<Player*>& victims) : CripplePacket() {
  this->player = PlayerRef(player);
  // Builds each reference from the pointer, so its id is fixed now; a null victim becomes a
  // reference with id -1 and keeps its place in the list.
  for (Player* victim : victims) this->victims.emplace_back(victim);
}
void CripplePacket::Print(std::ostream& out) const {
  Packet::Print(out);
  // Logs addresses, not names, so a player who cannot be found simply shows as a null pointer.
  out << static_cast<const void*>(player.Get()) << " (";
  for (const PlayerRef& victim : victims) out << static_cast<const void*>(victim.Get()) << ' ';
  out << ')';
}
void CripplePacket::Save(OBStream& out) const {
  Packet::Save(out);
  out << player << static_cast<int32_t>(victims.size());
  for (const PlayerRef& victim : victims) out << victim;
}
void CripplePacket::Load(IBStream& in) {
  Packet::Load(in);
  in >> player;
  // A victim is sent as a bare id of four bytes.
  victims.resize(in.ReadCount(4));
  for (PlayerRef& victim : victims) in >> victim;
}

void AutocatchPacket::Print(std::ostream& out) const {
  Packet::Print(out);
  PrintPlayer(player, out);
  out << " tr:" << tr << " bar:" << bar << " len:" << len;
}
void AutocatchPacket::Save(OBStream& out) const {
  Packet::Save(out);
  // The wire order is bar, length, track, unlike the order in the log; `Load` follows this one.
  out << player << bar << len << tr;
}
void AutocatchPacket::Load(IBStream& in) {
  Packet::Load(in);
  in >> player >> bar >> len >> tr;
}

void AdvanceSectionPacket::Print(std::ostream& out) const {
  Packet::Print(out);
  out << value << ' ' << flag;
}
void AdvanceSectionPacket::Save(OBStream& out) const {
  Packet::Save(out);
  out << value << flag;
}
void AdvanceSectionPacket::Load(IBStream& in) {
  Packet::Load(in);
  in >> value >> flag;
}

void GameChatPacket::Print(std::ostream& out) const {
  Packet::Print(out);
  PrintPlayer(player, out);
  out << ' ' << text;
}
void GameChatPacket::Save(OBStream& out) const {
  Packet::Save(out);
  out << player << text;
}
void GameChatPacket::Load(IBStream& in) {
  Packet::Load(in);
  in >> player >> text;
}

void PlayerUpdatePacket::Print(std::ostream& out) const {
  Packet::Print(out);
  PrintPlayer(player, out);
  out << " reg:" << reg << " btn:" << btn << " trk:" << trk << ",v:" << v << " catch:" << caught;
}
void PlayerUpdatePacket::Save(OBStream& out) const {
  Packet::Save(out);
  Player* who = player.Get();
  // Packs a whole input update into 32 bits: 3 + 8 + 2 + 4 + 14 + 1. The order of the calls is the
  // layout, and `Load` takes the fields in the same sequence.
  BitGroup<4>()
      .Put(who ? who->GetId() : player.Id(), kPlayerIdBits)
      .Put(static_cast<int32_t>(std::clamp(reg, 0.0f, 1.0f) * 255), 8)
      .Put(btn + 1, 2)
      .Put(trk, kTrackBits)
      .Put(v, 14)
      .Put(caught, 1)
      .WriteTo(out);
}
void PlayerUpdatePacket::Load(IBStream& in) {
  Packet::Load(in);
  BitGroup<4> group(in);
  // The player is looked up at once, so a handler such as the track arbiter's normally finds the
  // pointer ready.
  TakePlayer(player, group.TakeSigned(kPlayerIdBits));
  reg = static_cast<float>(group.Take(8)) / 255;
  btn = static_cast<int>(group.Take(2)) - 1;
  trk = group.TakeSigned(kTrackBits);
  v = static_cast<int>(group.Take(14));
  caught = group.Take(1) != 0;
}

void JamEffectPacket::Print(std::ostream& out) const {
  Packet::Print(out);
  PrintPlayer(player, out);
  out << " tr:" << tr << " b:" << b << " type:" << type;
}
void JamEffectPacket::Save(OBStream& out) const {
  Packet::Save(out);
  Player* who = player.Get();
  // Uses 28 of the 32 bits, and the bar comes first here, unlike in `SetOwnerPacket`, where the
  // player does.
  BitGroup<4>()
      .Put(b, 16)
      .Put(tr, kTrackBits)
      .Put(who ? who->GetId() : player.Id(), kPlayerIdBits)
      .Put(type, 5)
      .WriteTo(out);
}
void JamEffectPacket::Load(IBStream& in) {
  Packet::Load(in);
  BitGroup<4> group(in);
  b = static_cast<int>(group.Take(16));
  tr = group.TakeSigned(kTrackBits);
  TakePlayer(player, group.TakeSigned(kPlayerIdBits));
  // Five signed bits: types from -16 to 15.
  type = group.TakeSigned(5);
}

void SCPlayerJoinedPacket::Print(std::ostream& out) const {
  Packet::Print(out);
  info.Print(out);
}
void SCPlayerJoinedPacket::Save(OBStream& out) const {
  Packet::Save(out);
  info.Save(out);
}
void SCPlayerJoinedPacket::Load(IBStream& in) {
  Packet::Load(in);
  info.Load(in);
}

void CSClientStatusPacket::Print(std::ostream& out) const {
  Packet::Print(out);
  out << "status " << status;
}
void CSClientStatusPacket::Save(OBStream& out) const {
  Packet::Save(out);
  out << status;
}
void CSClientStatusPacket::Load(IBStream& in) {
  Packet::Load(in);
  in >> status;
}

void SCAllClientsStatusPacket::Print(std::ostream& out) const {
  Packet::Print(out);
  for (const Entry& entry : clients) out << "(id:" << entry.id << " stat:" << entry.status << ") ";
}
void SCAllClientsStatusPacket::Save(OBStream& out) const {
  Packet::Save(out);
  out << static_cast<int32_t>(clients.size());
  for (const Entry& entry : clients) out << entry.id << entry.status;
}
void SCAllClientsStatusPacket::Load(IBStream& in) {
  Packet::Load(in);
  // Two four-byte numbers for each client, the id and the status.
  clients.resize(in.ReadCount(8));
  for (Entry& entry : clients) in >> entry.id >> entry.status;
}

void SCRemixSharingBeginPacket::Print(std::ostream& out) const {
  Packet::Print(out);
  out << " title:" << title << " sender:" << sender << " size: " << size << " share-only:" << shareOnly;
}
void SCRemixSharingBeginPacket::Save(OBStream& out) const {
  Packet::Save(out);
  out << title << sender << size << shareOnly;
  // The remix writes itself in its own format behind the four plain fields, so it has to stay last
  // in both directions or the fields after it would move with its length.
  remix.Save(out);
}
void SCRemixSharingBeginPacket::Load(IBStream& in) {
  Packet::Load(in);
  in >> title >> sender >> size >> shareOnly;
  remix.Load(in);
}

void CSReceivedRemixPacket::Save(OBStream& out) const {
  Packet::Save(out);
  out << flag;
}
void CSReceivedRemixPacket::Load(IBStream& in) {
  Packet::Load(in);
  in >> flag;
}

void HeartbeatPacket::Save(OBStream& out) const {
  Packet::Save(out);
  out << value;
}
void HeartbeatPacket::Load(IBStream& in) {
  Packet::Load(in);
  in >> value;
}

void LaunchpadChatPacket::Print(std::ostream& out) const {
  Packet::Print(out);
  out << name << ": " << text;
}
void LaunchpadChatPacket::Save(OBStream& out) const {
  Packet::Save(out);
  // `value` travels between the two strings although the log leaves it out.
  out << name << value << text;
}
void LaunchpadChatPacket::Load(IBStream& in) {
  Packet::Load(in);
  in >> name >> value >> text;
}

// Copies at most `kMaxPiece` bytes and drops the rest, so the sender has to cut a longer remix
// into pieces and can read from `size` how much was taken. A negative count gives an empty piece,
// and `bytes` is then not touched.
SCRemixStreamPacket::SCRemixStreamPacket(const void* bytes, int count) : SCRemixStreamPacket() {
  size = std::clamp(count, 0, kMaxPiece);
  if (size > 0) std::copy_n(static_cast<const uint8_t*>(bytes), size, data.begin());
}
void SCRemixStreamPacket::Print(std::ostream& out) const {
  Packet::Print(out);
  out << " size:" << size;
}
void SCRemixStreamPacket::Save(OBStream& out) const {
  Packet::Save(out);
  out << size;
  // Only the used part of the buffer is sent, so a short last piece costs no more than its own
  // length.
  out.Write(data.data(), size);
}
void SCRemixStreamPacket::Load(IBStream& in) {
  Packet::Load(in);
  const int count = in.ReadCount(1);
  // `data` has a fixed size, so a count above `kMaxPiece` must be refused before the read. The
  // packet is left empty and the stream is marked as failed, which tells the caller that the bytes
  // after it cannot be relied on.
  if (in.Fail() || count > kMaxPiece) {
    size = 0;
    in.SetFail();
    return;
  }
  size = count;
  in.Read(data.data(), size);
}

void ClientDroppedPacket::Print(std::ostream& out) const {
  Packet::Print(out);
  out << player;
}
void ClientDroppedPacket::Save(OBStream& out) const {
  Packet::Save(out);
  out << player;
}
void ClientDroppedPacket::Load(IBStream& in) {
  Packet::Load(in);
  in >> player;
}

void RequestTimePacket::Print(std::ostream& out) const {
  Packet::Print(out);
  out << time;
}
void RequestTimePacket::Save(OBStream& out) const {
  Packet::Save(out);
  out << time;
}
void RequestTimePacket::Load(IBStream& in) {
  Packet::Load(in);
  in >> time;
}

void TimePacket::Print(std::ostream& out) const {
  Packet::Print(out);
  out << echo << ' ' << now;
}
void TimePacket::Save(OBStream& out) const {
  Packet::Save(out);
  // `now` goes first on the wire, while the log prints `echo` first.
  out << now << echo;
}
void TimePacket::Load(IBStream& in) {
  Packet::Load(in);
  in >> now >> echo;
}
