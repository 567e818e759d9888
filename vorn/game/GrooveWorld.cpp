/*
 * Drives a single game from the read of its MIDI file to the end screen, moving one state value
 * forward as it goes. Calls come in a fixed order: net links, file and players first, then Build,
 * then Start, because Build looks at the links and the player list to decide what to create and
 * connect. Controller events become timer commands that come back through PostRawController, go on
 * to the input map, and from there fan out to the track selector, players, gamer and graphs. What
 * the player sees travels through the delayer to the renderer. Ending goes through ChangeState,
 * GameOver, EndSequence and FinishGame, with timer delays between them that leave room for the
 * fade.
 */
#include "vorn/game/GrooveWorld.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "host/input/Pad.h"
#include "host/kernel/Clock.h"
#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/Random.h"
#include "vorn/core/Zone.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/app/MainLoop.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/game/JamBlock.h"
#include "vorn/game/TrackSelector.h"
#include "vorn/game/WorldCommands.h"
#include "vorn/game/players/ForceFeedbackMgr.h"
#include "vorn/game/players/Gamer.h"
#include "vorn/game/players/InputMap.h"
#include "vorn/game/players/LocalPlayer.h"
#include "vorn/game/players/NetPlayer.h"
#include "vorn/game/stats/CheatDetector.h"
#include "vorn/game/stats/GameStats.h"
#include "vorn/gameplay/PlayContext.h"
#include "vorn/gameplay/Powerups.h"
#include "vorn/gameplay/ScoreTrackGraph.h"
#include "vorn/gameplay/phrases/Phrase.h"
#include "vorn/gameplay/phrases/PhraseDatabase.h"
#include "vorn/music/level/LevelBuilder.h"
#include "vorn/music/level/LevelConverter.h"
#include "vorn/music/level/TrackMusicPlayer.h"
#include "vorn/music/muse/MuseSynth.h"
#include "vorn/music/muse/TickObj.h"
#include "vorn/music/playmap/PlayMap.h"
#include "vorn/music/synth/SoundDriver.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/music/synth/Synth.h"
#include "vorn/net/AddGemRelay.h"
#include "vorn/net/NetManager.h"
#include "vorn/net/NetTrackArbiter.h"
#include "vorn/net/Packets.h"
#include "vorn/platform/file/Async.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/playview/Delayer.h"
#include "vorn/playview/Renderer.h"
#include "vorn/script/ScriptEval.h"

namespace {

// Set by the constructor and cleared by the destructor; Get hands it out without ownership.
GrooveWorld* gCurrent = nullptr;

constexpr int kFadeInMs = 1000;
constexpr int kJukeboxFadeMs = 5000;
constexpr int kNaturalFadeMs = 3000;
constexpr int kCutMs = 1000;
// The fade message sent to the delayer runs this much longer than the sound's fade, so a 3000 ms
// fade is announced as 3500 ms.
constexpr int kFadeMessageExtraMs = 500;
// Added to the fade length before EndSequence runs, which puts it 100 ms after the announced fade
// is over.
constexpr int kEndSequenceDelayMs = 600;
constexpr int kAbortPauseMs = 500;
constexpr int kMetronomeDelay = 3200;
constexpr int kStartButton = 10;
// Button codes from here up do not count as presses in OnControllerEvent and PressTick.
constexpr int kFirstAxis = 100;

GameManager& Manager() { return *TheApp().GetGameManager(); }
bool IsPlaybackRunning() { return Manager().IsPlayingBack(); }
bool JukeboxNow() { return Manager().GetGameParams()->jukeboxmode != 0; }

// The command id is dropped, so a command posted here cannot be cancelled later by its id. The
// delay is a length of time on the application's timer, not a number of music ticks.
void PostOnTimer(RefPtr<Sch::Command> command, Sch::Time delay, bool recordable) {
  Sch::CmdID id;
  TheApp().GetTimer()->PostInWithId(std::move(command), delay, id, recordable);
}

}  // namespace

// The random generator starts from seed 0 here and gets the game's own seed in Build.
GrooveWorld::GrooveWorld(Globals& app, GameStats* stats)
    : mApp(app),
      mGameStats(stats),
      mForceFeedback(std::make_unique<ForceFeedbackMgr>()),
      mClock(std::make_unique<Sch::TickClock>(*app.GetScheduler())),
      mCodeDetector(std::make_unique<InputCheatDetectorGS>()),
      mRand(std::make_unique<Rand>(0)) {
  gCurrent = this;
}

