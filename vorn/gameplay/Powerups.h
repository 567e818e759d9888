#pragma once

#include <memory>
#include <vector>

#include "vorn/core/msg/MsgSource.h"
#include "vorn/core/msg/PowerupType.h"

class Player;
struct PlayContext;

/// A one-shot action that a player has won. Deploying sends a command message through the deploying player to
/// whatever carries the effect out; the receiver marks it handled, and the powerup then announces success or failure
/// to the player's listeners.
class Powerup {
 public:
  virtual ~Powerup() = default;

  /// True when it took effect.
  virtual bool Deploy(int track, int bar, Player& deployer, const PlayContext& context) = 0;
  virtual PowerupType Type() const = 0;
};

/// Null for a type outside 0 to 12.
std::unique_ptr<Powerup> PowerupFactory(int type);

/// What a player holds. Its messages go to the player's listeners.
class PowerupCollectionI : public MsgSource {
 public:
  virtual void Add(int type) = 0;
  virtual void SelectNext(int step) = 0;
  virtual void Select(int index) = 0;
  virtual bool Deploy(int track, int bar) = 0;
  virtual bool HasPowerup() const = 0;
  /// Announces the whole state again.
  virtual void Refresh() = 0;
};

/// A jam's collection: a slot for each of the level's powerups, with a count up to 9. Unlimited ones never run out.
class PowerupCollection : public PowerupCollectionI {
 public:
  static constexpr int kMaxCount = 9;

  /// Reads the level's powerup list.
  PowerupCollection(Player& player, const PlayContext& context, bool unlimited);
  ~PowerupCollection() override;

  void Add(int type) override;
  void SelectNext(int step) override;
  void Select(int index) override;
  bool Deploy(int track, int bar) override;
  bool HasPowerup() const override { return mSelection != -1; }
  void Refresh() override;

  int GetSelection() const { return mSelection; }
  int GetCount(int slot) const { return mSlots.at(slot).count; }
  int GetNumSlots() const { return static_cast<int>(mSlots.size()); }

 private:
  struct Slot {
    std::unique_ptr<Powerup> powerup;
    int count = 0;
  };

  PowerupType TypeOf(int slot) const;
  void SendCount(int slot);

  std::vector<Slot> mSlots;
  int mSelection = -1;
  Player& mPlayer;
  const PlayContext& mContext;
  bool mUnlimited;
};

/// A game's collection: one powerup, which a new one replaces.
class SinglePowerupCollection : public PowerupCollectionI {
 public:
  SinglePowerupCollection(Player& player, const PlayContext& context);
  ~SinglePowerupCollection() override;

  void Add(int type) override;
  void SelectNext(int) override {}
  void Select(int) override {}
  bool Deploy(int track, int bar) override;
  bool HasPowerup() const override { return mType != -1; }
  void Refresh() override;

  int GetType() const { return mType; }

 private:
  int mType = -1;
  std::unique_ptr<Powerup> mPowerup;
  Player& mPlayer;
  const PlayContext& mContext;
};

/// Decides where a deployed powerup goes. The player calls `Start` and `Stop` with its own, `Show` when its track
/// changes, and `Place` when its powerup button goes down.
class PowerupPlacer : public MsgSource {
 public:
  virtual void Start() {}
  virtual void Stop() {}
  virtual void Move(int /*step*/) {}
  virtual void Show(int /*track*/) {}
  /// Whether a powerup took effect.
  virtual bool Place() { return false; }
};

/// Deploys on the player's track at the bar that plays now. In a game, nothing goes at or after the end of one pass.
class GamePowerupPlacer : public PowerupPlacer {
 public:
  GamePowerupPlacer(Player& player, PowerupCollectionI& collection, const PlayContext& context, bool limited)
      : mPlayer(player), mCollection(collection), mContext(context), mLimited(limited) {}

  bool Place() override;

 private:
  Player& mPlayer;
  PowerupCollectionI& mCollection;
  const PlayContext& mContext;
  bool mLimited;
};

class SimplifiedGamePowerupPlacer : public GamePowerupPlacer {
 public:
  SimplifiedGamePowerupPlacer(Player& player, PowerupCollectionI& collection, const PlayContext& context)
      : GamePowerupPlacer(player, collection, context, true) {}
};

class JamPowerupPlacer : public GamePowerupPlacer {
 public:
  JamPowerupPlacer(Player& player, PowerupCollectionI& collection, const PlayContext& context)
      : GamePowerupPlacer(player, collection, context, false) {}
};
