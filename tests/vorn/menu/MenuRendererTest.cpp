// The menu renderer and the screen base on the sample disc's menu packs, driven frame by frame the way the main
// loop drives them.

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "host/modules/Loader.h"
#include "tests/support/vorn/MenuFixture.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/game/GameManagerImpl.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/widgets/MetCardSlot.h"
#include "vorn/menu/framework/widgets/MetFader.h"
#include "vorn/menu/framework/widgets/MetPanelHilighter.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/music/synth/Synth.h"
#include "vorn/playview/Renderer.h"
#include "vorn/profile/memcard/MemcardFrontEnd.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/View.h"
#include "vorn/render/core/files/RndAsyncLoader.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/script/ScriptEval.h"

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

/// A screen on the title bar's panel that counts what happens to it.
class Stand : public MetScreen {
 public:
  Stand(MetRenderer* renderer, int zone) : MetScreen(renderer, zone, "fst", "metagame/shared", "screen_title") {}

  void Enter() override {
    ++enters;
    MetScreen::Enter();
  }
  void OnEnterDone() override { ++entered; }
  void OnExitDone() override { ++exited; }
  void OnFocus() override { ++focused; }
  void HandleEvent(const MetMenuEvent& event) override { events.push_back(event.type); }
  void Leave() override {
    MetScreen::Leave();
    if (onLeave) onLeave();
  }

  int enters = 0;   ///< Enter calls
  int entered = 0;  ///< enter animations done
  int exited = 0;
  int focused = 0;
  std::vector<MetMenuEventType> events;
  std::function<void()> onLeave;
};

MetScreen* CreateStand(MetRenderer* renderer, int zone) { return new Stand(renderer, zone); }

/// Stands in for screens of other parts of the menus while a test runs, and puts their own factories back after it:
/// the title screen, the error screen of network play and the main menu, and no statistics panel of solo play.
class StandIns {
 public:
  StandIns() {
    for (const auto& [name, factory] : kStandIns) {
      saved.emplace_back(name, MetScreenFactories::Find(name));
      MetScreenFactories::Add(name, factory);
    }
  }
  ~StandIns() {
    for (const auto& [name, factory] : saved) MetScreenFactories::Add(name, factory);
  }

 private:
  static constexpr std::pair<const char*, MetScreenFactory> kStandIns[] = {{"MetLogoScreen", &CreateStand},
                                                                           {"MetNetErrorScreen", &CreateStand},
                                                                           {"MetMainScreen", &CreateStand},
                                                                           {"MetSoloStatsScreen", nullptr}};
  std::vector<std::pair<const char*, MetScreenFactory>> saved;
};

class Menus : public test::MenuFixture {
 protected:
  explicit Menus(bool standIns = true) : MenuFixture({}) {
    // The screens that other parts of the menus bring are stood in for. Set after the static initialisers, these
    // replace their own factories.
    if (standIns) this->standIns.emplace();
    renderer = std::make_unique<MetRenderer>();
  }
  ~Menus() override {
    // The start of the menus queues the play view's files; reads that still run when the console goes are lost.
    if (MetSharedState::Get()->nextScreen == MetKeloScreen::kName)
      FramesUntil([] { return Renderer::CommonLoadProgress(nullptr); });
    renderer.reset();
  }

  template <class T = Stand>
  static T* Screen(const char* name) {
    return dynamic_cast<T*>(MetScreen::FindScreen(name));
  }
  /// Boots and waits until the title screen has the focus and is up.
  void BootToTitle() {
    ASSERT_TRUE(FramesUntil([&] { return renderer->GetFocusScreen() == Screen("MetLogoScreen"); }));
    ASSERT_TRUE(FramesUntil([&] { return Shown("MetLogoScreen") && !renderer->IsFading(); }));
  }

  std::optional<StandIns> standIns;
};

/// The notes that the sound effects start while it lives.
struct NoteLog : Synth {
  NoteLog() : played(GetSoundSynth()) { SetSoundSynth(this); }
  ~NoteLog() override { SetSoundSynth(played); }
  void SendMidi(uint8_t status, uint8_t note, uint8_t) override {
    if ((status & 0xF0) == 0x90) notes.push_back(note);
  }
  Synth* played;
  std::vector<int> notes;
};