GrooveWorld::~GrooveWorld() {
  // A world that was built is taken down whatever its state, so that nothing outlives what it points at.
  if (mBuilt) Unbuild();
  if (mReading) {
    AsyncCancel(mReadHandle);
    mReading = false;
  }
  // Unbuild walks the player list and the tracks, so players and level data go after it. The two
  // lists of plain pointers are emptied before mPlayers deletes the objects they point to.
  mLocalPlayers.clear();
  mPlayerList.clear();
  mPlayers.clear();
  mLevelData.reset();
  mForceFeedback.reset();
  // Start installs this on mClock, so it has to be gone before the clock is deleted below.
  NoteDestroyer::Stop();
  NoteDestroyer::Destroy();
  mCodeDetector.reset();
  mRand.reset();
  mClock.reset();
  // A newer world may have taken the place already; its pointer must not be wiped by the old one's
  // end.
  if (gCurrent == this) gCurrent = nullptr;
}

GrooveWorld* GrooveWorld::Get() { return gCurrent; }

int GrooveWorld::PlayModeNow() const { return Manager().GetPlayMode(); }
int GrooveWorld::GameKindNow() const { return Manager().GetGameKind(); }

// Must run before Build and after the play mode is set. The input link is kept in a network game
// alone, so a non-null mNetIn serves elsewhere as the test for one; the output link is kept in
// whatever mode.
void GrooveWorld::SetNetLinks(MsgSink* output, MsgSource* input) {
  mNetOut = output;
  mNetIn = PlayModeNow() == static_cast<int>(PlayMode::Net) ? input : nullptr;
}

bool GrooveWorld::StartLoading(const ZuStr& midiFile) {
  mMidiFile = midiFile;
  {
    ZoneScope noZone(-1);
    mReadHandle = AsyncRead(midiFile.c_str());
  }
  mReading = true;
  mState = State::Loading;
  return true;
}

bool GrooveWorld::PollLoad(bool convert) {
  // With no read under way the answer rests on what came of the last one. A level that failed to
  // convert still gives true, so a caller that polls in a loop does not wait forever.
  if (!mReading) return mLevelData != nullptr || mState == State::Converted;
  AsyncService();
  void* buffer = nullptr;
  int size = 0;
  const AsyncStatus status = AsyncGetResult(mReadHandle, &buffer, &size);
  if (status == AsyncStatus::Pending) return false;
  mReading = false;
  mReadHandle = 0;
  // Only levels that the game has come this far: one that cannot be read is a disc fault.
  if (status != AsyncStatus::Ok) Fatal("Error reading midi file asynchronously\n");
  if (convert) ConvertLevel(host::ByteView(static_cast<const uint8_t*>(buffer), size));
  // The converter got a view of this buffer, not a copy, so the converted level must not point
  // into it after this line.
  ZoneFreeAllocated(buffer);
  return true;
}

void GrooveWorld::EndLoading() {
  // PollLoad also frees the buffer when the read has just finished, so the cancel below is left
  // for a read that is still pending.
  if (!mReading || PollLoad(false)) return;
  AsyncCancel(mReadHandle);
  mReading = false;
  mReadHandle = 0;
}

void GrooveWorld::ConvertLevel(host::ByteView data) {
  auto level = std::make_unique<LevelBuilder>(ScriptEvalInt(ExprId::NumTracks));
  LevelConverter::Setup setup;
  setup.jam = GameKindNow() == static_cast<int>(GameKind::Jam);
  // A jam is not a "no game" level: the flag is set for kinds that are neither Game nor Jam.
  setup.noGame = GameKindNow() != static_cast<int>(GameKind::Game) && !setup.jam;
  setup.soloPlay = PlayModeNow() == static_cast<int>(PlayMode::Solo);
  setup.jam16ths = ScriptEvalBool(ExprId::JamSixteenths);
  LevelConverter converter(*level, setup);
  // Set before the conversion is tried, so that PollLoad reports the load as over even when the
  // level is refused and mLevelData stays null.
  mState = State::Converted;
  if (!converter.Convert(mMidiFile, data)) {
    AlertF("The level %s cannot be played.", mMidiFile.c_str());
    return;
  }
  mLevelData = std::move(level);
  // From here the clock turns time into ticks by this level's tempo; Build and Start count on it.
  mClock->SetTempoMap(RefPtr<Sch::TempoMap>(mLevelData->GetTempoMap()));
}

LevelData* GrooveWorld::GetLevelData() const { return mLevelData.get(); }
PlayMap* GrooveWorld::GetPlayMap() const { return mLevelData ? mLevelData->GetPlayMap() : nullptr; }
// Needs a loaded level, since the pointer is not checked.
PlayMap& GrooveWorld::Map() const { return *GetPlayMap(); }
// Without a play map the bar comes back unchanged.
int GrooveWorld::NormalizeBar(int bar) const { return GetPlayMap() ? GetPlayMap()->Normalize(bar) : bar; }

