/*
 * Lets the player pick a remix from the card or the disc and starts a game with it. The source
 * buttons set mSourceCode, which decides what List returns for the rows, the side panel and the
 * final choice. On a forward exit OnExitDone stores the remix with the manager and puts its level
 * and name into the game parameters. A local game then loads at once; an online one first has its
 * name filtered, starts hosting and loads from EnterLaunchRoom. A small second screen handles a
 * failed online load.
 */
#include "vorn/remix/MetRemixLoadScreen.h"

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/framework/widgets/MetCardSlot.h"
#include "vorn/menu/online/rooms/MetNetRoomNames.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/remix/MetRemixDataScreen.h"
#include "vorn/remix/MetRemixManager.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Font.h"
#include "vorn/render/objects/text/Text.h"

MET_REGISTER_SCREEN(MetRemixLoadScreen);
MET_REGISTER_SCREEN(MetNetCustomErrorScreen);

namespace {

constexpr int kSavedLabel = 112;
constexpr int kFactoryLabel = 113;
constexpr int kHelpRemix = 173;
constexpr int kHelpCustom = 174;
constexpr int kTitleSavedRemix = 780;
constexpr int kTitleSavedCustom = 781;
constexpr int kTitleFactoryCustom = 782;
constexpr int kTitleFactoryRemix = 783;
constexpr int kLegend = 788;

/// A local game of this many players or more skips the arena choice.
constexpr int kPlayersWithoutArena = 3;
constexpr int kJam = static_cast<int>(GameKind::Jam);

bool Online() { return TheApp().GetPlayMode() == static_cast<int>(PlayMode::Net); }

ZuStr SavedTitle(int kind) {
  // The table text serves as the format string, so both titles must take exactly one string, the
  // current card slot.
  return MakeString(MetGetText(kind == kJam ? kTitleSavedRemix : kTitleSavedCustom).c_str(),
                    MetCardSlot::Current().c_str());
}
ZuStr FactoryTitle(int kind) { return MetGetText(kind == kJam ? kTitleFactoryRemix : kTitleFactoryCustom); }

const std::vector<RemixInfo> kNoRemixes;

}  // namespace

MetRemixLoadScreen::MetRemixLoadScreen(MetRenderer* renderer, int loadZone)
    : MetNetHoster(renderer, loadZone, "mcrl", "metagame/Shared", "memcard_remix_load"),
      mSourceButtons(std::make_unique<MetButtonList>()) {
  showResourceObjects = 0;
}

MetRemixLoadScreen::~MetRemixLoadScreen() = default;

MetScreen* MetRemixLoadScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetRemixLoadScreen(renderer, loadZone);
}

void MetRemixLoadScreen::LoadView() {
  MetNetHoster::LoadView();
  // The view may load more than once; without clearing, the buttons would be added twice. Saved
  // comes first and factory second, the order that selecting by kSaved and kFactory counts on.
  mSourceButtons->Clear();
  mSourceButtons->AddButton("mcrl_SAVED.but", MetGetText(kSavedLabel));
  mSourceButtons->AddButton("mcrl_FACTORY.but", MetGetText(kFactoryLabel));
  mAvailableFont = Rnd::Font::Find("font1_pink_2");
  mUnavailableFont = Rnd::Font::Find("font1_pinkgrey_2");
}

const std::vector<RemixInfo>& MetRemixLoadScreen::List() const {
  MetRemixManager* manager = MetRemixManager::Instance();
  // Until ShowList has named a source the list counts as empty, as it does without a manager.
  if (!manager || mSourceCode == kNoList) return kNoRemixes;
  return manager->ListFor(mSourceCode);
}

// Changes only the source. The caller still has to give the scrolling list its new count and
// refresh it, or the rows stay as they were.
void MetRemixLoadScreen::ShowList(int sourceCode) { mSourceCode = sourceCode; }

