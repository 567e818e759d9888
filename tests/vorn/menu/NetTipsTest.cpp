// The online tips pages on the sample disc's menus, by pad input: the six game tips pages and the two remix tips
// pages, each chain from the welcome screen back to it.

#include <string>

#include "tests/vorn/menu/SoloMenus.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/online/MetNetTipsScreens.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"

namespace {

/// Stands in for the welcome screen, which the tips leave for, where the menus have not made it.
class Welcome : public MetScreen {
 public:
  Welcome(MetRenderer* renderer, int zone) : MetScreen(renderer, zone, "fst", "metagame/shared", "screen_title") {}
};

class NetTips : public test::SoloMenus {
 protected:
  static constexpr const char* kWelcome = "MetNetWelcomeScreen";
  static constexpr int kNetworkPlay = 3;

  void SetUp() override {
    BootToTitle();
    // Online, the screenshots come from the network folder.
    Manager().SetPlayMode(kNetworkPlay);
    ASSERT_TRUE(AddStandIn<Welcome>(kWelcome));
  }
  /// Opens a page as the welcome screen does.
  void Open(const char* name) {
    MetScreen* welcome = Screen(kWelcome);
    welcome->ShowScreen("MetHelpScreen");
    welcome->ShowScreen(name);
    welcome->FocusScreen(name);
    ASSERT_TRUE(FramesUntil([&] { return Focused(name); })) << name;
  }
  std::string Info() const { return std::string(Screen<MetHelpScreen>("MetHelpScreen")->GetInfo().View()); }
};

TEST_F(NetTips, TheGameTipsRunFromTheWelcomeScreenThroughSixPagesBackToIt) {
  Open("MetNetGameTips1Screen");
  EXPECT_EQ(Title(), "VORNNET GAME TIPS 1");
  EXPECT_EQ(TextOf("gt1_title.txt"), "HOW TO PLAY MULTIPLAYER:");
  EXPECT_EQ(TextOf("gt1_help.txt"), std::string(45, ' ') +
                                        "In multiplayer mode, you catch one bar of notes at a time, instead of two. "
                                        "Whoever gets the most points wins!");
  ASSERT_TRUE(FramesUntil([&] { return !Info().empty(); }));
  EXPECT_EQ(Info(), "<FC> a <F1> exit VornNet game tips");
  // Only page 1 has the exit hint; pages 4 and 6 have no screenshot.
  for (int page = 2; page <= MetNetTipsScreen::kGamePages; ++page) {
    const std::string name = "MetNetGameTips" + std::to_string(page) + "Screen";
    ASSERT_TRUE(TapTo(MetJoy::kCross, name.c_str()));
    EXPECT_EQ(Title(), "VORNNET GAME TIPS " + std::to_string(page));
    EXPECT_TRUE(Screen<MetNetTipsScreen>(name.c_str())->GetInfo().Empty()) << page;
    Frames(30);
    const std::string prefix = "gt" + std::to_string(page);
    const Rnd::Mesh* shot = Rnd::Mesh::Find((prefix + "_screen.shot.mesh").c_str());
    if (page == 4 || page == 6) {
      EXPECT_EQ(shot, nullptr) << page;
    } else {
      ASSERT_NE(shot, nullptr) << page;
      EXPECT_TRUE(shot->Showing()) << "the screenshot of page " << page << " came in";
      // The screenshot goes into the label's first stage; a stage over it would hide it.
      const Rnd::Mat* label = Rnd::Mat::Find((prefix + "_label.mat").c_str());
      ASSERT_NE(label, nullptr) << page;
      ASSERT_EQ(label->Stages().size(), 1u) << page;
      EXPECT_NE(label->Stages()[0].GetTex(), nullptr) << page;
    }
  }
  EXPECT_EQ(TextOf("gt4_bumper_head.txt"), "BUMPER:");
  EXPECT_EQ(TextOf("gt6_03_title.txt"), "CHAT MACROS:");
  ASSERT_TRUE(TapTo(MetJoy::kCross, kWelcome)) << "confirm on the last page";
  // Back on page 1 returns to the welcome screen, and so does square on any page.
  Open("MetNetGameTips1Screen");
  ASSERT_TRUE(TapTo(MetJoy::kTriangle, kWelcome));
  Open("MetNetGameTips3Screen");
  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetNetGameTips2Screen"));
  ASSERT_TRUE(TapTo(MetJoy::kSquare, kWelcome));
}

TEST_F(NetTips, TheRemixTipsAreTwoPagesBetweenTheWelcomeScreenAndItself) {
  Open("MetNetRemixTips1Screen");
  EXPECT_EQ(Title(), "VORNNET REMIX TIPS 1");
  EXPECT_EQ(TextOf("rt1_title_02.txt"), "EXPERTS:");
  ASSERT_TRUE(FramesUntil([&] { return !Info().empty(); }));
  EXPECT_EQ(Info(), "<FC> a <F1> exit VornNet remix tips");
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetNetRemixTips2Screen"));
  EXPECT_EQ(Title(), "VORNNET REMIX TIPS 2");
  EXPECT_EQ(TextOf("rt2_05_title.txt"), "CHAT:");
  EXPECT_TRUE(Screen<MetNetTipsScreen>("MetNetRemixTips2Screen")->GetInfo().Empty());
  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetNetRemixTips1Screen"));
  ASSERT_TRUE(TapTo(MetJoy::kTriangle, kWelcome));
  Open("MetNetRemixTips2Screen");
  ASSERT_TRUE(TapTo(MetJoy::kCross, kWelcome));
  Open("MetNetRemixTips1Screen");
  ASSERT_TRUE(TapTo(MetJoy::kSquare, kWelcome));
}

}  // namespace
