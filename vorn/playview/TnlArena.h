#pragma once

#include <memory>
#include <vector>

#include "vorn/core/msg/MsgSink.h"

class Player;
class Renderer;
namespace Rnd {
class Mat;
class Mesh;
}  // namespace Rnd

/// A player's material "HUD vorn<id>.mat", which the arena's screens can show.
struct ArenaPlayerMat {
  Player* player;
  Rnd::Mat* mat;
};

/// One screen mesh of the arena, which remembers its own picture and shows it again when it goes; so it moves but
/// never copies.
class ArenaScreen {
 public:
  ArenaScreen(Rnd::Mesh* mesh, Rnd::Mat* own) : mMesh(mesh), mOwn(own) {}
  ArenaScreen(ArenaScreen&& other) noexcept;
  ArenaScreen& operator=(ArenaScreen&&) = delete;
  ArenaScreen(const ArenaScreen&) = delete;
  ~ArenaScreen();

  /// Null shows no material.
  void Show(Rnd::Mat* mat) const;
  void ShowOwn() const { Show(mOwn); }
  Rnd::Mesh* Mesh() const { return mMesh; }
  Rnd::Mat* Own() const { return mOwn; }

 private:
  Rnd::Mesh* mMesh;
  Rnd::Mat* mOwn;
};

/// What the screens do: nothing, in tutorials.
class ScreenAnim {
 public:
  virtual ~ScreenAnim() = default;
  virtual void Update(float /*tick*/) {}
  virtual void SetLevel(int /*level*/) {}
  virtual void OnPoints() {}
};

/// With several players the screens flash the leaders' materials on the beat, one after another, in cycles of eight
/// beats; players up to three points behind the best lead too.
class MultiScreenAnim : public ScreenAnim {
 public:
  MultiScreenAnim(const std::vector<ArenaScreen>& screens, const std::vector<std::unique_ptr<ArenaPlayerMat>>& mats);
  void Update(float tick) override;
  void OnPoints() override;
  const std::vector<Rnd::Mat*>& Leaders() const { return mLeaders; }

 private:
  const std::vector<ArenaScreen>& mScreens;
  const std::vector<std::unique_ptr<ArenaPlayerMat>>& mPlayerMats;
  std::vector<Rnd::Mat*> mLeaders;
  float mPeriod = 480;
  int mLastStep = -1000;
};

/// In a solo game the screens show the player's state: noise while the juice is low, their own pictures normally,
/// and the player's material every other two beats while it is high. The level script hears of each change.
class SoloScreenAnim : public ScreenAnim {
 public:
  SoloScreenAnim(const std::vector<ArenaScreen>& screens, Rnd::Mat* playerMat, Rnd::Mat* noiseMat);
  void Update(float tick) override;
  /// 0 low, 1 normal, 2 high; others are clamped.
  void SetLevel(int level) override;
  int Level() const { return mLevel; }

 private:
  float mPeriod = 960;
  int mLastStep = -10000;
  int mLevel = 1;
  Rnd::Mat* mPlayerMat;
  Rnd::Mat* mNoiseMat;
  const std::vector<ArenaScreen>& mScreens;
};

/// The arena around the tunnel: its video screens, "screen01.mat" to "screen04.mat", animated by the kind of game.
/// The renderer owns it and passes it every game message.
class TnlArena : public MsgSink {
 public:
  explicit TnlArena(Renderer* renderer);
  TnlArena(const TnlArena&) = delete;
  TnlArena& operator=(const TnlArena&) = delete;
  ~TnlArena() override;

  /// The arena of the running game, or null.
  static TnlArena* Get();

  void OnMsg(Message& message) override;
  void Update(float tick);
  /// The solo screens stay at their own pictures, whatever the juice.
  void LockLevel();
  ArenaPlayerMat* FindPlayerMat(const Player* player) const;

  const std::vector<ArenaScreen>& Screens() const { return mScreens; }
  ScreenAnim& Anim() const { return *mScreenAnim; }
  int Level() const { return mLevel; }

 private:
  std::vector<std::unique_ptr<ArenaPlayerMat>> mPlayerMats;
  std::vector<ArenaScreen> mScreens;
  std::unique_ptr<ScreenAnim> mScreenAnim;
  int mPlayMode = 0;
  /// "test_arena" has fixed the level: the juice no longer moves it.
  bool mLock = false;
  int mLevel = 1;
};