TEST_F(Menus, BootShowsThePublisherThenOpensOnTheTitleScreen) {
  NoteLog heard;
  EXPECT_TRUE(renderer->IsBooting());
  EXPECT_EQ(MetScreen::FindScreen("MetKeloScreen"), nullptr);
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsBooting(); }));
  // The boot and main groups exist, and the card check has the focus; it hands over to the publisher.
  ASSERT_NE(Screen<MetScreen>("MetKeloScreen"), nullptr);
  EXPECT_NE(Screen<MetScreen>("MetTopLogoScreen"), nullptr);
  EXPECT_NE(Screen<MetScreen>("MetScreenTitleScreen"), nullptr);
  EXPECT_EQ(renderer->GetFocusScreen(), MetScreen::FindScreen("MetMemDetectStartup"));
  EXPECT_EQ(renderer->GetClock(), 1.0f);
  EXPECT_EQ(MetScreen::FindScreen("MetNetErrorScreen"), nullptr) << "the last group comes with the publisher's fade";
  ASSERT_TRUE(FramesUntil([&] { return renderer->GetFocusScreen() == MetScreen::FindScreen("MetKeloScreen"); }));
  const float handedOver = renderer->GetClock();

  // 480 units of black, then a fade of 360 from black.
  auto* rect = Rnd::Manager::Find<Rnd::Mesh>("metfade.rect");
  ASSERT_NE(rect, nullptr);
  MetKeloScreen* kelo = Screen<MetKeloScreen>("MetKeloScreen");
  ASSERT_TRUE(FramesUntil([&] { return kelo->GetView() && kelo->GetView()->Showing(); }));
  const float fadeStart = renderer->GetClock();
  EXPECT_GT(fadeStart, handedOver + 480.0f);
  EXPECT_LT(fadeStart, handedOver + 520.0f);
  ASSERT_TRUE(FramesUntil([&] { return MetScreen::FindScreen("MetNetErrorScreen") != nullptr; }));
  EXPECT_GT(renderer->GetClock(), fadeStart + 355);
  EXPECT_LT(renderer->GetClock(), fadeStart + 380);

  BootToTitle();
  EXPECT_FALSE(renderer->IsVisible(kelo));
  EXPECT_EQ(Screen("MetLogoScreen")->focused, 1);
  EXPECT_EQ(MetSharedState::Get()->nextScreen, "MetKeloScreen");
  // The return fade of the menus' start has ended: its view is out of the scene and its rectangle clear. The menu
  // scene runs, with its music.
  EXPECT_FALSE(renderer->GetScreensView()->Draws().Contains(Rnd::View::Find(MetFader::kViewName)));
  ASSERT_FALSE(rect->Verts().empty());
  EXPECT_FLOAT_EQ(rect->Verts().front().c.w, 0.0f);
  EXPECT_TRUE(renderer->IsRunning());
  constexpr int kMenuMusicNote = 24;
  EXPECT_THAT(heard.notes, ::testing::Contains(kMenuMusicNote));
}

TEST_F(Menus, BootGoesOnWithoutAViewThatTheMenuPackLacks) {
  // The packs load without a frame of the renderer's, so that the screens view can go before the boot finds it.
  float fraction = 0;
  for (int i = 0; i < 3000 && !renderer->GlobalPacksProgress(fraction); ++i) {
    test::RunFor(std::chrono::microseconds(16667));
    RndAsyncLoader::Poll();
  }
  ASSERT_TRUE(renderer->GlobalPacksProgress(fraction));
  Rnd::View* screens = Rnd::View::Find("metscreens.view");
  ASSERT_NE(screens, nullptr);
  screens->SetName("metscreens.gone");
  TakeText();

  Frame();
  EXPECT_FALSE(renderer->IsBooting());
  EXPECT_EQ(renderer->GetScreensView(), nullptr);
  EXPECT_NE(renderer->GetTopView(), nullptr);
  EXPECT_THAT(TakeText(), HasSubstr("the menu pack has no view \"metscreens.view\""));
  // The screens run on; theirs is only the part of the scene that is not there.
  EXPECT_EQ(renderer->GetFocusScreen(), MetScreen::FindScreen("MetMemDetectStartup"));
  Frames(30);
  EXPECT_TRUE(renderer->IsRunning());
}

