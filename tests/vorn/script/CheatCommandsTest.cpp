/*
 * Issues the cheat commands of the zu module against the sample disc's menus and checks which of
 * them take effect, and which sound a note, at the title screen and away from it. The fixture
 * boots Python, the game manager and its menu world, then puts a counting synth in place of the
 * sound output. The menus advance as the test asks for frames, so commands can be issued before
 * the title screen, on it and in the main menu. Each stage reads the note count with Take, which
 * also clears it for the next stage.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <functional>

#include "host/modules/Loader.h"
#include "tests/support/vorn/VornTest.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManagerImpl.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/MetaGameWorld.h"
#include "vorn/menu/framework/MetMenuInput.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreen.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/music/synth/Synth.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/playview/Renderer.h"
#include "vorn/profile/memcard/MemcardFrontEnd.h"
#include "vorn/render/backend/ConsoleBackEnd.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/files/RndAsyncLoader.h"
#include "vorn/script/ScriptEval.h"

namespace {

/// Counts the confirmation notes of the cheats.
struct CheatEars : Synth {
  void SendMidi(uint8_t status, uint8_t data1, uint8_t) override {
    // A note-on for MIDI channel 16 with key 100. The velocity is not looked at, so a note-on of
    // velocity 0 would count too.
    constexpr uint8_t kNoteOnEffects = 0x9F, kCheatNote = 100;
    notes += status == kNoteOnEffects && data1 == kCheatNote;
  }
  int Take() { return std::exchange(notes, 0); }
  int notes = 0;
};

/// The program's menus on the sample disc, reached as the cheats reach them: through the game manager's menu world.
class TitleCheats : public test::VornTest {
 protected:
  TitleCheats() {
    MountSampleDisc();
    Rnd::Manager::Init();
    // The menus draw while their files load.
    Ps::Device().Init(640, 448, 32, std::make_unique<Rnd::ConsoleBackEnd>());
    StartPython();
    // Stands in for the game script's own switch: the counter tells whether enable_powerup_cheats
    // reached Python, and how often.
    ScriptExecString(
        "powerup_switches = 0\n"
        "def toggle_powerup_cheats_enabled():\n"
        "    global powerup_switches\n"
        "    powerup_switches += 1");
    host::LoadModule("cdrom0:\\VORN\\IOP\\EZMIDI.IRX;1");
    Renderer::UnloadAll();
    TheApp().Create(GameManagerImpl::Create);
    TheApp().GetGameManager()->CreateMetaGameWorld();
    // Null if the renderer is of another type; the test asserts on it before the first Frame,
    // which dereferences it.
    menus = dynamic_cast<MetRenderer*>(TheApp().GetMetaGameWorld()->GetRenderer());
    settings = GlobalSettings::Create();
    SetSoundSynth(&ears);
  }
  ~TitleCheats() override {
    // The synth is a member of this fixture, so the pointer to it is cleared before the rest is
    // torn down and before the member dies.
    SetSoundSynth(nullptr);
    GlobalSettings::Destroy();
    TheApp().Destroy();
    MemcardFrontEnd::Destroy();
    Renderer::UnloadAll();
    Rnd::Manager::DeleteAll();
    Ps::Device().Deinit();
  }

  void Frame() {
    test::RunFor(std::chrono::microseconds(16667));
    RndAsyncLoader::Poll();
    menus->FlushMessages();
    menus->Update();
    MemcardFrontEnd::Get().Update();
  }

  /// Frames until `done` holds; false after a minute of them.
  bool Until(const std::function<bool()>& done) {
    // 3600 frames of 16667 microseconds make the minute. The condition is asked again after the
    // loop, so it must be free of side effects, and success on the very last frame still counts.
    for (int frame = 0; frame < 3600 && !done(); ++frame) Frame();
    return done();
  }

  MetRenderer* menus = nullptr;
  GlobalSettings* settings = nullptr;
  CheatEars ears;
};

TEST_F(TitleCheats, TheTitleCodesAnswerOnlyAtTheTitleScreen) {
  ASSERT_NE(menus, nullptr) << "the sample disc boots into the menus";
  ASSERT_FALSE(menus->IsAtLogoScreen());
  // No frame has run yet, so the menus have not reached the title screen.
  for (const char* cheat : {"enable_team_vorns", "enable_powerup_cheats", "do_expansion_pack_toggle_cheat"})
    EXPECT_EQ(Eval(std::string("zu.") + cheat + "()"), "None") << cheat;
  EXPECT_EQ(ears.Take(), 0) << "away from the title screen they are silent";
  EXPECT_FALSE(settings->teamVornsEnabled);
  EXPECT_EQ(settings->options.expansionPack, 0);
  EXPECT_EQ(Eval("powerup_switches"), "0");

  ASSERT_TRUE(Until([&] { return menus->IsAtLogoScreen(); }));
  ScriptExecString("zu.enable_team_vorns(); zu.enable_team_vorns(1, 2)");
  EXPECT_TRUE(settings->teamVornsEnabled) << "set, not toggled";
  ScriptExecString("zu.do_expansion_pack_toggle_cheat()");
  EXPECT_EQ(settings->options.expansionPack, 1);
  ScriptExecString("zu.do_expansion_pack_toggle_cheat()");
  EXPECT_EQ(settings->options.expansionPack, 0);
  ScriptExecString("zu.enable_powerup_cheats()");
  EXPECT_EQ(Eval("powerup_switches"), "1");
  // Two notes from the team code, two from the expansion toggles and one from the powerup code.
  EXPECT_EQ(ears.Take(), 5);

  ScriptExecString("zu.do_win_sequence_cheat(); zu.cheat_unlockstages(); zu.activate_all_access_mode()");
  EXPECT_EQ(ears.Take(), 0);
  ScriptExecString("zu.do_arena_state_cycle_cheat(); zu.do_powerup_cheat('any', 3)");
  EXPECT_EQ(ears.Take(), 2);
  // The win sequence cheat above sets this global flag, which would outlast the test.
  SetPlayWinSequence(0);

  // Away from the title screen the expansion code unlocks the stages instead, which the main menu acts on.
  MetScreen* title = MetScreen::FindScreen("MetLogoScreen");
  ASSERT_TRUE(Until([&] { return title->IsActive() && menus->GetInputEnabled() && !menus->IsFading(); }));
  // Start is pressed and then released, with a frame after each so that the menus get to handle
  // both.
  for (const float value : {1.0f, 0.0f}) {
    TheApp().GetMetaGameWorld()->OnControllerEvent(InputDevice::Joy, 1, MetJoy::kStart, value);
    Frame();
  }
  MetScreen* main = MetScreen::FindScreen("MetMainScreen");
  ASSERT_TRUE(Until([&] { return menus->GetFocusScreen() == main && main->IsActive() && menus->GetInputEnabled(); }));
  // Drops the notes sounded on the way to the main menu, so that the next count belongs to the
  // command alone.
  ears.Take();
  ScriptExecString("zu.do_expansion_pack_toggle_cheat()");
  EXPECT_EQ(settings->options.expansionPack, 0);
  EXPECT_EQ(ears.Take(), 1) << "the main menu's own sound for the unlock; the code adds none";
}

}  // namespace
