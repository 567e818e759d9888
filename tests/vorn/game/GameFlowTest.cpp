/*
 * Plays whole games on the sample disc and checks the messages, scores and recordings that come
 * out of them. The fixture starts a game through the manager and steps the main loop until a tick,
 * a time or the end of the world, while listeners keep a clone of what they hear. Input goes in
 * through the host's pad, straight into the input map or by script calls. The end of a game
 * deletes its world, so what a world owns has to be read before that, and the manager's stats
 * afterwards.
 */
#include <gmock/gmock.h>

#include <array>
#include <chrono>
#include <cstring>

#include "host/disc/FileService.h"
#include "host/input/Keyboard.h"
#include "host/input/Pad.h"
#include "host/kernel/Clock.h"
#include "tests/support/vorn/GameTest.h"
#include "tests/support/vorn/HostBoot.h"
#include "vorn/core/BootConfig.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/InputMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/core/time/Scheduler.h"
#include "vorn/game/GameManagerImpl.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/players/ForceFeedbackMgr.h"
#include "vorn/game/players/Gamer.h"
#include "vorn/game/players/InputMap.h"
#include "vorn/game/players/InputPoller.h"
#include "vorn/game/players/LocalPlayer.h"
#include "vorn/game/players/Player.h"
#include "vorn/game/stats/EnableMgr.h"
#include "vorn/game/stats/GameRecorder.h"
#include "vorn/gameplay/Powerups.h"
#include "vorn/gameplay/ScoreTrackGraph.h"
#include "vorn/gameplay/phrases/Phrase.h"
#include "vorn/gameplay/phrases/PhraseDatabase.h"
#include "vorn/menu/MetaGameWorld.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/music/level/LevelData.h"
#include "vorn/music/level/TrackData.h"
#include "vorn/music/playmap/PlayMap.h"
#include "vorn/music/synth/SoundDriver.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/music/synth/Synth.h"
#include "vorn/net/Packets.h"
#include "vorn/playview/Delayer.h"
#include "vorn/playview/Renderer.h"
#include "vorn/playview/tunnel/AppTunnel.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/render/core/Manager.h"
#include "vorn/script/ScriptEval.h"

namespace {

using namespace std::chrono_literals;

/// A message as it arrived: its type, the game clock's tick and the console time in milliseconds.
struct Heard {
  int type;
  int tick;
  // The console's time goes on while the game clock is paused, so fades and waits are measured
  // with it.
  int64_t ms;
  // A clone, because the message sent may be a temporary that is gone when the test looks at it.
  std::unique_ptr<Message> message;
};

struct Listener : MsgSink {
  void OnMsg(Message& message) override {
    // There is no world before a game starts or after it ends; the tick is then noted as 0.
    GrooveWorld* world = GrooveWorld::Get();
    heard.push_back({message.TypeId(), world ? static_cast<int>(world->GetClock().GetTick()) : 0, host::Now() / 1ms,
                     message.Clone()});
  }
  // Gives the first message of the type, or null. The pointer leads into the vector, so it must
  // not be used after another step, which may append a message and move the elements.
  const Heard* Find(int type) const {
    for (const Heard& h : heard)
      if (h.type == type) return &h;
    return nullptr;
  }
  // In order of arrival. The pointers live no longer than the one from Find.
  std::vector<const Heard*> All(int type) const {
    std::vector<const Heard*> found;
    for (const Heard& h : heard)
      if (h.type == type) found.push_back(&h);
    return found;
  }
  /// The last fade to black, or null.
  const Heard* LastFadeOut() const {
    // Fades in have the same type and are passed over by their flag.
    const Heard* last = nullptr;
    for (const Heard* h : All(FadeGameMsg::kTypeId))
      if (!h->message->As<FadeGameMsg>()->fadeIn) last = h;
    return last;
  }
  std::vector<Heard> heard;
};

/// The program's game manager on the sample disc, driven the way the main loop drives it, with nothing drawn.
class GameFlow : public test::GameTest {
 protected:
  // Null as soon as the manager has deleted the world, so it has to be asked again after stepping.
  static GrooveWorld* World() { return Manager().GetWorld(); }

  // The defaults give a one-player game, and other counts and kinds go the same way. The view is
  // attached to this one world and its players, so a world that the manager builds by itself, as
  // after a restart, is not heard.
  void StartSolo(const char* level = "neon", int players = 1, GameKind kind = GameKind::Game, bool jukebox = false,
                 bool savedRemix = false) {
    BeginGame(level, players, kind, jukebox, savedRemix);
    // A failed ASSERT returns from this helper alone; the calling test carries on.
    ASSERT_NE(World(), nullptr);
    // The play view hears the game through the delayer and each player's own news straight from the player.
    World()->GetDelayer()->AddSink(&mView);
    for (Player* player : World()->GetPlayers()) player->AddSink(&mView);
  }
  /// A one-player jam at its first tick, whose input map also tells `input` what it sends.
  InputMap& StartJamHearingTheInputMap(Listener& input) {
    StartSolo("neon", 1, GameKind::Jam);
    // Runs through the count-in, during which the input is closed.
    RunToTick(0);
    InputMap& map = *World()->GetInputMap();
    map.AddSink(&input);
    return map;
  }

  // One update of the manager without the rest of the loop, enough to deliver messages that were
  // posted.
  void Frame() { Manager().Update(); }
  void RunFor(std::chrono::milliseconds duration) {
    // The end is fixed once, and the check comes before a step, so a run may pass its end by part
    // of a step.
    for (auto end = host::Now() + duration; host::Now() < end;) Step();
  }
  /// Runs until the world's clock reaches the tick, or the world is gone.
  void RunToTick(int tick) {
    while (World() && World()->GetClock().GetTick() < tick) Step();
  }
  // Returns quietly when the limit is reached, so a test that depends on the end checks World()
  // afterwards.
  void RunUntilEnded(std::chrono::seconds limit = 120s) {
    for (auto end = host::Now() + limit; World() && host::Now() < end;) Step();
  }

  Listener mView;
};

TEST_F(GameFlow, CountInOpensInputHalfAStepEarlyAndTheRulesRunAtTheBarsEnds) {
  StartSolo();
  GrooveWorld& world = *World();
  RunFor(40ms);
  // Tick 0 is the start of the song and the count-in lies below it: four bars of 1920 ticks are
  // 7680.
  EXPECT_LE(world.GetClock().GetTick(), -7600);
  Listener input;
  world.GetInputMap()->AddSink(&input);
  // Goes straight into the input map, so neither the pad nor the poller has a part in when it is
  // accepted.
  const auto press = [&] {
    world.GetInputMap()->Receive(
        RawControllerMsg(world.GetClock().GetTick(), ControllerEvent{InputDevice::Joy, 1, 14, 0.99f}));
  };
  // The two presses bracket the opening of the input: it is closed at tick -70 and open at -50.
  RunToTick(-70);
  press();
  EXPECT_EQ(input.heard.size(), 0u) << "input is closed during the count-in";
  RunToTick(-50);
  press();
  EXPECT_EQ(input.heard.size(), 1u);

  RunToTick(2000);
  const auto juice = mView.All(JuiceAmountMsg::kTypeId);
  ASSERT_GE(juice.size(), 3u);
  // The start announces the juice; the rules of bar 0 and bar 1 each take one.
  EXPECT_LT(juice[0]->tick, 0);
  EXPECT_GE(juice[1]->tick, 0);
  EXPECT_LE(juice[1]->tick, 4);
  // The rules of a bar run in the last ticks before it, so those of bar 1 fall just below tick
  // 1920.
  EXPECT_GE(juice[2]->tick, 1916);
  EXPECT_LE(juice[2]->tick, 1920);
  // 10 at the start, less one for bar 0 and one for bar 1.
  EXPECT_EQ(world.GetPlayers().front()->GetJuice(), 8);
}

TEST_F(GameFlow, AnIdleSoloPlayerLosesAtBarNineAndTheMenusReturn) {
  StartSolo();
  const Player& player = *World()->GetPlayers().front();
  // With one taken for each of the bars 0 to 9, ten juice reach 0 at the rules of bar 9.
  EXPECT_EQ(player.GetJuice(), 10);
  RunUntilEnded();
  ASSERT_EQ(World(), nullptr);

  const Heard* win = mView.Find(WinMsg::kTypeId);
  ASSERT_NE(win, nullptr);
  EXPECT_TRUE(win->message->As<WinMsg>()->winners.empty());
  // Bar 9 starts at tick 17280, so a loss one tick earlier gives 17279 / 1920 = 8.
  EXPECT_EQ(win->tick / 1920, 8) << "the rules of bar 9 run in the last tick of bar 8";
  const Heard* fade = mView.LastFadeOut();
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->message->As<FadeGameMsg>()->milliseconds, 3500);