TEST_F(Menus, ScreenFilesAreSharedAndQueuedOnce) {
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsBooting(); }));
  // The title bar and the stand-ins share one panel: one record, one loader.
  const auto& resources = MetScreenResourceTable();
  ASSERT_TRUE(resources.contains("screen_title.rnd"));
  ASSERT_TRUE(FramesUntil([&] { return MetScreen::FindScreen("MetNetErrorScreen") != nullptr; }));
  ASSERT_TRUE(FramesUntil([&] { return Screen<MetScreen>("MetScreenTitleScreen")->IsReady(); }));
  EXPECT_TRUE(Screen("MetLogoScreen")->IsReady());
  EXPECT_TRUE(Screen("MetNetErrorScreen")->IsReady());
  // The pump hides every drawable of a file as it comes in: views, meshes and texts of the files whose screens have
  // not loaded their views stay hidden, variants that the file keeps showing too.
  int untouched = 0;
  for (const auto& [file, record] : resources) {
    if (!record || !record->loaded) continue;
    const bool viewLoaded = std::ranges::any_of(MetScreenRegistry::Screens(), [&](const auto& entry) {
      const MetScreen* screen = entry.second.screen.get();
      return screen && screen->GetResourceName() == file && screen->GetView();
    });
    if (viewLoaded) continue;
    ++untouched;
    for (Rnd::Drawable* drawable : record->loader->Drawables()) {
      EXPECT_FALSE(drawable->Showing()) << drawable->Name() << " of " << file;
    }
  }
  EXPECT_GE(untouched, 3);
}

TEST_F(Menus, TheTitleBarShowsItselfWithItsTitle) {
  BootToTitle();
  auto* bar = Rnd::Manager::Find<Rnd::Mesh>("screen_title.box1.mesh");
  ASSERT_NE(bar, nullptr);
  bar->SetShowing(false);
  MetScreenTitleScreen::SetTitle("SOLO GAME");
  ASSERT_TRUE(FramesUntil([&] { return Shown("MetScreenTitleScreen"); }));
  auto* text = Rnd::Manager::Find<Rnd::Text>("fst_title.txt");
  EXPECT_EQ(text->PreWrapText(), "SOLO GAME");
  EXPECT_TRUE(text->Showing());
  EXPECT_TRUE(bar->Showing());
  MetScreenTitleScreen::UpdateTitle("OPTIONS");
  EXPECT_EQ(text->PreWrapText(), "OPTIONS");
}

TEST_F(Menus, ShowingAScreenShowsEveryDrawableOfItsFileAndLeavingHidesThem) {
  BootToTitle();
  auto* title = Screen<MetScreen>("MetScreenTitleScreen");
  const RndAsyncLoader& file = *MetScreenResourceTable().at(title->GetResourceName())->loader;
  const auto showing = [&] {
    const std::vector<Rnd::Drawable*> drawables = file.Drawables();
    return std::ranges::count_if(drawables, [](const Rnd::Drawable* d) { return d->Showing(); });
  };
  const auto all = static_cast<long>(file.Drawables().size());
  ASSERT_GT(all, 2) << "a view, a mesh and a text at least";
  // A part that the file or a screen left hidden is shown with the rest.
  Rnd::Manager::Find<Rnd::Mesh>("screen_title.box1.mesh")->SetShowing(false);
  title->ShowScreen("MetScreenTitleScreen");
  EXPECT_EQ(showing(), all);
  ASSERT_TRUE(FramesUntil([&] { return title->IsActive(); }));
  title->HideScreen("MetScreenTitleScreen");
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsVisible(title); }));
  EXPECT_EQ(showing(), 0);
}

TEST_F(Menus, AScreenEntersLeavesAndTurnsRoundWhenShownWhileLeaving) {
  BootToTitle();
  Stand* title = Screen("MetLogoScreen");
  EXPECT_EQ(title->entered, 1);
  title->HideScreen("MetLogoScreen");
  EXPECT_FALSE(title->IsActive());
  Frame();
  // Shown again while it leaves: it stays, enters again, and its exit never ends.
  title->ShowScreen("MetLogoScreen");
  ASSERT_TRUE(FramesUntil([&] { return title->IsActive(); }));
  EXPECT_EQ(title->entered, 2);
  EXPECT_EQ(title->exited, 0);
  EXPECT_TRUE(renderer->IsVisible(title));

  title->HideScreen("MetLogoScreen");
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsVisible(title); }));
  EXPECT_EQ(title->exited, 1);
}

