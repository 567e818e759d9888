/*
 * Builds its renderer and code detector once, in the constructor, and then forwards start and
 * suspend calls and raw controller events to them.
 */
#include "vorn/menu/MetaGameWorld.h"

#include "vorn/core/ExprId.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/game/stats/CheatDetector.h"
#include "vorn/menu/MetNullRenderer.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/script/ScriptEval.h"

MetaGameWorld::MetaGameWorld() {
  CreateRenderer();
  mCheats = std::make_unique<InputCheatDetectorMet>();
}

MetaGameWorld::~MetaGameWorld() {
  // The detector goes before the renderer, the reverse of the order in which the constructor makes
  // them.
  mCheats.reset();
  mRenderer.reset();
}

void MetaGameWorld::CreateRenderer() {
  // The choice is made at construction, so a later change of the script value leaves an existing
  // object as it is.
  if (ScriptEvalBool(ExprId::SkipMetagame)) {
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
