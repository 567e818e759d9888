/*
 * Puts numbered texts and pictures in front of a camera and checks how MetCredits counts, names
 * and shows them, and into which textures it burns persona names. The scene is found by object
 * name, so a test first creates its entries, then calls Build, and then Update for a step of the
 * roll. Personas and name textures reach the credits through two callbacks into the fixture, which
 * also logs the burns.
 */
#include <gmock/gmock.h>

#include "tests/vorn/menu/MenuTest.h"
#include "vorn/core/Console.h"
#include "vorn/menu/framework/widgets/MetCredits.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/render/objects/camera/Cam.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Font.h"
#include "vorn/render/objects/text/Text.h"

namespace test {
namespace {

/// Entries are texts straight ahead of a camera at the origin: above the screen they have rolled past, below it
/// they are still to come.
class CreditsTest : public MenuTest {
 protected:
  static constexpr float kPast = 400, kOn = 0, kToCome = -400;

  CreditsTest() {
    camera = Make<Rnd::Cam>("credit_cam.cam");
    camera->SetFrustum(1, 1000, 0.8f);
    camera->UpdateWorldXfm();
    font = Make<Rnd::Font>("credit.font");
  }

  Rnd::Text* AddText(int number, float z) {
    // The number is padded to three digits, so 1 gives "ctxt_001", the form the tests look up.
    auto* text = Make<Rnd::Text>(MakeString("ctxt_%3.3i", number));
    text->SetFont(font);
    text->SetLocalPos({0, 100, z});
    text->UpdateWorldXfm();
    return text;
  }
  /// A square picture whose material has a second stage for the name.
  Rnd::Mesh* AddPicture(int number, float z) {
    auto* mesh = Make<Rnd::Mesh>(MakeString("cpic_%3.3i", number));
    mesh->MakeBox(5);
    auto* mat = Make<Rnd::Mat>(MakeString("cpic_%3.3i.mat", number));
    mat->AddStage();
    mat->AddStage();
    mesh->SetMat(mat);
    mesh->SetLocalPos({0, 100, z});
    mesh->UpdateWorldXfm();
    return mesh;
  }
  // Both callbacks capture the fixture, so the credits must not outlive it. The first builds its
  // list anew from `personas` at each call; the fixture keeps ownership.
  MetCredits MakeCredits() {
    return MetCredits(
        "cpic_", "ctxt_", camera, 1,
        [this] {
          std::vector<MetPersonaData*> list;
          for (auto& persona : personas) list.push_back(persona.get());
          return list;
        },
        [this](MetPersonaData& persona, int slot) {
          burnt.push_back({std::string(persona.GetUsername().View()), slot});
          return nameTextures[slot];
        });
  }
  void AddPersonas() {
    for (const ZuStr& name : MetCredits::EntryNames()) {
      personas.push_back(std::make_unique<MetPersonaData>());
      personas.back()->SetUsername(name);
    }
    // Slots count from 0 but the texture names from 1: slot 0 holds persona_texburn_texture_1.tex.
    for (int slot = 0; slot < MetCredits::kNameSlots; ++slot) {
      nameTextures[slot] = Make<Rnd::Tex>(MakeString("persona_texburn_texture_%d.tex", slot + 1));
    }
  }