TEST_F(Menus, AScreenHiddenInTheLastFrameOfItsEnterStaysOut) {
  BootToTitle();
  Stand* error = Screen("MetNetErrorScreen");
  error->ShowScreen("MetNetErrorScreen");
  ASSERT_TRUE(error->IsEntering());
  // Until the frame in which the enter has run its length of 150 units.
  const float started = renderer->GetClock();
  while (renderer->GetClock() <= started + 150) Frame();
  // The enter is finished at the next poll; a leave comes first.
  error->HideScreen("MetNetErrorScreen");
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsVisible(error); }));
  EXPECT_EQ(error->entered, 0);
  EXPECT_EQ(error->exited, 1);
}

TEST_F(Menus, ANetworkFailureForcesEveryScreenOutAndBringsTheErrorScreen) {
  BootToTitle();
  Stand* title = Screen("MetLogoScreen");
  Stand* error = Screen("MetNetErrorScreen");
  // A screen whose leave takes another out of the list and puts a third in.
  MetScreen* bar = MetScreen::FindScreen("MetScreenTitleScreen");
  title->ShowScreen("MetScreenTitleScreen");
  ASSERT_TRUE(FramesUntil([&] { return bar->IsActive(); }));
  title->onLeave = [&] {
    renderer->RemoveScreen(bar);
    renderer->AddScreen(Screen<MetScreen>("MetTopLogoScreen"));
  };

  // Delivered at the start of the next frame, before its clock step.
  const float left = renderer->GetClock();
  renderer->Receive(KillGameConnectionMsg());
  Frame();
  EXPECT_TRUE(renderer->HasNetEvent());
  EXPECT_FALSE(title->IsActive());
  EXPECT_TRUE(bar->IsLeaving());
  ASSERT_TRUE(FramesUntil([&] { return error->enters == 1; }));
  EXPECT_GT(renderer->GetClock(), left + 300);
  EXPECT_LT(renderer->GetClock(), left + 320);
  EXPECT_EQ(title->exited, 0) << "a forced leave chains to no other screen";
  // The error screen is entered, not shown: its dialogue box says what happened.
  FramesFor(100);
  EXPECT_FALSE(renderer->IsVisible(error));
  EXPECT_EQ(error->enters, 1);

  // While the event is pending, other messages do not reach the focus screen.
  renderer->SetFocusScreen(error);
  int heard = 0;
  struct Ear : MetScreen {
    using MetScreen::MetScreen;
    int* heard;
    void OnMsg(Message&) override { ++*heard; }
  };
  Ear ear(renderer.get(), -1, "", "", "");
  ear.heard = &heard;
  renderer->SetFocusScreen(&ear);
  renderer->Receive(MetUnlockStagesMsg());
  Frame();
  EXPECT_EQ(heard, 0);
  renderer->ClearNetEvents();
  renderer->Receive(MetUnlockStagesMsg());
  Frame();
  EXPECT_EQ(heard, 1);
  renderer->SetFocusScreen(nullptr);
}

TEST_F(Menus, AScreenForcedOutWhileItsShowIsPendingLeavesWithoutAView) {
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsBooting(); }));
  // The file of the title bar is still loading.
  MetScreen* bar = MetScreen::FindScreen("MetScreenTitleScreen");
  ASSERT_FALSE(bar->IsReady());
  renderer->ShowAndFocus(bar);
  ASSERT_TRUE(bar->IsShowPending());
  renderer->LeaveAllScreens();
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsVisible(bar); }));
  EXPECT_EQ(bar->GetView(), nullptr);
}

