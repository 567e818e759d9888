#pragma once

#include <memory>

#include "vorn/core/Attachment.h"
#include "vorn/gameplay/PlayContext.h"

class AutoRiffer;
class AxeNewGemMaker;
class AxeOldGemMaker;
class AxePhraseMaker;
class AxisControl;
class BarSequencer;
class GenericCatcher;
class JamEffectsMgr;
class Message;
class Mixer;
class MsgSink;
class MsgSource;
class MuseSynth;
class Periodical;
class PhraseDatabase;
class PhraseMgr;
class PhraseNeutralizer;
class PhrasePlayer;
class PitchPicker;
class Pitcher;
class Player;
class Quantizer;
class Synth;
class TrackData;

/// The game objects of one track of a running game, and their wiring: the phrase manager, phrase player, quantizer,
/// music synth, mixer and bar sequencer, and what the track's mode needs besides. It makes no decisions of its own.
///
/// The world builds one a track and calls, in this order, `Connect`, `AddMixerSource`, `AddListener` for the play
/// view's delayer and for the rules, `SetSynth` and, in network play, `SetNetRelay`; then `Start` at tick 0, and `Stop`
/// before it deletes the graph.
class ScoreTrackGraph {
 public:
  /// The kind that the track's mode asks for; an unsupported mode is fatal.
  static std::unique_ptr<ScoreTrackGraph> Create(TrackData& track, const PlayContext& context);

  virtual ~ScoreTrackGraph();

  virtual void Start();
  /// May run twice.
  virtual void Stop();
  /// `input` carries all game input, `netInput` what comes from the network (or null), `gamerTrack` what the rules
  /// announce for this track.
  virtual void Connect(MsgSource& input, MsgSource* netInput, MsgSource& gamerTrack) = 0;
  virtual void AddMixerSource(MsgSource&) {}
  void SetSynth(Synth& synth);
  virtual void AddListener(MsgSink& sink) = 0;
  virtual void SetNetRelay(MsgSink* relay);
  virtual bool IsIdle() const { return true; }
  virtual void SetAllOwners(int, Player*) {}
  virtual bool IsCatchTrack() const { return false; }
  virtual void CreatePowerbarMgr() {}

  int GetTrack() const { return mTrack; }
  TrackData& GetTrackData() const { return mTrackData; }
  PhraseMgr& GetPhraseMgr() const { return *mPhraseMgr; }
  PhraseDatabase& GetPhraseDatabase() const;
  MuseSynth& GetMusic() const { return *mMuse; }

 protected:
  ScoreTrackGraph(TrackData& track, const PlayContext& context);

  int mTrack;
  TrackData& mTrackData;
  const PlayContext& mContext;
  std::unique_ptr<Quantizer> mQuantizer;
  std::unique_ptr<PhraseMgr> mPhraseMgr;
  std::unique_ptr<PhrasePlayer> mPhrasePlayer;
  /// Before the synth, which sends it its last note-offs when it goes.
  std::unique_ptr<Mixer> mMixer;
  std::unique_ptr<MuseSynth> mMuse;
  RefPtr<BarSequencer> mBarSequencer;
};

/// A catch track: a catcher judges the player's presses, and a neutralizer takes captured bars back.
class CatchingSTG : public ScoreTrackGraph {
 public:
  CatchingSTG(TrackData& track, const PlayContext& context);
  ~CatchingSTG() override;

  void Start() override;
  void Stop() override;
  void Connect(MsgSource& input, MsgSource* netInput, MsgSource& gamerTrack) override;
  void AddMixerSource(MsgSource& source) override;
  void AddListener(MsgSink& sink) override;
  void SetNetRelay(MsgSink* relay) override;
  bool IsIdle() const override;
  void SetAllOwners(int unused, Player* player) override;
  bool IsCatchTrack() const override { return true; }
  void CreatePowerbarMgr() override;

  GenericCatcher& GetCatcher() const { return *mCatcher; }

 private:
  std::unique_ptr<PhraseNeutralizer> mNeutralizer;
  std::unique_ptr<GenericCatcher> mCatcher;
};

/// A riff or scratch track, which the player composes with its pitcher. Also a track whose mode has no instrument.
class PitchingSTG : public ScoreTrackGraph {
 public:
  PitchingSTG(TrackData& track, const PlayContext& context);
  ~PitchingSTG() override;

  void Start() override;
  void Stop() override;
  void Connect(MsgSource& input, MsgSource* netInput, MsgSource& gamerTrack) override;
  void AddListener(MsgSink& sink) override;

 protected:
  RefPtr<Pitcher> mPitcher;
  std::unique_ptr<JamEffectsMgr> mJamEffects;
};

/// A vocal track: the voxer lets the voice through.
class VoxingSTG : public PitchingSTG {
 public:
  VoxingSTG(TrackData& track, const PlayContext& context);
  ~VoxingSTG() override;

  void Connect(MsgSource& input, MsgSource* netInput, MsgSource& gamerTrack) override;
  void AddListener(MsgSink& sink) override;

 private:
  std::unique_ptr<AxeNewGemMaker> mNewGemMaker;
  std::unique_ptr<AxeOldGemMaker> mOldGemMaker;
};

/// An axe track: held riff buttons loop riffs, the stick bends them onto the chords, and a phrase maker records them.
class AxingSTG : public ScoreTrackGraph {
 public:
  AxingSTG(TrackData& track, const PlayContext& context);
  ~AxingSTG() override;

  void Start() override;
  void Stop() override;
  void Connect(MsgSource& input, MsgSource* netInput, MsgSource& gamerTrack) override;
  void AddListener(MsgSink& sink) override;

 private:
  /// Switches the jam effect of the track's synth channel, in a jam only.
  void SendJamSwitch(bool on);

  std::unique_ptr<AutoRiffer> mAutoRiffer;
  std::unique_ptr<PitchPicker> mPitchPicker;
  std::unique_ptr<AxisControl> mAxisControl;
  std::unique_ptr<AxeOldGemMaker> mOldGemMaker;
  std::unique_ptr<AxeNewGemMaker> mNewGemMaker;
  std::unique_ptr<AxePhraseMaker> mAxePhraseMaker;
  std::unique_ptr<MuseSynth> mMuse2;
  std::unique_ptr<Periodical> mPeriodical;
};