void GrooveWorld::AddLocalPlayer(int id, int controller, const ZuStr& name, const ZuStr& userName, int startTrack) {
  // The script counts tracks from 1 and the code from 0, so a starting track of 3 becomes 2. The
  // caller's value is ignored in solo play.
  if (PlayModeNow() == static_cast<int>(PlayMode::Solo)) startTrack = ScriptEvalInt(ExprId::StartingTrack) - 1;
  auto player = std::make_unique<LocalPlayer>(id, controller, name, userName, mClock.get(), startTrack);
  // mPlayers owns the player; the other two lists hold plain pointers to the same object.
  mLocalPlayers.push_back(player.get());
  mPlayerList.push_back(player.get());
  mPlayers.push_back(std::move(player));
}

void GrooveWorld::AddNetPlayer(int id, int startTrack, const ZuStr& name, const ZuStr& userName) {
  auto player = std::make_unique<NetPlayer>(id, startTrack, name, userName, mClock.get());
  mPlayerList.push_back(player.get());
  mPlayers.push_back(std::move(player));
}

// Takes the player out of the list of active players, which lowers GetNumPlayers. The object
// itself stays in mPlayers until the world is deleted, so pointers to it that are held elsewhere
// remain valid. An unknown id changes nothing.
void GrooveWorld::RemovePlayer(int id) {
  const auto found = std::find_if(mPlayerList.begin(), mPlayerList.end(), [id](Player* p) { return p->GetId() == id; });
  if (found != mPlayerList.end()) mPlayerList.erase(found);
}

Player* GrooveWorld::GetPlayer(int id) const {
  for (Player* player : mPlayerList)
    if (player->GetId() == id) return player;
  return nullptr;
}

// The steps depend on each other: the net links attach to the track selector made by the input
// route, the graphs need the gamer, and a saved remix is loaded into the graphs' phrase databases.
void GrooveWorld::Build() {
  Synth& synth = *mApp.GetSynth();
  synth.LoadEffectsBank();
  synth.LoadLevelBank();
  synth.SetJamMode(GameKindNow() == static_cast<int>(GameKind::Jam));
  // Powerups draw from this generator through the play context, so the same seed gives the same
  // sequence of draws.
  mRand->Seed(Manager().GetGameParams()->powerupseed);
  ScriptExec(ExprId::SetNumPlayers, GetNumPlayers());
  // Reached when the level was refused by the converter; HasLevel has to be asked before Build.
  if (!mLevelData) Fatal("MIDI level file has not been loaded.");
  mLevelData->SetStart(0);
  BuildInputRoute();
  BuildMusicAndNet(synth);
  BuildTrackPlayers(synth);
  BuildGraphs();
  if (Manager().GetGameParams()->loadinggame) LoadSavedRemix();
  mGamer->SetScoreTrackGraphs(&mGraphs);
  mRenderer = std::make_unique<Renderer>();
  mDelayer->AddSink(mRenderer.get());
  // The play view learns each player's starting track, and shows no seeker ahead of a player this console does not
  // steer, before the first frame of the count-in.
  for (Player* player : mPlayerList) {
    player->AddSink(mRenderer.get());
    mRenderer->Receive(TrackSelectMsg(0, player, player->GetTrack(), 0, 0));
    if (player->GetController() == Player::kNoController) mRenderer->Receive(SeekerMsg(player, false));
  }
  WirePlayers();
  // EndSequence stops this under the same script setting, so the setting must not change during a
  // game.
  if (ScriptEvalBool(ExprId::UseBankSwapping)) SndBankMovieStart(ScriptEvalString(ExprId::SoundbankMovie).c_str());
  // The clock starts below zero so that music begins at tick 0: with an intro length of 1920 it
  // starts at -1920, and the count-in lasts 1920 ticks. The value is widened before it is negated,
  // then clamped to the range of a tick.
  mClock->SetTick(ClampTick(-int64_t{ScriptEvalInt(ExprId::IntroLength)}));
  mIsTutorial = ScriptEvalBool(ExprId::IsTutorial);
  mState = State::Built;
  mBuilt = true;
  if (NetManager* net = Manager().GetNetManager()) net->ReportLevelLoaded(1);
}

void GrooveWorld::BuildInputRoute() {
  mDelayer = std::make_unique<Delayer>();
  mJoiner = std::make_unique<MsgJoiner>();
  mInputMap = std::make_unique<InputMap>(mApp, mPlayerList);
  mInputMap->LoadControllerConfigs();
  mInputMap->AddSink(mJoiner.get());
  mTrackSelector = std::make_unique<TrackSelector>(mPlayerList, false);
  mInputMap->AddSink(mTrackSelector.get());
  mTrackSelector->AddSink(mJoiner.get());
  mTrackSelector->AddSink(mDelayer.get());
  // The arbiter exists on the host of a network game alone; elsewhere mArbiter stays null and is
  // tested before use.
  if (Manager().IsNetHost()) {
    mArbiter = std::make_unique<NetTrackArbiter>(mPlayerList);
    mTrackSelector->AddSink(mArbiter.get());
  }
}

