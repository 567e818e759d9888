/*
 * Steps three rows of search criteria and turns them into the game filter of the NetManager. The
 * state is modeIndex, skillIndex and levelIndex; the text lists built in LoadView are only looked
 * up by them. A new mode or skill goes from HandleEvent through ChangeValue to RebuildLevelList,
 * which collects the songs again, because the songs on offer depend on both. ShowLevel then
 * requests the song's pictures and Update puts them on the materials once they are loaded. Select
 * applies the filter before leaving, and OnExitDone chooses the next screen from exitDirection.
 */
#include "vorn/menu/online/MetNetSearchingScreen.h"

#include <algorithm>

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/online/rooms/MetNetSongText.h"
#include "vorn/menu/screens/MetButtonMenuScreen.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/net/NetManager.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"

MET_REGISTER_SCREEN(MetNetSearchingScreen);

namespace {

constexpr const char* kResultsScreen = "MetNetSortedGamesScreen";
constexpr const char* kRandomLevel = "random";
constexpr const char* kLogoMesh = "ns_logo.mesh";

// Indexed by modeIndex, so the order must stay that of the Mode enum.
constexpr int kModeTexts[] = {976, 107, 108};
// Indexed by skillIndex: entry 0 is all skills, and 1 to 3 are the difficulties from easy. Its
// length must match kSkills, which ChangeValue wraps at.
constexpr int kSkillTexts[] = {977, MetText::kEasy, MetText::kNormal, MetText::kExpert};
constexpr int kAllSongs = 972;
constexpr int kTitle = 1071;
/// One line each for the mode and the skill row; the song row has none.
constexpr int kHelpLines[] = {1091, 1092};

struct Head {
  const char* name;
  int text;
};
constexpr Head kHeads[] = {{"ns_mode.txt", 973},
                           {"ns_level.txt", 975},
                           {"ns_skill.txt", 974},
                           {"ns_levelpan.txt", 959},
                           {"ns_searchpan.txt", 971}};
// Indexed by the Row constants, so the order must follow that enum.
constexpr const char* kRowButtons[] = {"ns_mode.but", "ns_skill.but", "ns_level.but"};

constexpr int kPictureStage = 0;

/// Steps `index` by one over `count` values, wrapping at both ends.
int Step(int index, int count, bool up) {
  // Stepping down adds count - 1 instead of subtracting 1, which keeps the operand of % from going
  // negative: with 4 values, 0 goes down to 3 % 4 = 3, and 3 goes up to 4 % 4 = 0. The early
  // return keeps a count of zero away from the division.
  if (count <= 0) return 0;
  return up ? (index + 1) % count : (index + count - 1) % count;
}

}  // namespace

MetNetSearchingScreen::MetNetSearchingScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "ns", "metagame/_Net", "sorting"), buttons(std::make_unique<MetButtonList>()) {}

// Defined here because the header only forward declares MetButtonList, and the unique_ptr needs
// the complete type to delete it.
MetNetSearchingScreen::~MetNetSearchingScreen() = default;

MetScreen* MetNetSearchingScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetSearchingScreen(renderer, loadZone);
}

void MetNetSearchingScreen::LoadView() {
  MetScreen::LoadView();
  for (const Head& head : kHeads) MetUi::SetText(MetUi::FindText(head.name), MetGetText(head.text));
  levelNameText = MetUi::FindText("ns_levelname.txt");
  genreText = MetUi::FindText("ns_levelgenre.txt");
  labelMat = Rnd::Mat::Find("ns_label.mat");
  logoMat = Rnd::Mat::Find("ns_logo.mat");
  // The lists are emptied before they are filled, so loading the view again does not append a
  // second set and shift the indices.
  modeNames.clear();
  for (int text : kModeTexts) modeNames.push_back(MetGetText(text));
  searchSkillNames.clear();
  for (int text : kSkillTexts) searchSkillNames.push_back(MetGetText(text));
  buttons->Clear();
  // The rows are added in Row order, which lets GetSelected be compared with the Row constants.
  // Mode and skill start from the kept indices; the song row gets a provisional text that
  // ShowLevel replaces in Enter.
  buttons->AddButton(kRowButtons[kModeRow], MetUi::At(modeNames, modeIndex));
  buttons->AddButton(kRowButtons[kSkillRow], MetUi::At(searchSkillNames, skillIndex));
  buttons->AddButton(kRowButtons[kLevelRow], MetGetText(kAllSongs));
  buttons->Select(kModeRow);
  leftArrows.clear();
  rightArrows.clear();
  // The arrow names count from 1 but the vectors from 0: ns_left_01.but becomes leftArrows[0], the
  // arrow of kModeRow.
  for (int row = 1; row <= kRows; ++row) {
    leftArrows.push_back(Rnd::Button::Find(FormatZuStr("ns_left_0%d.but", row)));
    rightArrows.push_back(Rnd::Button::Find(FormatZuStr("ns_right_0%d.but", row)));
  }
  eqView = Rnd::View::Find("ns_gizmo_eq.view");
  helpTexts.clear();
  for (int line : kHelpLines) helpTexts.push_back(MetGetText(line));
}

