/*
 * Holds what local and remote players share: clamped points and juice, their announcements, and
 * the lookup and printing of players. Score packets and captured phrases both arrive in OnMsg and
 * end in AddPoints, whose flag decides whether the change also goes to the network. PlayerInfo is
 * saved and loaded here as well.
 */
#include "vorn/game/players/Player.h"

#include <algorithm>
#include <ostream>
#include <sstream>

#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/PlayerSummary.h"
#include "vorn/core/stream/BinStream.h"
#include "vorn/net/Packets.h"

namespace {

PlayerSummary Summarize(const Player& player) {
  PlayerSummary summary;
  summary.name = player.GetName();
  std::ostringstream printed;
  player.Print(printed);
  summary.printed = printed.str();
  summary.number = player.GetNumber();
  summary.points = player.GetPoints();
  summary.juice = player.GetJuice();
  return summary;
}

// Evaluated for its side effect: initializing the constant installs the hook.
const bool gHookInstalled = (SetPlayerSummaryHook(Summarize), true);

}  // namespace

Player::Player(int id, const ZuStr& name, const ZuStr& userName)
    : IDable(id), mNumber(id), mName(name), mUserName(userName) {
  (void)gHookInstalled;
}

Player::~Player() = default;

Player* Player::FindById(int id) { return id == kNullId ? &NullPlayer::Get() : Lookup(id); }

void Player::AddPoints(int delta, bool notifyNetwork) {
  // The sum is taken in 64 bits, so it cannot overflow before it is clamped. With 700 points and a
  // maximum of 800, a delta of 300 gives 800; -1,000 gives 0.
  const int updated = std::max(static_cast<int>(std::min<int64_t>(int64_t{mPoints} + delta, mPointsMax)), 0);
  if (updated == mPoints) return;
  mPoints = updated;
  Send(PointAmountMsg(this, std::min(mPointsMax, kMaxScale)));
  if (notifyNetwork) Send(UpdateScorePacket(mNumber, delta));
}

void Player::AddJuice(int delta) {
  const int updated = std::max(static_cast<int>(std::min<int64_t>(int64_t{mJuice} + delta, mJuiceMax)), 0);
  if (updated == mJuice) return;
  mJuice = updated;
  Send(JuiceAmountMsg(this, std::min(mJuiceMax, kMaxScale)));
}

void Player::Start() { Send(JuiceAmountMsg(this, std::min(mJuiceMax, kMaxScale))); }

void Player::Print(std::ostream& out) const {
  if (IsNull()) {
    out << "{player null}";
    return;
  }
  out << "{player " << mNumber << (GetController() != kNoController ? " local}" : " net}");
}

void Player::OnMsg(Message& message) {
  Dispatch(
      message,
      [&](const UpdateScorePacket& packet) {
        // Passing false keeps a score that came from the network from being sent out again.
        if (packet.pid == mNumber) AddPoints(packet.delta, false);
      },
      [&](const PhraseCapturedMsg& captured) {
        // There is no player check here; a subclass that needs one makes it before it calls this.
        AddPoints(captured.points, true);
        AddJuice(captured.juice);
      });
}

std::ostream& operator<<(std::ostream& out, const Player& player) {
  player.Print(out);
  return out;
}

NullPlayer& NullPlayer::Get() {
  static NullPlayer player;
  return player;
}

void PlayerInfo::Print(std::ostream& out) const {
  out << "{AppPlayerInfo: " << id << ' ' << name << ' ';
  appearance.Print(out);
  out << ' ' << console << ' ' << value << " stat:" << status1 << ' ' << status2 << ' ' << flag << '}';
}

void PlayerInfo::Save(OBStream& out) const {
  out << id << name;
  appearance.Save(out);
  out << console << value << status1 << status2 << flag;
}

// Reads the fields in the order Save writes them; the two must change together. startTrack keeps
// its value.
void PlayerInfo::Load(IBStream& in) {
  in >> id >> name;
  appearance.Load(in);
  in >> console >> value >> status1 >> status2 >> flag;
}
