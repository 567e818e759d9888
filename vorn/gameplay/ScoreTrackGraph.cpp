/*
 * Builds and joins the parts that make one track playable, with a different set for each track
 * mode. Input reaches a catcher, a pitcher or the axe parts; what they and the phrase player sound
 * goes through `mMuse` to the mixer and from there to the synth. The parts know each other mostly
 * as message sinks, so the `Connect` methods define the real data flow. `Start` and `Stop` wrap
 * the shared base parts with those of the mode. Each destructor stops its graph while the parts
 * still exist.
 */
#include "vorn/gameplay/ScoreTrackGraph.h"

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/gameplay/AxisControl.h"
#include "vorn/gameplay/Catcher.h"
#include "vorn/gameplay/JamEffectsMgr.h"
#include "vorn/gameplay/PitchPicker.h"
#include "vorn/gameplay/Pitcher.h"
#include "vorn/gameplay/Scratcher.h"
#include "vorn/gameplay/Voxer.h"
#include "vorn/gameplay/phrases/AutoRiffer.h"
#include "vorn/gameplay/phrases/GemMakers.h"
#include "vorn/gameplay/phrases/PhraseMaker.h"
#include "vorn/gameplay/phrases/PhraseMgr.h"
#include "vorn/gameplay/phrases/PhrasePlayer.h"
#include "vorn/music/level/BarSequencer.h"
#include "vorn/music/level/Quantizer.h"
#include "vorn/music/level/TrackData.h"
#include "vorn/music/muse/MidiFilters.h"
#include "vorn/music/muse/Mixer.h"
#include "vorn/music/muse/MuseSynth.h"
#include "vorn/music/muse/Periodical.h"
#include "vorn/music/synth/Synth.h"
#include "vorn/script/ScriptEval.h"

namespace {

constexpr Sch::Tick kExportSpacing = 120;

/// The catch window of the level, in whole ticks of the game's tempo.
Sch::Tick SlopTicks(const Sch::TickClock& clock) {
  // Widened before the product, because nanoseconds outgrow 32 bits after little more than two
  // seconds.
  const int64_t ns = int64_t{ScriptEvalInt(ExprId::Slop)} * Sch::kMillisecond;
  const int64_t perTick = clock.GetTempoMap().NsPerTick();
  // Rounds up, so the window is never shorter than the level asks: 10 ns with ticks of 4 ns give
  // 13 / 4 = 3 ticks.
  return static_cast<int32_t>((ns + perTick - 1) / perTick);
}

}  // namespace

std::unique_ptr<ScoreTrackGraph> ScoreTrackGraph::Create(TrackData& track, const PlayContext& context) {
  switch (track.GetMode()) {
    case TrackMode::Catch:
      return std::make_unique<CatchingSTG>(track, context);
    // Pitch and scratch tracks share a graph, whose constructor picks the pitcher by mode.
    case TrackMode::Pitch:
    case TrackMode::Scratch:
      return std::make_unique<PitchingSTG>(track, context);
    case TrackMode::Vocal:
      return std::make_unique<VoxingSTG>(track, context);
    case TrackMode::Axe:
      return std::make_unique<AxingSTG>(track, context);
    default:
      // No graph is returned on this path, so a new mode needs a case of its own.
      Fatal("Unsupported STG for track %d", track.GetNumber());
  }
}

ScoreTrackGraph::ScoreTrackGraph(TrackData& track, const PlayContext& context)
    : mTrack(track.GetNumber()),
      mTrackData(track),
      mContext(context),
      mQuantizer(std::make_unique<Quantizer>(track)),
      mPhraseMgr(std::make_unique<PhraseMgr>(context, ScriptEvalInt(ExprId::Horizon), track)),
      mPhrasePlayer(std::make_unique<PhrasePlayer>(*mPhraseMgr, *mQuantizer, track)),
      mMixer(std::make_unique<Mixer>(mTrack, track.GetChannel(), *context.mixerGame)),
      mMuse(std::make_unique<MuseSynth>(context.clock)) {
  // The phrase player is built from the manager, so the link back can only be set once both exist.
  mPhraseMgr->SetPhrasePlayer(mPhrasePlayer.get());
}

// Names its own `Stop`, since a virtual call in a destructor no longer reaches a derived class.
// The derived parts have been stopped by their own destructors by then.
ScoreTrackGraph::~ScoreTrackGraph() { ScoreTrackGraph::Stop(); }

PhraseDatabase& ScoreTrackGraph::GetPhraseDatabase() const { return mPhraseMgr->GetDatabase(); }