// Must run after every change of modeIndex, as Enter and ChangeValue do, or the skill row keeps
// the state of the earlier mode.
void MetNetSearchingScreen::UpdateSkillRow() {
  if (Rnd::Button* skill = buttons->GetButton(kSkillRow))
    skill->SetState(modeIndex == kGameMode ? Rnd::Button::kPlain : Rnd::Button::kDisabled);
}

void MetNetSearchingScreen::Enter() {
  UpdateSkillRow();
  RebuildLevelList();
  MetScreenTitleScreen::SetTitle(MetGetText(kTitle));
  MetScreen::Enter();
  // RebuildLevelList redraws only when it falls back to all songs. This call covers the other
  // case, where the earlier song was found again.
  ShowLevel();
}

void MetNetSearchingScreen::OnEnterDone() {
  MetShowListInfo(*this, *buttons, helpTexts);
  UpdateArrows();
  MetUi::Show(eqView, true);
}

void MetNetSearchingScreen::UpdateArrows() {
  // The old pair goes back to plain before the members are overwritten; afterwards nothing would
  // point to it and it would stay highlighted.
  for (Rnd::Button* arrow : {leftArrow, rightArrow}) {
    if (arrow) arrow->SetState(Rnd::Button::kPlain);
  }
  const int row = buttons->GetSelected();
  // A selection outside the vectors, such as a negative one, gives null arrows, and HandleEvent
  // then ignores left and right.
  leftArrow = row >= 0 && row < std::ssize(leftArrows) ? leftArrows[row] : nullptr;
  rightArrow = row >= 0 && row < std::ssize(rightArrows) ? rightArrows[row] : nullptr;
  for (Rnd::Button* arrow : {leftArrow, rightArrow}) {
    if (arrow) arrow->SetState(Rnd::Button::kHighlighted);
  }
}

void MetNetSearchingScreen::HandleEvent(const MetMenuEvent& event) {
  const float now = renderer->GetClock();
  switch (event.type) {
    case MetMenuEventType::Up:
    case MetMenuEventType::Down:
      MetMenuListEvent(*this, *buttons, helpTexts, event);
      UpdateArrows();
      break;
    case MetMenuEventType::Left:
    case MetMenuEventType::Right: {
      Rnd::Button* arrow = event.type == MetMenuEventType::Left ? leftArrow : rightArrow;
      if (!arrow) break;
      StartBlink(arrow, kConfirmBlinks, now, kConfirmBlinkPeriod);
      // The value changes at once; the blink is only feedback and OnBlinkDone changes no value.
      ChangeValue(arrow);
      break;
    }
    case MetMenuEventType::Select:
      FocusScreen("");
      // The filter is set before the screen leaves, so it is in place when OnExitDone opens the
      // results.
      ApplySearch();
      exitDirection = kExitForward;
      MetHelpScreen::ShowInfo("", now);
      Leave();
      break;
    case MetMenuEventType::Back:
      LeaveTowards(kExitBack, {MetName::kTitle});
      MetHelpScreen::ShowInfo("", now);
      break;
    default:
      break;
  }
}

void MetNetSearchingScreen::ChangeValue(Rnd::Button* arrow) {
  if (!leftArrow && !rightArrow) return;
  const bool up = arrow != leftArrow;
  Rnd::Button* rowButton = buttons->GetCurrent();
  Rnd::Text* rowText = rowButton ? rowButton->GetText() : nullptr;
  switch (buttons->GetSelected()) {
    case kModeRow:
      modeIndex = Step(modeIndex, kModes, up);
      MetUi::SetText(rowText, MetUi::At(modeNames, modeIndex));
      UpdateSkillRow();
      RebuildLevelList();
      break;
    case kSkillRow:
      skillIndex = Step(skillIndex, kSkills, up);
      MetUi::SetText(rowText, MetUi::At(searchSkillNames, skillIndex));
      RebuildLevelList();
      break;
    case kLevelRow:
      // levelCount includes the entry for all songs, so it is never below 1. With 3 songs it is 4,
      // and stepping down from all songs (0) reaches 3, the last song.
      levelIndex = Step(levelIndex, levelCount, up);
      ShowLevel();
      break;
    default:
      break;
  }
  FocusScreen(kName);
}