  GameStats& stats = *Manager().GetGameStats();
  EXPECT_FALSE(stats.IsWon());
  EXPECT_FLOAT_EQ(stats.GetPercentDone(), 9.0f / 32) << "lost at bar 9 of 32";
  EXPECT_EQ(Manager().GetLastResult(), 1);
  EXPECT_EQ(Manager().GetInputPoller()->AnyButtonPressed(), false);
}

TEST_F(GameFlow, ThePollerTellsOfEveryEventItDeliversNotOnlyOfPresses) {
  StartSolo();
  const InputPoller& poller = *Manager().GetInputPoller();
  // What the polls of the next steps of the main loop saw: any event, and a press.
  const auto polled = [&](int steps = 20) {
    std::pair<bool, bool> seen{false, false};
    for (int i = 0; i < steps && seen == std::pair(false, false); ++i) {
      Step();
      seen = {poller.HadActivity(), poller.AnyButtonPressed()};
    }
    return seen;
  };
  // Takes up whatever the start of the game left over, so that the next call begins from rest.
  polled();
  EXPECT_EQ(polled(), std::pair(false, false)) << "nothing changed";
  // 131 is 3 away from the stick's middle value 128, and 138 is 10 away.
  host::pad::SetStick(0, host::pad::Axis::LeftX, 131);
  EXPECT_EQ(polled(), std::pair(false, false)) << "within the dead zone of 4";
  host::pad::SetStick(0, host::pad::Axis::LeftX, 138);
  EXPECT_EQ(polled(), std::pair(true, false)) << "a small move past the dead zone";
  host::pad::SetStick(0, host::pad::Axis::LeftX, 250);
  EXPECT_EQ(polled(), std::pair(true, false)) << "a stick's move";
  host::pad::SetButtons(0, host::pad::kCross, true);
  EXPECT_EQ(polled(), std::pair(true, true)) << "a press";
  host::pad::SetButtons(0, host::pad::kCross, false);
  EXPECT_EQ(polled(), std::pair(true, false)) << "a release";
  EXPECT_EQ(polled(), std::pair(false, false));
  ASSERT_TRUE(host::keyboard::Type("a"));
  // The key is given up to 300 steps to arrive instead of 20. It counts as an event but not as a
  // press.
  const bool keyed = polled(300) == std::pair(true, false);
  EXPECT_TRUE(keyed) << "a key of the USB keyboard";
}

TEST_F(GameFlow, WithTheDebugPadOnAPressIsHeldBackOnlyWhileL2IsDown) {
  using testing::ElementsAre;
  using testing::IsEmpty;
  using testing::Pair;
  using Poller = InputPollerDZ2;
  // Notes the raw events as the poller hands them to its target, before an input map could turn
  // them into messages.
  struct Recorder : RawController {
    void OnControllerEvent(InputDevice, int, int button, float value) override { events.emplace_back(button, value); }
    std::vector<std::pair<int, float>> events;
  } recorder;
  InputPoller& poller = *Manager().GetInputPoller();
  poller.SetTarget(&recorder);
  // What the polls of the next few frames delivered.
  const auto poll = [&] {
    recorder.events.clear();
    // Twelve steps of 4 ms make 48 ms, enough for the pad to be polled after a change.
    for (int i = 0; i < 12; ++i) Step();
    return recorder.events;
  };
  poll();
  // A setting of the whole program. The checks up to its reset are EXPECTs, which do not leave the
  // test, so it cannot stay on for the next one.
  TheBootConfig.debugPad = true;
  host::pad::SetButtons(0, host::pad::kL2, true);
  EXPECT_THAT(poll(), ElementsAre(Pair(Poller::kL2, Poller::kPressValue)));
  host::pad::SetButtons(0, host::pad::kCross, true);
  EXPECT_THAT(poll(), IsEmpty()) << "a press while L2 is held";
  // The press was held back and its release still arrives, so a target must cope with a release
  // whose press it did not see.
  host::pad::SetButtons(0, host::pad::kCross, false);
  EXPECT_THAT(poll(), ElementsAre(Pair(Poller::kCross, 0.0f))) << "a release always goes out";
  host::pad::SetButtons(0, host::pad::kCross, true);
  // Both changes fall into one poll. L2 is already up in it, so the press goes out, and ahead of
  // L2's own release.
  host::pad::SetButtons(0, host::pad::kL2, false);
  EXPECT_THAT(poll(), ElementsAre(Pair(Poller::kCross, Poller::kPressValue), Pair(Poller::kL2, 0.0f)))
      << "L2 let go in the poll of the press";
  TheBootConfig.debugPad = false;
  // The recorder is a local, so the poller has to let go of it before the test returns.
  poller.ClearTarget(&recorder);
}

TEST_F(GameFlow, ScriptsShowTextsInThePlayViewAndSwitchTheInputOfTheRunningGame) {
  StartSolo();
  EXPECT_EQ(Eval("zu.display_text('CATCH THE GEMS')"), "None");
  // The text needs an update of the manager to reach the view.
  Frame();
  const Heard* text = mView.Find(TextMsg::kTypeId);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->message->As<TextMsg>()->text, "CATCH THE GEMS");

  // A button of its own turns the player right, until the script switches that action off.
  Listener input;
  World()->GetInputMap()->AddSink(&input);
  // Button 99 gets its meaning from the script call below, so these presses test that binding.
  const auto press = [&] {
    World()->GetInputMap()->Receive(
        RawControllerMsg(World()->GetClock().GetTick(), ControllerEvent{InputDevice::Joy, 1, 99, 1}));
  };
  EXPECT_EQ(Eval("zu.input('add', 0, 'rotRight', 0, 'joy pad', 1, 99)"), "None");
  press();
  EXPECT_EQ(input.All(RotRightMsg::kTypeId).size(), 1u);
  // Disabling the action keeps the binding, which is why enabling it brings the same button back
  // without another 'add'.
  EXPECT_EQ(Eval("zu.input('disable', 0, 'rotR')"), "None");
  press();
  EXPECT_EQ(input.All(RotRightMsg::kTypeId).size(), 1u);
  EXPECT_EQ(Eval("zu.input('enable', 0, 'rotR')"), "None");
  press();
  EXPECT_EQ(input.All(RotRightMsg::kTypeId).size(), 2u);
  // The device is the first word, whatever blanks stand around it.
  const struct {
    const char* device;
    int button;
  } words[] = {{"\\tjoy", 97}, {"  joy\\tpad", 96}, {"joy\\n", 95}};
  // Two turns have been heard so far, and each word below adds one.
  size_t turns = 2;
  for (const auto& word : words) {
    // The doubled backslashes reach the script as escapes, which it turns into a tab or a line
    // end. Each word has a button of its own, so an earlier binding cannot answer in its place.
    const std::string call =
        std::string("zu.input('add', 0, 'rotR', 0, '") + word.device + "', 1, " + std::to_string(word.button) + ")";
    EXPECT_EQ(Eval(call.c_str()), "None") << word.device;
    World()->GetInputMap()->Receive(
        RawControllerMsg(World()->GetClock().GetTick(), ControllerEvent{InputDevice::Joy, 1, word.button, 1}));
    EXPECT_EQ(input.All(RotRightMsg::kTypeId).size(), ++turns) << word.device;
  }
  // 'pad' is not a device by itself, and 'joystick' is not cut down to 'joy'.
  EXPECT_EQ(Eval("zu.input('add', 0, 'rotR', 0, 'pad', 1, 99)"), "TypeError: cannot parse Device Type from:");
  EXPECT_EQ(Eval("zu.input('add', 0, 'rotR', 0, 'joystick', 1, 99)"), "TypeError: cannot parse Device Type from:");
  EXPECT_EQ(Eval("zu.input('jump', 0, 'rotR')"), "TypeError: bad first arg to input");
}

