#pragma once

#include <array>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/core/msg/MsgSink.h"
#include "vorn/playview/SongTicks.h"
#include "vorn/render/core/math/Vector.h"

class Player;
class PlayMap;
class Renderer;
class TnlArms;
class TnlArrow;
class TnlBoundary;
class TnlBumpFx;
class TnlCripFx;
class TnlFire;
class TnlFreestyleFx;
class TnlMultFx;
class TnlCamIntro;
class TnlGemMeshes;
class TnlGrid;
class TnlLattice;
class TnlNowRing;
class TnlPlayerView;
class TnlPanelAnim;
class TnlStrings;
class TnlTrackFx;
class TnlTrigger;
struct AxeButtonMsg;
struct CatchMsg;
struct DurGemMsg;
struct DeployedPowerupMsg;
struct GemMsg;
struct ShowEraseEffectMsg;
struct SeekerMsg;
struct SusGemMsg;
struct TrackSelectMsg;
namespace Rnd {
class Cam;
class Drawable;
class Light;
class Mat;
class ParticleSys;
class View;
class Tunnel;
struct Particle;
}  // namespace Rnd

/// The playing tunnel: gems, strings, activators, catchers, the now ring, the beat grid, the lattice, the boundary,
/// the cameras and the erase effects on the level's tunnel object. The renderer owns it and passes it every game
/// message.
///
/// One exists at a time, from the renderer's construction to its destruction. Every render object is looked up once
/// here; a missing one is reported by name and its uses are skipped.
class AppTunnel : public MsgSink {
 public:
  static constexpr int kNumTracks = 8;
  static constexpr int kNumLanes = 3;
  static constexpr int kNumFlashes = 30;
  static constexpr int kNumPowerups = 13;
  static constexpr int kNumColours = 5;
  /// How far behind the music something still shows.
  static constexpr float kDrawnBehind = 480;

  static bool TrackInRange(int track) { return track >= 0 && track < kNumTracks; }

  explicit AppTunnel(Renderer* renderer);
  AppTunnel(const AppTunnel&) = delete;
  AppTunnel& operator=(const AppTunnel&) = delete;
  ~AppTunnel() override;

  /// The tunnel of the running game, or null.
  static AppTunnel* Get();
  /// Whether the level is a tutorial, whose script hears of the player's play.
  static bool Tutorial();

  void OnMsg(Message& message) override;
  void Update(float now);
  /// Turns the now ring towards the track of the player of controller `view` during the count-in, before that
  /// view is drawn.
  void SetNowRingView(int view);
  /// A bar panel changed: its owner, powerup or enabled state, or the cell took another bar. In a game it shows a
  /// quarter of the way to the bar, unless `immediate`; a bar that ended more than a beat ago is left alone.
  void ShowPanel(int track, int bar, bool immediate, Player* owner, int powerup, int enabled);
  /// The leader marker moves from one player to another; either may be null.
  void SetLeader(Player* from, Player* to);
  /// The tunnel owns the record from now on and steps it from `start`.
  void AddPanelAnim(std::unique_ptr<TnlPanelAnim> anim, float start);
  /// The tunnel owns the trigger from now on and fires it once the music reaches `due`.
  void AddTrigger(std::unique_ptr<TnlTrigger> trigger, float due);
  size_t NumPanelAnims() const { return mPanelAnims.size(); }
  const std::vector<std::pair<std::unique_ptr<TnlTrigger>, float>>& Triggers() const { return mTriggers; }