TEST_F(Menus, ReturnsFromGamesToTheScreenThatFollows) {
  BootToTitle();
  GameManager& manager = *TheApp().GetGameManager();
  GameParams params;
  params.level = "tutorial";
  params.kind = static_cast<int>(GameKind::Game);
  manager.SetGameParams(params);
  MetSharedState::Get()->autosave = 1;
  renderer->SuspendMenus();
  renderer->Receive(MetVornEndedMsg(MetVornEndedMsg::Result::Normal));
  ASSERT_TRUE(FramesUntil([&] { return Shown("MetMainScreen"); }));
  EXPECT_TRUE(GlobalSettings::Get()->tutorialComplete);
  EXPECT_EQ(MetSharedState::Get()->settingsChanged, 1);

  // A jukebox remix left early goes to the jukebox's screen, which the main menu stands in for.
  params.level = "neon";
  params.kind = static_cast<int>(GameKind::Jam);
  params.jukeboxmode = 1;
  params.loadinggame = 1;
  manager.SetGameParams(params);
  renderer->SuspendMenus();
  renderer->Receive(MetVornEndedMsg(MetVornEndedMsg::Result::NoResult));
  ASSERT_TRUE(FramesUntil([&] { return Shown("MetMainScreen"); }));
  EXPECT_EQ(manager.GetGameParams()->loadinggame, 0);

  // A network failure chooses no screen; the menus come back empty.
  renderer->SuspendMenus();
  renderer->Receive(MetVornEndedMsg(MetVornEndedMsg::Result::ConnectionLost));
  ASSERT_TRUE(FramesUntil([&] { return renderer->IsRunning() && !renderer->IsFading(); }));
  Frames(30);
  EXPECT_TRUE(renderer->VisibleScreens().empty());
}

TEST_F(Menus, AGameThatEndsWhileTheMenusBootLetsThemFinish) {
  GameParams params;
  params.level = "neon";
  params.kind = static_cast<int>(GameKind::Game);
  TheApp().GetGameManager()->SetGameParams(params);
  renderer->Receive(MetVornEndedMsg(MetVornEndedMsg::Result::NoResult));
  renderer->FlushMessages();
  EXPECT_FALSE(renderer->IsFading()) << "there is no fader to fade with yet";
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsBooting() && renderer->IsRunning(); }));
  Frames(60);
  EXPECT_NE(renderer->GetFocusScreen(), nullptr);
}

TEST_F(Menus, TheResultScreenOfAGameMustExist) {
  BootToTitle();
  GameParams params;
  params.level = "neon";
  params.kind = static_cast<int>(GameKind::Game);
  TheApp().GetGameManager()->SetGameParams(params);
  TheApp().GetGameManager()->SetPlayMode(static_cast<int>(PlayMode::Solo));
  EXPECT_THAT(test::HaltMessage([&] { renderer->ChooseResultScreen(); }),
              HasSubstr("PROBLEM end screen is not found!"));
}

TEST_F(Menus, TheCardSlotLabelIsTheFirstOfTheSettings) {
  EXPECT_EQ(MetCardSlot::Current(), "1");
  GlobalSettings::Get()->cardStates = {{.portCode = 256, .slotLabel = "2"}};
  EXPECT_EQ(MetCardSlot::Current(), "2");
  GlobalSettings::Get()->cardStates.clear();
  EXPECT_EQ(MetCardSlot::Current(), "1");
}

}  // namespace

namespace {

struct FadeCount : FadeUser {
  void OnFadeInDone() override { ++in; }
  void OnFadeOutDone() override { ++out; }
  int in = 0;
  int out = 0;
};

TEST_F(Menus, TheFaderRunsItsRectangleBetweenBlackAndClear) {
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsBooting(); }));
  MetFader fader(renderer.get());
  Rnd::View* fadeView = Rnd::View::Find(MetFader::kViewName);
  auto attached = [&] { return renderer->GetScreensView()->Draws().Contains(fadeView); };
  FadeCount user;
  EXPECT_TRUE(fader.Update(50));
  fader.FadeIn(&user, 0, 360, 100);
  EXPECT_TRUE(attached());
  fader.Update(280);
  EXPECT_FLOAT_EQ(fader.Alpha(), 0.5f);
  fader.Update(460);
  EXPECT_EQ(user.in, 1);
  EXPECT_EQ(fader.GetMode(), MetFader::Mode::Idle);
  EXPECT_FALSE(attached());
  // The last step leaves the rectangle clear, at the end time, in the view that is no longer drawn.
  auto* rect = Rnd::Manager::Find<Rnd::Mesh>(MetFader::kRectName);
  ASSERT_TRUE(rect && !rect->Verts().empty());
  EXPECT_FLOAT_EQ(rect->Verts().front().c.w, 0.0f);
  EXPECT_FLOAT_EQ(fader.Alpha(), 0.0f);
  fader.Update(500);
  EXPECT_EQ(user.in, 1);

  // A fade to black that keeps its rectangle leaves it in the scene, black.
  const struct {
    int keep;
    bool stays;
  } cases[] = {{1, true}, {0, false}};
  for (const auto& c : cases) {
    fader.FadeOut(&user, c.keep, 100, 1000);
    fader.Update(1050);
    EXPECT_FLOAT_EQ(fader.Alpha(), 0.5f);
    fader.Update(1100);
    EXPECT_EQ(attached(), c.stays) << c.keep;
    EXPECT_FLOAT_EQ(rect->Verts().front().c.w, 1.0f) << c.keep;
    renderer->DetachView(fadeView);
  }
  EXPECT_EQ(user.out, 2);
}