// Runs after BuildInputRoute, because the net source is connected to the selector and arbiter made
// there. Without a net source the gem relay and dedup stay null, and Update and OnMsg skip them.
void GrooveWorld::BuildMusicAndNet(Synth& synth) {
  mMuse = std::make_unique<MuseSynth>(mClock.get());
  mMuse->AddSink(&synth);
  if (mNetIn) {
    mNetIn->AddSink(this);
    mNetIn->AddSink(mTrackSelector.get());
    if (mArbiter) mNetIn->AddSink(mArbiter.get());
    mGemRelay = std::make_unique<AddGemRelay>(mNetOut);
    mGemDedup = std::make_unique<AddGemDedup>(mNetIn);
  }
}

void GrooveWorld::BuildTrackPlayers(Synth& synth) {
  if (TrackData* control = mLevelData->GetControlTrack()) {
    mControlPlayer = std::make_unique<TrackMusicPlayer>(0, false, mClock.get(), *this);
    mControlPlayer->SetTrack(*control);
    // The control track is not attached to the synth; what it plays goes to the delayer, and so to
    // the view.
    mControlPlayer->AddMuseSink(mDelayer.get());
  }
  mGamer = std::make_unique<Gamer>(mLevelData->GetNumTracks(), mLevelData->GetArrangedLength(), mGameStats);
  mGamer->AddSink(mDelayer.get());
  if (PlayModeNow() == static_cast<int>(PlayMode::Net) && mNetOut) mGamer->AddSink(mNetOut);
  mInputMap->AddSink(mGamer.get());
  for (int i = 0; i < mLevelData->GetNumBackingTracks(); ++i) {
    auto& player = mBackingPlayers.emplace_back(std::make_unique<TrackMusicPlayer>(i, false, mClock.get(), *this));
    player->SetTrack(*mLevelData->GetBackingTrack(i));
    player->AttachSynth(&synth);
    player->ListenTo(*mGamer);
  }
  // The gamer gets a pointer to the vector itself, so the vector must stay where it is for as long
  // as the gamer uses it.
  mGamer->SetBackingPlayers(&mBackingPlayers);
  for (int i = 0; i < mLevelData->GetNumIntroTracks(); ++i) {
    auto& player = mIntroPlayers.emplace_back(std::make_unique<TrackMusicPlayer>(i, true, mClock.get(), *this));
    player->SetTrack(*mLevelData->GetIntroTrack(i));
    player->AttachSynth(&synth);
  }
}

// Makes one graph for each track, in track order, so graph i listens to the gamer's source i. The
// play context is filled first, because graphs and powerups are created with a reference to it.
void GrooveWorld::BuildGraphs() {
  auto context = std::make_unique<PlayContext>();
  context->clock = mClock.get();
  context->playMap = GetPlayMap();
  // Kind and mode are carried over by number, so the enums of PlayContext must keep the same
  // values as GameKind and PlayMode.
  context->kind = static_cast<PlayContext::Kind>(GameKindNow());
  context->mode = static_cast<PlayContext::Mode>(PlayModeNow());
  context->jukebox = JukeboxNow();
  // Taken once: a player who leaves later does not change this number.
  context->numPlayers = GetNumPlayers();
  context->powerupRand = mRand.get();
  context->synth = mApp.GetSynth();
  context->mixerGame = this;
  context->markEdited = [this] { MarkGameEdited(); };
  mPlayContext = std::move(context);

  const bool remixGame = GameKindNow() == static_cast<int>(GameKind::Game) && Manager().GetGameParams()->loadinggame;
  for (int i = 0; i < mLevelData->GetNumTracks(); ++i) {
    TrackData& track = *mLevelData->GetTrack(i);
    track.SetOwner(mGamer.get());
    if (track.GetMode() < TrackMode::Axe || track.GetMode() > TrackMode::Catch) {
      Fatal("Unsupported STG for track %d", track.GetNumber());
    }
    // Has to come before the graph is created from the track. LoadSavedRemix later picks out the
    // catch tracks to receive the remix's phrases, and this is how pitch tracks become part of
    // them.
    if (remixGame && track.GetMode() == TrackMode::Pitch) track.SetMode(TrackMode::Catch);
    auto& graph = mGraphs.emplace_back(ScoreTrackGraph::Create(track, *mPlayContext));
    graph->Connect(*mJoiner, mNetIn, *mGamer->GetTrackSource(i));
    graph->AddMixerSource(*mGamer);
    graph->AddListener(*mDelayer);
    graph->AddListener(*mGamer);
    graph->SetSynth(*mApp.GetSynth());
    if (PlayModeNow() == static_cast<int>(PlayMode::Net)) graph->SetNetRelay(mNetOut);
  }
  const int mode = PlayModeNow();
  // A range test, which relies on the solo, local and network modes being numbered next to each
  // other.
  const bool community = mode >= static_cast<int>(PlayMode::Solo) && mode <= static_cast<int>(PlayMode::Net);
  for (LocalPlayer* player : mLocalPlayers) {
    const bool jam = GameKindNow() == static_cast<int>(GameKind::Jam);
    // A game outside the solo, local and network modes has no powerups.
    if (!jam && !community) continue;
    std::unique_ptr<PowerupCollectionI> collection;
    if (jam) {
      collection = std::make_unique<PowerupCollection>(*player, *mPlayContext, true);
    } else {
      collection = std::make_unique<SinglePowerupCollection>(*player, *mPlayContext);
    }
    std::unique_ptr<PowerupPlacer> placer;
    // The placer keeps working with the collection it is given here, so the collection is made
    // first and both go to the player together. Moving the unique pointers does not move the
    // objects.
    if (jam) {
      placer = std::make_unique<JamPowerupPlacer>(*player, *collection, *mPlayContext);
    } else {
      placer = std::make_unique<SimplifiedGamePowerupPlacer>(*player, *collection, *mPlayContext);
    }
    player->SetPowerups(std::move(collection), std::move(placer));
  }
}