  /// A short white burst at a place of the tunnel; nothing while every slot is busy or the pool is empty.
  void FlashGem(const Vector3& position);
  /// Lights the first string flare that is not already at full strength.
  void StringFlare(const Vector3& point);
  /// Lights a flare on the tunnel's wall at the music's position: on the track, at `lane` across it.
  void StringFlareAt(int track, float lane);
  /// Starts the first idle erase effect; false when all are busy.
  bool StartTrackFx(int track, int bar, bool forward);
  /// The first fire that takes the request runs it; none may.
  void StartFire(int id, int track, float from, float to, const Vector4& colour, const Vector4& colour2);
  bool StartCripFx(const std::vector<TnlPlayerView*>& victims, float start);
  bool StartBumpFx(int track, const ZuStr& colourName, bool forward, float pathOffset);
  bool StartFreestyleFx(int track, const Vector4& colour, float now, float phase, float direction);
  /// The track's ghost gems come into `target` and fade in, or fade out.
  void GhostOn(int track, Rnd::Drawable* target);
  void GhostOff(int track);

  TnlPlayerView* FindPlayerView(const Player* player) const;
  TnlPlayerView* FindPlayerViewByController(int controller) const;

  TnlGemMeshes& GemMeshes() const { return *mGemMeshes; }
  TnlStrings& Strings() const { return *mStrings; }
  const TnlBoundary& Boundary() const { return *mBoundary; }
  TnlNowRing& NowRing() const { return *mNowRing; }
  TnlLattice& Lattice() const { return *mLattice; }
  TnlCamIntro& CamIntro() const { return *mCamIntro; }
  const std::vector<std::unique_ptr<TnlTrackFx>>& TrackFxs() const { return mTrackFxs; }
  const std::vector<std::unique_ptr<TnlFire>>& Fires() const { return mFires; }
  const std::vector<std::unique_ptr<TnlCripFx>>& CripFxs() const { return mCripFxs; }
  const std::vector<std::unique_ptr<TnlBumpFx>>& BumpFxs() const { return mBumpFxs; }
  const std::vector<std::unique_ptr<TnlFreestyleFx>>& FreestyleFxs() const { return mFreestyleFxs; }
  const std::vector<std::unique_ptr<TnlArrow>>& Arrows() const { return mArrows; }
  TnlArms& Arms() const { return *mArms; }
  TnlMultFx& MultFx() const { return *mMultFx; }
  const std::vector<std::unique_ptr<TnlPlayerView>>& PlayerViews() const { return mPlayerViews; }
  int ColourGem(int colour) const { return mColourGem[colour]; }
  int PowerupGem(int powerup) const { return mPowerupGem[powerup]; }
  int MissGem() const { return mMissGem; }
  int TrackGem(int track) const { return mTrackGem[track]; }
  int GhostGem(int track) const { return mGhostGem[track]; }
  float GhostFade(int track) const { return mGhostFade[track]; }
  Rnd::Mat* GhostMat(int track) const { return mGhostMats[track]; }
  Rnd::ParticleSys* StringFlareSystem() const { return mStringFlare; }
  Rnd::View* StringsView() const { return mStringsView; }
  Rnd::Mat* StringGemMat() const { return mStringGemMat; }
  Rnd::Mat* VoxStringMat() const { return mVoxStringMat; }
  int NumLiveFlashes() const;
  bool CrateMode() const { return mCrateMode; }
  void SetCrateMode(bool on) { mCrateMode = on; }
  bool Playback() const { return mPlayback; }
  /// The track the player chose last, 0 until it chooses; −1 when it left or has no view.
  int PlayerTrack(const Player* player) const;

  /// Whether the beat grid leaves the bar of the track out: tracks of axe, scratch and vocal mode, owned bars and
  /// disabled ones. Riff tracks always show it in a jam.
  bool GridHidden(int track, int bar) const;
  /// The beat grid of the player's view, or null.
  const TnlGrid* PlayerGrid(const Player* player) const;

  /// Where across a track a gem of lane 0, 1 or 2 lies.
  static float LaneOffset(int lane);
  /// 2 while two to four local players share the screen, else 1; it brightens the tunnel's colours.
  static float ColourGain();

 private:
  struct GemFlash {
    Rnd::ParticleSys* system = nullptr;
    Rnd::Particle* particle = nullptr;
  };