void ScoreTrackGraph::Start() {
  mPhraseMgr->Start();
  MidiChase chase;
  // Runs through the MIDI of the bars that a later start skips, so that the chase can bring
  // `mMuse` up to date before the sequencer begins. With a start of 0 there is nothing to gather.
  for (int bar = 0; bar < mContext.playMap->GetStart(); ++bar) chase.ReceiveRange(mTrackData.BarMidi(bar));
  chase.Chase(mMuse.get());
  mBarSequencer = MakeRef<BarSequencer>(mContext.clock, &mTrackData, mMuse.get(), false);
  mBarSequencer->Start(0);
}

void ScoreTrackGraph::Stop() {
  mPhraseMgr->Stop();
  // `Stop` runs again during destruction and may run without a `Start`, so the sequencer can be
  // null here.
  if (mBarSequencer) mBarSequencer->Stop();
  mBarSequencer.reset();
}

void ScoreTrackGraph::SetSynth(Synth& synth) {
  // Joins only `mMuse` to the mixer. The axe graph's `mMuse2` feeds the pitch picker instead.
  mMuse->AddSink(mMixer.get());
  mMixer->SetOutput(&synth);
}

void ScoreTrackGraph::SetNetRelay(MsgSink* relay) {
  // A null relay is accepted and changes nothing.
  if (relay) mPhraseMgr->SetNetRelay(relay);
}

CatchingSTG::CatchingSTG(TrackData& track, const PlayContext& context)
    : ScoreTrackGraph(track, context), mNeutralizer(std::make_unique<PhraseNeutralizer>(track, *mPhraseMgr)) {
  const Sch::Tick slop = SlopTicks(*context.clock);
  if (context.IsSolo()) {
    mCatcher = std::make_unique<SingleCatcher>(*mPhraseMgr, *mQuantizer, track, *context.clock, slop);
  } else {
    mCatcher = std::make_unique<MultiCatcher>(*mPhraseMgr, *mQuantizer, track, *context.clock, slop);
    // With several players the catcher also has to hear what the neutralizer does; the solo
    // catcher is not joined to it.
    mNeutralizer->AddSink(mCatcher.get());
  }
  // Staggers the tracks: track 0 gets 120 ticks, track 2 gets 360.
  mPhraseMgr->SetExportOffset((mTrack + 1) * kExportSpacing);
}

CatchingSTG::~CatchingSTG() { CatchingSTG::Stop(); }

void CatchingSTG::Start() {
  ScoreTrackGraph::Start();
  mCatcher->Start();
}

void CatchingSTG::Stop() {
  // The reverse of `Start`: the catcher works on the phrase manager, so it stops first.
  mCatcher->Stop();
  ScoreTrackGraph::Stop();
}

void CatchingSTG::Connect(MsgSource& input, MsgSource* netInput, MsgSource& gamerTrack) {
  for (MsgSink* sink : std::initializer_list<MsgSink*>{mMixer.get(), mCatcher.get(), mNeutralizer.get(),
                                                       mPhrasePlayer.get(), mPhraseMgr.get()}) {
    input.AddSink(sink);
  }
  // A catch goes both to the phrase player and straight to `mMuse`.
  mCatcher->AddSink(mPhrasePlayer.get());
  mCatcher->AddSink(mMuse.get());
  gamerTrack.AddSink(mPhraseMgr.get());
  gamerTrack.AddSink(mCatcher.get());
  // Net input goes to the phrase manager and the catcher only, not to the mixer or the
  // neutralizer.
  if (netInput) {
    netInput->AddSink(mPhraseMgr.get());
    netInput->AddSink(mCatcher.get());
  }
  mPhrasePlayer->AddSink(mMuse.get());
}

void CatchingSTG::AddMixerSource(MsgSource& source) { source.AddSink(mMixer.get()); }

void CatchingSTG::AddListener(MsgSink& sink) {
  mPhraseMgr->AddSink(&sink);
  mCatcher->AddSink(&sink);
  mNeutralizer->AddSink(&sink);
}

void CatchingSTG::SetNetRelay(MsgSink* relay) {
  ScoreTrackGraph::SetNetRelay(relay);
  // The neutralizer sends messages of its own, which the base class's relay through the phrase
  // manager does not cover.
  if (relay) mNeutralizer->AddSink(relay);
}

bool CatchingSTG::IsIdle() const { return mCatcher->IsIdle(); }

void CatchingSTG::SetAllOwners(int unused, Player* player) { mCatcher->SetAllOwners(unused, player); }

void CatchingSTG::CreatePowerbarMgr() { mPhraseMgr->CreatePowerbarMgr(); }

