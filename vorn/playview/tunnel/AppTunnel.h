#pragma once

#include <array>
#include <memory>
#include <vector>

#include "vorn/core/msg/MsgSink.h"
#include "vorn/render/core/math/Vector.h"

struct CatchMsg;
struct GemMsg;
class Player;
class PlayMap;
class Renderer;
class TnlBoundary;
class TnlGemMeshes;
class TnlGrid;
struct TrackSelectMsg;
namespace Rnd {
class ParticleSys;
struct Particle;
class Cam;
class Mat;
class Mesh;
class Tunnel;
}  // namespace Rnd

/// The playing tunnel: gems, strings, activators, catchers, the now ring, the beat grid, the lattice, the cameras and
/// the powerup effects on the level's tunnel object. The renderer owns it and passes it every game message.
///
/// One exists at a time, from the renderer's construction to its destruction. Every render object is looked up once
/// here; a required one that is missing is reported by name and its uses are skipped.
// TODO(tunnel): strings, activators, catchers, the now ring, grid, lattice, boundary, cameras and effects.
class AppTunnel : public MsgSink {
 public:
  static constexpr int kNumTracks = 8;
  static constexpr int kNumLanes = 3;
  static constexpr int kNumFlashes = 30;
  static constexpr int kNumPowerups = 13;
  static constexpr int kNumColours = 5;

  explicit AppTunnel(Renderer* renderer);
  AppTunnel(const AppTunnel&) = delete;
  AppTunnel& operator=(const AppTunnel&) = delete;
  ~AppTunnel() override;

  /// The tunnel of the running game, or null.
  static AppTunnel* Get();

  void OnMsg(Message& message) override;
  void Update(float now);
  /// Turns the part that all local views share towards the player of controller `view`, before that view is drawn.
  void SetNowRingView(int /*view*/) {}
  /// A bar panel changed: its owner, powerup or enabled state, or the cell took another bar.
  void ShowPanel(int /*track*/, int /*bar*/, int /*refresh*/, Player* /*owner*/, int /*powerup*/, int /*enabled*/) {}
  void SetLeader(Player* /*from*/, Player* /*to*/) {}

  /// A short white burst at a place of the tunnel; nothing while every slot is busy or the pool is empty.
  void FlashGem(const Vector3& position);

  TnlGemMeshes& GemMeshes() const { return *mGemMeshes; }
  const TnlBoundary& Boundary() const { return *mBoundary; }
  int ColourGem(int colour) const { return mColourGem[colour]; }
  int MissGem() const { return mMissGem; }
  int TrackGem(int track) const { return mTrackGem[track]; }
  int NumLiveFlashes() const;
  /// The track the player chose last, 0 until it chooses; −1 when it left or has no view.
  int PlayerTrack(const Player* player) const;

  /// Whether the beat grid leaves the bar of the track out: tracks of axe, scratch and vocal mode, owned bars and
  /// disabled ones. Riff tracks always show it in a jam.
  bool GridHidden(int track, int bar) const;
  /// The beat grid of the player's view, or null.
  const TnlGrid* PlayerGrid(const Player* player) const;

  /// Where across a track a gem of lane 0, 1 or 2 lies.
  static float LaneOffset(int lane);
  /// "null" 0, "green" 1, "red" 2, "yellow" 3, "purple" 4; 0 for any other name.
  static int ColourIndex(const Player& player);
  /// 2 while two to four local players share the screen, else 1; it brightens the tunnel's colours.
  static float ColourGain();

 private:
  /// The three lane targets on the player's track at the now line; a struck lane lights for ten frames.
  struct Catcher {
    std::array<Rnd::Mesh*, kNumLanes> lanes{};
    Rnd::Mat* upMat = nullptr;
    Rnd::Mat* downMat = nullptr;
    int lane = 0;
    int laneFrames = 100000000;
  };
  struct PlayerView {
    Player* player;
    int index;
    int track = 0;  ///< −1 once the player has left
    Catcher catcher;
    std::unique_ptr<TnlGrid> grid;
  };
  struct GemFlash {
    Rnd::ParticleSys* system = nullptr;
    Rnd::Particle* particle = nullptr;
  };

  void RegisterGems(float colourOffset, float powerupOffset, int locals);
  /// One camera a local player, each in its quarter of the layout for that many views; the others' views hidden.
  void LayOutCameras(int locals);
  void RestoreCameras();
  void ApplyLayout(const struct TunnelLayout& layout);
  PlayerView* FindPlayerView(const Player* player);
  void OnTrackSelect(const TrackSelectMsg& message);
  void OnGem(const GemMsg& message);
  void OnCatch(const CatchMsg& message);
  void UpdateFlashes();
  void FindCatcher(PlayerView& view);
  void StrikeCatcher(PlayerView& view, int lane);
  void UpdateCatcher(PlayerView& view, float now);

  Renderer* mRenderer;
  Rnd::Tunnel* mTunnel = nullptr;
  int mPlayMode = 0;
  int mGameKind = 0;
  bool mIsGame = false;
  bool mPlayback = false;
  bool mCrateMode = false;
  float mMsPerTick = 1;
  std::array<int, kNumTracks> mTrackMode{};
  std::array<int, kNumTracks> mTrackInstrument{};
  std::unique_ptr<TnlGemMeshes> mGemMeshes;
  std::unique_ptr<TnlBoundary> mBoundary;
  std::array<int, kNumColours> mColourGem{};
  std::array<int, kNumPowerups> mPowerupGem{};
  std::array<int, kNumTracks> mGhostGem{};
  std::array<int, kNumTracks> mTrackGem{};
  int mMissGem = 0;
  int mCrateGem = 0;
  std::vector<GemFlash> mFlashes;
  std::vector<PlayerView> mPlayerViews;
  /// The players' cameras as they were loaded, by local player.
  std::vector<std::unique_ptr<Rnd::Cam>> mSavedCams;
};

/// How many local views and what kind of game share the screen.
struct TunnelLayout {
  bool showOuter;
  float firstLodDistance;
  int hiddenRings;
  float colourGain;
  bool latticeLight;
  float gemBudget;
  float colourOffset;
  float powerupOffset;
  int stringBudget;

  static TunnelLayout For(int playMode, int locals);
};