// Reads the head field by field and then the phrases. The widths and order of these reads must
// match what JamBlock writes, since LoadPhrases starts wherever the last read stopped.
void GrooveWorld::LoadSavedRemix() {
  IOBPreallocMemStream& stream = *mApp.GetMemStream();
  stream.Seek(0);
  stream.Get<int32_t>();
  stream.Get<uint8_t>();
  char field[JamBlock::kNameField];
  stream.Read(field, JamBlock::kNameField);
  // Reads over the first name field, so the second one is kept as the remix name. The last byte is
  // then set to zero, so that a name that fills the whole field still ends.
  stream.Read(field, JamBlock::kNameField);
  field[JamBlock::kNameField - 1] = '\0';
  mRemixName = field;
  stream.Get<uint8_t>();
  LoadPhrases(stream, false);
  // A jam goes on with the remix's phrases; a game plays them as the gems of its catch tracks instead.
  if (GameKindNow() != static_cast<int>(GameKind::Game)) return;
  for (auto& graph : mGraphs) {
    if (graph->GetTrackData().GetMode() == TrackMode::Catch) {
      PhraseDatabase& database = graph->GetPhraseDatabase();
      graph->GetTrackData().ImportPhrases([&](int songBar) -> std::optional<std::vector<TrackGem>> {
        Phrase* phrase = database.GetPhraseAt(songBar);
        // A bar without a phrase gives nullopt, while a phrase without gems gives an empty list,
        // so the importer can tell the two apart.
        if (!phrase) return std::nullopt;
        std::vector<TrackGem> gems;
        for (const Phrase::PhraseGem& gem : phrase->Gems()) gems.push_back({gem.tick, gem.gem});
        return gems;
      });
      graph->CreatePowerbarMgr();
    }
    // Done for the graphs of the other modes as well: in a game no phrase of the remix stays in a
    // database once the gems are in the tracks.
    graph->GetPhraseDatabase().Reset();
  }
}

// Connects players both ways: they hear the input map, the selector and the net source, and they
// send to the joiner, gamer, selector and net output. Unbuild must undo this, since the players
// outlive the objects connected here.
void GrooveWorld::WirePlayers() {
  for (Player* player : mPlayerList) {
    mInputMap->AddSink(player);
    mTrackSelector->AddSink(player);
    if (mNetIn) mNetIn->AddSink(player);
    player->AddSink(mJoiner.get());
    player->AddSink(mGamer.get());
    player->AddSink(mTrackSelector.get());
    if (mNetOut) player->AddSink(mNetOut);
  }
}

void GrooveWorld::Start() {
  // Input stays off during the count-in until OpenInput runs. In a tutorial Start posts no such
  // command, so input remains off until something else turns it on.
  mInputMap->DisableAll();
  mApp.GetScheduler()->SetTime();
  mClock->Start();
  NoteDestroyer::Install(*mClock);
  NoteDestroyer::Restart();
  mState = State::Playing;
  mApp.GetSynth()->StartPlaying();
  for (auto& player : mIntroPlayers) player->Start();
  if (!mIsTutorial) {
    const TrackData* first = mLevelData->GetNumTracks() > 0 ? mLevelData->GetTrack(0) : nullptr;
    const int q = first ? static_cast<int>(first->Quantization(0)) : 0;
    // Opens input half a quantization step before the music, so that a slightly early first press
    // counts. With a step of 480 it opens at tick -240; with no tracks the step is 0 and it opens
    // at tick 0.
    mClock->PostAtTick(MakeRef<FuncCmd>(this, &GrooveWorld::OpenInput), ClampTick(-int64_t{q} / 2));
  }
  mClock->PostAtTick(MakeRef<FuncCmd>(this, &GrooveWorld::StartMusic), 0);
  mDelayer->Receive(GameBeginMsg());
  mJoiner->Receive(GameBeginMsg());
  mDelayer->Receive(FadeGameMsg(kFadeInMs, true));
  if (mGameStats) mGameStats->Reset(GetNumPlayers());
  for (Player* player : mPlayerList) player->Start();
  GlobalSettings* settings = GlobalSettings::Get();
  mForceFeedback->SetPlayback(JukeboxNow());
  mForceFeedback->SetWorldSwitch(mReplay);
  // Without global settings, vibration is on.
  mForceFeedback->SetEnabled(settings ? settings->options.vibration != 0 : true);
  mForceFeedback->SetControllerCount(GetNumLocalPlayers());
  mForceFeedback->StartMetronome(kMetronomeDelay);
}

