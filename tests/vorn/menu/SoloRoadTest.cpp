// The offline road through the menus on the sample disc, by pad input: title, main menu, mode, skill, song, arena
// and loading; the results after a game; the solo pause; the title's way out of the program.

#include <gmock/gmock.h>

#include "host/card/Card.h"
#include "tests/vorn/menu/SoloMenus.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/game/stats/CampaignStats.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/screens/MetArenasScreen.h"
#include "vorn/menu/screens/MetLoadGameScreen.h"
#include "vorn/menu/screens/MetMainScreen.h"
#include "vorn/menu/screens/MetPauseScreens.h"
#include "vorn/menu/screens/MetSoloStagesScreen.h"
#include "vorn/menu/screens/options/MetConfigControllerScreen.h"
#include "vorn/menu/screens/results/MetDemoFinishScreen.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/script/AlbumCache.h"
#include "vorn/script/ScriptEval.h"

namespace {

using test::MenuGameManager;

// The tests reach their screens in two ways: they walk there by pad input from the title, or they
// set the game manager's state directly and send the renderer the message that a running game
// would send.
class SoloRoad : public test::SoloMenus {
 protected:
  /// Boots to the title and pauses a remix (a jam) played in `mode`, as the game would.
  void PauseARemix(PlayMode mode) {
    BootToTitle();
    // The level stays at its default, because the kind and the play mode are enough to choose the
    // pause screen: Solo leads to MetPauseSoloRemixScreen, Local to MetPauseMultiRemixScreen.
    GameParams params;
    params.kind = static_cast<int>(GameKind::Jam);
    Manager().SetGameParams(params);
    Manager().SetPlayMode(static_cast<int>(mode));
    // The menus are suspended first, as they are while a game runs, so the pause message finds the
    // state it would meet in play.
    renderer->SuspendMenus();
    renderer->Receive(MetStartPauseMsg());
  }

  /// From the title screen to the song choice of a solo game on NORMAL.
  void WalkToSongs() {
    WalkToSkills();
    // The cursor stands on the first skill; one step down is NORMAL, which the game parameters
    // hold as difficulty 1.
    Tap(MetJoy::kDown);
    ASSERT_TRUE(TapTo(MetJoy::kCross, "MetSoloStagesScreen"));
  }
  // Walks by pad to the skill choice. A failed assertion in a helper leaves the helper and not the
  // test, so the caller runs on and fails at its own checks.
  void WalkToSkills() {
    BootToTitle();
    ASSERT_TRUE(TapTo(MetJoy::kStart, "MetMainScreen"));
    // The tutorial has not been played: the cursor starts on TUTORIALS.
    ASSERT_EQ(Screen<MetMainScreen>("MetMainScreen")->Buttons().GetSelected(), MetMainScreen::kTutorials);
    // One step down from TUTORIALS is the solo entry.
    Tap(MetJoy::kDown);
    // The card in slot 1 holds no profile: a pre-made avatar is named for the game, its own name kept.
    ASSERT_TRUE(TapTo(MetJoy::kCross, "MetLoadNewVornScreen"));
    ASSERT_TRUE(TapTo(MetJoy::kCross, "MetKeyboardScreen"));
    ASSERT_TRUE(TapTo(MetJoy::kCross, "MetModeScreen"));
    ASSERT_TRUE(TapTo(MetJoy::kCross, "MetGameSkillScreen"));
  }

