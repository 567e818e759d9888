#pragma once

#include <memory>
#include <vector>

#include "host/base/Bytes.h"
#include "vorn/core/ZuStr.h"
#include "vorn/core/msg/MsgSource.h"
#include "vorn/core/time/Clock.h"
#include "vorn/music/muse/Mixer.h"
#include "vorn/platform/input/RawController.h"
#include "vorn/script/ScriptSong.h"

class AddGemDedup;
class AddGemRelay;
class Delayer;
class ForceFeedbackMgr;
class GameStats;
class Gamer;
class Globals;
class IBStream;
class InputCheatDetector;
class InputMap;
class LevelBuilder;
class LevelData;
class LocalPlayer;
class MsgJoiner;
class MuseSynth;
class NetTrackArbiter;
class OBStream;
class PhraseDatabase;
class PlayMap;
struct PlayContext;
class Player;
class Rand;
class Renderer;
class ScoreTrackGraph;
class Synth;
class TrackMusicPlayer;
class TrackSelector;

/// One running game: it loads and converts the level, builds and wires every object of the game, runs the count-in,
/// the music and the end, and takes everything down again. The game manager creates, builds, starts and deletes it.
///
/// Everything that happens at a music time is a scheduler command; the ones that decide the game (input, game over)
/// are recordable, so that a recording replays the same game.
class GrooveWorld : public MsgSink, public RawController, public ScriptSong, public MixerGame {
 public:
  enum class State { Created = 0, Loading = 1, Converted = 3, Built = 4, Playing = 5, Ending = 6, Finished = 7 };
  enum class EndReason { None = 0, GameOver = 1, Aborted = 2, Restart = 3 };

  GrooveWorld(Globals& app, GameStats* stats);
  ~GrooveWorld() override;

  /// The current world, or null.
  static GrooveWorld* Get();

  void SetNetLinks(MsgSink* output, MsgSource* input);
  /// Starts reading the level's MIDI file.
  bool StartLoading(const ZuStr& midiFile);
  /// True once the file has been read (and, with `convert`, converted). A file that cannot be read stops the program;
  /// one that cannot be converted leaves the world without level data, which `HasLevel` tells.
  bool PollLoad(bool convert);
  bool HasLevel() const { return mLevelData != nullptr; }
  /// Before the world goes: the read of its file is serviced once more, and one that has failed stops the program as
  /// `PollLoad` does. One still under way is given up.
  void EndLoading();

  /// In solo play the start track comes from the level.
  void AddLocalPlayer(int id, int controller, const ZuStr& name, const ZuStr& userName, int startTrack);
  void AddNetPlayer(int id, int startTrack, const ZuStr& name, const ZuStr& userName);
  void RemovePlayer(int id);

  /// Needs the level and the players.
  void Build();
  /// Run by the scheduled start of play.
  void Start();
  void RequestGameOver();
  void RestartGame();
  void AbortGame();
  /// The frame step.
  void Update();

  void OnControllerEvent(InputDevice device, int port, int button, float value) override;
  /// Run by a controller command: the input map hears the event at the game clock's tick.
  void PostRawController(const ControllerEvent& event);
  /// The tick that an event counts at: a press at the moment of the music that its player heard.
  Sch::Tick PressTick(const ControllerEvent& event) const;
  /// The network game's packets.
  void OnMsg(Message& message) override;

  /// Run by an exit command.
  void GameOver(EndReason reason, int result, bool restart);
  void EndSequence();
  void FinishGame();

  void DisplayText(const ZuStr& text);
  void SendToGame(Message& message);
  void SendToDelayer(Message& message);
  void PostPlayerLeftGame();
  void MarkGameEdited();
  void SavePhrases(OBStream& out);
  void LoadPhrases(IBStream& in, bool clearOwners);