TEST_F(GameFlow, TheInputMapSendsAxesAlwaysButtonsOnPressAndMarksQuickErases) {
  Listener input;
  InputMap& map = StartJamHearingTheInputMap(input);
  // Binding i answers button 90 + i, so the eight of them take 90 to 97.
  constexpr int kFirstButton = 90;
  const struct {
    InputAction action;
    int messageAtZero;  ///< 0 for none
  } bindings[] = {{InputAction::Register, AxisRegisterMsg::kTypeId},
                  {InputAction::AxisEffect, AxisFXMsg::kTypeId},
                  {InputAction::PowerupX, AxisXPowMsg::kTypeId},
                  {InputAction::PowerupY, AxisYPowMsg::kTypeId},
                  {InputAction::Riff, StopRiffMsg::kTypeId},
                  {InputAction::RotateLeft, 0},
                  {InputAction::Loop, 0},
                  {InputAction::Erase, 0}};
  const auto event = [&](int binding, float value) {
    map.Receive(RawControllerMsg(World()->GetClock().GetTick(),
                                 ControllerEvent{InputDevice::Joy, 1, kFirstButton + binding, value}));
  };
  for (int i = 0; i < std::ssize(bindings); ++i) {
    map.AddBinding(InputDevice::Joy, 1, kFirstButton + i, 0, bindings[i].action, 0);
    input.heard.clear();
    // 0 is a position for an axis and a release for a button: the four axes report it, the riff
    // sends its stop and the other buttons stay silent.
    event(i, 0);
    const std::vector<int> expected =
        bindings[i].messageAtZero ? std::vector{bindings[i].messageAtZero} : std::vector<int>{};
    std::vector<int> sent;
    for (const Heard& heard : input.heard) sent.push_back(heard.type);
    EXPECT_EQ(sent, expected) << i;
  }

  // The erase binding is found by its place at the end of the table, index 7, so new rows have to
  // go before it.
  const int erase = std::ssize(bindings) - 1;
  const auto repeats = [&] {
    const auto erases = input.All(EraseMsg::kTypeId);
    std::vector<bool> marks;
    for (const Heard* heard : erases) marks.push_back(heard->message->As<EraseMsg>()->repeat);
    return marks;
  };
  input.heard.clear();
  // The presses are 300 ms and then 500 ms apart: a press 300 ms after the last one is marked as a
  // repeat, one 500 ms after it is not. No release is sent between them.
  event(erase, 1);
  RunFor(300ms);
  event(erase, 1);
  RunFor(500ms);
  event(erase, 1);
  EXPECT_EQ(repeats(), (std::vector<bool>{false, true, false}));
}

TEST_F(GameFlow, AGhostBindingSendsABareToggleThatNoPlayerTakesUp) {
  Listener input;
  InputMap& map = StartJamHearingTheInputMap(input);
  constexpr int kButton = 90;
  map.AddBinding(InputDevice::Joy, 1, kButton, 0, InputAction::Ghost, 0);
  // Drops what the start of the jam brought, so the last loop looks at the time after the press.
  mView.heard.clear();
  for (const float value : {1.0f, 0.0f}) {
    map.Receive(RawControllerMsg(World()->GetClock().GetTick(), ControllerEvent{InputDevice::Joy, 1, kButton, value}));
  }
  RunFor(200ms);

  // The input map fills in no player. A toggle that names one would come from a player that had
  // changed its mode.
  const auto toggles = input.All(ToggleGhostMsg::kTypeId);
  ASSERT_EQ(toggles.size(), 1u);  // the press; the release sends nothing
  EXPECT_EQ(toggles[0]->message->As<ToggleGhostMsg>()->player, nullptr);
  for (const Heard* heard : mView.All(ToggleGhostMsg::kTypeId))
    EXPECT_EQ(heard->message->As<ToggleGhostMsg>()->player, nullptr) << "a player changed its ghost mode";
}

TEST_F(GameFlow, TheEndSequenceFollowsTheFadeAndAnotherGameCanStart) {
  StartSolo();
  RunToTick(4000);
  World()->RequestGameOver();
  // Read without a step after the request, so the difference covers the whole fade and wait.
  const int64_t askedMs = host::Now() / 1ms;
  int64_t endedMs = 0;
  while (World()) {
    Step();
    endedMs = host::Now() / 1ms;
  }
  // A 3000 ms fade, 600 ms more to the end sequence, and the next frame deletes the world.
  EXPECT_GE(endedMs - askedMs, 3600);
  // 3000 + 600 = 3600 ms is the least; the other 100 ms leave room for the steps and the last
  // frame.
  EXPECT_LE(endedMs - askedMs, 3700);
  StartSolo();
  EXPECT_NE(World(), nullptr);
}

TEST_F(GameFlow, PauseHoldsTheMusicAndResumeGoesOnAtTheSameTick) {
  StartSolo();
  RunToTick(3000);
  // Pulling out the pad in use is what pauses the game here.
  host::pad::Unplug(0);
  RunFor(100ms);
  EXPECT_TRUE(Manager().IsPaused());
  const int pausedAt = World()->GetClock().GetTick();
  RunFor(2s);
  EXPECT_EQ(World()->GetClock().GetTick(), pausedAt);
  host::pad::Plug(0);
  RunFor(2s);
  EXPECT_TRUE(Manager().IsPaused()) << "a pause waits for the menus to end it";

  // Plays the part of the menus: the message is queued, and the update after it delivers it.
  Manager().PostMsg(UnpauseGameSystemMsg());
  Frame();
  EXPECT_FALSE(Manager().IsPaused());
  RunFor(20ms);
  EXPECT_GE(World()->GetClock().GetTick(), pausedAt);
  // A clock that had counted the four paused seconds would stand far beyond 40 ticks.
  EXPECT_LE(World()->GetClock().GetTick(), pausedAt + 40);
}

TEST_F(GameFlow, RestartCutsTheMusicAndStartsTheSameGameWithoutMenus) {
  StartSolo();
  RunToTick(3000);
  GrooveWorld* first = World();
  first->RestartGame();
  // The fade has reached the view within the call, before the loop takes a step.
  const Heard* fade = mView.LastFadeOut();
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->message->As<FadeGameMsg>()->milliseconds, 1500);
  // Longer than the fade of 1500 ms. The first world is gone after this, so the pointer to it must
  // not be used again.
  RunFor(1700ms);
  ASSERT_NE(World(), nullptr);
  EXPECT_EQ(World()->GetState(), GrooveWorld::State::Playing) << "the new game has started";
  EXPECT_LT(World()->GetClock().GetTick(), 0) << "and counts in again";
}

TEST_F(GameFlow, TheStartButtonEndsAJukeboxSongWithALongFade) {
  // The last argument makes it a jukebox game, whose start button ends the song and does not pause
  // it.
  StartSolo("neon", 1, GameKind::Game, true);
  RunToTick(2000);
  host::pad::SetButtons(0, host::pad::kStart, true);
  // Held for 50 ms so that a poll sees the button down.
  RunFor(50ms);
  host::pad::SetButtons(0, host::pad::kStart, false);
  EXPECT_FALSE(Manager().IsPaused());
  RunUntilEnded();
  ASSERT_EQ(World(), nullptr);
  const Heard* fade = mView.LastFadeOut();
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->message->As<FadeGameMsg>()->milliseconds, 5500);
}

TEST_F(GameFlow, TheTutorialNeverOpensTheInputByItself) {
  StartSolo("tutorial");
  // Without the lessons, which open what they teach.
  ScriptExecString("import events; events.set_handlers()");
  Listener input;
  World()->GetInputMap()->AddSink(&input);
  // Well past tick -50, by which an ordinary game has opened its input.
  RunToTick(400);
  World()->GetInputMap()->Receive(
      RawControllerMsg(World()->GetClock().GetTick(), ControllerEvent{InputDevice::Joy, 1, 14, 0.99f}));
  EXPECT_TRUE(input.heard.empty());
  EXPECT_TRUE(World()->IsTutorial());
}