TEST_F(Menus, APanelBlinksFourTimesAndEndsInTheOtherState) {
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsBooting(); }));
  auto* mesh = Rnd::Manager::Find<Rnd::Mesh>("met_disc_prob.mesh");
  auto* lit = Rnd::Manager::Find<Rnd::Mat>(MetPanelHilighter::kLitMat);
  auto* unlit = Rnd::Manager::Find<Rnd::Mat>(MetPanelHilighter::kUnlitMat);
  ASSERT_TRUE(mesh && lit && unlit);
  MetPanelHilighter panel;
  panel.Init(mesh, nullptr, nullptr);
  panel.SetLit(false);
  EXPECT_EQ(mesh->GetMat(), unlit);
  panel.StartBlink(10);
  std::vector<float> changes;
  Rnd::Mat* shown = mesh->GetMat();
  for (float now = 10; now < 300; now += 1) {
    panel.Update(now);
    if (mesh->GetMat() != shown) changes.push_back(now);
    shown = mesh->GetMat();
  }
  // One period after the start, then two periods and a step apart. The fourth change and the flip of the steady
  // state come in the same step and cancel out on the mesh.
  EXPECT_EQ(changes, (std::vector<float>{41, 102, 163}));
  EXPECT_FALSE(panel.IsBlinking());
  EXPECT_TRUE(panel.IsLit());
  EXPECT_EQ(mesh->GetMat(), lit);
  // A blink started at 0 never runs: 0 means none.
  panel.StartBlink(0);
  panel.Update(100);
  EXPECT_TRUE(panel.IsBlinking());
  EXPECT_EQ(mesh->GetMat(), lit);
}

}  // namespace

namespace {

TEST_F(Menus, PlayersPickFromTheStagesOfTheirSkillAndTheBonusStageNeedsAPlayer) {
  // The four levels spread over the stages: the second and third share stage 4 in reverse order, the fourth is the
  // bonus stage's.
  ScriptExecString(
      "_names = get_levels()\n"
      "for _i, _stage, _order in [(0, 1, 1), (1, 4, 9), (2, 4, 3), (3, 6, 1)]:\n"
      "    level_list[_names[_i]].stage = _stage\n"
      "    level_list[_names[_i]].order = _order\n");
  MetSessionTable::FillStages();
  const auto& names = MetSessionTable::Names();
  ASSERT_EQ(names.size(), 4u);
  ASSERT_EQ(MetSessionTable::Entry(4).size(), 2u);
  EXPECT_EQ(MetSessionTable::Entry(4)[0].name, names[2]) << "sorted by order";
  EXPECT_EQ(MetSessionTable::Entry(6).size(), 1u);
  EXPECT_TRUE(MetSessionTable::Entry(7).empty());

  const struct {
    int skill;
    int limit;
    std::vector<ZuStr> levels;
  } cases[] = {
      {0, 1, {names[0]}}, {1, 1, {names[0], names[2], names[1]}}, {2, 1, {names[0], names[2], names[1]}},
      {3, 1, {}},         {0, 0, {names[0], names[2], names[1]}},
  };
  ASSERT_TRUE(TheApp().GetGameManager()->GetPersonas().empty());
  for (const auto& c : cases) {
    std::vector<ZuStr> levels;
    MetSessionTable::CollectLevels(levels, c.skill, c.limit);
    EXPECT_EQ(levels, c.levels) << c.skill << " " << c.limit;
  }
}

}  // namespace