// Index 0 means all songs and gives an empty name; the songs start at 1, so levelIndex 3 reads
// levels[2].
ZuStr MetNetSearchingScreen::ChosenLevel() const {
  return levelIndex > 0 && levelIndex <= std::ssize(levels) ? levels[levelIndex - 1] : ZuStr();
}

void MetNetSearchingScreen::RebuildLevelList() {
  // The song is remembered by name and before the list is cleared, because its index may mean
  // another song in the new list.
  const ZuStr chosen = ChosenLevel();
  levels.clear();
  // All skills asks with difficulty 2, the same value as the last skill; the skill indices 1 to 3
  // become 0 to 2.
  const int difficulty = skillIndex == 0 ? 2 : skillIndex - 1;
  MetSessionTable::CollectLevels(levels, difficulty, modeIndex == kGameMode ? 1 : 0);
  levelCount = static_cast<int>(levels.size()) + 1;
  const auto found = chosen.Empty() ? levels.end() : std::find(levels.begin(), levels.end(), chosen);
  if (found != levels.end()) {
    // The song keeps its place in the choice even if it moved: found at position 4, it gets
    // levelIndex 5. Nothing is redrawn, as the row still names the same song.
    levelIndex = static_cast<int>(found - levels.begin()) + 1;
    return;
  }
  levelIndex = 0;
  ShowLevel();
}

void MetNetSearchingScreen::ShowLevel() {
  Rnd::Button* levelButton = buttons->GetButton(kLevelRow);
  Rnd::Text* rowText = levelButton ? levelButton->GetText() : nullptr;
  ZuStr level = ChosenLevel();
  if (!level.Empty()) {
    MetUi::SetText(rowText, MetNetSongText::FittedName(level, rowText));
    MetUi::SetText(levelNameText, MetNetSongText::FittedName(level, levelNameText));
    MetUi::SetText(genreText, MetNetSongText::GenreAndTempo(level));
    MetUi::Show(Rnd::Mesh::Find(kLogoMesh), true);
  } else {
    // From here on the name serves only to pick the pictures, so all songs gets the pair filed
    // under this name.
    level = kRandomLevel;
    MetUi::SetText(rowText, MetGetText(kAllSongs));
    MetUi::SetText(levelNameText, MetGetText(kAllSongs));
    MetUi::SetText(genreText, "");
    MetUi::Show(Rnd::Mesh::Find(kLogoMesh), false);
  }
  logoPair.LoadImage(MetPicturePath::Logo(level));
  labelPair.LoadImage(MetPicturePath::Pic(level));
}

void MetNetSearchingScreen::ApplySearch() {
  // The filter counts skills from -1: all skills becomes -1 and the three difficulties 0 to 2. An
  // empty song name stands for all songs.
  if (NetManager* net = TheApp().GetNetManager()) net->SetGameFilter(modeIndex, skillIndex - 1, ChosenLevel());
}

void MetNetSearchingScreen::OnBlinkDone(Rnd::Button* button) {
  // The player changed rows during the blink.
  if (button && button != leftArrow && button != rightArrow) button->SetState(Rnd::Button::kPlain);
}

void MetNetSearchingScreen::Leave() {
  MetUi::Show(eqView, false);
  MetScreen::Leave();
}

void MetNetSearchingScreen::OnExitDone() {
  // With a network event pending, neither the lobby nor the results are opened from here.
  if (renderer->HasNetEvent()) return;
  MetUi::ShowAndFocus(*this, {exitDirection == kExitBack ? MetName::kNetMain : kResultsScreen});
}

void MetNetSearchingScreen::Update(float now) {
  // The front texture is set on every update because a swap can change which one of the pair is in
  // front.
  for (auto [pair, mat] : {std::pair(&logoPair, logoMat), std::pair(&labelPair, labelMat)}) {
    pair->SwapIfLoaded();
    MetUi::SetStageTex(mat, kPictureStage, pair->GetFront());
  }
  if (eqView) eqView->SetFrame(now);
}