TEST_F(GameFlow, TheTutorialWaitsInEachSectionUntilItsLessonIsLearntAndEndsAfterTheLast) {
  StartSolo("tutorial");
  Listener input;
  World()->GetInputMap()->AddSink(&input);
  RunToTick(400);
  const auto press = [&](int button) {
    World()->GetInputMap()->Receive(
        RawControllerMsg(World()->GetClock().GetTick(), ControllerEvent{InputDevice::Joy, 1, button, 0.99f}));
  };
  // The default buttons: 7 catches in the first lane, 14 turns right.
  press(14);
  EXPECT_TRUE(input.heard.empty()) << "turning is the second lesson";
  press(7);
  EXPECT_FALSE(input.heard.empty()) << "the first lesson opens the catch buttons";
  // Copies the texts, so that a result stays good while more messages arrive.
  const auto texts = [&] {
    std::vector<std::string> shown;
    for (const Heard* h : mView.All(TextMsg::kTypeId)) shown.emplace_back(h->message->As<TextMsg>()->text.c_str());
    return shown;
  };
  // The lesson's hints come in turn, one each bar, until it is learnt: first what to do, then which button is which.
  constexpr const char* kCatchHint = "CATCH THE GEMS\nAS THEY REACH\nTHE LINE";
  ASSERT_FALSE(texts().empty());
  EXPECT_EQ(texts().front(), kCatchHint);
  const Player& player = *World()->GetPlayers().front();
  // The tutorial's juice must stand still over the coming bars, where an ordinary game would take
  // one a bar.
  const int juice = player.GetJuice();
  PlayMap& map = *World()->GetPlayMap();
  RunToTick(3 * 1920);
  EXPECT_THAT(texts(), testing::Contains(testing::StrEq("SQUARE: LEFT LANE\nTRIANGLE: MIDDLE\nCIRCLE: RIGHT LANE")));
  EXPECT_TRUE(map.IsHeld(2)) << "the verse waits";
  EXPECT_EQ(player.GetJuice(), juice) << "the energy lasts while the player learns";

  // A capture ends the first lesson; the praise stands a bar, then the next hint follows.
  const size_t hinted = texts().size();
  // Calls the lesson's handler with a track number, in place of a capture made by playing.
  EXPECT_EQ(Eval("call_handler('on_phrase_capture', 1)"), "None");
  EXPECT_FALSE(map.IsHeld(3)) << "the song goes on to the chorus";
  press(14);
  EXPECT_EQ(input.All(RotRightMsg::kTypeId).size(), 1u);
  // Two more bars bring two texts: the praise and then the next hint.
  RunToTick(5 * 1920);
  const std::vector<std::string> shown = texts();
  EXPECT_THAT(
      std::vector(shown.begin() + static_cast<std::ptrdiff_t>(hinted), shown.end()),
      testing::ElementsAre("WELL CAUGHT!\nTHE TRACK\nIS YOURS", "TURN LEFT OR RIGHT\nAND CATCH\nANOTHER TRACK"));

  // Only a capture on another track teaches turning; then the last lesson ends the game two bars after its capture.
  EXPECT_EQ(Eval("call_handler('on_phrase_capture', 1)"), "None");
  // Capturing the same track again adds nothing; the count is still the one from two bars after
  // the first capture.
  EXPECT_EQ(texts().size(), hinted + 2);
  EXPECT_EQ(Eval("call_handler('on_phrase_capture', 2)"), "None");
  EXPECT_EQ(texts().back(), "TWO TRACKS\nARE YOURS!");
  EXPECT_EQ(Eval("call_handler('on_phrase_capture', 2)"), "None");
  EXPECT_EQ(texts().back(), "LESSON\nCOMPLETE");
  const int ended = World()->GetClock().GetTick();
  RunUntilEnded();
  EXPECT_EQ(World(), nullptr);
  const Heard* over = mView.LastFadeOut();
  ASSERT_NE(over, nullptr);
  // Two bars are 3840 ticks. The margin of 20 before and 40 after takes in the steps and the delay
  // of the request.
  EXPECT_GE(over->tick, ended + 2 * 1920 - 20);
  EXPECT_LE(over->tick, ended + 2 * 1920 + 40);
}

TEST_F(GameFlow, AJamIsKeptInTheSharedStreamWhenItEnds) {
  StartSolo("neon", 1, GameKind::Jam);
  RunToTick(3000);
  World()->RequestGameOver();
  RunUntilEnded();
  ASSERT_EQ(World(), nullptr);
  IOBPreallocMemStream& stream = *TheApp().GetMemStream();
  // Guards the fixed offsets read below, the highest of which is 5 + 64 = 69.
  ASSERT_GT(stream.Size(), 70);
  const uint8_t* bytes = stream.Data();
  int32_t length = 0;
  std::memcpy(&length, bytes, 4);
  // The number at the front counts its own four bytes too, as it equals the size of the stream.
  EXPECT_EQ(length, stream.Size());
  EXPECT_EQ(bytes[4], 1);
  // The name ends with a zero inside a field of 32 bytes, where the string stops; the next field
  // starts at 5 + 32.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 5)), "neon");
  EXPECT_EQ(bytes[5 + 32], 0) << "the remix screens name it";
  EXPECT_EQ(bytes[5 + 64], 1);
}

TEST_F(GameFlow, ASavedRemixPlaysOnInAJamWithItsPhrases) {
  // Counts the filled phrase slots over the graphs of the present world. It looks the world up at
  // each call, so it serves for the second game as well.
  const auto phrases = [&] {
    int count = 0;
    for (const auto& graph : World()->GetGraphs()) {
      PhraseDatabase& database = graph->GetPhraseDatabase();
      for (int slot = 0; slot < database.NumSlots(); ++slot) count += database.GetPhraseAt(slot) != nullptr;
    }
    return count;
  };
  StartSolo("neon", 1, GameKind::Jam);
  RunToTick(3000);
  PhraseDatabase& played = World()->GetGraph(0)->GetPhraseDatabase();
  // Gives phrase 3 an owner and a gem, so that there is something of the player's to save.
  played.SetOwner(World()->GetPlayers().front(), 3);
  played.GetPhrase(3)->AddGem(240, 1, 0, false);
  const int jammed = phrases();
  ASSERT_GT(jammed, 0);
  World()->RequestGameOver();
  RunUntilEnded();
  // The last argument asks for the saved remix. The first jam has to end before this, since its
  // end is what fills the shared stream.
  StartSolo("neon", 1, GameKind::Jam, false, true);
  EXPECT_EQ(phrases(), jammed);
}

TEST_F(GameFlow, AnAdvancePacketTogglesTheHoldOfItsBarUnlessItIsStale) {
  StartSolo("neon", 1, GameKind::Jam);
  RunToTick(100);
  Gamer& gamer = *World()->GetGamer();
  PlayMap& map = *World()->GetPlayMap();
  Listener heard;
  gamer.AddSink(&heard);
  // A bar before the first, as a press during the count-in gives, is the first section's.
  const struct {
    int bar;
    Sch::Tick tick;
  } cases[] = {{0, 0}, {-1, -1920}, {-3, -5760}};
  for (const auto& c : cases) {
    heard.heard.clear();
    // A packet carries the state that its sender saw. If the bar is in that state, its hold flips;
    // if not, the packet is out of date and changes nothing.
    const bool held = map.IsHeld(c.bar);
    gamer.Receive(AdvanceSectionPacket(c.bar, !held));
    EXPECT_EQ(map.IsHeld(c.bar), held) << "stale, at bar " << c.bar;
    EXPECT_EQ(heard.Find(AdvanceSectionToggleMsg::kTypeId), nullptr) << c.bar;
    gamer.Receive(AdvanceSectionPacket(c.bar, held));
    EXPECT_NE(map.IsHeld(c.bar), held) << c.bar;
    // Negative bars share the first section's hold, so the three cases flip the same one and start
    // from alternating states.
    EXPECT_EQ(map.IsHeld(0), map.IsHeld(c.bar)) << c.bar;
    const Heard* toggle = heard.Find(AdvanceSectionToggleMsg::kTypeId);
    ASSERT_NE(toggle, nullptr) << c.bar;
    // The time is the start of the bar named in the packet, even below 0: -3 * 1920 = -5760.
    EXPECT_EQ(toggle->message->As<AdvanceSectionToggleMsg>()->time, c.tick);
  }
  // The listener ends with this test while the gamer lives on, so it has to be taken off the list.
  gamer.RemoveSink(&heard);
}

TEST_F(GameFlow, WithoutMenusTheMenuCheatsDoNothing) {
  // The fixture skips the menus, so the menu world's renderer is the script-driven one.
  ASSERT_NE(TheApp().GetMetaGameWorld(), nullptr);
  ASSERT_EQ(dynamic_cast<MetRenderer*>(TheApp().GetMetaGameWorld()->GetRenderer()), nullptr);
  GlobalSettings& settings = *GlobalSettings::Create();
  // If a cheat got as far as the script, the error raised here would come back in place of "None".
  ScriptExecString("def toggle_powerup_cheats_enabled(): raise RuntimeError('ran')");
  for (const char* cheat : {"cheat_unlockstages", "activate_all_access_mode", "enable_team_vorns",
                            "enable_powerup_cheats", "do_expansion_pack_toggle_cheat"}) {
    EXPECT_EQ(Eval(std::string("zu.") + cheat + "()"), "None") << cheat;
  }
  EXPECT_FALSE(settings.teamVornsEnabled);
  EXPECT_EQ(settings.options.expansionPack, 0);
  GlobalSettings::Destroy();
}

