#include "vorn/core/app/Application.h"

#include "vorn/core/ExprTable.h"
#include "vorn/core/RendererBase.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameManagerImpl.h"
#include "vorn/menu/MetaGameWorld.h"
#include "vorn/net/lobby/InternetConnectionManager.h"
#include "vorn/profile/memcard/SaveFolders.h"
#include "vorn/script/PyShell.h"
#include "vorn/script/ScriptEval.h"

// Never destroyed: when the console stops in the middle of a run, its devices are gone before static objects are.
Globals& TheApp() {
  static Application* const application = new Application;
  return *application;
}

int Application::Run() {
  RegisterExprStrings();
  PyShell::Create();
  Create(GameManagerImpl::Create);
  ScriptExec(ExprId::Autoexec);
  LoadMemcardIcon();
  GetGameManager()->CreateMetaGameWorld();
  InternetConnectionManager::Create()->Init();
  // The menus hear of every connection attempt.
  if (const MetaGameWorld* menus = GetMetaGameWorld()) InternetConnectionManager::SetSink(menus->GetRenderer());
  RunMainLoop();
  return 1;
}

int Application::ExitInstance() {
  Destroy();
  InternetConnectionManager::Shutdown();
  PyShell::Destroy();
  return 0;
}
