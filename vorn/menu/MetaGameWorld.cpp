#include "vorn/menu/MetaGameWorld.h"

#include "host/sound/RemoteSound.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/game/stats/CheatDetector.h"
#include "vorn/media/Intro.h"
#include "vorn/menu/MetNullRenderer.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/script/ScriptEval.h"

MetaGameWorld::MetaGameWorld() {
  CreateRenderer();
  mCheats = std::make_unique<InputCheatDetectorMet>();
}

MetaGameWorld::~MetaGameWorld() {
  mCheats.reset();
  mRenderer.reset();
}

void MetaGameWorld::CreateRenderer() {
  if (ScriptEvalBool(ExprId::SkipMetagame)) {
    // Without the menus no publisher logo plays the intro, and no menu sound bank raises the master volumes that the
    // movie leaves at 0.
    if (PlayIntroMovie()) {
      for (int core = 0; core < host::kSoundCores; ++core) {
        host::remote_sound::SetMasterVolume(core, {host::kFullVolume, host::kFullVolume});
      }
    }
    mRenderer = std::make_unique<MetNullRenderer>();
  } else {
    mRenderer = std::make_unique<MetRenderer>();
  }
}

void MetaGameWorld::SuspendMenus() {
  if (mRenderer) mRenderer->SuspendMenus();
}

void MetaGameWorld::StartMenus() {
  if (mRenderer) mRenderer->StartMenus();
}

void MetaGameWorld::OnControllerEvent(InputDevice device, int port, int button, float value) {
  mCheats->OnControllerEvent(device, port, button, value);
  if (mRenderer) mRenderer->Receive(RawControllerMsg(0, ControllerEvent{device, port, button, value}));
}