TEST_F(GameFlow, InAJamPracticeHelpsListeningDoesNotAndOnlyRealSlotsAreSelected) {
  StartSolo("neon", 1, GameKind::Jam);
  const Gamer& gamer = *World()->GetGamer();
  EXPECT_EQ(Eval("zu.activate_listen_mode()"), "None");
  // Listening leaves the game as it counts; practice below marks it as assisted and freezes the
  // juice.
  EXPECT_FALSE(gamer.IsAssisted());
  EXPECT_EQ(Eval("zu.activate_practice_mode()"), "None");
  EXPECT_TRUE(gamer.IsAssisted());
  EXPECT_TRUE(gamer.IsJuiceFrozen());

  auto* jam = dynamic_cast<PowerupCollection*>(World()->GetLocalPlayers().front()->GetPowerups());
  ASSERT_NE(jam, nullptr);
  ASSERT_GT(jam->GetNumSlots(), 0);
  const std::string slots = std::to_string(jam->GetNumSlots());
  // Slots count from 0, so the number of slots is the first index refused. -1 is taken as it
  // stands, and -2 is refused.
  EXPECT_EQ(Eval("zu.select_powerup(" + slots + ")"), "IndexError: there is no powerup slot " + slots + " of " + slots);
  EXPECT_EQ(Eval("zu.select_powerup(-2)"), "IndexError: there is no powerup slot -2 of " + slots);
  EXPECT_EQ(Eval("zu.select_powerup(-1)"), "None");
  EXPECT_EQ(jam->GetSelection(), -1);

  const LocalPlayer& player = *World()->GetLocalPlayers().front();
  EXPECT_EQ(Eval("zu.set_ghost_mode(1); zu.set_loop_mode(5)"), "None");
  // The 5 is kept as 1, so the mode works as a switch and not as a number.
  EXPECT_EQ(player.GetLoopMode(), 1);
  EXPECT_EQ(player.GetGhostMode(), 1);
  EXPECT_EQ(Eval("zu.set_ghost_mode(0)"), "None");
  EXPECT_EQ(player.GetGhostMode(), 0);
}

TEST_F(GameFlow, InAGameTheFreeInstrumentsOpenOnlyForTheirSpans) {
  StartSolo();
  LevelData& level = *World()->GetLevelData();
  // The loop keeps the last track of each kind: the condition on the left side picks which of the
  // two is assigned.
  int gemTrack = -1, freeTrack = -1;
  for (int t = 0; t < level.GetNumTracks(); ++t) {
    (level.GetTrack(t)->GetMode() == TrackMode::Catch ? gemTrack : freeTrack) = t;
  }
  ASSERT_GE(gemTrack, 0);
  ASSERT_GE(freeTrack, 0);
  EnableMgr& enables = *World()->GetGamer()->GetTrackEnableMgr();
  Listener invalidated;
  World()->GetGamer()->GetTrackSource(freeTrack)->AddSink(&invalidated);
  EXPECT_TRUE(enables.IsTrackEnabled(gemTrack, 5));
  EXPECT_FALSE(enables.IsTrackEnabled(freeTrack, 5));
  // Opens bars 5 to 11; the end bar 12 stays outside.
  enables.EnableUntil(freeTrack, 5, 12);
  EXPECT_TRUE(enables.IsTrackEnabled(freeTrack, 11));
  EXPECT_FALSE(enables.IsTrackEnabled(freeTrack, 12));
  ASSERT_EQ(invalidated.heard.size(), 1u);
  const auto* whole = invalidated.heard[0].message->As<InvalidateTrackMsg>();
  ASSERT_NE(whole, nullptr);
  // The track is announced as changed from bar 0, although the span opened starts at bar 5.
  EXPECT_EQ(whole->firstBar, 0);
  EXPECT_EQ(whole->track, freeTrack);
  // An end of -1 sets no limit, as bar 5000 shows.
  enables.EnableUntil(freeTrack, 0, -1);
  EXPECT_TRUE(enables.IsTrackEnabled(freeTrack, 5000));
  EXPECT_FALSE(enables.IsTrackEnabled(8, 0)) << "no level has a ninth track";
}

TEST_F(GameFlow, AFreestyleDeployedBetweenTracksOpensItsSpanAndShowsItself) {
  StartSolo();
  Gamer& gamer = *World()->GetGamer();
  // Stands on no track and keeps the span it is given, so the gamer's answer can be read without a
  // player in the game.
  struct BetweenTracks : Player {
    BetweenTracks() : Player(7, "wanderer", "wanderer") {}
    void SetFreestyleSpan(int from, int to) override { span = {from, to}; }
    void OnMsg(Message&) override {}
    std::array<int, 2> span{-1, -1};
  } player;
  ASSERT_EQ(player.GetTrack(), Player::kNoTrack);
  Listener shown;
  gamer.AddSink(&shown);
  EnableFreestyleMsg deploy(20, &player);
  // Handed over directly, without a step of the loop. The message is a named one, so its handled
  // flag can be read afterwards.
  gamer.OnMsg(deploy);
  gamer.RemoveSink(&shown);
  EXPECT_TRUE(deploy.handled);
  // Deployed at bar 20 and eight bars long.
  EXPECT_EQ(player.span, (std::array<int, 2>{20, 28}));
  const Heard* fx = shown.Find(FreestyleFXMsg::kTypeId);
  ASSERT_NE(fx, nullptr);
  // Shown even though the player has no track; the message then carries that same value.
  EXPECT_EQ(fx->message->As<FreestyleFXMsg>()->track, Player::kNoTrack);
}

TEST_F(GameFlow, ACaptureThatCompletesATracksCriteriaOpensIt) {
  StartSolo();
  Gamer& gamer = *World()->GetGamer();
  ASSERT_GE(World()->GetNumGraphs(), 3);
  // Script numbering: track 1 needs tracks 2 and 3, track 2 is never opened by criteria.
  ScriptExecString(
      "current_level.get_track_enablement_criteria = lambda t: [2, 3] if t == 1 else ([0] if t == 2 else [])");
  PlayMap& map = *World()->GetPlayMap();
  constexpr int kBar = 6;
  // Owners are kept by the bar of the song, while the enable manager is asked by the bar of play,
  // so the bar is translated once here for the database.
  const int songBar = map.Normalize(kBar);
  // The next bar has to be a different bar of the song. If it were the same one, it would have the
  // same owners, and the last check of the loop could not tell the two kinds of manager apart.
  ASSERT_NE(map.Normalize(kBar + 1), songBar);
  Player& player = *World()->GetPlayers().front();
  // A permanent manager opens the track for good at the first completed bar; the other one opens
  // it for the bars whose owners meet the criteria.
  for (const bool permanent : {true, false}) {
    GameEnableMgr enables(ExprId::TrackEnablementCriteria, 3, &gamer, permanent);
    // Script tracks count from 1, so [2, 3] becomes {1, 2}, and the script's 0 becomes -1, a track
    // that cannot be owned.
    EXPECT_EQ(enables.Criteria(0), (std::vector<int>{1, 2}));
    EXPECT_EQ(enables.Criteria(1), (std::vector<int>{-1}));
    EXPECT_TRUE(enables.IsTrackEnabled(2, kBar)) << "no criteria";
    EXPECT_FALSE(enables.IsTrackEnabled(1, kBar));
    PhraseDatabase& second = gamer.GetGraph(1)->GetPhraseDatabase();
    PhraseDatabase& third = gamer.GetGraph(2)->GetPhraseDatabase();
    // Owners left from the first round would meet the criteria of the second before it has begun.
    second.ClearOwners();
    third.ClearOwners();
    Listener heard;
    gamer.GetTrackSource(0)->AddSink(&heard);

    // The owner goes into the database before the manager is told. When track 2 is reported, the
    // manager has to find that track 1 is owned at the same bar.
    second.SetOwnerAt(&player, songBar);
    enables.OnPhraseOwnersChanged(1, songBar, &NullPlayer::Get());
    EXPECT_TRUE(heard.heard.empty()) << "one of the two tracks is not enough";
    EXPECT_FALSE(enables.IsTrackEnabled(0, kBar));
    third.SetOwnerAt(&player, songBar);
    enables.OnPhraseOwnersChanged(2, songBar, &NullPlayer::Get());
    // Taken off before the checks, because a failed ASSERT would leave while the listener is still
    // attached.
    gamer.GetTrackSource(0)->RemoveSink(&heard);

    ASSERT_EQ(heard.heard.size(), 1u) << permanent;
    const auto* invalidated = heard.heard[0].message->As<InvalidateTrackMsg>();
    ASSERT_NE(invalidated, nullptr);
    EXPECT_EQ(invalidated->track, 0);
    EXPECT_TRUE(enables.IsTrackEnabled(0, kBar));
    if (permanent) {
      EXPECT_EQ(std::pair(invalidated->firstBar, invalidated->lastBar), std::pair(0, map.GetLength()));
      EXPECT_TRUE(enables.IsTrackEnabled(0, kBar + 1)) << "opened for good";
    } else {
      // A single bar: the last value is one past it.
      EXPECT_EQ(std::pair(invalidated->firstBar, invalidated->lastBar), std::pair(songBar, songBar + 1));
      EXPECT_FALSE(enables.IsTrackEnabled(0, kBar + 1)) << "still tied to the owners";
    }
  }
}