void GrooveWorld::OpenInput() {
  if (mInputMap) mInputMap->EnableAll();
}

// Runs at tick 0, where the intro tracks hand over to the backing tracks and the graphs.
void GrooveWorld::StartMusic() {
  for (auto& player : mIntroPlayers) player->Stop();
  for (auto& player : mBackingPlayers) player->Start();
  for (auto& graph : mGraphs) graph->Start();
  if (mControlPlayer) mControlPlayer->Start();
  mGamer->Start();
}

void GrooveWorld::Update() {
  if (mArbiter) mArbiter->Poll();
  if (mGemRelay) mGemRelay->Flush();
  for (LocalPlayer* player : mLocalPlayers) player->FrameUpdate();
  // Picks up a game over that was requested outside of play, in the first frame in which the state
  // is Playing. The flag is cleared first, so one request ends one game.
  if (mGameOverPending && mState == State::Playing) {
    mGameOverPending = false;
    ChangeState(EndReason::GameOver, mResult, false);
  }
}

void GrooveWorld::RequestGameOver() {
  if (mState == State::Playing) {
    ChangeState(EndReason::GameOver, mResult, false);
  } else {
    mGameOverPending = true;
  }
}

// The restart flag makes ChangeState call GameOver at once, and it reaches the manager later in
// EndGameMsg.
void GrooveWorld::RestartGame() { ChangeState(EndReason::Restart, 0, true); }

void GrooveWorld::AbortGame() {
  ChangeState(EndReason::Aborted, 0, false);
  SCGameAbortedPacket aborted;
  SendToGame(aborted);
}

// Sorts out the presses that end or pause the game before the rest are posted as input. During a
// jukebox song nothing goes further than this; during playback a joypad button ends the replay;
// otherwise the start button pauses, or ends a solo game that is already won.
void GrooveWorld::OnControllerEvent(InputDevice device, int port, int button, float value) {
  if (mState != State::Playing) return;
  const bool startPress = device == InputDevice::Joy && button == kStartButton && value > 0;
  auto end = [&](int result) {
    if (mState == State::Playing) {
      ChangeState(EndReason::GameOver, result, false);
    } else {
      mGameOverPending = true;
    }
  };
  if (JukeboxNow()) {
    if (startPress) {
      // A zero result makes FinishGame load the metagame bank. A jukebox song that ends with a
      // result other than 0 skips that load.
      mResult = 0;
      end(0);
    }
    return;
  }
  if (IsPlaybackRunning()) {
    if (device == InputDevice::Joy && button < kFirstAxis && value > 0) {
      end(mResult);
      return;
    }
  } else if (startPress && port <= GetNumLocalPlayers()) {
    if (PlayModeNow() == static_cast<int>(PlayMode::Solo) && GameKindNow() == static_cast<int>(GameKind::Game) &&
        mGameStats && mGameStats->IsWon()) {
      end(mResult);
    } else {
      Manager().PostMsg(PauseGameSystemMsg());
      mInputMap->StopAllRiffs();
    }
    return;
  }
  // Posted with no delay instead of being called directly, so that the event is part of the
  // recording. Pause presses have returned above and are not recorded.
  PostOnTimer(MakeRef<ControllerCmd>(ControllerEvent{device, port, button, value}), 0, true);
}

void GrooveWorld::PostRawController(const ControllerEvent& event) {
  // Checked again because the game may have ended between the posting of the command and its run.
  if (mState != State::Playing || !mInputMap) return;
  RawControllerMsg message(PressTick(event), event);
  mInputMap->Receive(message);
  if (event.device == InputDevice::Key) mDelayer->Receive(message);
}

// A player who hears the music later than the console plays it presses on what was heard: the press counts at that
// moment of the music. Where the host knows of no lag, as headless, it counts when it is read.
Sch::Tick GrooveWorld::PressTick(const ControllerEvent& event) const {
  const bool press = event.device == InputDevice::Joy && event.button < kFirstAxis && event.value > 0;
  const std::optional<host::Time> heardAt = host::pad::HeardAt();
  if (!press || !heardAt) return mClock->GetTick();
  // Converts the age of the sound to scheduler time: 50 ms is a count of 50,000,000, which gives
  // 50 times kMillisecond. Multiplying before dividing keeps the part below a millisecond, and a
  // moment in the future counts as no lag.
  const Sch::Time early = std::max<Sch::Time>(0, (host::Now() - *heardAt).count() * Sch::kMillisecond / 1'000'000);
  // The lag is subtracted as time and then turned into ticks, because the length of a tick depends
  // on the tempo.
  return mClock->GetTempoMap().TimeToTick(mClock->Now() - early);
}