void MetRemixLoadScreen::ShowSourceButtons(bool show) {
  for (int i = 0; i < mSourceButtons->Count(); ++i) {
    if (Rnd::Button* button = mSourceButtons->GetButton(i)) button->SetShowing(show);
  }
}

int MetRemixLoadScreen::GetSourceButton() const { return mSourceButtons->GetSelected(); }

int MetRemixLoadScreen::Selected() const { return mScrollList ? mScrollList->GetSelected() : 0; }

// A remix can be listed although its level is not in the session table; such a row gets the grey
// font and cannot be selected.
bool MetRemixLoadScreen::Playable(const RemixInfo& remix) const { return MetSessionTable::Contains(remix.levelName); }

void MetRemixLoadScreen::ShowRemixData(int n) { MetRemixDataScreen::ShowEntry(&List(), n); }

void MetRemixLoadScreen::Enter() {
  mGameParams = *MetGameManager().GetGameParams();
  // Rebuilt on each entry, since the game kind can differ from the last visit and OnEnterDone
  // shows entry 0.
  helpTexts.clear();
  helpTexts.push_back(MetGetText(mGameParams.kind == kJam ? kHelpRemix : kHelpCustom));
  ShowSourceButtons(true);
  const MetSharedState* shared = MetSharedState::Get();
  // The disc is the fallback. The card wins only with autosave on and at least one remix listed;
  // with autosave on and an empty card, the saved button and source set below are replaced again.
  bool factory = true;
  if (shared && shared->autosave) {
    ShowList(MetCardSlot::kFirstPort);
    mSourceButtons->Select(kSaved);
    if (!List().empty()) {
      MetScreenTitleScreen::SetTitle(SavedTitle(mGameParams.kind));
      factory = false;
    }
  }
  if (factory) {
    mSourceButtons->Select(kFactory);
    ShowList(MetRemixManager::kDiscSource);
    MetScreenTitleScreen::SetTitle(FactoryTitle(mGameParams.kind));
  }
  if (!mScrollList) {
    mScrollList = std::make_unique<ScrollingList>(
        this, kRowPitch, kVisibleRows, Rnd::Manager::Find<Rnd::View>("mcrl_line.view"),
        Rnd::Mesh::Find("mcrl_hilite.mesh"), Rnd::Mesh::Find("mcrl_up.mesh"), Rnd::Mesh::Find("mcrl_down.mesh"), 0);
  } else {
    // The scrolling list is built once and kept between visits; OnExitDone hides its rows, so they
    // have to be shown again.
    mScrollList->ShowItems(true);
  }
  mScrollList->SetCount(static_cast<int>(List().size()));
  mScrollList->SetSelected(0);
  mScrollList->Refresh();
  MetNetHoster::Enter();
}

void MetRemixLoadScreen::OnEnterDone() {
  ShowRemixData(0);
  MetHelpScreen::SetLegend(MetGetText(kLegend));
  MetHelpScreen::ShowInfo(MetUi::At(helpTexts, 0), renderer->GetClock());
}

void MetRemixLoadScreen::OnSelect(int pad) {
  // With no remix listed the press is dropped before the base class can respond to it.
  if (!List().empty()) MetNetHoster::OnSelect(pad);
}