TEST_F(GameFlow, ScriptsFreezeAndGiveJuiceAndOpenTracks) {
  StartSolo();
  Player& player = *World()->GetPlayers().front();
  // A number other than 0 freezes, and the 0 further down thaws. Freezing stops the rules from
  // taking juice, not the scripts.
  EXPECT_EQ(Eval("zu.freeze_juice(7)"), "None");
  RunToTick(4 * 1920);
  EXPECT_EQ(player.GetJuice(), 10) << "frozen juice is not taken";
  EXPECT_EQ(Eval("zu.add_juice(-3)"), "None");
  EXPECT_EQ(player.GetJuice(), 7) << "but scripts still change it";
  EXPECT_EQ(Eval("zu.add_juice(-30)"), "None");
  // 7 - 30 stops at 0.
  EXPECT_EQ(player.GetJuice(), 0);
  EXPECT_EQ(Eval("zu.freeze_juice(0); zu.add_juice(5)"), "None");
  // Taken after the thaw, so the two bars up to tick 6 * 1920 must lower it again.
  const int before = player.GetJuice();
  RunToTick(6 * 1920);
  EXPECT_LT(player.GetJuice(), before);

  LevelData& level = *World()->GetLevelData();
  int freeTrack = -1;
  for (int t = 0; t < level.GetNumTracks(); ++t) {
    if (level.GetTrack(t)->GetMode() != TrackMode::Catch) freeTrack = t;
  }
  ASSERT_GE(freeTrack, 0);
  EnableMgr& enables = *World()->GetGamer()->GetTrackEnableMgr();
  const std::string track = std::to_string(freeTrack);
  EXPECT_EQ(Eval("zu.track_ctrl('Enable', " + track + ")"), "None");
  EXPECT_FALSE(enables.IsTrackEnabled(freeTrack, 5000)) << "only the exact word counts";
  EXPECT_EQ(Eval("zu.track_ctrl('enable', " + track + ")"), "None");
  EXPECT_TRUE(enables.IsTrackEnabled(freeTrack, 5000));
  EXPECT_EQ(Eval("zu.track_ctrl(3, 1)"), "TypeError: CXX: type error.");

  // A track or slot that the game does not have is an error, not a silent no-op.
  const std::string tracks = std::to_string(World()->GetNumGraphs());
  // The word is judged before the number: 'Enable' and 'other' are unknown and do nothing, so
  // their track 99 is not complained about.
  const std::pair<std::string, std::string> outside[] = {
      {"zu.track_ctrl('disable', " + tracks + ")", "IndexError: there is no track " + tracks + " of " + tracks},
      {"zu.track_ctrl('enable', -1)", "IndexError: there is no track -1 of " + tracks},
      {"zu.track_ctrl('Enable', 99)", "None"},
      {"zu.set_volume('bg', " + tracks + ", 90)", "IndexError: there is no track " + tracks + " of " + tracks},
      {"zu.set_volume('other', 99, 90)", "None"},
  };
  for (const auto& [call, answer] : outside) EXPECT_EQ(Eval(call), answer) << call;

  // Both kinds set the channel volume of the track's channel, a data byte of the value's low 8 bits.
  struct VolumeLog : Synth {
    void SendMidi(uint8_t status, uint8_t data1, uint8_t data2) override { sent.push_back({status, data1, data2}); }
    std::vector<std::array<int, 3>> sent;
  } log;
  Synth* const playing = GetSoundSynth();
  SetSoundSynth(&log);
  const int channel = World()->GetGraph(freeTrack)->GetTrackData().GetChannel();
  EXPECT_EQ(Eval("zu.set_volume('bg', " + track + ", 90); zu.set_volume('score', " + track + ", 300)"), "None");
  // Put back before the check, because the log is a local that must not stay in use after the
  // test.
  SetSoundSynth(playing);
  // 0xB0 is the MIDI control change status, with the channel in its low bits. 300 keeps its low 8
  // bits: 300 - 256 = 44.
  EXPECT_THAT(log.sent, testing::ElementsAre(std::array{0xB0 + channel, 7, 90}, std::array{0xB0 + channel, 7, 44}));
}

TEST_F(GameFlow, ScriptsHandOutPowerupsOpenEveryTrackAndStopTheGameWhenItPlays) {
  StartSolo();
  ASSERT_FALSE(World()->IsPlaying()) << "the count-in comes first";
  Player& player = *World()->GetPlayers().front();
  const auto& held = dynamic_cast<const SinglePowerupCollection&>(*World()->GetLocalPlayers().front()->GetPowerups());
  // The script picks the player by controller number, so the test asks the player for it.
  const std::string controller = std::to_string(player.GetController());
  EXPECT_EQ(Eval("zu.add_powerup(" + controller + ", 4)"), "None");
  EXPECT_EQ(held.GetType(), static_cast<int>(PowerupType::Bumper));
  EXPECT_EQ(Eval("zu.add_powerup(7, 1)"), "None");
  EXPECT_EQ(held.GetType(), static_cast<int>(PowerupType::Bumper)) << "no player answers 7";

  EnableMgr& enables = *World()->GetGamer()->GetTrackEnableMgr();
  const int tracks = World()->GetLevelData()->GetNumTracks();
  const auto enabled = [&] {
    int count = 0;
    for (int t = 0; t < tracks; ++t) count += enables.IsTrackEnabled(t, 5);
    return count;
  };
  // Makes sure that the cheat has a track left to open.
  ASSERT_LT(enabled(), tracks);
  EXPECT_EQ(Eval("zu.do_enable_all_tracks_cheat()"), "None");
  EXPECT_EQ(enabled(), tracks);
  EXPECT_TRUE(World()->GetGamer()->IsAssisted());

  // Asked for during the count-in, so the request is kept until the game plays.
  EXPECT_EQ(Eval("zu.stop_game()"), "None");
  while (World() && !World()->IsPlaying()) Step();
  ASSERT_NE(World(), nullptr);
  // Allows four steps once play has begun. The world may be deleted within them, which counts as
  // stopped.
  for (int step = 0; step < 4 && World() && World()->IsPlaying(); ++step) Step();
  EXPECT_TRUE(!World() || World()->GetState() >= GrooveWorld::State::Ending) << "the request waits for play, no longer";
}

TEST_F(GameFlow, AGameWonWithHelpIsWonButAssisted) {
  // Practice mode marks the game as assisted, while the two winning cheats do not.
  const std::pair<const char*, bool> cases[] = {
      {"zu.cheat_win()", false},
      {"zu.activate_practice_mode(); zu.cheat_win()", true},
      {"zu.do_win_with_points_cheat(20000)", false},
  };
  for (const auto& [cheat, assisted] : cases) {
    StartSolo();
    EXPECT_EQ(Eval(cheat), "None") << cheat;
    RunToTick(1920);
    // Read here because the world and its players are gone after the run to the end.
    if (std::string(cheat).find("20000") != std::string::npos) {
      EXPECT_EQ(World()->GetPlayers().front()->GetPoints(), 20000) << "above the point maximum";
    }
    RunUntilEnded();
    GameStats& stats = *Manager().GetGameStats();
    EXPECT_TRUE(stats.IsWon()) << cheat;
    EXPECT_EQ(stats.IsAssisted(), assisted) << cheat;
  }
}

