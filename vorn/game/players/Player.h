#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>

#include "vorn/core/IDable.h"
#include "vorn/core/ZuStr.h"
#include "vorn/core/msg/MsgSource.h"
#include "vorn/profile/avatar/VornAppearance.h"

class IBStream;
class OBStream;

/// Players of one game, the ids 0 to 3.
inline constexpr int kMaxGamePlayers = 4;

/// One participant of the running game, as every game object sees it. Players are owned by the world; the null
/// player stands for nobody (the owner of an uncaptured phrase).
///
/// The ids 0 to 3 are entered in a program-wide table while their player exists; `kNullId` names the null player.
class Player : public IDable<Player, kMaxGamePlayers>, public MsgSink, public MsgSource {
 public:
  static constexpr int kNullId = -2;
  static constexpr int kMaxPlayers = kMaxGamePlayers;
  static constexpr int kNoController = -1;
  static constexpr int kNoTrack = -1;
  /// The scale of a points or juice announcement never exceeds this.
  static constexpr int kMaxScale = 800;

  Player(int id, const ZuStr& name, const ZuStr& userName);
  ~Player() override;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  /// The null player for `kNullId`, the registered player for 0 to 3, and null for any other id or a free slot.
  static Player* FindById(int id);

  /// What messages print and packets carry as "the player"; it equals the id.
  int GetNumber() const { return mNumber; }
  const ZuStr& GetName() const { return mName; }
  const ZuStr& GetUserName() const { return mUserName; }

  void SetPoints(int points, int maximum) { mPoints = points, mPointsMax = maximum; }
  void SetJuice(int juice, int maximum) { mJuice = juice, mJuiceMax = maximum; }
  int GetPoints() const { return mPoints; }
  int GetJuice() const { return mJuice; }
  int GetPointsMax() const { return mPointsMax; }
  int GetJuiceMax() const { return mJuiceMax; }

  /// Clamps to 0 and the maximum. A change is announced; with `notifyNetwork` the requested delta also goes out.
  void AddPoints(int delta, bool notifyNetwork);
  /// The same for juice, which never goes to the network.
  void AddJuice(int delta);

  virtual int GetController() const { return kNoController; }
  virtual bool IsNull() const { return false; }
  virtual bool IsRemote() const { return !IsNull() && GetController() == kNoController; }
  virtual int GetTrack() const { return kNoTrack; }
  /// 0 is the front of the track's queue: the player who plays it.
  virtual int GetTrackOrder() const { return 0; }
  virtual bool HasNoTrack() const { return GetTrack() == kNoTrack; }
  virtual bool IsLastGemCaught() const { return false; }
  /// The lane, 0 to 3, whose riff button the player holds on its track, or -1.
  virtual void SetRiffTrack(int /*lane*/) {}
  /// Bars [from, to).
  virtual void SetFreestyleSpan(int /*from*/, int /*to*/) {}
  virtual bool IsFreestyle(int /*bar*/) const { return false; }
  virtual int GetLoopMode() const { return 0; }
  /// Once, when the game starts.
  virtual void Start();
  virtual void Stop() {}
  /// Once a frame, for the players of this console.
  virtual void FrameUpdate() {}
  virtual void Print(std::ostream& out) const;
  virtual void SetLastGemCaught() {}
  virtual void ClearLastGemCaught() {}
  /// The factor applied to points caught in a bar.
  virtual int GetMultiplier(int /*bar*/) const { return 1; }
  virtual int GetLongestStreak() const { return 0; }
  virtual float GetAccuracy() const { return 0; }
  virtual int GetPlayMode() const { return 0; }
  /// True the first time a bar is claimed.
  virtual bool ClaimBar(int /*bar*/) { return true; }

  void OnMsg(Message& message) override;

  /// Nanoseconds of the program timer; the input map tells a repeated erase press by it.
  int64_t lastEraseTime = 0;

 private:
  int mNumber;
  ZuStr mName;
  ZuStr mUserName;
  int mJuice = 0;
  int mJuiceMax = 1;
  int mPoints = 0;
  int mPointsMax = 1;
};

std::ostream& operator<<(std::ostream& out, const Player& player);

/// Nobody. It ignores every message and is on no track, but it is not trackless either.
class NullPlayer final : public Player {
 public:
  static NullPlayer& Get();

  bool IsNull() const override { return true; }
  bool HasNoTrack() const override { return false; }
  void OnMsg(Message&) override {}

 private:
  NullPlayer() : Player(kNullId, "null", "null") {}
};

/// A player as the network exchanges it, before and outside a game.
class PlayerInfo {
 public:
  PlayerInfo() = default;
  PlayerInfo(int id, const ZuStr& name, const VornAppearance& appearance, int console)
      : id(id), name(name), appearance(appearance), console(console), startTrack(id) {}
  virtual ~PlayerInfo() = default;

  virtual void Print(std::ostream& out) const;
  /// The start track is not stored.
  virtual void Save(OBStream& out) const;
  /// A name longer than the stream fails it.
  virtual void Load(IBStream& in);

  int id = 0;
  ZuStr name;
  VornAppearance appearance;
  int console = 0;  ///< the network console that owns the player
  int status1 = 1;
  int status2 = 0;
  int startTrack = 0;
  int value = -1;
  bool flag = false;
};