  Sch::TickClock& GetClock() override { return *mClock; }
  int NormalizeBar(int bar) const override;
  LevelData* GetLevelData() const;
  PlayMap* GetPlayMap() const;
  /// The play view while the game is built; null otherwise.
  Renderer* GetRenderer() const { return mRenderer.get(); }
  MuseSynth* GetMuse() const { return mMuse.get(); }
  Gamer* GetGamer() const { return mGamer.get(); }
  /// The play view hears the game through it.
  Delayer* GetDelayer() const { return mDelayer.get(); }
  InputMap* GetInputMap() const { return mInputMap.get(); }
  TrackSelector* GetTrackSelector() const { return mTrackSelector.get(); }
  int GetNumGraphs() const { return static_cast<int>(mGraphs.size()); }
  ScoreTrackGraph* GetGraph(int i) const { return mGraphs.at(i).get(); }
  const std::vector<std::unique_ptr<ScoreTrackGraph>>& GetGraphs() const { return mGraphs; }
  ForceFeedbackMgr* GetForceFeedback() const { return mForceFeedback.get(); }
  Rand& GetRand() const { return *mRand; }
  const std::vector<Player*>& GetPlayers() const { return mPlayerList; }
  const std::vector<LocalPlayer*>& GetLocalPlayers() const { return mLocalPlayers; }
  int GetNumPlayers() const { return static_cast<int>(mPlayerList.size()); }
  int GetNumLocalPlayers() const { return static_cast<int>(mLocalPlayers.size()); }
  Player* GetPlayer(int id) const;
  bool IsPlaying() const { return mState == State::Playing; }
  State GetState() const { return mState; }
  bool IsTutorial() const { return mIsTutorial; }
  int GetResult() const { return mResult; }
  void SetResult(int result) { mResult = result; }
  void SetReplay(bool replay) { mReplay = replay; }
  ZuStr GetRemixName() const { return mRemixName; }

  // What the mixers ask.
  bool IsWon() const override;
  bool IsNullPlayer(const Player& player) const override;
  bool IsListener(const Player& player) const override;

 private:
  void ConvertLevel(host::ByteView data);
  void ChangeState(EndReason reason, int result, bool restart);
  /// The chain from the input map through the track selector to the gamer's and renderer's delay.
  void BuildInputRoute();
  /// The music output, and the relays of a net game's messages.
  void BuildMusicAndNet(Synth& synth);
  /// The gamer, and the players of the control, backing and intro tracks.
  void BuildTrackPlayers(Synth& synth);
  void BuildGraphs();
  void LoadSavedRemix();
  void WirePlayers();
  void StartMusic();
  void OpenInput();
  void SaveJam();
  void Unbuild();
  PlayMap& Map() const;
  int PlayModeNow() const;
  int GameKindNow() const;

  Globals& mApp;
  std::unique_ptr<InputMap> mInputMap;
  std::unique_ptr<TrackSelector> mTrackSelector;
  std::unique_ptr<NetTrackArbiter> mArbiter;
  std::unique_ptr<MsgJoiner> mJoiner;
  std::unique_ptr<LevelBuilder> mLevelData;
  MsgSource* mNetIn = nullptr;
  MsgSink* mNetOut = nullptr;
  std::unique_ptr<Delayer> mDelayer;
  std::unique_ptr<Renderer> mRenderer;
  std::unique_ptr<Gamer> mGamer;
  GameStats* mGameStats;
  std::unique_ptr<ForceFeedbackMgr> mForceFeedback;
  std::unique_ptr<AddGemDedup> mGemDedup;
  std::unique_ptr<AddGemRelay> mGemRelay;
  std::vector<std::unique_ptr<ScoreTrackGraph>> mGraphs;
  std::vector<std::unique_ptr<TrackMusicPlayer>> mBackingPlayers;
  std::vector<std::unique_ptr<TrackMusicPlayer>> mIntroPlayers;
  std::unique_ptr<TrackMusicPlayer> mControlPlayer;
  std::unique_ptr<MuseSynth> mMuse;
  std::unique_ptr<Sch::TickClock> mClock;
  std::vector<std::unique_ptr<Player>> mPlayers;
  std::vector<Player*> mPlayerList;
  std::vector<LocalPlayer*> mLocalPlayers;
  std::unique_ptr<InputCheatDetector> mCodeDetector;
  bool mRestartFlag = false;
  bool mReplay = false;
  bool mIsTutorial = false;
  bool mGameOverPending = false;
  EndReason mEndReason = EndReason::None;
  State mState = State::Created;
  ZuStr mMidiFile;
  int mReadHandle = 0;
  bool mReading = false;
  ZuStr mRemixName;
  int mResult = 1;
  std::unique_ptr<Rand> mRand;
  std::unique_ptr<PlayContext> mPlayContext;
  bool mBuilt = false;
};