  Rnd::Cam* camera;
  Rnd::Font* font;
  std::vector<std::unique_ptr<MetPersonaData>> personas;
  std::array<Rnd::Tex*, MetCredits::kNameSlots> nameTextures{};
  std::vector<std::pair<std::string, int>> burnt;
};

TEST_F(CreditsTest, CollectsEntriesUpToTheFirstGapAndNamesOnlyTheNumbersBelowTheCount) {
  for (int n = 1; n <= 43; ++n) AddText(n, kToCome);
  AddPicture(45, kToCome);
  MetCredits credits = MakeCredits();
  credits.Build();
  // Number 44 is missing, so the picture of entry 45 lies behind the gap and is not counted.
  EXPECT_EQ(credits.Count(), 43);
  EXPECT_EQ(credits.NameOf(5), MetCredits::EntryNames().front());
  EXPECT_EQ(credits.NameOf(42), MetCredits::EntryNames()[27]);
  EXPECT_EQ(credits.NameOf(43), "") << "the names are kept in a list as long as the count, by entry number";
  // Entry 11 is well inside the count; it simply has no name.
  EXPECT_EQ(credits.NameOf(11), "");
  EXPECT_FALSE(Rnd::Text::Find("ctxt_001")->Showing());

  // Entry 44 closes the gap before the picture of entry 45.
  AddText(44, kToCome);
  // Build can run again on a changed scene: 43 texts, the new 44 and the picture 45 now make 45,
  // which brings number 43 inside the name list.
  credits.Build();
  EXPECT_EQ(credits.Count(), 45);
  EXPECT_EQ(credits.NameOf(43), MetCredits::EntryNames().back());
}

TEST_F(CreditsTest, ShowsWhatIsOnScreenAndStopsAtTheFirstEntryToCome) {
  AddPicture(1, kPast);
  AddText(1, kPast);
  AddText(2, kOn);
  AddPicture(3, kToCome);
  AddText(4, kOn);
  MetCredits credits = MakeCredits();
  credits.Build();
  EXPECT_EQ(credits.PlaceEntry(1), MetCredits::kScrolledPast);
  EXPECT_EQ(credits.PlaceEntry(3), MetCredits::kToCome);
  EXPECT_TRUE(credits.Update());
  EXPECT_EQ(credits.FirstLive(), 2);
  EXPECT_TRUE(Rnd::Text::Find("ctxt_002")->Showing());
  // Entry 4 is on the screen, but the pass ended at entry 3, which is still to come.
  EXPECT_FALSE(Rnd::Text::Find("ctxt_004")->Showing());

  for (int n : {2, 3, 4}) {
    // An entry may have a text, a picture or both. Here 2 and 4 have only a text and 3 only a
    // picture, hence the null checks.
    if (auto* text = Rnd::Text::Find(MakeString("ctxt_%3.3i", n))) text->SetLocalPos({0, 100, kPast});
    if (auto* mesh = Rnd::Mesh::Find(MakeString("cpic_%3.3i", n))) mesh->SetLocalPos({0, 100, kPast});
  }
  for (const auto& [name, object] : Rnd::Manager::Objects()) {
    if (auto* placed = dynamic_cast<Rnd::Transformable*>(object)) placed->UpdateWorldXfm();
  }
  // With everything rolled past, Update reports the end and goes on reporting it; the first live
  // entry is then one past the last, 5 for four entries.
  EXPECT_FALSE(credits.Update());
  EXPECT_FALSE(credits.Update());
  EXPECT_EQ(credits.FirstLive(), 5);
}

TEST_F(CreditsTest, BurnsEachNameOncePerShowingInFourSlotsInTurn) {
  AddPersonas();
  // Entries 1 to 4 have rolled past, 5 to 9 are on the screen and 10 to 12 are to come, so five
  // named entries compete for four slots.
  for (int n = 1; n <= 12; ++n) AddPicture(n, n < 5 ? kPast : n <= 9 ? kOn : kToCome);
  // Entry 9 is named but has no picture of its own to take the texture.
  Rnd::Manager::Find("cpic_009")->SetName("spare");
  AddText(9, kOn);
  MetCredits credits = MakeCredits();
  credits.Build();
  EXPECT_TRUE(credits.Update());
  const std::vector<ZuStr>& names = MetCredits::EntryNames();
  // Entries 5 to 9 take slots 0, 1, 2, 3 and 0 again. Entry 9 uses up its turn although no picture
  // receives the texture.
  EXPECT_THAT(burnt, testing::ElementsAre(
                         std::pair{std::string(names[0].View()), 0}, std::pair{std::string(names[1].View()), 1},
                         std::pair{std::string(names[2].View()), 2}, std::pair{std::string(names[3].View()), 3},
                         std::pair{std::string(names[4].View()), 0}));
  EXPECT_EQ(Rnd::Mesh::Find("cpic_006")->GetMat()->GetStage(1).GetTex(), nameTextures[1]);
  EXPECT_EQ(Rnd::Mesh::Find("cpic_005")->GetMat()->GetStage(1).GetTex(), nameTextures[0]);

  burnt.clear();
  credits.Update();
  EXPECT_TRUE(burnt.empty());
  // Reset makes the names due again, so the same five entries are burnt a second time.
  credits.Reset();
  credits.Update();
  EXPECT_EQ(burnt.size(), 5u);
}

}  // namespace
}  // namespace test