// The one way out of Playing. The state changes at once, so a second call, from whatever source,
// does nothing. Playback and restart go straight to GameOver; otherwise the end is a recordable
// command.
void GrooveWorld::ChangeState(EndReason reason, int result, bool restart) {
  if (mState != State::Playing) return;
  mState = State::Ending;
  if (NetManager* net = Manager().GetNetManager()) net->ReportLevelLoaded(0);
  if (IsPlaybackRunning() || restart) {
    GameOver(reason, result, restart);
    return;
  }
  Manager().PostMsg(UnpauseGameSystemMsg());
  // The host tells the other consoles, reducing the result to won or not.
  if (Manager().IsNetHost()) {
    SCGameOverPacket over(result != 0);
    SendToGame(over);
  }
  PostOnTimer(MakeRef<ExitCmd>(reason, result, restart), 0, true);
}

// Stops input, starts the fade and schedules EndSequence. A game that ends naturally fades 3000
// ms, is announced as 3500 and runs EndSequence at 3600; a cut gives 1000, 1500 and 1600. In the
// jukebox the fade is 5000 ms whatever the reason.
void GrooveWorld::GameOver(EndReason reason, int result, bool restart) {
  mEndReason = reason;
  mResult = result;
  mRestartFlag = restart;
  if (mInputMap) {
    mInputMap->StopAllRiffs();
    mInputMap->DisableAll();
  }
  if (mDelayer) mDelayer->Receive(GameOverMsg());
  const bool natural = reason == EndReason::GameOver || IsPlaybackRunning();
  const int fade = JukeboxNow() ? kJukeboxFadeMs : natural ? kNaturalFadeMs : kCutMs;
  if (mDelayer) mDelayer->Receive(FadeGameMsg(fade + kFadeMessageExtraMs, false));
  if (natural) {
    SynthFade::Start(*mApp.GetSynth(), *mApp.GetTimer(), fade);
  } else {
    mApp.GetSynth()->AllNotesOff();
    // Drops the music commands still waiting. The command for EndSequence is posted further down,
    // after this clearing.
    mApp.GetScheduler()->Clear();
    mClock->Stop();
  }
  mForceFeedback->StopAll();
  PostOnTimer(MakeRef<FuncCmd>(this, &GrooveWorld::EndSequence),
              Sch::Time{fade + kEndSequenceDelayMs} * Sch::kMillisecond, false);
}

void GrooveWorld::EndSequence() {
  if (ScriptEvalBool(ExprId::UseBankSwapping)) SndBankMovieStop();
  mApp.GetSynth()->SetJamMode(false);
  mGamer->CancelBarCommand();
  // The phrases are read from the graphs' databases, so this needs the graphs, which live until
  // Unbuild.
  if (GameKindNow() == static_cast<int>(GameKind::Jam)) SaveJam();
  for (auto& graph : mGraphs) graph->Stop();
  for (auto& player : mBackingPlayers) player->Stop();
  for (auto& player : mIntroPlayers) player->Stop();
  for (Player* player : mPlayerList) player->Stop();
  if (mControlPlayer) mControlPlayer->Stop();
  // An abort waits a little longer: after a cut, FinishGame runs 1000 + 600 + 500 = 2100 ms after
  // GameOver.
  if (mEndReason == EndReason::Aborted) {
    PostOnTimer(MakeRef<FuncCmd>(this, &GrooveWorld::FinishGame), Sch::Time{kAbortPauseMs} * Sch::kMillisecond, false);
  } else {
    FinishGame();
  }
}

void GrooveWorld::SaveJam() {
  IOBPreallocMemStream& stream = *mApp.ResetMemStream();
  JamBlock::WriteHead(stream, ScriptEvalString(ExprId::LevelDirectory).View(), "");
  SavePhrases(stream);
  if (stream.Fail()) {
    // A jam too large for the stream is not kept: a cut record must never pass for a whole one.
    Alert("The jam is too large to be kept.");
    stream.Reset();
    return;
  }
  // The full size is known only after the phrases are written, so the length goes into the head
  // last.
  JamBlock::SetLength(stream.Data(), stream.Size());
}

void GrooveWorld::FinishGame() {
  if (mEndReason == EndReason::Restart) Ps::Device().SetClearColor({0, 0, 0, 1});
  mState = State::Finished;
  Manager().PostMsg(EndGameMsg(mRestartFlag));
  if (mEndReason == EndReason::GameOver || mEndReason == EndReason::Aborted) {
    if (!(JukeboxNow() && mResult != 0)) {
      SetBankLoadCallback(&MainLoop::OnBusyWait);
      mApp.GetSynth()->LoadMetagameBank();
    }
  }
}

