/*
 * Runs the HUD script commands as text through the interpreter and checks their results and the
 * render objects they change. The objects have to exist before the overlay is made, since it takes
 * charge of them by name. Each command acts on the overlay that exists at that moment, and without
 * one it returns None and changes nothing.
 */
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/vorn/VornTest.h"
#include "vorn/playview/hud/Overlay.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/mesh/Mesh.h"

namespace test {
namespace {

class HudCommands : public VornTest {
 protected:
  HudCommands() {
    Rnd::Manager::Init();
    StartPython(
        "import builtins\n"
        "class Level:\n"
        "    def get_is_tutorial(self): return 0\n"
        "    def get_mfd_powerups(self): return []\n"
        "builtins.current_level = Level()\n");
  }
  ~HudCommands() override { Rnd::Manager::DeleteAll(); }
};

TEST_F(HudCommands, ActOnTheRunningGamesHudAndDoNothingOutsideOne) {
  Rnd::Mesh* box = Rnd::Create<Rnd::Mesh>("HUD1 hilite_box.mesh").release();
  // The highlight commands write vertex positions up to index 15, so the mesh must already have
  // sixteen.
  box->Verts().resize(16);
  Rnd::Mesh* stick = Rnd::Create<Rnd::Mesh>("HUD1 analog_stick.mesh").release();
  Rnd::View* controller = Rnd::Create<Rnd::View>("tc_hi_group.view").release();
  // Called without its arguments, this still gives None here: the argument check comes after the
  // check for a HUD, as the TypeError from the same call below shows.
  EXPECT_EQ(Eval("zu.activator_label()"), "None");

  auto overlay = std::make_unique<Overlay>(nullptr);
  EXPECT_FALSE(box->Showing());
  EXPECT_EQ(Eval("zu.highlight_setshow(1.0)"), "None");
  EXPECT_TRUE(box->Showing());
  // 1.0 shows the box but 2 hides it, so the value is compared with 1 and not just tested for
  // being nonzero.
  EXPECT_EQ(Eval("zu.highlight_setshow(2)"), "None");
  EXPECT_FALSE(box->Showing());
  EXPECT_EQ(Eval("zu.highlight_snap(-4, 3, 4, -3)"), "None");
  EXPECT_EQ(box->Verts()[8].p.x, -4);
  // No stick material exists here, and the command still returns None.
  EXPECT_EQ(Eval("zu.analog_stick_setmat('sideways')"), "None");
  // The stick and the controller picture are shown each by their own command.
  EXPECT_FALSE(controller->Showing());
  EXPECT_EQ(Eval("zu.controller_setshow(1)"), "None");
  EXPECT_TRUE(controller->Showing());
  EXPECT_FALSE(stick->Showing());
  EXPECT_EQ(Eval("zu.analog_stick_setshow(1)"), "None");
  EXPECT_TRUE(stick->Showing());
  EXPECT_EQ(Eval("zu.controller_setshow(0)"), "None");
  EXPECT_FALSE(controller->Showing());
  EXPECT_TRUE(stick->Showing());
  EXPECT_EQ(Eval("zu.activator_label()"), "TypeError: wrong # args for activator_label");
  EXPECT_EQ(Eval("zu.highlight_slide(1, 2, 3, 4)"), "TypeError: wrong # args for highlight_slide");
  // The arguments are converted in order: the first that cannot be is the one named.
  EXPECT_THAT(Eval("zu.highlight_snap('a', 0, 0, None)"), testing::HasSubstr("'a'"));
  EXPECT_THAT(Eval("zu.highlight_slide(0, 0, 0, 'b', None)"), testing::HasSubstr("'b'"));

  // The box was left hidden above, so a command that still reached it after the overlay has gone
  // would show it.
  overlay.reset();
  EXPECT_EQ(Eval("zu.highlight_setshow(1)"), "None");
  EXPECT_FALSE(box->Showing());
}

}  // namespace
}  // namespace test