TEST_F(GameFlow, OnlySoloLocalAndNetworkGamesGiveTheirPlayersPowerups) {
  StartSolo();
  ASSERT_EQ(World()->GetLocalPlayers().size(), 1u);
  EXPECT_NE(dynamic_cast<SinglePowerupCollection*>(World()->GetLocalPlayers().front()->GetPowerups()), nullptr);
  World()->RequestGameOver();
  RunUntilEnded(10s);
  ASSERT_EQ(World(), nullptr);

  // A game in no play mode, as a recording may ask for.
  GameParams params;
  params.level = "neon";
  params.arena = "grid";
  params.kind = static_cast<int>(GameKind::Game);
  params.difficulty = 1;
  // Starts from an empty list, so that one player joins whatever the game before left behind.
  Manager().ClearPersonas();
  Manager().AddPersona(MetPersonaData());
  Manager().SetGameParams(params);
  // The powerups depend on the play mode, and this value matches none of the modes that hand them
  // out.
  Manager().SetPlayMode(static_cast<int>(PlayMode::None));
  Manager().PostMsg(BeginGameLocalMsg());
  Frame();
  ASSERT_NE(World(), nullptr);
  ASSERT_EQ(World()->GetLocalPlayers().size(), 1u);
  LocalPlayer& player = *World()->GetLocalPlayers().front();
  EXPECT_EQ(player.GetPowerups(), nullptr);
  RunToTick(1920 * 2);
  // The press goes to a player without powerups and must pass without effect.
  player.Receive(ButtonPowMsg(0, &player, 0));
  EXPECT_GE(World()->GetClock().GetTick(), 1920 * 2) << "the game runs on without them";
}

TEST_F(GameFlow, ARefusedLevelBuildsNoWorld) {
  GameParams params;
  // The quote and the script text belong to the name, which is looked up as a whole and not run.
  params.level = "nowhere'); import os; ('";
  params.kind = 1;
  Manager().SetGameParams(params);
  Manager().SetPlayMode(1);
  Manager().AddPersona(MetPersonaData());
  Manager().PostMsg(BeginGameLocalMsg());
  // The update handles the start and the refusal at once, so there is no half-built world to wait
  // for.
  Frame();
  EXPECT_EQ(World(), nullptr);
  EXPECT_THAT(Text(), testing::HasSubstr("There is no level"));
}

TEST_F(GameFlow, ALevelFileThatCannotBeReadStopsTheProgram) {
  // The level stays in the list and just its music path leads nowhere, so the halt comes from
  // reading the file and not from looking up the level.
  ScriptExecString("level_list['neon'].get_midi_file = lambda: 'levels/neon/gone.mid'");
  EXPECT_THAT(test::HaltMessage([] { BeginGame("neon"); }),
              testing::HasSubstr("Error reading midi file asynchronously"));
}

TEST_F(GameFlow, ARecordedGameReplaysTheSameInputAndPoints) {
  // Has to come before the start, so that the game's parameters get into the file along with its
  // input.
  Manager().StartRecording();
  StartSolo();
  Listener first;
  World()->GetInputMap()->AddSink(&first);
  const Player& player = *World()->GetPlayers().front();
  // Kept as a number, because the player is gone when the demo is compared with it.
  const int firstTrack = player.GetTrack();
  const TrackData& track = *World()->GetLevelData()->GetTrack(firstTrack);
  // Play the gems of the first bars, a few ticks early, with the first button of each lane.
  constexpr uint16_t kLaneButtons[] = {host::pad::kL1, host::pad::kR1, host::pad::kR2};
  for (int bar = 0; bar < 6; ++bar) {
    for (const TrackGem& gem : track.GemsAt(bar)) {
      // The button table covers lanes 0 to 2, so gems with another value are left out.
      if (gem.value < 0 || gem.value > 2) continue;
      // A gem at tick 480 of bar 2 is played at 2 * 1920 + 480 - 4 = 4316.
      RunToTick(bar * 1920 + gem.tick - 4);
      // Pressed on the host's pad, so that it passes the poller as real input does.
      host::pad::SetButtons(0, kLaneButtons[gem.value], true);
      RunFor(20ms);
      host::pad::SetButtons(0, kLaneButtons[gem.value], false);
    }
  }
  RunToTick(6 * 1920);
  const int points = World()->GetPlayers().front()->GetPoints();
  EXPECT_GT(points, 0) << "caught gems score";
  World()->RequestGameOver();
  RunUntilEnded();
  // Makes sure that the comparison with the replay is not one of two empty lists.
  ASSERT_GE(first.heard.size(), 2u);
  RunFor(20ms);  // the end mark closes the file
  // The game went to the host's folder, from which only a development machine reads, and by a name that the disc's
  // archive does not hold.
  const std::optional<host::Bytes> played = host::file::Load("host0:rec.bin");
  ASSERT_TRUE(played);
  // A second name keeps this game apart from the disc's demo, which is called rec.bin too.
  ASSERT_EQ(host::file::Save("host0:played.bin", *played), 0);
  {
    const test::HostBoot fromTheHost;
    EXPECT_THAT(Eval("zu.rec_info('played.bin')"), testing::HasSubstr("Details below: \nneon (solo game medium)\n"));
  }

  // A name without a device is read from the data path, which running from the disc is the disc: "rec.bin" is the
  // disc's own demo, which turns from track to track as it catches gems, and not the game just written to the
  // host's folder, which stayed on its first track. A live press ends the demo early.
  EXPECT_THAT(Eval("zu.rec_info('rec.bin')"), testing::HasSubstr("Details below: \nneon (solo game medium)\n"));
  Manager().StartPlayback("rec.bin", false);
  ASSERT_NE(World(), nullptr);
  EXPECT_TRUE(Manager().IsPlayingBack());
  // The demo changes track with each pair of bars; bars 4 and 5 are the third pair.
  RunToTick(5 * 1920);
  ASSERT_NE(World(), nullptr);
  const Player& demo = *World()->GetPlayers().front();
  EXPECT_GT(demo.GetPoints(), 0);
  EXPECT_EQ(demo.GetTrack(), firstTrack + 2) << "the track of the third pair of bars in the demo's plan";
  // Kept down until the world is gone and released afterwards, so that the release does not fall
  // into the playback.
  host::pad::SetButtons(0, host::pad::kCross, true);
  RunUntilEnded();
  host::pad::SetButtons(0, host::pad::kCross, false);
  EXPECT_FALSE(Manager().IsPlayingBack());
  EXPECT_EQ(TakeText().find("Cannot read"), std::string::npos);

  {
    // The guard is needed while the file is opened; the playback goes on after it has been
    // dropped.
    const test::HostBoot fromTheHost;
    Manager().StartPlayback("played.bin", false);
  }
  ASSERT_NE(World(), nullptr);
  EXPECT_TRUE(Manager().IsPlayingBack());
  Listener second;
  // StartPlayback has built the world already, and no step has been taken, so the listener misses
  // no event.
  World()->GetInputMap()->AddSink(&second);
  RunToTick(6 * 1920);
  ASSERT_NE(World(), nullptr);
  EXPECT_EQ(World()->GetPlayers().front()->GetPoints(), points);
  RunUntilEnded();
  EXPECT_FALSE(Manager().IsPlayingBack());
  // The number is compared before the elements, so the loop cannot run past the end of the second
  // list.
  ASSERT_EQ(second.heard.size(), first.heard.size());
  for (size_t i = 0; i < first.heard.size(); ++i) {
    EXPECT_EQ(second.heard[i].type, first.heard[i].type) << i;
    // Compared to the tick: a replay that applied input one tick late would fail even if the
    // points came out the same.
    EXPECT_EQ(second.heard[i].tick, first.heard[i].tick) << i;
  }

  // A net role and a play mode that no game records are stored as they stand, and the game is played back.
  host::Bytes odd = *played;
  size_t at = 0;
  // Steps over the three texts at the front, each a four-byte count and its characters: a text of
  // 15 characters takes 19 bytes.
  for (int text = 0; text < 3; ++text) {
    uint32_t count = 0;
    std::memcpy(&count, odd.data() + at, sizeof count);
    at += sizeof count + count;
  }
  const int32_t role = 3, playMode = 5;
  // The role lies 4 bytes behind the texts and the play mode 8 bytes behind them; both are
  // overwritten in the copy, and the game's input stays as it was.
  std::memcpy(odd.data() + at + 4, &role, sizeof role);
  std::memcpy(odd.data() + at + 8, &playMode, sizeof playMode);
  ASSERT_EQ(host::file::Save("host0:odd.bin", odd), 0);
  {
    const test::HostBoot fromTheHost;
    Manager().StartPlayback("odd.bin", false);
  }
  ASSERT_NE(World(), nullptr);
  EXPECT_TRUE(Manager().IsPlayingBack());
  EXPECT_EQ(Manager().GetPlayMode(), playMode);
  RunUntilEnded();
  EXPECT_FALSE(Manager().IsPlayingBack());
}

