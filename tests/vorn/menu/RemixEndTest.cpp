// The screens after a remix on the sample disc's menus, with a stand-in for the remix save flow.

#include "tests/vorn/menu/SoloMenus.h"
#include "vorn/core/Zone.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/screens/results/MetRemixEndScreens.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/render/objects/mesh/Mesh.h"

namespace {

/// What the stand-in save flow was started with.
struct SaveStart {
  MetRemixSaver* saver;
  std::string player;
  int playerNumber;
  int portCode;
  size_t creators;
  int firstSave;
};
// The save starter is installed as a plain function, which has no fixture to write to, so the
// records live here. The fixture's constructor empties the list, and each test counts from zero.
std::vector<SaveStart> gStarts;

// Records the call and does nothing with the saver, so the save flow stays open until a test ends
// it through OnNamingDone. The name is copied into a string, which keeps the record valid whatever
// becomes of the player object.
void RecordStart(MetPersonaData& player, int number, MetRemixSaver* saver, const MemcardState& card,
                 const std::vector<VornAppearance>& creators, const GameParams&, int firstSave) {
  gStarts.push_back(
      {saver, std::string(player.GetUsername().View()), number, card.portCode, creators.size(), firstSave});
}

/// Stands in for the remix type choice, which the remix screens bring.
class RemixTypeStandIn : public MetScreen {
 public:
  RemixTypeStandIn(MetRenderer* renderer, int zone)
      : MetScreen(renderer, zone, "fst", "metagame/shared", "screen_title") {}
};

class RemixEnd : public test::SoloMenus {
 protected:
  RemixEnd() {
    gStarts.clear();
    MetSetRemixSaveStarter(&RecordStart);
  }
  // Takes the hook out again, so that a later test in the same process does not reach RecordStart.
  // This body runs before the base destructor tears down the renderer.
  ~RemixEnd() override { MetSetRemixSaveStarter(nullptr); }

  // Leaves the state of a jam that has just been played: game parameters, play mode and players,
  // in the order of the names. With "ada" and "bo", bo becomes player 2. The boot comes first
  // because the later steps need the running menus.
  void PlayedRemix(PlayMode mode, std::initializer_list<const char*> names) {
    BootToTitle();
    auto& entry = MetScreenRegistry::Screens()["MetRemixTypeScreen"];
    if (!entry.screen) {
      entry.screen = std::make_unique<RemixTypeStandIn>(renderer.get(), kNoZone);
      entry.group = MetScreenRegistry::Entry::kStored;
    }
    GameParams params;
    params.level = MetSessionTable::Entry(1).front().name;
    params.kind = static_cast<int>(GameKind::Jam);
    Manager().SetGameParams(params);
    Manager().SetPlayMode(static_cast<int>(mode));
    Manager().ClearPersonas();
    // Each persona is held by its own pointer, so the addresses in chosen stay valid while this
    // vector grows.
    std::vector<std::unique_ptr<MetPersonaData>> players;
    std::vector<MetPersonaData*> chosen;
    for (const char* name : names) {
      players.push_back(std::make_unique<MetPersonaData>());
      players.back()->SetUsername(name);
      Manager().AddPersona(*players.back());
      chosen.push_back(players.back().get());
    }
    // The personas end with this function, so the shared state must take them over here, while the
    // pointers still lead to live objects.
    MetCopyPersonas(*MetSharedState::Get(), chosen);
  }
  void Show(const char* name) {
    MetScreen* title = Screen("MetLogoScreen");
    title->ShowScreen(name);
    title->FocusScreen(name);
  }
};

TEST_F(RemixEnd, TheSoloPanelShowsTheRemixAndStartsTheSaveForThePlayer) {
  PlayedRemix(PlayMode::Solo, {"tester"});
  MetSharedState::Get()->settingsChanged = 0;
  Show("MetSoloEndRemixScreen");
  ASSERT_TRUE(FramesUntil([&] { return Shown("MetSoloEndRemixScreen"); }));
  EXPECT_EQ(Title(), "END SOLO REMIX");
  EXPECT_NE(TextOf("ers_title.txt"), "");
  EXPECT_NE(TextOf("ers_date.txt"), "");
  EXPECT_EQ(TextOf("ers_vornname_remix.txt"), "tester");
  const std::string bpm = TextOf("ers_bpm.txt");
  EXPECT_EQ(bpm.substr(bpm.size() - 4), " bpm");
  // An assertion that stops the test, because the lines below index the first record.
  ASSERT_EQ(gStarts.size(), 1u);
  EXPECT_EQ(gStarts[0].player, "tester");
  EXPECT_EQ(gStarts[0].playerNumber, 1);
  EXPECT_EQ(gStarts[0].creators, 1u);
  EXPECT_EQ(gStarts[0].firstSave, 1);
  // The flow ends while the panel is up: the panel leaves, then the remix type choice comes.
  gStarts[0].saver->OnNamingDone(0);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetRemixTypeScreen"); }));
  EXPECT_FALSE(renderer->IsVisible(Screen("MetSoloEndRemixScreen")));
}

TEST_F(RemixEnd, ALocalRemixIsOfferedOnlyToPlayersWithAFormattedCard) {
  PlayedRemix(PlayMode::Local, {"ada", "bo"});
  // One card per player, but only the second entry leads to a start. Its port code 256 comes back
  // in the record together with bo and player number 2, which shows that card and player were
  // matched.
  GlobalSettings::Get()->cardStates = {{0, "1", 100, 0, 0}, {256, "2", 8000, 0, 1}};
  Show("MetMultiSaveRemixScreen");
  ASSERT_TRUE(FramesUntil([&] { return !gStarts.empty(); }));
  EXPECT_TRUE(renderer->IsVisible(Screen("MetMultiEndRemixScreen")));
  EXPECT_EQ(TextOf("erm_name_02.txt"), "bo");
  EXPECT_EQ(TextOf("erm_name_03.txt"), "");
  // The panel shows the avatars of the two players only.
  for (const auto& [mesh, shown] : {std::pair{"erm_vorn_01.mesh", true},
                                    {"erm_vorn_02.mesh", true},
                                    {"erm_vorn_03.mesh", false},
                                    {"erm_vorn_04.mesh", false}})
    EXPECT_EQ(Rnd::Mesh::Find(mesh)->Showing(), shown) << mesh;
  ASSERT_EQ(gStarts.size(), 1u);
  EXPECT_EQ(gStarts[0].player, "bo");
  EXPECT_EQ(gStarts[0].playerNumber, 2);
  EXPECT_EQ(gStarts[0].portCode, 256);
  EXPECT_EQ(gStarts[0].creators, 2u);
  gStarts[0].saver->OnNamingDone(0);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetRemixTypeScreen"); }));
  // Checked after the next screen has the focus, by which time a second offer would have been
  // recorded.
  EXPECT_EQ(gStarts.size(), 1u) << "each player with a card is asked once";
}

TEST_F(RemixEnd, WithoutAnyCardALocalRemixGoesStraightToTheRemixTypes) {
  PlayedRemix(PlayMode::Local, {"ada", "bo"});
  GlobalSettings::Get()->cardStates = {};
  Show("MetMultiSaveRemixScreen");
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetRemixTypeScreen"); }));
  // Looked at once the remix types have the focus, so a save started on the way there would show.
  EXPECT_TRUE(gStarts.empty());
}

}  // namespace
