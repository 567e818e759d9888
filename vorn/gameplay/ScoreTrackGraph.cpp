#include "vorn/gameplay/ScoreTrackGraph.h"

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/gameplay/AutoRiffer.h"
#include "vorn/gameplay/AxisControl.h"
#include "vorn/gameplay/Catcher.h"
#include "vorn/gameplay/GemMakers.h"
#include "vorn/gameplay/JamEffectsMgr.h"
#include "vorn/gameplay/PhraseMaker.h"
#include "vorn/gameplay/PitchPicker.h"
#include "vorn/gameplay/PhraseMgr.h"
#include "vorn/gameplay/PhrasePlayer.h"
#include "vorn/gameplay/Pitcher.h"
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
  const int64_t ns = int64_t{ScriptEvalInt(ExprId::Slop)} * Sch::kMillisecond;
  const int64_t perTick = clock.GetTempoMap().NsPerTick();
  return static_cast<int32_t>((ns + perTick - 1) / perTick);
}

}  // namespace

std::unique_ptr<ScoreTrackGraph> ScoreTrackGraph::Create(TrackData& track, const PlayContext& context) {
  switch (track.GetMode()) {
    case TrackMode::Catch:
      return std::make_unique<CatchingSTG>(track, context);
    case TrackMode::Pitch:
    case TrackMode::Scratch:
      return std::make_unique<PitchingSTG>(track, context);
    default:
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
  mPhraseMgr->SetPhrasePlayer(mPhrasePlayer.get());
}

ScoreTrackGraph::~ScoreTrackGraph() { ScoreTrackGraph::Stop(); }

PhraseDatabase& ScoreTrackGraph::GetPhraseDatabase() const { return mPhraseMgr->GetDatabase(); }

void ScoreTrackGraph::Start() {
  mPhraseMgr->Start();
  MidiChase chase;
  for (int bar = 0; bar < mContext.playMap->GetStart(); ++bar) chase.ReceiveRange(mTrackData.BarMidi(bar));
  chase.Chase(mMuse.get());
  mBarSequencer = MakeRef<BarSequencer>(mContext.clock, &mTrackData, mMuse.get(), false);
  mBarSequencer->Start(0);
}

void ScoreTrackGraph::Stop() {
  mPhraseMgr->Stop();
  if (mBarSequencer) mBarSequencer->Stop();
  mBarSequencer.reset();
}

void ScoreTrackGraph::SetSynth(Synth& synth) {
  mMuse->AddSink(mMixer.get());
  mMixer->SetOutput(&synth);
}

void ScoreTrackGraph::SetNetRelay(MsgSink* relay) {
  if (relay) mPhraseMgr->SetNetRelay(relay);
}

CatchingSTG::CatchingSTG(TrackData& track, const PlayContext& context)
    : ScoreTrackGraph(track, context), mNeutralizer(std::make_unique<PhraseNeutralizer>(track, *mPhraseMgr)) {
  const Sch::Tick slop = SlopTicks(*context.clock);
  if (context.IsSolo()) {
    mCatcher = std::make_unique<SingleCatcher>(*mPhraseMgr, *mQuantizer, track, *context.clock, slop);
  } else {
    mCatcher = std::make_unique<MultiCatcher>(*mPhraseMgr, *mQuantizer, track, *context.clock, slop);
    mNeutralizer->AddSink(mCatcher.get());
  }
  mPhraseMgr->SetExportOffset((mTrack + 1) * kExportSpacing);
}

CatchingSTG::~CatchingSTG() { CatchingSTG::Stop(); }

void CatchingSTG::Start() {
  ScoreTrackGraph::Start();
  mCatcher->Start();
}

void CatchingSTG::Stop() {
  mCatcher->Stop();
  ScoreTrackGraph::Stop();
}

void CatchingSTG::Connect(MsgSource& input, MsgSource* netInput, MsgSource& gamerTrack) {
  for (MsgSink* sink : std::initializer_list<MsgSink*>{mMixer.get(), mCatcher.get(), mNeutralizer.get(),
                                                       mPhrasePlayer.get(), mPhraseMgr.get()}) {
    input.AddSink(sink);
  }
  mCatcher->AddSink(mPhrasePlayer.get());
  mCatcher->AddSink(mMuse.get());
  gamerTrack.AddSink(mPhraseMgr.get());
  gamerTrack.AddSink(mCatcher.get());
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
  if (relay) mNeutralizer->AddSink(relay);
}

bool CatchingSTG::IsIdle() const { return mCatcher->IsIdle(); }

void CatchingSTG::SetAllOwners(int unused, Player* player) { mCatcher->SetAllOwners(unused, player); }

void CatchingSTG::CreatePowerbarMgr() { mPhraseMgr->CreatePowerbarMgr(); }

PitchingSTG::PitchingSTG(TrackData& track, const PlayContext& context) : ScoreTrackGraph(track, context) {
  if (track.GetMode() == TrackMode::Pitch) {
    mPitcher = MakeRef<NotePitcher>(*mPhraseMgr, *mQuantizer, *context.clock, track, context.IsGame(), true);
  }
  // TODO(gameplay): the scratcher, and a jam's effects.
}

PitchingSTG::~PitchingSTG() { PitchingSTG::Stop(); }

void PitchingSTG::Start() {
  ScoreTrackGraph::Start();
  if (mPitcher) mPitcher->Start();
}

void PitchingSTG::Stop() {
  if (mPitcher) mPitcher->Stop();
  ScoreTrackGraph::Stop();
}

void PitchingSTG::Connect(MsgSource& input, MsgSource* netInput, MsgSource& gamerTrack) {
  input.AddSink(mMixer.get());
  if (mPitcher) input.AddSink(mPitcher.get());
  input.AddSink(mPhraseMgr.get());
  input.AddSink(mPhrasePlayer.get());
  if (mPitcher) {
    mPitcher->AddSink(mPhrasePlayer.get());
    mPitcher->AddSink(mMuse.get());
    gamerTrack.AddSink(mPitcher.get());
  }
  if (netInput) netInput->AddSink(mPhraseMgr.get());
  gamerTrack.AddSink(mPhraseMgr.get());
  mPhrasePlayer->AddSink(mMuse.get());
}

void PitchingSTG::AddListener(MsgSink& sink) {
  mPhraseMgr->AddSink(&sink);
  if (mPitcher) mPitcher->AddSink(&sink);
}