void MetRemixLoadScreen::HandleEvent(const MetMenuEvent& event) {
  const std::vector<RemixInfo>& list = List();
  const int count = static_cast<int>(list.size());
  switch (event.type) {
    case MetMenuEventType::Up:
    case MetMenuEventType::Down:
      if (MetRemixDataScreen::StepList(mScrollList.get(), count, event.type == MetMenuEventType::Up)) {
        MetNetHoster::OnUpDown(event.pad);
        ShowRemixData(Selected());
      }
      break;
    case MetMenuEventType::Left:
      mSourceButtons->Prev();
      SelectSource();
      break;
    case MetMenuEventType::Right:
      mSourceButtons->Next();
      SelectSource();
      break;
    case MetMenuEventType::Select:
      // Guards the index used just below: an empty list, or a highlight past its end, makes the
      // press do nothing.
      if (count == 0 || Selected() >= count) break;
      // A remix whose level is missing gives the error response and the screen stays open.
      if (!Playable(list[static_cast<size_t>(Selected())])) {
        OnError();
        break;
      }
      MetHelpScreen::ShowInfo("", renderer->GetClock());
      // Only the direction is settled here; OnExitDone reads the highlighted remix once the screen
      // has left.
      LeaveTowards(kExitForward, {MetName::kTitle, MetName::kHelp, MetName::kRemixData});
      break;
    case MetMenuEventType::Back:
      LeaveBack({MetName::kTitle, MetName::kRemixData});
      break;
    default:
      break;
  }
}

void MetRemixLoadScreen::SelectSource() {
  mGameParams = *MetGameManager().GetGameParams();
  if (mSourceButtons->GetSelected() == kFactory) {
    ShowList(MetRemixManager::kDiscSource);
    MetScreenTitleScreen::UpdateTitle(FactoryTitle(mGameParams.kind));
  } else {
    ShowList(MetCardSlot::kFirstPort);
    MetScreenTitleScreen::UpdateTitle(SavedTitle(mGameParams.kind));
  }
  // The source and title are already switched at this point; before the first Enter there are no
  // rows to update.
  if (!mScrollList) return;
  mScrollList->SetCount(static_cast<int>(List().size()));
  mScrollList->SetSelected(0);
  mScrollList->Refresh();
  // An empty source has no entry 0, so this call then hides the panel's fields.
  ShowRemixData(0);
}

bool MetRemixLoadScreen::SetItemText(int item, int, Rnd::Text* text, int) {
  if (!text) return false;
  const std::vector<RemixInfo>& list = List();
  // Rows past the end are blanked, so that a switch from ten remixes to three leaves no old names
  // in rows 3 to 9.
  if (item < 0 || item >= static_cast<int>(list.size())) {
    text->SetText("");
    return false;
  }
  const RemixInfo& remix = list[static_cast<size_t>(item)];
  text->SetText(remix.remixName);
  if (Rnd::Font* font = Playable(remix) ? mAvailableFont : mUnavailableFont) text->SetFont(font);
  return true;
}

void MetRemixLoadScreen::ShowPreviousScreen() {
  // Online is tested first, so a net game returns to hosting whatever its kind; only local games
  // go by kind.
  if (Online()) {
    MetNetHoster::SetKeepParams(1);
    MetUi::ShowAndFocus(*this, {MetNetName::kHosting});
  } else if (mGameParams.kind == kJam) {
    ShowScreen(MetName::kLeftGizmo);
    MetUi::ShowAndFocus(*this, {MetName::kRemixType});
  } else {
    MetUi::ShowAndFocus(*this, {MetName::kStages});
  }
}

void MetRemixLoadScreen::OnExitDone() {
  ShowSourceButtons(false);
  mGameParams = *MetGameManager().GetGameParams();
  const std::vector<RemixInfo>& list = List();
  const int chosen = Selected();
  // An empty list gives 0 >= 0 and goes back as well, which keeps the index below in range.
  if (exitDirection == kExitBack || chosen >= static_cast<int>(list.size())) {
    ShowPreviousScreen();
  } else {
    // Copied out of the manager's list, since the steps that follow work with the manager and may
    // outlast that list.
    const RemixInfo remix = list[static_cast<size_t>(chosen)];
    // Recorded now because an online load comes later, when the buttons need no longer show what
    // was chosen.
    mChosenFromDisc = mSourceButtons->GetSelected() == kFactory;
    GameParams params = mGameParams;
    params.level = remix.levelName;
    params.loadinggame = 1;
    params.custom = remix.remixName;
    // Has to come before the load on either path, as LoadSelectedRemix takes its remix from here.
    if (MetRemixManager* manager = MetRemixManager::Instance()) manager->SetCurrentRemix(remix);
    if (Online()) {
      const RefPtr<StartHostTask> task = RefPtr<StartHostTask>::Adopt(new StartHostTask(this, params));
      // The parameters travel inside the task and reach the game manager in OnFiltered, once the
      // name has come back from the filter.
      TextFilter::Submit(*task, params.custom);
    } else {
      // Set before loading, because LoadSelectedRemix reads the game's parameters back and may
      // change the arena in them.
      MetGameManager().SetGameParams(params);
      MetGameManager().ForwardHostUpdate();
      LoadSelectedRemix();
    }
  }
  if (mScrollList) mScrollList->ShowItems(false);
}

