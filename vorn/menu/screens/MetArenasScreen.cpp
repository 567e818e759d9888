/*
 * Builds the arena list for the current play mode, shows the selected arena's picture and writes
 * the confirmed arena into the game parameters. LoadView collects the looks, buttons and picture
 * holder that the rest relies on; Enter then labels and locks the buttons through SetupButtons.
 * Moving the selection starts a picture load, and Update puts the picture on the panel once there
 * is one. A confirmation passes through OnBlinkDone, which stores the arena, to OnExitDone, which
 * opens the next screen.
 */
#include "vorn/menu/screens/MetArenasScreen.h"

#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/framework/widgets/MetDoubleTex.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/script/ScriptEval.h"

MET_REGISTER_SCREEN(MetArenasScreen);

namespace {

constexpr int kNextArenaHelp = 176;
constexpr int kNoArenaLabel = 141;
constexpr int kGameWord = 150;
constexpr int kRemixWord = 151;
constexpr int kSelectArena = 152;
constexpr const char* kPanelMesh = "as_arena_panel.mesh";
constexpr Vector4 kBright{1, 1, 1, 1};
constexpr Vector4 kDim{0.3f, 0.3f, 0.3f, 1};

// Fetched anew by each method that needs it, so no reference to the table is kept between calls.
const std::vector<MetSessionEntry>& Arenas() { return MetSessionTable::Current(); }

/// The first four state materials and fonts of a button of the render file.
void ReadLook(const char* name, std::vector<Rnd::Mat*>& mats, std::vector<Rnd::Font*>& fonts) {
  mats.clear();
  fonts.clear();
  const Rnd::Button* button = Rnd::Button::Find(name);
  // A missing button still yields kNumStates null entries, because ApplyLook indexes both vectors
  // by state without checking their size.
  for (int state = 0; state < Rnd::Button::kNumStates; ++state) {
    mats.push_back(button ? button->GetStateMat(state) : nullptr);
    fonts.push_back(button ? button->GetStateFont(state) : nullptr);
  }
}

void ApplyLook(Rnd::Button* button, const std::vector<Rnd::Mat*>& mats, const std::vector<Rnd::Font*>& fonts) {
  if (!button) return;
  for (int state = 0; state < Rnd::Button::kNumStates; ++state) {
    button->SetStateMat(state, mats[state]);
    button->SetStateFont(state, fonts[state]);
  }
}

}  // namespace

MetArenasScreen::MetArenasScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "as", "metagame/_Solo", "arena_sel"), buttons(std::make_unique<MetButtonList>()) {
  helpTexts.push_back(MetGetText(kNextArenaHelp));
}

// Defined here, where MetButtonList and MetDoubleTex are complete types; the header only
// forward-declares them, and unique_ptr needs the full type to delete.
MetArenasScreen::~MetArenasScreen() = default;

MetScreen* MetArenasScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetArenasScreen(renderer, loadZone);
}

void MetArenasScreen::LoadView() {
  MetScreen::LoadView();
  // These two buttons are also arena buttons, so their looks must be read before SetupButtons
  // overwrites their materials and fonts.
  ReadLook("as_01.but", openMats, openFonts);
  ReadLook("as_02.but", lockedMats, lockedFonts);
  // The fixed 0 in the format suits single digits only: n = 1 gives as_01.but and n = 9 gives
  // as_09.but.
  for (int n = 1; n <= kButtons; ++n) buttons->AddButton(FormatZuStr("as_0%d.but", n), "");
  screenshotMat = Rnd::Mat::Find("as_screenshot.mat");
  buttonsView = Rnd::View::Find("arena_butts.view");
  picture = std::make_unique<MetDoubleTex>("gArena1.tex", "gArena2.tex");
}

bool MetArenasScreen::IsLocked(int index) const {
  // This test must come before the size test. In solo play with two table entries, index 2 is
  // locked but index 3, "no arena", stays open. A negative index also counts as unlocked, so code
  // that indexes the table checks the range itself.
  if (index == noArenaIndex) return false;
  // A solo table shorter than four leaves the buttons without an arena locked.
  return index >= arenaCount || index >= static_cast<int>(Arenas().size());
}

void MetArenasScreen::Enter() {
  const GameParams params = *MetGameManager().GetGameParams();
  const int kind = params.kind == static_cast<int>(GameKind::Game) ? kGameWord : kRemixWord;
  MetScreenTitleScreen::SetTitle(MetPlayModeTitle() + " " + MetGetText(kind) + MetGetText(kSelectArena));
  // Blanked before SetupButtons, which already requests the first arena's picture.
  if (picture) picture->Blank();
  SetupButtons();
  MetHelpScreen::SetLegend(MetGetText(MetText::kAcceptBackLegend));
  MetScreen::Enter();
  // The enter has shown the whole panel: the picture's panel waits for the picture again.
  MetUi::Show(Rnd::Mesh::Find(kPanelMesh), false);
}