namespace {

TEST_F(Menus, AHeldDirectionRepeatsToTheFocusScreenUntilTheFocusChanges) {
  BootToTitle();
  Stand* title = Screen("MetLogoScreen");
  renderer->Receive(RawControllerMsg(0, {InputDevice::Joy, 1, 15, 1}));
  Frame();
  ASSERT_EQ(title->events, std::vector<MetMenuEventType>{MetMenuEventType::Down});
  int firstRepeat = 0;
  for (int frame = 1; frame <= 60; ++frame) {
    Frame();
    if (!firstRepeat && title->events.size() > 1) firstRepeat = frame;
  }
  EXPECT_GE(firstRepeat, 18);
  EXPECT_LE(firstRepeat, 21);
  // One repeat every 50 ms or more after that.
  EXPECT_GE(title->events.size(), 1u + (60 - firstRepeat) / 3);
  EXPECT_LE(title->events.size(), 2u + (60 - firstRepeat) / 3);

  const size_t heard = title->events.size();
  renderer->SetFocusScreen(Screen("MetNetErrorScreen"));
  renderer->SetFocusScreen(title);
  Frames(30);
  EXPECT_EQ(title->events.size(), heard);
  // Pads above the fourth are not the menus'.
  renderer->Receive(RawControllerMsg(0, {InputDevice::Joy, 5, 15, 1}));
  Frame();
  EXPECT_EQ(title->events.size(), heard);
}

}  // namespace

namespace {

/// The menus with the screens of the disc as they are.
class RealMenus : public Menus {
 protected:
  RealMenus() : Menus(false) {}
};

TEST_F(RealMenus, BootEndsOnTheTitleScreenWithEveryScreenThatExists) {
  ASSERT_TRUE(FramesUntil([&] {
    MetScreen* title = MetScreen::FindScreen("MetLogoScreen");
    return title && renderer->GetFocusScreen() == title && title->IsActive() && !renderer->IsFading();
  }));
  int registered = 0;
  for (const MetScreenRow& row : MetScreenTable()) {
    const bool made = MetScreen::FindScreen(row.name) != nullptr;
    EXPECT_EQ(made, MetScreenFactories::Find(row.name) != nullptr) << row.name;
    registered += made;
  }
  EXPECT_EQ(registered, static_cast<int>(MetScreenTable().size())) << "every screen of the table";
  // Every screen file that is queued has come in.
  for (const auto& [name, record] : MetScreenResourceTable()) {
    if (record) {
      EXPECT_TRUE(record->loaded) << name;
    }
  }
  // The publisher's screen has had the play view's own files queued; they come in too.
  EXPECT_TRUE(FramesUntil([] { return Renderer::CommonLoadProgress(nullptr); }));
  EXPECT_EQ(MetSharedState::Get()->nextScreen, MetKeloScreen::kName);
}

TEST_F(RealMenus, AScreenThatShowsItsViewAloneLeavesWhatTheViewDrawsAsItIs) {
  ASSERT_TRUE(FramesUntil([&] {
    MetScreen* title = MetScreen::FindScreen("MetLogoScreen");
    return title && title->IsActive() && !renderer->IsFading();
  }));
  const struct {
    const char* screen;
    const char* part;
  } cases[] = {{"MetTopLogoScreen", "vorn_logo_name.mesh"},
               {"MetHelpScreen", "options_sl.box1.mesh"},
               {"MetCreditsScreen", "credit.box1.mesh"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    auto* part = Rnd::Manager::Find<Rnd::Mesh>(c.part);
    ASSERT_NE(part, nullptr);
    part->SetShowing(false);
    MetScreen* screen = MetScreen::FindScreen(c.screen);
    ASSERT_NE(screen, nullptr);
    screen->ShowScreen(c.screen);
    ASSERT_TRUE(FramesUntil([&] { return Shown(c.screen); }));
    ASSERT_NE(screen->GetView(), nullptr);
    EXPECT_TRUE(screen->GetView()->Showing());
    EXPECT_FALSE(part->Showing());
    part->SetShowing(true);
    // The sample disc keeps such parts out of the drawables of the screen's file, which are hidden as it loads.
    for (Rnd::Drawable* drawn : screen->GetView()->Draws().Descendants()) {
      if (!dynamic_cast<Rnd::Text*>(drawn) && !drawn->Name().View().starts_with("cpic_")) {
        EXPECT_TRUE(drawn->Showing()) << drawn->Name();
      }
    }
  }
}

}  // namespace