// The online counterpart of the direct call in OnExitDone: the load waits until hosting has led to
// the launch room.
void MetRemixLoadScreen::EnterLaunchRoom() { LoadSelectedRemix(); }

void MetRemixLoadScreen::LoadSelectedRemix() {
  MetRemixManager* manager = MetRemixManager::Instance();
  if (!manager) return;
  // The remix chosen on leaving: the lists may have been rebuilt since.
  const RemixInfo remix = manager->GetCurrentRemix();
  std::vector<ZuStr> done;
  std::vector<ZuStr> failed;
  MetSharedState* shared = MetSharedState::Get();
  if (!Online()) {
    // Two local players go on to choose an arena, with this screen noted as nextScreen. Three or
    // more get the last arena of the session table and go straight to loading; an empty table
    // leaves the arena as it was.
    if (static_cast<int>(MetGameManager().GetPersonas().size()) < kPlayersWithoutArena) {
      if (shared) shared->nextScreen = kName;
      done = {MetName::kArenas, MetName::kHelp};
    } else {
      GameParams params = *MetGameManager().GetGameParams();
      if (const auto& arenas = MetSessionTable::Current(); !arenas.empty()) params.arena = arenas.back().name;
      MetGameManager().SetGameParams(params);
      done = {MetName::kLoadGame};
    }
    failed = {kName, MetName::kTitle, MetName::kRemixData, MetName::kHelp};
  } else {
    done = {MetNetName::kHostRoom, MetName::kHelp};
    // Read before the load starts. If the host room was already the next screen, a failure returns
    // to hosting directly; otherwise it goes through the error screen, which destroys the world
    // first.
    if (shared && shared->nextScreen == MetNetName::kHostRoom)
      failed = {MetNetName::kHosting, MetName::kTitle, MetName::kHelp};
    else
      failed = {MetNetCustomErrorScreen::kName};
  }
  // Both screen lists are handed over with the request, so the manager can move on from either
  // result without coming back here to decide.
  manager->LoadRemix(done, failed, remix, mChosenFromDisc);
}

void MetRemixLoadScreen::OnMsg(Message& message) { MetNetHoster::OnMsg(message); }

void StartHostTask::OnFiltered(const ZuStr& text) {
  // Replaces the remix name with the filtered text before the parameters are set and forwarded;
  // hosting starts last, so it begins with the final name.
  mParams.custom = text;
  GameManager& manager = MetGameManager();
  manager.SetGameParams(mParams);
  manager.ForwardHostUpdate();
  mScreen->StartHosting();
}

MetNetCustomErrorScreen::MetNetCustomErrorScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "mcrl", "metagame/Shared", "memcard_remix_load") {}

MetScreen* MetNetCustomErrorScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetCustomErrorScreen(renderer, loadZone);
}

// Tears down the world of the failed game on entry; OnFocus then only has to bring the hosting
// screen back.
void MetNetCustomErrorScreen::Enter() { MetGameManager().DestroyWorld(); }

void MetNetCustomErrorScreen::OnFocus() {
  ShowScreen(MetName::kHelp);
  ShowScreen(MetNetName::kHosting);
  FocusScreen(MetNetName::kHosting);
}