  /// A solo game of the first song on NORMAL that has just ended, with a player and its statistics.
  void EndSoloGame(bool won, float completion, int points,
                   const ZuStr& level = MetSessionTable::Entry(1).front().name) {
    MenuGameManager& manager = Manager();
    GameParams params;
    params.level = level;
    params.arena = "grid";
    params.kind = static_cast<int>(GameKind::Game);
    params.difficulty = 1;
    manager.SetGameParams(params);
    manager.SetPlayMode(static_cast<int>(PlayMode::Solo));
    // Cleared before the player is added, so that the tester is the front persona, whose name and
    // campaign the tests look at.
    manager.ClearPersonas();
    MetPersonaData player;
    player.SetUsername("tester");
    manager.AddPersona(player);
    // AddPersona stores a copy, so the campaign has to be prepared on the manager's persona;
    // changes to the local player would no longer arrive there.
    manager.personas.front()->campaign.SyncWithLevelList();
    // The reset for one player comes before the setters, since it would otherwise wipe the result
    // being staged.
    manager.stats.Reset(1);
    manager.stats.SetWon(won);
    // The completion is a fraction and the results show it as a percentage: 1.0 reads "100%" and
    // 0.5 reads " 50%".
    manager.stats.SetPercentDone(completion);
    manager.stats.SetPoints(0, points);
    // The same order as at the end of a real game: the menus are asleep when the message arrives,
    // and the message brings them back on the results.
    renderer->SuspendMenus();
    renderer->Receive(MetVornEndedMsg(MetVornEndedMsg::Result::Normal));
  }
};

TEST_F(SoloRoad, PadInputWalksToOneSoloGameOfTheChosenSongAndArena) {
  WalkToSongs();
  EXPECT_EQ(Title(), "SOLO GAME NORMAL : SELECT SONG");
  EXPECT_EQ(Manager().GetPlayMode(), static_cast<int>(PlayMode::Solo));
  ASSERT_EQ(Manager().personas.size(), 1u) << "a pre-made character plays";

  // The second song, then the first arena.
  Tap(MetJoy::kDown);
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetArenasScreen"));
  // Copied now and compared again after loading, to show that the choice of the arena and the
  // loading screen leave the song alone. Index 1 is the second song, one step down from the first.
  const ZuStr song = MetSessionTable::Entry(1)[1].name;
  EXPECT_EQ(Manager().GetGameParams()->level, song);
  Tap(MetJoy::kCross);
  ASSERT_TRUE(FramesUntil([&] { return Shown("MetLoadGameScreen"); }));
  EXPECT_EQ(TextOf("event.txt"), "GAME");

  // The clock is read once the loading screen is up, so the span measured below covers its wait
  // and not the walk through the menus.
  const int64_t shown = MetSystemTimeNs();
  ASSERT_TRUE(FramesUntil([&] { return Manager().Posted<BeginGameLocalMsg>() > 0; }, 1200));
  EXPECT_GT(MetSystemTimeNs() - shown, MetLoadGameScreen::kWaitNs) << "the wait, the load and the fade come first";
  // Thirty more frames give a second start message time to come, which the exact count would then
  // reveal.
  Frames(30);
  EXPECT_EQ(Manager().Posted<BeginGameLocalMsg>(), 1);
  const GameParams& params = *Manager().GetGameParams();
  EXPECT_EQ(params.kind, static_cast<int>(GameKind::Game));
  EXPECT_EQ(params.difficulty, 1);
  EXPECT_EQ(params.level, song);
  EXPECT_EQ(params.arena, MetSessionTable::Current().front().name);
  EXPECT_EQ(MetSharedState::Get()->menuMode, MetMenuMode::Game);
  EXPECT_FALSE(renderer->IsVisible(Screen("MetLoadGameScreen")));
}

TEST_F(SoloRoad, BackFromTheSongsReturnsThroughSkillAndModeToTheMainMenu) {
  WalkToSongs();
  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetGameSkillScreen"));
  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetModeScreen"));
  // Back from the mode choice is the avatar choice, and back from there the main menu, which kept its cursor.
  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetLoadVornScreen")) << "the named profile is on the card now";
  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetMainScreen"));
  EXPECT_EQ(Screen<MetMainScreen>("MetMainScreen")->Buttons().GetSelected(), MetMainScreen::kSolo);
}

TEST_F(SoloRoad, TheSongColumnWrapsOverItsEnabledStagesAndTheCustomSlotListsTheRemixes) {
  WalkToSongs();
  auto* stages = Screen<MetSoloStagesScreen>("MetSoloStagesScreen");
  MetButtonList& column = stages->Stages();
  const int songs = static_cast<int>(MetSessionTable::Entry(1).size());
  // The expected positions below rest on four songs, so another table stops the test here instead
  // of failing in a confusing place later.
  ASSERT_EQ(songs, 4);
  // The disabled button lies in the same column, so wrapping has to pass over it: up from song 0
  // must land on the custom slot, and down from there on song 0 again.
  EXPECT_EQ(column.GetButton(MetSoloStagesScreen::kUnusedStage)->GetState(), Rnd::Button::kDisabled);
  // The song's picture and logo come in and go onto the television.
  const Rnd::Mesh* picture = Rnd::Mesh::Find("sstv_label_right.mesh");
  const Rnd::Mesh* logo = Rnd::Mesh::Find("sstv_logo right.mesh");
  ASSERT_TRUE(FramesUntil([&] { return picture->Showing() && logo->Showing(); }, 300));
  // Up from the first song wraps to the custom slot, which stands after the four songs.
  Tap(MetJoy::kUp);
  EXPECT_EQ(column.GetSelected(), MetSoloStagesScreen::kCustomSlot);
  EXPECT_EQ(TextOf("ss_warning.txt"), std::string(MetGetText(132).View()));
  Tap(MetJoy::kDown);
  EXPECT_EQ(column.GetSelected(), 0);
  // Taken as a copy before the custom slot is opened, so that backing out can be compared with the
  // song chosen before.
  const ZuStr before = Manager().GetGameParams()->level;
  // The custom slot lists the remixes to play as the song; back from there is the song choice, song unchanged.
  Tap(MetJoy::kUp);
  Tap(MetJoy::kCross);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetRemixLoadScreen"); }));
  Tap(MetJoy::kTriangle);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetSoloStagesScreen"); }));
  EXPECT_EQ(Manager().GetGameParams()->level, before);
}

TEST_F(SoloRoad, TheSongsTextsAndTelevisionWaitForItsPictures) {
  WalkToSkills();
  // Plain taps instead of WalkToSongs, which waits for the focus. The test has to look at the
  // first frame in which the screen is visible, before the pictures have come in.
  Tap(MetJoy::kDown);
  Tap(MetJoy::kCross);
  auto* stages = Screen<MetSoloStagesScreen>("MetSoloStagesScreen");
  ASSERT_TRUE(FramesUntil([&] { return renderer->IsVisible(stages); }));
  const char* texts[] = {"ss_label.txt", "ss_genre_bpm.txt", "ss_bio.txt", "ss_score.txt"};
  const Rnd::Mesh* picture = Rnd::Mesh::Find("sstv_label_right.mesh");
  const Rnd::Mesh* logo = Rnd::Mesh::Find("sstv_logo right.mesh");
  // These checks must follow the visibility wait directly; any further frames could let the
  // pictures arrive and make the hidden state unobservable.
  EXPECT_FALSE(picture->Showing() || logo->Showing()) << "no picture on the television yet";
  for (const char* name : texts) EXPECT_FALSE(Rnd::Text::Find(name)->Showing()) << name << " as the screen enters";
  ASSERT_TRUE(FramesUntil([&] { return picture->Showing(); }, 300));
  for (const char* name : texts) EXPECT_TRUE(Rnd::Text::Find(name)->Showing()) << name << " with the pictures";
  EXPECT_EQ(TextOf("ss_label.txt"), "Sodium Lamps, Neon Mile");
}

TEST_F(SoloRoad, ThreePlayersSkipTheArenaChoiceAndPlayInTheLastLocalArena) {
  BootToTitle();
  MenuGameManager& manager = Manager();
  manager.SetPlayMode(static_cast<int>(PlayMode::Local));
  // The difficulty is left at its default, which the title below shows as EASY.
  GameParams params;
  params.kind = static_cast<int>(GameKind::Game);
  manager.SetGameParams(params);
  // The number of personas is what matters here: with three of them the song choice goes on to
  // loading without asking for an arena.
  for (int i = 0; i < 3; ++i) manager.AddPersona(MetPersonaData());
  MetScreen* title = Screen("MetLogoScreen");
  title->ShowScreen("MetSoloStagesScreen");
  title->FocusScreen("MetSoloStagesScreen");
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetSoloStagesScreen"); }));
  EXPECT_EQ(Title(), "MULTI GAME EASY : SELECT SONG");
  EXPECT_EQ(TextOf("ss_score.txt"), "") << "no best score in local play";
  Tap(MetJoy::kCross);
  ASSERT_TRUE(FramesUntil([&] { return Shown("MetLoadGameScreen"); }));
  EXPECT_FALSE(renderer->IsVisible(Screen("MetArenasScreen")));
  // The arena is filled in although nobody chose it, and it is the last of the local list and not
  // of the solo one.
  EXPECT_EQ(manager.GetGameParams()->arena, MetSessionTable::LocalArenas().back().name);
  EXPECT_EQ(manager.GetGameParams()->level, MetSessionTable::Entry(1).front().name);
}

TEST_F(SoloRoad, TheSoloArenaChoiceOffersFourArenasTheLastOfThemNone) {
  WalkToSongs();
  // A plain tap, because the picture panel has to be seen hidden on the first visible frame,
  // before the screen gets the focus.
  Tap(MetJoy::kCross);
  auto* arenas = Screen<MetArenasScreen>("MetArenasScreen");
  ASSERT_TRUE(FramesUntil([&] { return renderer->IsVisible(arenas); }));
  const Rnd::Mesh* panel = Rnd::Mesh::Find("as_arena_panel.mesh");
  EXPECT_FALSE(panel->Showing()) << "no arena picture yet";
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetArenasScreen") && panel->Showing(); }));
  EXPECT_EQ(arenas->ArenaCount(), 4);
  MetButtonList& buttons = arenas->Buttons();
  EXPECT_EQ(std::string(buttons.GetButton(3)->GetText()->PreWrapText().View()), std::string(MetGetText(141).View()));
  // Buttons beyond the four arenas still exist in the list, so they have to be both disabled and
  // blank; otherwise the cursor could stop on them or old text could show.
  for (int i = 4; i < MetArenasScreen::kButtons; ++i) {
    EXPECT_EQ(buttons.GetButton(i)->GetState(), Rnd::Button::kDisabled) << i;
    EXPECT_EQ(buttons.GetButton(i)->GetText()->PreWrapText(), "") << i;
  }
  // Up from the first arena wraps to "NO ARENA", past the locked ones.
  Tap(MetJoy::kUp);
  // Index 3 is the fourth entry. Landing there from index 0 shows that the disabled buttons from 4
  // upward were passed over.
  EXPECT_EQ(buttons.GetSelected(), 3);
  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetSoloStagesScreen"));
}

TEST_F(SoloRoad, AWonGameRecordsTheScoreAndShowsTheWinScreen) {
  BootToTitle();
  EndSoloGame(true, 1.0f, 57);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetSoloWinScreen"); }));
  EXPECT_EQ(Title(), "SOLO GAME: YOU WIN");
  EXPECT_EQ(TextOf("egs_complete_val.txt"), "100%");
  EXPECT_EQ(TextOf("egs_score_val.txt"), "57");
  EXPECT_EQ(TextOf("egs_vornname.txt"), "tester");
  // The score is recorded on the manager's copy of the player, under difficulty 1 and the level
  // played, so it is read back from there.
  const MetPersonaData& player = *Manager().personas.front();
  EXPECT_EQ(player.campaign.GetHighScore(1, Manager().GetGameParams()->level), 57);
  EXPECT_FALSE(player.campaign.IsLevelCompleted(1, Manager().GetGameParams()->level)) << "nothing is marked completed";
  // CONTINUE goes back to the song choice.
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetSoloStagesScreen"));
}

TEST_F(SoloRoad, ALostGameShowsTheTruncatedCompletionAndPlayAgainReloadsIt) {
  BootToTitle();
  // 0.999 is 99.9 percent. It must be cut to 99 and not rounded, or a lost game would claim
  // "100%". The leading blank pads the number to three places.
  EndSoloGame(false, 0.999f, 12);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetSoloLoseScreen"); }));
  EXPECT_EQ(Title(), "SOLO GAME: YOU LOSE");
  EXPECT_EQ(TextOf("egs_complete_val.txt"), " 99%");
  // Back does nothing here.
  Tap(MetJoy::kTriangle);
  // Waits long enough for a wrongly accepted press to move the focus; checking at once would prove
  // nothing.
  Frames(30);
  EXPECT_TRUE(Focused("MetSoloLoseScreen"));

  // A copy and not a reference, since the reload works on the manager's own parameters and the
  // comparison needs the values from before it.
  const GameParams before = *Manager().GetGameParams();
  Manager().posted.clear();
  // The loading screen counts whether it takes the focus or is just shown; the second half is
  // asked when the wait for the focus has run out.
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetLoadGameScreen") || Shown("MetLoadGameScreen"));
  // Loading remembers the screen it was started from, here the one with the lost result.
  EXPECT_EQ(MetSharedState::Get()->nextScreen, "MetSoloLoseScreen");
  ASSERT_TRUE(FramesUntil([&] { return Manager().Posted<BeginGameLocalMsg>() > 0; }, 1200));
  EXPECT_EQ(*Manager().GetGameParams(), before);
}

TEST_F(SoloRoad, ALevelNameThatTheTableDoesNotKnowIsNeverAskedOfTheScripts) {
  BootToTitle();
  // A remix's level name comes from a card or a network host.
  EndSoloGame(false, 0.5f, 3, "neon'].get_name() + str(__import__('os').getpid()) + level_list['neon");
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetSoloLoseScreen"); }));
  EXPECT_EQ(TextOf("egs_song_val.txt"), "");
  EXPECT_EQ(TextOf("egs_complete_val.txt"), " 50%");
}

TEST_F(SoloRoad, TheSoloPauseQuitsAfterYesAndEndsOnTheSongChoice) {
  BootToTitle();
  GameParams params;
  params.level = MetSessionTable::Entry(1).front().name;
  params.kind = static_cast<int>(GameKind::Game);
  Manager().SetGameParams(params);
  Manager().SetPlayMode(static_cast<int>(PlayMode::Solo));
  // Set by hand, because no loading screen ran in this test. The check of previousMenuMode further
  // down depends on it.
  MetSharedState::Get()->menuMode = MetMenuMode::Game;
  renderer->SuspendMenus();
  renderer->Receive(MetStartPauseMsg());
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetPauseSoloGameScreen"); }));
  auto* pause = Screen<MetPauseBaseScreen>("MetPauseSoloGameScreen");
  std::vector<std::string> labels;
  for (const ZuStr& label : pause->Labels()) labels.emplace_back(label.View());
  EXPECT_THAT(labels, testing::ElementsAre("Resume", "Quit", "Restart", "Controller config", "Game Settings"));
  EXPECT_EQ(TextOf("psgr_opt4.txt"), "Controller config");

  // Back asks; NO brings the same pause back.
  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetMsgScreen"));
  EXPECT_EQ(MetMsgScreen::Get()->GetKey(), "quit_game_pause_screen_check");
  // NO is highlighted when the question opens, so a confirm without moving the cursor takes the
  // quit back.
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetPauseSoloGameScreen"));
  // Going back to the pause must not wake the game, so no unpause message may have been posted
  // yet.
  EXPECT_EQ(Manager().Posted<UnpauseGameSystemMsg>(), 0);

  // Back, then YES.
  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetMsgScreen"));
  // One step to the left moves from NO to YES, and the confirm then really quits.
  Tap(MetJoy::kLeft);
  Tap(MetJoy::kCross);
  ASSERT_TRUE(FramesUntil([&] { return Manager().Posted<UnpauseGameSystemMsg>() > 0; }));
  Frames(30);
  // The unpause is also posted when quitting, so that the halted game can run to its end. It has
  // to be sent once, and the frames before this check would expose a repeat.
  EXPECT_EQ(Manager().Posted<UnpauseGameSystemMsg>(), 1);
  // The mode tells the later end message that the player left by the pause menu, while the mode
  // before it is kept beside it.
  EXPECT_EQ(MetSharedState::Get()->menuMode, MetMenuMode::QuitFromPause);
  EXPECT_EQ(MetSharedState::Get()->previousMenuMode, MetMenuMode::Game);

  // The game ends as left early, and the menus come back on the song choice.
  renderer->SuspendMenus();
  // The second message of the sequence: a game without a result leads to the song choice and not
  // to a win or lose screen.
  renderer->Receive(MetVornEndedMsg(MetVornEndedMsg::Result::NoResult));
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetSoloStagesScreen"); }));
}

TEST_F(SoloRoad, TheSoloPauseOpensTheSetUpOfTheOnlyControllerAndTheSettingsAndComesBack) {
  BootToTitle();
  GameParams params;
  params.level = MetSessionTable::Entry(1).front().name;
  params.kind = static_cast<int>(GameKind::Game);
  Manager().SetGameParams(params);
  Manager().SetPlayMode(static_cast<int>(PlayMode::Solo));
  // The options menu last set up the second controller; in solo play only the first one reaches the menus.
  auto* controller = Screen<MetConfigControllerScreen>("MetConfigControllerScreen");
  // Controllers are counted from zero here: 1 is the second one. Opening the set-up from the pause
  // has to replace it by 0, which the title shows as PLAYER 1.
  controller->SetController(1);
  // Pad 1 is now the only pad the menus listen to. A set-up left on the second controller could
  // not be operated from it.
  renderer->SetMaxPad(1);
  renderer->SuspendMenus();
  renderer->Receive(MetStartPauseMsg());
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetPauseSoloGameScreen"); }));

  ASSERT_TRUE(TapTo(MetJoy::kSquare, "MetConfigControllerScreen"));
  EXPECT_EQ(controller->GetController(), 0);
  EXPECT_EQ(Title(), "PLAYER 1 CONFIGURATION");
  EXPECT_TRUE(Shown("MetScreenTitleScreen"));
  EXPECT_TRUE(Shown("MetHelpScreen"));
  // The name of the pause screen is kept as the way back, and it has to be empty again after the
  // return, so that it does not steer a later screen.
  EXPECT_EQ(MetSharedState::Get()->nextScreen, "MetPauseSoloGameScreen");
  // Pad 1 can back out, and the same pause comes back.
  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetPauseSoloGameScreen"));
  EXPECT_EQ(MetSharedState::Get()->nextScreen, "");

  // Circle opens the game settings; a confirmed change is marked for the save at the end of the stage.
  MetSharedState::Get()->autosave = 1;
  MetSharedState::Get()->settingsChanged = 0;
  ASSERT_TRUE(TapTo(MetJoy::kCircle, "MetConfigGameOptionsScreen"));
  EXPECT_EQ(Title(), "GAME SETTINGS");
  Tap(MetJoy::kLeft);
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetPauseSoloGameScreen"));
  EXPECT_EQ(MetSharedState::Get()->settingsChanged, 1);
  EXPECT_EQ(GlobalSettings::Get()->options.stereo, 0);
  // Neither of the two trips through the settings may resume the game; the pause still holds it.
  EXPECT_EQ(Manager().Posted<UnpauseGameSystemMsg>(), 0);
}

TEST_F(SoloRoad, ResumePostsTheUnpauseAfterTheExit) {
  PauseARemix(PlayMode::Solo);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetPauseSoloRemixScreen"); }));
  // One entry fewer than the five of a paused solo game, which include Restart.
  EXPECT_EQ(Screen<MetPauseBaseScreen>("MetPauseSoloRemixScreen")->Labels().size(), 4u);
  // Cross restarts nothing in a remix.
  Tap(MetJoy::kCross);
  EXPECT_TRUE(Focused("MetPauseSoloRemixScreen"));
  Tap(MetJoy::kStart);
  // A tap runs just two frames, so this looks while the exit animation is still playing. Posting
  // earlier would let the game go on behind a panel that has not left.
  EXPECT_EQ(Manager().Posted<UnpauseGameSystemMsg>(), 0) << "not before the exit animation has ended";
  ASSERT_TRUE(FramesUntil([&] { return Manager().Posted<UnpauseGameSystemMsg>() > 0; }));
  Frames(30);
  EXPECT_EQ(Manager().Posted<UnpauseGameSystemMsg>(), 1);
}

TEST_F(SoloRoad, TheMultiplayerRemixPauseShowsItsTitleOnItsOwnPanel) {
  PauseARemix(PlayMode::Local);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetPauseMultiRemixScreen"); }));
  EXPECT_EQ(TextOf("psr_paused.txt"), "Remix Paused");
  Rnd::Text* title = Rnd::Text::Find("psr_paused.txt");
  ASSERT_TRUE(title);
  EXPECT_TRUE(title->Showing());
  // A showing flag alone does not put a text on the screen. The title must also hang below the
  // view of the panel in use, so its whole tree of drawables is searched.
  const std::vector<Rnd::Drawable*> shown = Rnd::View::Find("pause_net.view")->Draws().Descendants();
  EXPECT_NE(std::ranges::find(shown, title), shown.end()) << "drawn by the panel that is up";
}

TEST_F(SoloRoad, AMainMenuRoadWithoutItsScreenIsRefusedAndTheMenuKeepsTheFocus) {
  BootToTitle();
  ASSERT_TRUE(TapTo(MetJoy::kStart, "MetMainScreen"));
  // Erased after the main menu is up, so the menu itself is complete and only the target of its
  // multiplayer button is absent.
  MetScreenRegistry::Screens().erase("MetLocNumPlayersScreen");
  Tap(MetJoy::kDown);
  Tap(MetJoy::kDown);
  ASSERT_EQ(Screen<MetMainScreen>("MetMainScreen")->Buttons().GetSelected(), MetMainScreen::kMulti);
  Tap(MetJoy::kCross);
  Frames(60);
  EXPECT_TRUE(Focused("MetMainScreen"));
  // The refusal must come before the play mode is changed; a mode set for a road that was not
  // taken would stay behind.
  EXPECT_EQ(Manager().GetPlayMode(), static_cast<int>(PlayMode::None));
}

TEST_F(SoloRoad, NetWithoutACardAsksForOneAndBackReturnsToTheMainMenu) {
  BootToTitle();
  // The card is taken out after the boot, so the boot still finds it and the question comes from
  // the net button.
  host::card::Remove({0, 0});
  ASSERT_TRUE(TapTo(MetJoy::kStart, "MetMainScreen"));
  // The cursor starts on the first button, so as many steps down as the index kNet land on that
  // button.
  for (int i = 0; i < MetMainScreen::kNet; ++i) Tap(MetJoy::kDown);
  Tap(MetJoy::kCross);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetMsgScreen") && MetMsgScreen::Get()->GetKey() == "fn_mem_check"; }));
  // BACK is the second answer.
  Tap(MetJoy::kRight);
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetMainScreen"));
  // Backing out must leave no network mode behind, and the cursor stays on the entry that was
  // tried.
  EXPECT_EQ(Manager().GetPlayMode(), static_cast<int>(PlayMode::None));
  EXPECT_EQ(Screen<MetMainScreen>("MetMainScreen")->Buttons().GetSelected(), MetMainScreen::kNet);
}

TEST_F(SoloRoad, NetReadsTheConfigurationsAndEachFailureOffersARetryOfTheWholeCheckOrTheMainMenu) {
  BootToTitle();
  ASSERT_TRUE(TapTo(MetJoy::kStart, "MetMainScreen"));
  for (int i = 0; i < MetMainScreen::kNet; ++i) Tap(MetJoy::kDown);
  Tap(MetJoy::kCross);
  // Waits with Showing and not Asked, because this box stands while the read is under way and need
  // not take input.
  ASSERT_TRUE(Showing("net_load_combos"));
  EXPECT_EQ(Manager().configLoads, 1);
  // A failed read names the connection's error; RETRY checks the card and reads again.
  renderer->Receive(InternetCombinationLoadMsg(false, InternetMsg::kTimedOut));
  ASSERT_TRUE(Asked("combo_load_failure"));
  EXPECT_EQ(BoxText(), std::string(MetNetConnectErrorText(InternetMsg::kTimedOut).View()));
  EXPECT_EQ(ButtonsOfBox(), 2);
  Tap(MetJoy::kCross);
  ASSERT_TRUE(Showing("net_load_combos"));
  EXPECT_EQ(Manager().configLoads, 2);
  // A card without configurations says so; BACK returns to the main menu, still offline.
  renderer->Receive(InternetCombinationLoadMsg(true, InternetMsg::kSuccess));
  ASSERT_TRUE(Asked("combo_load_failure"));
  EXPECT_THAT(BoxText(), testing::StartsWith(" No network configuration found."));
  Tap(MetJoy::kRight);
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetMainScreen"));
  EXPECT_EQ(Manager().GetPlayMode(), static_cast<int>(PlayMode::None));
  // Still two reads: one for the button and one for RETRY. BACK must not start a third.
  EXPECT_EQ(Manager().configLoads, 2);
}

TEST_F(SoloRoad, ATutorialPausesWithItsOwnTitleAndANetworkPauseOnlyAsksToQuit) {
  BootToTitle();
  GameParams params;
  params.level = "tutorialrmx";
  params.kind = static_cast<int>(GameKind::Jam);
  Manager().SetGameParams(params);
  Manager().SetPlayMode(static_cast<int>(PlayMode::Solo));
  MetSharedState::Get()->menuMode = MetMenuMode::Tutorial;
  renderer->SuspendMenus();
  renderer->Receive(MetStartPauseMsg());
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetPauseGameScreen"); }));
  EXPECT_EQ(TextOf("pmgr_paused.txt"), "Tutorial Paused");
  // Three entries here against four in a paused solo remix, although both are jams; the tutorial
  // has its own pause screen.
  EXPECT_EQ(Screen<MetPauseBaseScreen>("MetPauseGameScreen")->Labels().size(), 3u) << "restart is offered";
  // Cross restarts a tutorial, after asking.
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetMsgScreen"));
  EXPECT_EQ(MetMsgScreen::Get()->GetKey(), "restart_game_pause_screen_check");
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetPauseGameScreen"));

  // In network play the question comes at once, and NO resumes.
  Manager().SetPlayMode(static_cast<int>(PlayMode::Net));
  params.kind = static_cast<int>(GameKind::Game);
  params.netgame = 1;
  Manager().SetGameParams(params);
  MetSharedState::Get()->menuMode = MetMenuMode::Game;
  // Emptied so that the unpause counted below belongs to the network pause and not to the tutorial
  // part.
  Manager().posted.clear();
  renderer->SuspendMenus();
  renderer->Receive(MetStartPauseMsg());
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetMsgScreen"); }));
  EXPECT_EQ(MetMsgScreen::Get()->GetKey(), "quit_game_pause_screen_check");
  Tap(MetJoy::kCross);
  ASSERT_TRUE(FramesUntil([&] { return Manager().Posted<UnpauseGameSystemMsg>() > 0; }));
  Frames(30);
  EXPECT_EQ(Manager().Posted<UnpauseGameSystemMsg>(), 1);
  // The mode is still Game because NO was confirmed; quitting would have turned it into
  // QuitFromPause.
  EXPECT_EQ(MetSharedState::Get()->menuMode, MetMenuMode::Game);
}

TEST_F(SoloRoad, AWonGameWithChangedSettingsSavesThemBeforeTheWinScreen) {
  BootToTitle();
  MetSharedState::Get()->autosave = 1;
  MetSharedState::Get()->settingsChanged = 1;
  // Both flags are set before the game ends, since the end message is what starts the save and
  // then the results.
  EndSoloGame(true, 1.0f, 31);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetSoloWinScreen"); }));
  // The mark is already cleared when the win screen gets the focus, so the save was dealt with on
  // the way there. The score on the next line shows that the detour did not lose the result.
  EXPECT_EQ(MetSharedState::Get()->settingsChanged, 0);
  EXPECT_EQ(Manager().personas.front()->campaign.GetHighScore(1, Manager().GetGameParams()->level), 31);
}

TEST_F(SoloRoad, BackOnTheTitleFadesToTheEndScreenWhoseConfirmEndsTheProgram) {
  BootToTitle();
  Tap(MetJoy::kTriangle);
  // Read directly after the press, so the difference below measures the fade to the end screen on
  // the renderer's own clock.
  const float left = renderer->GetClock();
  ASSERT_TRUE(FramesUntil([&] { return renderer->GetFocusScreen() == Screen("MetDemoFinishScreen"); }));
  EXPECT_GT(renderer->GetClock() - left, 360.0f);
  auto* end = Screen<MetDemoFinishScreen>("MetDemoFinishScreen");
  // Having the focus and being active are waited for separately, because the fading state is to be
  // examined as soon as the screen is active.
  ASSERT_TRUE(FramesUntil([&] { return end->IsActive(); }));
  // Confirm while the picture still fades in does nothing.
  ASSERT_TRUE(end->IsFadingIn());
  Tap(MetJoy::kCross);
  Frames(5);
  // Input is still accepted, so the second confirm further down can reach the screen.
  EXPECT_EQ(renderer->GetInputEnabled(), 1);
  ASSERT_TRUE(FramesUntil([&] { return !end->IsFadingIn(); }));
  Tap(MetJoy::kCross);
  const float fading = renderer->GetClock();
  ASSERT_TRUE(FramesUntil([&] { return Manager().quits > 0; }));
  // The program must not end with the press itself: a fade has to pass on the renderer's clock
  // first, and the quit is then requested once.
  EXPECT_GT(renderer->GetClock() - fading, 930.0f);
  EXPECT_EQ(Manager().quits, 1);
}

TEST_F(SoloRoad, AnIdleTitleScreenPlaysTheDemoWhenTheScriptsAskForIt) {
  // Defined before the boot, so the answer is in place by the time the title screen starts to
  // count its idle time.
  ScriptExecString("def use_attract_mode(): return True");
  BootToTitle();
  // Thirty seconds without a controller.
  const int64_t from = MetSystemTimeNs();
  ASSERT_TRUE(FramesUntil([&] { return Shown("MetLoadGameScreen"); }, 2400));
  // Slightly less than thirty seconds is accepted, because the idle time may have begun a little
  // before the boot helper returned.
  EXPECT_GT(MetSystemTimeNs() - from, int64_t{29'000'000'000});
  EXPECT_EQ(TextOf("event.txt"), "DEMO");
  ASSERT_TRUE(FramesUntil([&] { return Manager().Posted<GameManagerDoPlaybackMsg>() > 0; }, 600));
  // The demo is a playback and has its own message; an ordinary local game must not be started as
  // well.
  EXPECT_EQ(Manager().Posted<BeginGameLocalMsg>(), 0);
  EXPECT_EQ(Screen<MetLoadGameScreen>("MetLoadGameScreen")->GetPlaybackMode(), 0);
}

TEST_F(SoloRoad, AnyEventThePollerDeliversPostponesTheDemo) {
  /// A poller whose last poll delivered events but no press: a stick that moves.
  struct MovingStick : InputPoller {
    void SetTarget(RawController*) override {}
    void ClearTarget(RawController*) override {}
    void Poll() override {}
    // No press is reported while activity is, so a title screen that looked at presses alone would
    // start the demo and fail the test.
    bool AnyButtonPressed() const override { return false; }
    bool HadActivity() const override { return moving; }
    bool moving = true;
  } stick;
  Manager().poller = &stick;
  ScriptExecString("def use_attract_mode(): return True");
  BootToTitle();
  const int64_t from = MetSystemTimeNs();
  EXPECT_FALSE(FramesUntil([&] { return Shown("MetLoadGameScreen"); }, 3000));
  // Guards the check above: the frames run must have covered more than the thirty seconds after
  // which an idle title starts the demo, or its absence would prove nothing.
  ASSERT_GT(MetSystemTimeNs() - from, int64_t{40'000'000'000});
  stick.moving = false;
  // The count has to start again from the last activity. Time gathered while the stick moved would
  // bring the demo well before the 29 seconds demanded below.
  const int64_t still = MetSystemTimeNs();
  ASSERT_TRUE(FramesUntil([&] { return Shown("MetLoadGameScreen"); }, 2400));
  EXPECT_GT(MetSystemTimeNs() - still, int64_t{29'000'000'000});
  // The stick ends with this test body, while the manager lives on until the fixture is torn down,
  // so the pointer is taken back here.
  Manager().poller = nullptr;
}

TEST_F(SoloRoad, TheMainMenuPlacesItsCursorByTheTutorialAndSoloLimitsTheMenusToTheFirstPad) {
  BootToTitle();
  GlobalSettings::Get()->tutorialComplete = true;
  ASSERT_TRUE(TapTo(MetJoy::kStart, "MetMainScreen"));
  MetButtonList& buttons = Screen<MetMainScreen>("MetMainScreen")->Buttons();
  EXPECT_EQ(buttons.GetSelected(), MetMainScreen::kSolo) << "the tutorial has been played";
  // Left and right do nothing; the second pad moves the menu while every pad may; up wraps past the first button.
  Tap(MetJoy::kLeft);
  Tap(MetJoy::kRight);
  EXPECT_EQ(buttons.GetSelected(), MetMainScreen::kSolo);
  // From the solo entry the first step up reaches TUTORIALS and the second wraps to OPTIONS at the
  // end. The two steps down below take the same way back with pad 1.
  Tap(MetJoy::kUp, 2);
  Tap(MetJoy::kUp, 2);
  EXPECT_EQ(buttons.GetSelected(), MetMainScreen::kOptions);
  Tap(MetJoy::kDown);
  Tap(MetJoy::kDown);
  ASSERT_EQ(buttons.GetSelected(), MetMainScreen::kSolo);
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetLoadNewVornScreen"));
  EXPECT_EQ(Manager().GetPlayMode(), static_cast<int>(PlayMode::Solo));
  // From now on only the first pad drives the menus: the second pad's back goes nowhere.
  Tap(MetJoy::kTriangle, 2);
  // Enough frames for a back press to change the screen, had the second pad been heard.
  Frames(60);
  EXPECT_TRUE(Focused("MetLoadNewVornScreen"));
  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetMainScreen"));
  Tap(MetJoy::kDown, 2);
  EXPECT_EQ(buttons.GetSelected(), MetMainScreen::kMulti) << "the main menu opens the menus to every pad again";
}

TEST_F(SoloRoad, TheLoadingScreenNamesTheGameSetsTheWinSequenceAndStartsItsKindOfGame) {
  BootToTitle();
  const ZuStr level = MetSessionTable::Entry(1).front().name;
  enum class Start { Local, Net };
  // One row for each kind of start: what is played, the screen name left as the way back, the two
  // texts expected, the expected win sequence flag and which start the manager must see. All rows
  // run on one booted menu, so the loop has to reset whatever a row changes.
  const struct {
    const char* what;
    GameKind kind;
    PlayMode mode;
    int jukebox;
    int netgame;
    const char* next;
    const char* loading;
    const char* event;
    int winSequence;
    Start start;
  } cases[] = {
      {"the last song of the skill, solo", GameKind::Game, PlayMode::Solo, 0, 0, "", "LOADING", "GAME", 1,
       Start::Local},
      {"the same song, local", GameKind::Game, PlayMode::Local, 0, 0, "", "LOADING", "GAME", 0, Start::Local},
      {"a remix", GameKind::Jam, PlayMode::Solo, 0, 0, "", "LOADING", "REMIX", 0, Start::Local},
      {"the jukebox from its editor", GameKind::Jam, PlayMode::Solo, 1, 0, "MetJukeboxEditPlaylistScreenDone",
       "LOADING", "JUKEBOX", 0, Start::Local},
      {"another jukebox playback", GameKind::Jam, PlayMode::Solo, 1, 0, "", "", "", 0, Start::Local},
      {"a network game", GameKind::Game, PlayMode::Net, 0, 1, "", "LOADING", "GAME", 0, Start::Net},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MenuGameManager& manager = Manager();
    GameParams params;
    params.level = level;
    params.arena = MetSessionTable::SoloArenas().front().name;
    params.kind = static_cast<int>(c.kind);
    params.difficulty = 0;
    params.jukeboxmode = c.jukebox;
    params.netgame = c.netgame;
    manager.SetGameParams(params);
    manager.SetPlayMode(static_cast<int>(c.mode));
    // A fresh persona for each row, so the levels marked as completed in one row do not carry
    // over.
    manager.ClearPersonas();
    manager.AddPersona(MetPersonaData());
    CampaignStats& campaign = manager.personas.front()->campaign;
    campaign.SyncWithLevelList();
    // Completes every level on difficulty 0 except the one about to be played, so that winning it
    // would finish the skill.
    for (const ZuStr& name : MetSessionTable::Names()) {
      if (name != level) campaign.MarkLevelCompleted(0, name);
    }
    // Holds for each row, so a win sequence of 0 is due to the mode or the kind of game and not to
    // an unfinished campaign.
    ASSERT_TRUE(campaign.CompletesDifficulty(params));
    // The first row turns this on; without the reset the rows after it would read the old value.
    SetPlayWinSequence(0);
    MetSharedState& shared = *MetSharedState::Get();
    shared.nextScreen = c.next;
    shared.menuMode = MetMenuMode::None;
    manager.posted.clear();
    manager.netLaunches = 0;

    Screen("MetLogoScreen")->ShowScreen("MetLoadGameScreen");
    ASSERT_TRUE(FramesUntil([&] { return Shown("MetLoadGameScreen"); }));
    EXPECT_EQ(TextOf("loading.txt"), c.loading);
    EXPECT_EQ(TextOf("event.txt"), c.event);
    // A jukebox start uses up the name of the screen to return to, so it has to be empty by now.
    // The win sequence is compared for the other rows.
    if (c.jukebox) {
      EXPECT_EQ(shared.nextScreen, "");
    } else {
      EXPECT_EQ(GetPlayWinSequence(), c.winSequence);
    }

    // The start is requested on the way out of the loading screen, so the counts are read once it
    // has gone.
    ASSERT_TRUE(FramesUntil([&] { return !renderer->IsVisible(Screen("MetLoadGameScreen")); }, 1200));
    EXPECT_EQ(manager.Posted<BeginGameLocalMsg>(), c.start == Start::Local ? 1 : 0);
    EXPECT_EQ(manager.netLaunches, c.start == Start::Net ? 1 : 0);
    // The menu renderer learns from the menu mode which screen follows a game; a network game keeps its own.
    EXPECT_EQ(shared.menuMode, c.start == Start::Net ? MetMenuMode::None : MetMenuMode::Game);
  }
}
TEST_F(SoloRoad, TheStageScoreShowsWhileAStageHasATargetToBeat) {
  // Gives each stage a recognisable target, 1000 plus ten times the stage plus the difficulty:
  // stage 0 on NORMAL is 1001 and stage 1 is 1011. Stage 2 returns 0, which stands for no target.
  ScriptExecString(
      "def get_stage_beatval(stage, difficulty): return 0 if stage == 2 else 1000 + 10 * stage + difficulty");
  // Cleared after the new definition and before the songs are shown, so that no value cached under
  // the earlier one is displayed.
  AlbumCache::Clear();
  WalkToSongs();
  const Rnd::View* group = Rnd::View::Find("stage_bonus_group.view");
  ASSERT_TRUE(group);
  EXPECT_TRUE(group->Showing());
  EXPECT_EQ(TextOf("ss_stage_beat_val.txt"), "1001") << "the first stage on NORMAL";
  EXPECT_EQ(TextOf("ss_stage_bonus_val.txt"), "0");
  Tap(MetJoy::kDown);
  EXPECT_TRUE(group->Showing());
  EXPECT_EQ(TextOf("ss_stage_beat_val.txt"), "1011");
  Tap(MetJoy::kDown);
  EXPECT_FALSE(group->Showing()) << "a stage without a target";
  // Three steps up from stage 2 pass stages 1 and 0 and wrap to the custom slot.
  Tap(MetJoy::kUp);
  Tap(MetJoy::kUp);
  Tap(MetJoy::kUp);
  ASSERT_EQ(Screen<MetSoloStagesScreen>("MetSoloStagesScreen")->Stages().GetSelected(),
            MetSoloStagesScreen::kCustomSlot);
  EXPECT_FALSE(group->Showing()) << "the custom slot";
}

}  // namespace
