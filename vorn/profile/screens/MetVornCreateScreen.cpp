/*
 * Lets the player choose how a new avatar starts, then hands that choice to the avatar maker.
 * LoadView builds the two buttons and their help texts, Enter fetches the asset manager's pre-made
 * list, and CyclePrefab moves through it while ShowPrefab redraws the picture. Nothing reaches the
 * maker until OnExitDone, which reads the highlighted button and the avatar on show, so both must
 * stay as they are while the screen leaves. The screen keeps only a pointer to the list and copies
 * nothing from it.
 */
#include "vorn/profile/screens/MetVornCreateScreen.h"

#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/profile/avatar/PersonaTextures.h"
#include "vorn/profile/avatar/VornAssetManager.h"
#include "vorn/profile/screens/MetVornMakerSetup.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/objects/material/Mat.h"

MET_REGISTER_SCREEN(MetVornCreateScreen);

namespace {

constexpr int kPrefabLabel = 507;
constexpr int kScratchLabel = 508;
constexpr int kTitle = 541;
constexpr int kPrefabInfo = 551;
constexpr int kScratchInfo = 552;

}  // namespace

MetVornCreateScreen::MetVornCreateScreen(MetRenderer* renderer, int loadZone)
    : MetAvatarChoiceScreen(renderer, loadZone, "cf", "metagame/_Solo", "create_vorn") {}

MetVornCreateScreen::~MetVornCreateScreen() = default;

MetScreen* MetVornCreateScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetVornCreateScreen(renderer, loadZone);
}

void MetVornCreateScreen::LoadView() {
  MetScreen::LoadView();
  leftArrow = Rnd::Button::Find("cf_left.but");
  rightArrow = Rnd::Button::Find("cf_right.but");
  for (Rnd::Button* arrow : {leftArrow, rightArrow}) {
    if (arrow) arrow->SetState(1);
  }
  buttons->Clear();
  // The order must follow ButtonIndex, because the selected index is compared with kPrefab and
  // also picks the entry of helpTexts: 0 is the pre-made avatar, 1 the empty start.
  buttons->AddButton("cf_prefab.but", MetGetText(kPrefabLabel));
  buttons->AddButton("cf_create.but", MetGetText(kScratchLabel));
  helpTexts = {MetGetText(kPrefabInfo), MetGetText(kScratchInfo)};
  if (VornAssetManager* assets = TheVornAssetManager()) assets->Poll();
  personaTexture = GetPersonaNameTexture(0);
}

// The index is kept between visits while the list is fetched again on each Enter, so the range is
// checked on every use. A missing or empty list gives null.
MetPersonaData* MetVornCreateScreen::Shown() const {
  if (!prefabs || prefabIndex < 0 || prefabIndex >= static_cast<int>(prefabs->size())) return nullptr;
  return (*prefabs)[static_cast<size_t>(prefabIndex)].get();
}

void MetVornCreateScreen::Enter() {
  VornAssetManager* assets = TheVornAssetManager();
  prefabs = assets ? &assets->GetPrefabVornVector() : nullptr;
  buttons->Select(kPrefab);
  // Select has to come first, since the help text is looked up by the selected button.
  MetHelpScreen::ShowInfo(MetUi::At(helpTexts, buttons->GetSelected()), renderer->GetClock());
  ShowPrefab();
  MetHelpScreen::SetLegend(MetGetText(MetText::kAcceptBackLegend));
  MetScreenTitleScreen::SetTitle(MetGetText(kTitle));
  ShowScreen(MetName::kLeftGizmo);
  MetScreen::Enter();
}

void MetVornCreateScreen::ShowPrefab() {
  // Without a pre-made avatar the picture keeps what it showed; starting from a basic avatar then starts empty.
  const MetPersonaData* shown = Shown();
  if (!shown) return;
  shown->BurnName(0);
  if (!personaTexture) personaTexture = GetPersonaNameTexture(0);
  MetUi::SetStageTex(Rnd::Mat::Find("cf_char.mat"), 1, personaTexture);
}

void MetVornCreateScreen::StepChoice(const MetMenuEvent& event) { CyclePrefab(event); }

void MetVornCreateScreen::CyclePrefab(const MetMenuEvent& event) {
  const int count = prefabs ? static_cast<int>(prefabs->size()) : 0;
  if (count > 0) {
    if (event.type == MetMenuEventType::Left) {
      // With 5 avatars, left from 0 goes to 4 and right from 4 goes to 0.
      prefabIndex = prefabIndex <= 0 ? count - 1 : prefabIndex - 1;
    } else {
      prefabIndex = prefabIndex + 1 >= count ? 0 : prefabIndex + 1;
    }
  }
  ShowPrefab();
}

void MetVornCreateScreen::OnLeft(int pad) {
  // Left counts only while the pre-made choice is highlighted; the empty start has no avatar to
  // step through.
  if (buttons->GetSelected() == kPrefab) MetScreen::OnLeft(pad);
}

void MetVornCreateScreen::OnRight(int pad) {
  if (buttons->GetSelected() == kPrefab) MetScreen::OnRight(pad);
}

void MetVornCreateScreen::OnExitDone() {
  if (exitDirection != kExitBack) {
    // The maker's button screen reads this name when the player backs out, so Back there returns
    // here.
    MetSharedState::Get()->nextScreen = kName;
    MetVornMaker::SetWarn(1);
    const MetPersonaData* shown = Shown();
    if (buttons->GetSelected() == kPrefab && shown) {
      MetVornMaker::SetAvatar(*shown, 0);
      MetVornMaker::SetMode(MetVornMaker::kEdit);
    } else {
      // Reached for the empty start, and also for the pre-made choice when the list has nothing to
      // show. The second case still opens the maker in edit mode, only without a profile.
      MetVornMaker::SetPersona(nullptr);
      MetVornMaker::SetMode(buttons->GetSelected() == kPrefab ? MetVornMaker::kEdit : MetVornMaker::kCreate);
    }
    TheApp().GetGameManager()->ClearPersonas();
    for (const char* name :
         {MetVornMaker::kCanvas, MetVornMaker::kDirections, MetVornMaker::kInventory, MetVornMaker::kButtons}) {
      ShowScreen(name);
    }
    FocusScreen(MetVornMaker::kButtons);
  } else {
    MetUi::ShowAndFocus(*this, {"MetLoadVornScreen"});
  }
  // Clearing the selection has to wait until here, because the forward branch still asks which
  // button was chosen.
  buttons->Select(-1);
}