TEST_F(GameFlow, RecordingsNameTheirGameAndRefuseWrongStarts) {
  GameParams params;
  params.level = "neon";
  // Kind 1 is a game and 2 a jam, difficulty 0 to 2 runs from easy to hard, and play mode 0 is
  // net, 1 solo and 2 local.
  const struct {
    int kind, difficulty, playMode;
    const char* summary;
  } cases[] = {{2, 2, 1, "neon (solo jam hard)\n"},
               {1, 0, 0, "neon (net game easy)\n"},
               {1, 1, 2, "neon (local game medium)\n"}};
  for (const auto& c : cases) {
    params.kind = c.kind;
    params.difficulty = c.difficulty;
    EXPECT_EQ(RecordingSummary(params, c.playMode), c.summary);
  }
  Manager().StartRecording();
  // A second start halts the program and does not replace the recording under way.
  EXPECT_THAT(test::HaltMessage([] { Manager().StartRecording(); }),
              testing::HasSubstr("Recording already in progress"));
  // A file that cannot be read is reported as text and leaves the manager idle, without a halt.
  Manager().StartPlayback("missing.bin", false);
  EXPECT_EQ(World(), nullptr);
  EXPECT_FALSE(Manager().IsPlayingBack());
  EXPECT_THAT(Text(), testing::HasSubstr("Cannot read the recording missing.bin"));

  // A text is as long as its count says, however long that is.
  const std::string banner = "DZ2 application", summary = std::string(5000, 'x') + " (solo game easy)\n";
  host::Bytes file;
  for (const std::string& text : {banner, summary}) {
    // Writes the count low byte first: the summary has 5000 + 18 = 5018 characters, 0x139A, stored
    // as 9A 13 00 00.
    for (int shift = 0; shift < 32; shift += 8) file.push_back(static_cast<uint8_t>(text.size() >> shift));
    file.insert(file.end(), text.begin(), text.end());
  }
  ASSERT_EQ(host::file::Save("host0:long.bin", file), 0);
  const test::HostBoot fromTheHost;
  // Neither text is cut, and a line end is put between the two.
  EXPECT_EQ(Eval("zu.rec_info('long.bin')"), banner + "\n" + summary);
}

TEST_F(GameFlow, AMultiplayerGameEndsFourBarsAfterTheSongWithEveryoneWhoScoredBest) {
  host::pad::Plug(1);
  // Gives the console time to notice the second pad before the game asks for its players.
  RunFor(200ms);
  StartSolo("neon", 2);
  EXPECT_EQ(World()->GetNumLocalPlayers(), 2);
  // Read now, because the play map goes with the world.
  const int endBar = World()->GetPlayMap()->PlayLength();
  RunUntilEnded(300s);
  ASSERT_EQ(World(), nullptr);
  const Heard* win = mView.Find(WinMsg::kTypeId);
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->message->As<WinMsg>()->winners.size(), 2u) << "nobody scored, so both win";
  // The rules run in the last tick before a bar, so 1 is added first: tick endBar * 1920 - 1 then
  // counts as endBar.
  EXPECT_EQ((win->tick + 1) / 1920, endBar);
  const Heard* over = mView.Find(GameOverMsg::kTypeId);
  ASSERT_NE(over, nullptr);
  EXPECT_EQ((over->tick + 1) / 1920, endBar + 4);
}

TEST_F(GameFlow, ThePlayViewShowsEveryPlayerOnItsStartingTrackBeforeTheCountIn) {
  host::pad::Plug(1);
  RunFor(200ms);
  StartSolo("neon", 2);
  // Built, and the start of play not yet run.
  ASSERT_FALSE(World()->IsPlaying());
  const AppTunnel* tunnel = Renderer::Get()->GetTunnel();
  ASSERT_NE(tunnel, nullptr);
  for (const Player* player : World()->GetPlayers()) {
    // Checked first, because "no track" on both sides would compare equal and show nothing.
    ASSERT_GE(player->GetTrack(), 0);
    EXPECT_EQ(tunnel->PlayerTrack(player), player->GetTrack()) << player->GetName().c_str();
  }
}

TEST_F(GameFlow, AVibrationPatternPulsesOnTheGameClockAndFreesTheController) {
  StartSolo();
  RunToTick(1000);
  ForceFeedbackMgr& feedback = *World()->GetForceFeedback();
  ASSERT_EQ(feedback.GetFlags(), 0);
  const int start = World()->GetClock().GetTick();
  // The sample disc's autocatch pattern: small motor on, four pulses of 60 ticks, 120 apart.
  feedback.PlayPattern(0, ForceFeedbackMgr::kAutocatch);
  std::vector<std::pair<int, bool>> seen;
  while (World()->GetClock().GetTick() < start + 500) {
    Step();
    // The offset and the motor are read after the same step, so they belong together.
    seen.emplace_back(World()->GetClock().GetTick() - start, host::pad::GetRumble(0).small);
  }
  for (const auto& [offset, on] : seen) {
    // The motor is on in the first 60 ticks of a phase and off in the other 60. Eight ticks around
    // each change are left out, since a step may carry past it, and the checks stop at 470, before
    // the pattern ends at 480.
    const int phase = offset % 120;
    if (offset < 470 && phase > 8 && phase < 52) {
      EXPECT_TRUE(on) << offset;
    } else if (offset < 470 && phase > 68 && phase < 112) {
      EXPECT_FALSE(on) << offset;
    }
  }
  feedback.SetEnabled(false);
  EXPECT_FALSE(host::pad::GetRumble(0).small);
  // The switch is the one flag left, so the finished pattern no longer claims the controller.
  EXPECT_EQ(feedback.GetFlags(), ForceFeedbackMgr::kSwitchedOff);
}

TEST_F(GameFlow, TheMetronomePulsesNinetyMillisecondsAheadOfEveryBeat) {
  StartSolo();
  RunToTick(4 * Sch::kTicksPerBar);
  // A chain started during play: the count-in's ticks read one later than their time, and each pulse there times the
  // next from its own tick.
  ForceFeedbackMgr& feedback = *World()->GetForceFeedback();
  feedback.StopAll();
  // Starts the metronome on a bar, so the first pulse counted is the one ahead of that bar's
  // second beat and the last is ahead of bar 7.
  RunToTick(5 * Sch::kTicksPerBar);
  feedback.StartMetronome(0);
  // The ticks at which the small motor went on during the next two bars.
  std::vector<int> rises;
  // `on` holds the state after the step before, so a pulse that lasts several steps is counted
  // once.
  for (bool on = false; World()->GetClock().GetTick() < 7 * Sch::kTicksPerBar;) {
    Step();
    if (host::pad::GetRumble(0).small && !on) rises.push_back(World()->GetClock().GetTick());
    on = host::pad::GetRumble(0).small;
  }
  // 90 ms on the song's tempo, rounded up to a whole tick.
  const Sch::Time perTick = World()->GetClock().GetTempoMap().NsPerTick();
  // At 1,041,666 ns a tick that is 91,041,665 / 1,041,666 = 87 ticks.
  const int lead = static_cast<int>((90 * Sch::kMillisecond + perTick - 1) / perTick);
  ASSERT_EQ(rises.size(), 8u) << "one pulse a beat";
  for (const int rise : rises) {
    // A rise 393 ticks into a beat is 480 - 393 = 87 ticks ahead of the next one.
    const int ahead = Sch::kTicksPerBeat - rise % Sch::kTicksPerBeat;
    // A step of the main loop is 4 ms, so the pulse is seen up to that much after its tick.
    EXPECT_LE(ahead, lead) << rise;
    // At that tempo 4 ms are just under 4 ticks, so 5 ticks cover a whole step.
    EXPECT_GE(ahead, lead - 5) << rise;
  }
}

TEST_F(GameFlow, ThreeLocalPlayersFeelNoMetronome) {
  host::pad::Plug(1);
  host::pad::Plug(2);
  RunFor(200ms);
  StartSolo("neon", 3);
  // The loop waits for a tick, so the limit in console time keeps it from running for ever if the
  // game clock stands still.
  for (auto end = host::Now() + 30s; World()->GetClock().GetTick() < 6 * Sch::kTicksPerBar;) {
    ASSERT_LT(host::Now(), end) << "the game plays on";
    Step();
    // Looked at after each step, so that a short pulse does not slip through between two checks.
    for (int pad = 0; pad < 3; ++pad) ASSERT_FALSE(host::pad::GetRumble(pad).small) << pad;
  }
  EXPECT_EQ(World()->GetForceFeedback()->GetFlags(), ForceFeedbackMgr::kManyPlayers);
}

}  // namespace