// Undoes Build but keeps the level and the players, which is why the state goes back to Converted.
// Connections are cut before the objects at either end are deleted, and the graphs go before the
// gamer, delayer and play context that they use.
void GrooveWorld::Unbuild() {
  for (Player* player : mPlayerList) {
    if (mInputMap) mInputMap->RemoveSink(player);
    if (mTrackSelector) mTrackSelector->RemoveSink(player);
    if (mNetIn) mNetIn->RemoveSink(player);
    player->RemoveAllSinks();
  }
  for (auto& graph : mGraphs) graph->Stop();
  mGraphs.clear();
  mBackingPlayers.clear();
  mIntroPlayers.clear();
  if (mInputMap && mJoiner) mInputMap->RemoveSink(mJoiner.get());
  mMuse.reset();
  mArbiter.reset();
  mTrackSelector.reset();
  mInputMap.reset();
  mJoiner.reset();
  if (mDelayer && mRenderer) mDelayer->RemoveSink(mRenderer.get());
  mRenderer.reset();
  mDelayer.reset();
  mGamer.reset();
  mControlPlayer.reset();
  mGemRelay.reset();
  mGemDedup.reset();
  mPlayContext.reset();
  // The net source is not owned here and would go on sending to the world and to objects that no
  // longer exist.
  if (mNetIn) mNetIn->RemoveAllSinks();
  mClock->Stop();
  mClock->SetTick(0);
  mState = State::Converted;
  mBuilt = false;
}

// Turns packets from the other consoles into messages for this one. Powerups that were deployed
// elsewhere go to the delayer, so they are shown and not deployed a second time here.
void GrooveWorld::OnMsg(Message& message) {
  Dispatch(
      message,
      [&](const AutocatchPacket& packet) {
        DeployedPowerupMsg deployed(PowerupType::Autocatcher, packet.player.Get(), nullptr, packet.bar, packet.len,
                                    packet.tr);
        SendToDelayer(deployed);
      },
      [&](const NeutralizePacket& packet) {
        DeployedPowerupMsg deployed(PowerupType::Neutralizer, nullptr, nullptr, packet.bar, packet.len, packet.tr);
        SendToDelayer(deployed);
        // The powerup is announced once without a player, and then one message follows for each
        // player who was hit, with the amount.
        for (const auto& entry : packet.entries) {
          PlayersTrackNeutralizedMsg neutralized(entry.player.Get(), entry.amount);
          SendToDelayer(neutralized);
        }
      },
      [&](const AddGemPacket& packet) {
        if (mGemDedup) mGemDedup->Forward(packet);
      },
      [&](CripplePacket& packet) { SendToDelayer(packet); }, [&](GameChatPacket& packet) { SendToDelayer(packet); },
      [&](AdvanceSectionPacket& packet) {
        if (mGamer) mGamer->Receive(packet);
      },
      [&](const JamEffectPacket& packet) {
        // A packet that needs a player of this game and names none is dropped.
        Player* player = packet.player.Get();
        if (!player) return;
        // Sent from the player, so it reaches the sinks that Build connected to that player.
        player->Send(JamEffectMsg(packet.b, packet.tr, static_cast<PowerupType>(packet.type), player));
      });
}

void GrooveWorld::DisplayText(const ZuStr& text) {
  TextMsg message(text, 0);
  SendToDelayer(message);
}

void GrooveWorld::SendToGame(Message& message) {
  // Without a net link the message is dropped, so callers need not ask whether this is a network
  // game.
  if (mNetOut) mNetOut->Receive(message);
}

void GrooveWorld::SendToDelayer(Message& message) {
  if (mDelayer) mDelayer->Receive(message);
}

void GrooveWorld::PostPlayerLeftGame() {
  if (mTrackSelector) mTrackSelector->Receive(PlayerLeftGameMsg(1));
}

void GrooveWorld::MarkGameEdited() {
  if (mGameStats) mGameStats->SetEdited(true);
}

// The databases are written one after another in graph order, with nothing between them here, so
// LoadPhrases needs the same tracks in the same order.
void GrooveWorld::SavePhrases(OBStream& out) {
  for (auto& graph : mGraphs) graph->GetPhraseDatabase().Save(out);
}

void GrooveWorld::LoadPhrases(IBStream& in, bool clearOwners) {
  for (auto& graph : mGraphs) {
    graph->GetPhraseDatabase().Load(in);
    if (clearOwners) graph->GetPhraseDatabase().ClearOwners();
  }
}

// A game without stats counts as not won.
bool GrooveWorld::IsWon() const { return mGameStats && mGameStats->IsWon(); }

bool GrooveWorld::IsNullPlayer(const Player& player) const { return player.IsNull(); }

bool GrooveWorld::IsListener(const Player& player) const { return player.GetController() == 0; }