PitchingSTG::PitchingSTG(TrackData& track, const PlayContext& context) : ScoreTrackGraph(track, context) {
  // A vocal track matches neither branch and leaves `mPitcher` null for `VoxingSTG` to fill. This
  // is why the methods here test it.
  if (track.GetMode() == TrackMode::Pitch) {
    mPitcher = MakeRef<NotePitcher>(*mPhraseMgr, *mQuantizer, *context.clock, track, context.IsGame(), true);
  } else if (track.GetMode() == TrackMode::Scratch) {
    mPitcher = MakeRef<Scratcher>(*mPhraseMgr, *mQuantizer, *context.clock, track, context);
  }
  // Outside a jam `mJamEffects` stays null, and the code that joins it tests for that.
  if (context.IsJam()) {
    mJamEffects = std::make_unique<JamEffectsMgr>(mTrack, track.GetChannel(), context, *mPhraseMgr, *mMuse);
    mPhrasePlayer->SetEffectTarget(mJamEffects.get());
  }
}

PitchingSTG::~PitchingSTG() { PitchingSTG::Stop(); }

void PitchingSTG::Start() {
  ScoreTrackGraph::Start();
  if (mPitcher) mPitcher->Start();
}

void PitchingSTG::Stop() {
  // The pitcher is a shared task with references into this graph, so its bar tick must end before
  // the graph's parts go.
  if (mPitcher) mPitcher->Stop();
  ScoreTrackGraph::Stop();
}

void PitchingSTG::Connect(MsgSource& input, MsgSource* netInput, MsgSource& gamerTrack) {
  input.AddSink(mMixer.get());
  if (mPitcher) input.AddSink(mPitcher.get());
  input.AddSink(mPhraseMgr.get());
  input.AddSink(mPhrasePlayer.get());
  if (mJamEffects) input.AddSink(mJamEffects.get());
  if (mPitcher) {
    mPitcher->AddSink(mPhrasePlayer.get());
    mPitcher->AddSink(mMuse.get());
  }
  if (netInput) netInput->AddSink(mPhraseMgr.get());
  gamerTrack.AddSink(mPhraseMgr.get());
  if (mPitcher) gamerTrack.AddSink(mPitcher.get());
  mPhrasePlayer->AddSink(mMuse.get());
}

void PitchingSTG::AddListener(MsgSink& sink) {
  mPhraseMgr->AddSink(&sink);
  if (mPitcher) mPitcher->AddSink(&sink);
  if (mJamEffects) mJamEffects->AddSink(&sink);
}

VoxingSTG::VoxingSTG(TrackData& track, const PlayContext& context)
    : PitchingSTG(track, context),
      mNewGemMaker(std::make_unique<AxeNewGemMaker>(track)),
      mOldGemMaker(std::make_unique<AxeOldGemMaker>(track)) {
  // The base constructor has finished by now, so the `Voxer` is in place before `Connect` or
  // `Start` can run.
  mPitcher = MakeRef<Voxer>(*mPhraseMgr, *mQuantizer, *context.clock, track);
}

VoxingSTG::~VoxingSTG() { Stop(); }

void VoxingSTG::Connect(MsgSource& input, MsgSource* netInput, MsgSource& gamerTrack) {
  for (MsgSink* sink : std::initializer_list<MsgSink*>{mNewGemMaker.get(), mMixer.get(), mPitcher.get(),
                                                       mPhraseMgr.get(), mPhrasePlayer.get()}) {
    input.AddSink(sink);
  }
  if (mJamEffects) input.AddSink(mJamEffects.get());
  // Unlike the plain pitching graph, this one sends the pitcher's output to the new gem maker and
  // not to the phrase player. The old gem maker is fed by the phrase manager below.
  mPitcher->AddSink(mMuse.get());
  mPitcher->AddSink(mNewGemMaker.get());
  if (netInput) netInput->AddSink(mPhraseMgr.get());
  gamerTrack.AddSink(mPhraseMgr.get());
  gamerTrack.AddSink(mPitcher.get());
  mPhraseMgr->AddSink(mOldGemMaker.get());
  mPhrasePlayer->AddSink(mMuse.get());
}

void VoxingSTG::AddListener(MsgSink& sink) {
  PitchingSTG::AddListener(sink);
  mOldGemMaker->AddSink(&sink);
  mNewGemMaker->AddSink(&sink);
}

