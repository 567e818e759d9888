#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vorn/core/RendererBase.h"
#include "vorn/core/ZuStr.h"
#include "vorn/core/msg/MsgSource.h"

class AppTunnel;
class BarStatusMsg;
class GameParams;
class Overlay;
class Player;
class TnlArena;
namespace Rnd {
class View;
}
namespace Sch {
class TickClock;
}

/// One bar of one track as the play view last heard of it.
struct BarCell {
  Player* owner = nullptr;  ///< the null player until a message names an owner
  int enabled = 0;
  int powerup = -1;
  uint64_t effect = 0;
  int bar = -1;  ///< the bar last written here: bars wrap onto the cells by the tunnel's number of rows
};

/// The play view of a running game: it waits for the render files, builds the tunnel, the HUD and the arena, passes
/// them every game message but the game begin and the bar news, which it keeps, and draws the outer view, one tunnel
/// view per local player and the HUD each frame.
///
/// The loads are static: the menus start them before a game, and the shared files stay for the whole run, the level's
/// and the arena's while the next game names the same ones. A renderer is built only once they are requested; a
/// missing file or object is fatal with its name.
class Renderer : public MsgSource, public RendererBase {
 public:
  Renderer();
  ~Renderer() override;

  /// The renderer of the running game, or null.
  static Renderer* Get();

  /// Starts loading the shared files unless they are loaded or loading.
  static void LoadCommon();
  /// Starts loading the files of the parameters' level and arena, keeping what is loaded already. A name that could
  /// leave its folder is refused with a notice.
  static void LoadLevel(const GameParams& params);
  static void UnloadLevel();
  static void UnloadAll();
  /// False, leaving `progress` alone, while nothing is requested; else the mean fraction, and whether all is in.
  static bool CommonLoadProgress(float* progress);
  static bool LevelLoadProgress(float* progress);
  static bool IsLevelLoaded(const ZuStr& arena, const ZuStr& level);

  void FlushMessages() override;
  void Update() override;
  void Draw() override;

  /// The cell of the track for the bar, which wraps onto the rows (−1 is the last row). The track must lie in
  /// 0 to `NumTracks() − 1`.
  BarCell* GetBarCell(int track, int bar);
  int NumTracks() const { return mTracks; }
  int NumBarRows() const { return mBarRows; }
  /// The frame's music tick.
  float GetTick() const { return mTick; }
  Player* GetLeader() const { return mLeader; }
  const std::vector<Rnd::View*>& LocalViews() const { return mLocalViews; }
  AppTunnel* GetTunnel() const { return mAppTunnel.get(); }
  Overlay* GetOverlay() const { return mOverlay.get(); }

  /// The lsd-mode switch, which lays the last frame, enlarged, over the next.
  static bool LsdMode();
  static void ToggleLsdMode();

 protected:
  void OnMsg(Message& message) override;

 private:
  /// Drive the loads until they are in; fatal when they were never requested, fail, or name another level.
  static void WaitForFiles();
  static void WaitForLevel(const ZuStr& arena, const ZuStr& level);
  void OnBarStatus(const BarStatusMsg& message);
  void OnPointAmount();
  void FindViews();

  Sch::TickClock* mClock = nullptr;
  float mTick = 0;
  bool mShowTimers = false;
  bool mShowStats = false;
  std::vector<BarCell> mBarCells;
  int mBarRows = 0;
  int mTracks = 0;
  Rnd::View* mOuterView = nullptr;
  Rnd::View* mTunnelView = nullptr;
  Rnd::View* mHudView = nullptr;
  std::vector<Rnd::View*> mLocalViews;
  std::unique_ptr<AppTunnel> mAppTunnel;
  std::unique_ptr<Overlay> mOverlay;
  std::unique_ptr<TnlArena> mArena;
  Player* mLeader = nullptr;
};
