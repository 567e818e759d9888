/*
 * Lets a game be started straight from the controller, with its set-up taken from a script
 * expression instead of menu screens. A button press reads the set-up, begins loading and raises a
 * flag; Draw then polls the loads and begins the game once both are done. The set-up members carry
 * the values from the press to that later frame. The constructor prepares the text table, settings
 * and stage lists first.
 */
#include "vorn/menu/MetNullRenderer.h"

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/app/MainLoop.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetMenuServices.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/playview/Renderer.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/script/ScriptObject.h"

namespace {

constexpr int kGameParamItems = 5;

// Dereferences without a check, so the application's game manager must exist before this renderer
// is constructed.
GameManager& Manager() { return *TheApp().GetGameManager(); }

}  // namespace

MetNullRenderer::MetNullRenderer() {
  MetInitTextTable();
  if (MetServices().startAvatarAssets) MetServices().startAvatarAssets();
  GlobalSettings::Create();
  Manager().SetMenusActive(true);
  MetSessionTable::FillStages();
}

MetNullRenderer::~MetNullRenderer() {
  if (MetServices().destroyAvatarAssets) MetServices().destroyAvatarAssets();
}

// An unknown name ends in Fatal, so there is no fallback kind to return.
int MetNullRenderer::ParseRuleset(const ZuStr& ruleset) {
  if (ruleset == "jam") return static_cast<int>(GameKind::Jam);
  if (ruleset == "game") return static_cast<int>(GameKind::Game);
  Fatal("Cannot parse Ruleset: %s", ruleset.c_str());
}

void MetNullRenderer::OnMsg(Message& message) {
  if (const auto* raw = message.As<RawControllerMsg>()) OnRawController(*raw);
}

void MetNullRenderer::OnRawController(const RawControllerMsg& message) {
  // Only joypad events with a value above zero count, so a release, with value 0, does nothing.
  if (message.event.device != InputDevice::Joy || !(message.event.value > 0)) return;
  if (message.event.button == kStartButton) {
    Trace("X button");
    if (GrooveWorld* world = Manager().GetWorld()) {
      Manager().PostMsg(UnpauseGameSystemMsg());
      world->AbortGame();
      return;
    }
    PlaySound("SND_MET_SLIDE");
    // ReadGame has to come before LoadLevel, which takes the level from the parameters it fills.
    ReadGame();
    Renderer::LoadCommon();
    Renderer::LoadLevel(mParams);
    mStartRequested = true;
  } else if (message.event.button == kUnloadButton) {
    Renderer::UnloadLevel();
    Renderer::UnloadAll();
  }
}

// Evaluates the expression anew for each start. The items are taken by position: level, ruleset,
// difficulty, player count, arena. Fewer than five is fatal, and further ones are ignored.
void MetNullRenderer::ReadGame() {
  const Py::Object setup = ScriptEvalObject(ExprId::DefaultGameParams);
  const Py::Sequence items(setup);
  if (items.length() < kGameParamItems) Fatal("default_game_params needs %d items", kGameParamItems);
  mParams.level = PyToZuStr(items[0]);
  mParams.kind = ParseRuleset(PyToZuStr(items[1]));
  mParams.difficulty = PyToInt(items[2]);
  mPlayerCount = PyToInt(items[3]);
  mParams.arena = PyToZuStr(items[4]);
  mParams.netgame = 0;
}

void MetNullRenderer::Draw() {
  // The level's progress is asked for only once the common files are done, and the check repeats
  // each frame until both report completion.
  if (mStartRequested && Renderer::CommonLoadProgress(nullptr) && Renderer::LevelLoadProgress(nullptr)) {
    // Personas from an earlier start are dropped first, or they would add up. Two players then
    // become "vorn player0" and "vorn player1".
    Manager().ClearPersonas();
    for (int i = 0; i < mPlayerCount; ++i) {
      MetPersonaData persona;
      persona.SetUsername(ZuStr("vorn player") + std::to_string(i));
      Manager().AddPersona(persona);
    }
    Manager().SetGameParams(mParams);
    Manager().SetPlayMode(mPlayerCount == 1 ? static_cast<int>(PlayMode::Solo) : static_cast<int>(PlayMode::Local));
    Manager().PostMsg(BeginGameLocalMsg());
    // Clearing the flag keeps the next frame from beginning the game again.
    mStartRequested = false;
  }
  if (!Manager().GetWorld()) MainLoop::OnDmaKick();
}