void MetArenasScreen::SetupButtons() {
  buttons->Select(-1);
  const bool solo = MetIsSoloPlay();
  // A table longer than the buttons labels the nine that exist, and its "no arena" entry has no button.
  arenaCount = solo ? kSoloArenas : static_cast<int>(Arenas().size());
  // Solo play has 4 buttons, so this is 3. In other modes a table of 6 gives 5, and the table's
  // last entry takes the "no arena" label. An empty table gives -1, which matches no button.
  noArenaIndex = arenaCount - 1;
  if (buttonsView) {
    buttonsView->ClearDraws();
    buttonsView->ClearTrans();
    // The layout is chosen by count: 4 arenas use arena_4_buts.view. If no such view exists, the
    // container stays empty after the clearing above.
    if (Rnd::View* layout = Rnd::View::Find(FormatZuStr("arena_%d_buts.view", arenaCount))) {
      buttonsView->AddDraw(layout);
      buttonsView->AddTrans(layout);
    }
  }
  const auto& arenas = Arenas();
  for (int i = 0; i < buttons->Count(); ++i) {
    Rnd::Button* button = buttons->GetButton(i);
    if (!button) continue;
    const bool hasEntry = i < static_cast<int>(arenas.size());
    ZuStr label = i < arenaCount && hasEntry ? ScriptEvalString(ExprId::ArenaName, arenas[i].name) : ZuStr();
    if (i == noArenaIndex) label = MetGetText(kNoArenaLabel);
    if (Rnd::Text* text = button->GetText()) text->SetText(label);
    const bool locked = IsLocked(i);
    // Both looks are applied on every setup, since a button locked in one play mode may be open in
    // the next.
    ApplyLook(button, locked ? lockedMats : openMats, locked ? lockedFonts : openFonts);
    button->SetState(locked ? Rnd::Button::kDisabled : Rnd::Button::kPlain);
  }
  // The selection has to be set before ShowArenaPicture, which reads it for the tint and the
  // picture.
  buttons->Select(0);
  ShowArenaPicture();
  MetUi::Show(Rnd::Mesh::Find(kPanelMesh), false);
}

void MetArenasScreen::ShowArenaPicture() {
  const int selected = buttons->GetSelected();
  MetUi::SetMatColor(screenshotMat, IsLocked(selected) ? kDim : kBright);
  const auto& arenas = Arenas();
  // An index without a table entry starts no load; only the tint changes.
  if (picture && selected >= 0 && selected < static_cast<int>(arenas.size())) {
    picture->LoadImage(MetPicturePath::ArenaPic(arenas[selected].name));
  }
}

void MetArenasScreen::OnSelect(int pad) {
  if (!IsLocked(buttons->GetSelected())) MetScreen::OnSelect(pad);
}

void MetArenasScreen::HandleEvent(const MetMenuEvent& event) {
  switch (event.type) {
    case MetMenuEventType::Up:
      buttons->Prev();
      ShowArenaPicture();
      break;
    case MetMenuEventType::Down:
      buttons->Next();
      ShowArenaPicture();
      break;
    case MetMenuEventType::Select:
      if (!IsLocked(buttons->GetSelected())) ConfirmChoice(buttons->GetCurrent());
      break;
    case MetMenuEventType::Back:
      LeaveBack({MetName::kTitle});
      break;
    default:
      break;
  }
}

void MetArenasScreen::Update(float) {
  if (!picture) return;
  picture->SwapIfLoaded();
  Rnd::Mesh* panelMesh = Rnd::Mesh::Find(kPanelMesh);
  MetUi::Show(panelMesh, false);
  // The panel is hidden above on each update and shown again only when there is a front texture,
  // so it stays away until a picture has arrived.
  if (Rnd::Tex* front = picture->GetFront()) {
    MetUi::Show(panelMesh, true);
    MetUi::SetStageTex(screenshotMat, 0, front);
  }
}

// The help line does not follow the selection: entry 0 is shown whichever button is selected.
void MetArenasScreen::OnEnterDone() { MetHelpScreen::ShowInfo(MetUi::At(helpTexts, 0), renderer->GetClock()); }

void MetArenasScreen::OnBlinkDone(Rnd::Button*) {
  const int selected = buttons->GetSelected();
  if (IsLocked(selected)) {
    // Gives the focus back to this screen, since confirming took it away, and leaves the
    // parameters untouched.
    FocusScreen(MetName::kArenas);
    return;
  }
  const auto& arenas = Arenas();
  // Works on a copy and sets it back whole, so the other parameters keep their values.
  GameParams params = *MetGameManager().GetGameParams();
  // With no arena table at all the current arena stays.
  if (selected >= 0 && selected < static_cast<int>(arenas.size())) params.arena = arenas[selected].name;
  MetGameManager().SetGameParams(params);
  LeaveTowards(kExitForward, {MetName::kHelp, MetName::kTitle});
}

void MetArenasScreen::OnExitDone() {
  MetSharedState& shared = *MetSharedState::Get();
  if (exitDirection != kExitBack) {
    // Going forward writes this screen's name into nextScreen. Going back reads it instead:
    // kRemixLoad there reopens the remix loading screen with its companion screens, and any other
    // value leads to kStages.
    shared.nextScreen = MetName::kArenas;
    MetUi::ShowAndFocus(*this, {MetName::kLoadGame});
  } else if (shared.nextScreen == MetName::kRemixLoad) {
    ShowScreen(MetName::kTitle);
    ShowScreen(MetName::kRemixData);
    ShowScreen(MetName::kHelp);
    MetUi::ShowAndFocus(*this, {MetName::kRemixLoad});
  } else {
    MetUi::ShowAndFocus(*this, {MetName::kStages});
  }
  // Leaves no button selected; SetupButtons selects index 0 at the next Enter.
  buttons->Select(-1);
}