AxingSTG::AxingSTG(TrackData& track, const PlayContext& context) : ScoreTrackGraph(track, context) {
  mMuse->EnableSustain();
  mAutoRiffer = std::make_unique<AutoRiffer>(*context.clock, *mQuantizer, track);
  mPitchPicker = std::make_unique<PitchPicker>(track);
  mAxisControl = std::make_unique<AxisControl>(track);
  mOldGemMaker = std::make_unique<AxeOldGemMaker>(track);
  mNewGemMaker = std::make_unique<AxeNewGemMaker>(track);
  mAxePhraseMaker = std::make_unique<AxePhraseMaker>(*mPhraseMgr, *mQuantizer, track, context);
  mMuse2 = std::make_unique<MuseSynth>(context.clock);
  // Drives the axe phrase maker once per bar. It takes a bare pointer, so the phrase maker has to
  // be built first and outlive it.
  mPeriodical = std::make_unique<Periodical>(context.clock, mAxePhraseMaker.get(), Sch::kTicksPerBar);
  mAutoRiffer->SetMusicSink(mMuse.get());
  mAutoRiffer->SetPhraseMaker(mAxePhraseMaker.get());
}

AxingSTG::~AxingSTG() {
  AxingSTG::Stop();
  // Both go by hand, after the stop and before the parts they point to, so that the order does not
  // depend on how the members are declared.
  mPeriodical.reset();
  mMuse2.reset();
}

void AxingSTG::SendJamSwitch(bool on) {
  constexpr uint8_t kJamController = 82;
  constexpr uint8_t kSwitchOn = 127;
  constexpr uint8_t kSwitchOff = 0;
  // Goes directly to the synth, past `mMuse` and the mixer. Without a synth, or outside a jam, the
  // call does nothing.
  if (mContext.IsJam() && mContext.synth) {
    mContext.synth->SendMidi(MidiStatus(MidiCommand::Control, mTrackData.GetChannel()), kJamController,
                             on ? kSwitchOn : kSwitchOff);
  }
}

void AxingSTG::Start() {
  // Sent first, so the switch is on before the base class sends chased MIDI and starts the
  // sequencer.
  SendJamSwitch(true);
  ScoreTrackGraph::Start();
  mPeriodical->Start();
}

void AxingSTG::Stop() {
  // `mPeriodical` exists from the constructor until the destructor releases it, so null means that
  // this graph has already been stopped.
  if (!mPeriodical) return;
  SendJamSwitch(false);
  mPeriodical->Stop();
  ScoreTrackGraph::Stop();
}

void AxingSTG::Connect(MsgSource& input, MsgSource* netInput, MsgSource& gamerTrack) {
  for (MsgSink* sink :
       std::initializer_list<MsgSink*>{mMixer.get(), mAxePhraseMaker.get(), mNewGemMaker.get(), mAutoRiffer.get(),
                                       mAxisControl.get(), mPitchPicker.get(), mPhraseMgr.get(), mPhrasePlayer.get()}) {
    input.AddSink(sink);
  }
  // The riffer reaches the pitch picker both directly and through `mMuse2`. The picker then feeds
  // the phrase maker, the new gem maker and `mMuse`, so recording, display and sound share its
  // output.
  mAutoRiffer->AddSink(mPitchPicker.get());
  mAutoRiffer->AddSink(mMuse2.get());
  mMuse2->AddSink(mPitchPicker.get());
  mPitchPicker->AddSink(mAxePhraseMaker.get());
  mPitchPicker->AddSink(mNewGemMaker.get());
  mPitchPicker->AddSink(mMuse.get());
  mPitchPicker->AddSink(mAxisControl.get());
  // Closes a ring: pitch picker, axis control, `mMuse2` and back to the pitch picker. A message
  // that all three passed on unchanged would circle without end, so keep this in mind when one of
  // them starts to forward a new type.
  mAxisControl->AddSink(mMuse2.get());
  mAxisControl->AddSink(mAxePhraseMaker.get());
  mPhraseMgr->AddSink(mOldGemMaker.get());
  gamerTrack.AddSink(mPhraseMgr.get());
  gamerTrack.AddSink(mAxePhraseMaker.get());
  // Net input reaches the phrase manager alone; the riffer, the picker and the axis control hear
  // only `input`.
  if (netInput) netInput->AddSink(mPhraseMgr.get());
  mPhrasePlayer->AddSink(mMuse.get());
}

void AxingSTG::AddListener(MsgSink& sink) {
  // The pitch picker and the phrase player are not joined to the listener, so it gets phrases,
  // gems and control messages but not their notes.
  mPhraseMgr->AddSink(&sink);
  mAxePhraseMaker->AddSink(&sink);
  mOldGemMaker->AddSink(&sink);
  mNewGemMaker->AddSink(&sink);
  mAxisControl->AddSink(&sink);
  mAutoRiffer->AddSink(&sink);
}