  void PrepareScene();
  void RegisterGems(float colourOffset, float powerupOffset, int locals);
  void MakeStrings(int budget);
  /// One camera a local player, each in its quarter of the layout for that many views; the others' views hidden.
  void LayOutCameras(int locals);
  void RestoreCameras();
  void ApplyLayout(const struct TunnelLayout& layout);
  void OnTrackSelect(const TrackSelectMsg& message);
  void OnGem(const GemMsg& message);
  void OnDurGem(const DurGemMsg& message);
  void OnSusGem(const SusGemMsg& message);
  void OnCatch(const CatchMsg& message);
  void OnAxeButton(const AxeButtonMsg& message);
  void OnSeeker(const SeekerMsg& message);
  bool OnPlayerMsg(Message& message);
  bool OnGameEvent(Message& message);
  void OnAdvanceSection();
  void OnShowErase(const ShowEraseEffectMsg& message);
  void OnDeployed(const DeployedPowerupMsg& message);
  void OnCripple(const struct CripplePacket& packet);
  void OnWin(const std::vector<Player*>& winners);
  void MakeEffects();
  void UpdateEffects(float now, float ms);
  void OnPlayback(bool on);
  void StepPanelAnims(float now);
  void FireTriggers(float now);
  void FadeStringFlares();
  void UpdateFlashes();
  void UpdateGhostFade();

  Renderer* mRenderer;
  Rnd::Tunnel* mTunnel = nullptr;
  PlayMap* mPlayMap = nullptr;
  int mPlayMode = 0;
  int mGameKind = 0;
  bool mIsGame = false;
  bool mPlayback = false;
  bool mCrateMode = false;
  float mMsPerTick = 1;
  std::array<int, kNumTracks> mTrackMode{};
  std::array<int, kNumTracks> mTrackInstrument{};
  std::unique_ptr<TnlGemMeshes> mGemMeshes;
  std::unique_ptr<TnlStrings> mStrings;
  std::unique_ptr<TnlBoundary> mBoundary;
  std::unique_ptr<TnlNowRing> mNowRing;
  std::unique_ptr<TnlLattice> mLattice;
  std::unique_ptr<TnlCamIntro> mCamIntro;
  std::unique_ptr<TnlArms> mArms;
  std::unique_ptr<TnlMultFx> mMultFx;
  std::vector<std::unique_ptr<TnlFire>> mFires;
  std::vector<std::unique_ptr<TnlCripFx>> mCripFxs;
  std::vector<std::unique_ptr<TnlTrackFx>> mTrackFxs;
  std::vector<std::unique_ptr<TnlBumpFx>> mBumpFxs;
  std::vector<std::unique_ptr<TnlFreestyleFx>> mFreestyleFxs;
  std::vector<std::unique_ptr<TnlArrow>> mArrows;
  std::vector<std::unique_ptr<TnlPlayerView>> mPlayerViews;
  std::list<std::unique_ptr<TnlPanelAnim>> mPanelAnims;
  std::vector<std::pair<std::unique_ptr<TnlTrigger>, float>> mTriggers;
  std::array<int, kNumColours> mColourGem{};
  std::array<int, kNumPowerups> mPowerupGem{};
  std::array<int, kNumTracks> mGhostGem{};
  std::array<int, kNumTracks> mTrackGem{};
  int mMissGem = 0;
  int mCrateGem = 0;
  std::array<Rnd::Mat*, kNumTracks> mGhostMats{};
  std::array<float, kNumTracks> mGhostFade{};
  Rnd::ParticleSys* mStringFlare = nullptr;
  /// The view that draws the strings, and the materials of the strings of axe and scratch tracks and of vocal ones.
  Rnd::View* mStringsView = nullptr;
  Rnd::Mat* mStringGemMat = nullptr;
  Rnd::Mat* mVoxStringMat = nullptr;
  Rnd::Light* mLatLight = nullptr;
  std::vector<GemFlash> mFlashes;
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
