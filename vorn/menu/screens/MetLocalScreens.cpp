/*
 * Leads local players from a head count to a chosen character each. The number screen stores the
 * count and leaves a marker in the shared nextScreen, which tells the pick screen to gather its
 * candidates anew, from the kept profiles or from the memory cards. Card reads finish in
 * callbacks, one card after another, and all routes meet in SetUpPlayers, which lays out the slots
 * and sets the starting choices. Choices are indices into the candidate list, whose plain pointers
 * refer to profiles owned elsewhere. Once everyone is ready, the choices become the game's
 * personas and a short countdown leads on.
 */
#include "vorn/menu/screens/MetLocalScreens.h"

#include "vorn/core/Console.h"
#include "vorn/core/Random.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/ControllerMap.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetMsgScreen.h"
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
#include "vorn/profile/memcard/MemcardFrontEnd.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"

MET_REGISTER_SCREEN_AS("MetLocNumPlayersScreen", MetLocNumPlayScreen);
MET_REGISTER_SCREEN(MetLocPickCharScreen);

namespace {

constexpr int kNumberTitle = 441;
constexpr int kPickTitle = 442;
constexpr int kPickInfo = 446;
constexpr int kCheckingCards = 708;
constexpr int kNoCard = 709;
constexpr int kLoadingCard = 711;

/// What the number screen leaves in the shared state's nextScreen for the pick screen: a first entry.
constexpr const char* kFromNumberScreen = "MetLocNumPlayScreen";
/// What the mode screen leaves there when the players back out to the pick screen.
constexpr const char* kFromModeScreen = "MetModeScreen";

// The order of the rows has to match the Button enum, because the selected row is read as one of
// its values and the first three are turned into a player count by adding kFirstPlayerCount.
constexpr MetButtonRow kNumberRows[] = {
    {"2player.but", 401, 443}, {"3player.but", 402, 444}, {"4player.but", 403, 445}, {"mnp_info.but", 400, 447}};

constexpr int kFirstPlayerCount = 2;

MetSharedState& Shared() { return *MetSharedState::Get(); }

/// The second card code that stands for player index i: the slots of a multitap, or the second slot.
constexpr int kSecondSlotOffset = 255;

}  // namespace

// The number of players

MetLocNumPlayScreen::MetLocNumPlayScreen(MetRenderer* renderer, int loadZone)
    : MetButtonMenuScreen(renderer, loadZone, "mnp", "metagame/_Local", "num_players") {
  helpTexts = MetHelpLines(kNumberRows);
}

MetScreen* MetLocNumPlayScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetLocNumPlayScreen(renderer, loadZone);
}

void MetLocNumPlayScreen::LoadView() {
  MetScreen::LoadView();
  MetAddButtons(*buttons, kNumberRows);
}

void MetLocNumPlayScreen::Enter() {
  MetScreenTitleScreen::SetTitle(MetGetText(kNumberTitle));
  // Opens the menu to four pads while the count is undecided; OnExitDone narrows it to the number
  // chosen.
  renderer->SetMaxPad(MetLocPickCharScreen::kSlots);
  const int last = Shared().localPlayers - kFirstPlayerCount;
  // Preselects the last count: 4 players give row 2, kFour. A count of 0 gives -2, which is out of
  // range and falls back to kTwo.
  buttons->Select(last >= kTwo && last <= kFour ? last : kTwo);
  MetHelpScreen::SetLegend(MetGetText(MetText::kAcceptBackLegend));
  MetShowListInfo(*this, *buttons, helpTexts);
  MetScreen::Enter();
}

void MetLocNumPlayScreen::HandleEvent(const MetMenuEvent& event) {
  if (MetMenuListEvent(*this, *buttons, helpTexts, event) || event.type != MetMenuEventType::Back) return;
  LeaveBack({MetName::kLeftGizmo, MetName::kTitle});
}

void MetLocNumPlayScreen::OnBlinkDone(Rnd::Button*) {
  LeaveTowards(kExitForward, {MetName::kLeftGizmo, MetName::kTitle, MetName::kHelp});
}

// The selected row is read only now, after the exit, so it must not change while the screen
// leaves. Row 1 gives 3 players. The tips row stores no count and leaves the marker alone.
void MetLocNumPlayScreen::OnExitDone() {
  if (exitDirection == kExitBack) {
    ShowScreen(MetName::kTopLogo);
    ShowScreen(MetName::kLeftGizmoSmall);
    MetUi::ShowAndFocus(*this, {MetName::kMain});
    return;
  }
  const int selected = buttons->GetSelected();
  if (selected >= kTwo && selected <= kFour) {
    const int players = selected + kFirstPlayerCount;
    MetSharedState& state = Shared();
    state.localPlayers = players;
    renderer->SetMaxPad(players);
    state.nextScreen = kFromNumberScreen;
    MetUi::ShowAndFocus(*this, {MetName::kLocPickChar});
    return;
  }
  ShowScreen(MetName::kHelp);
  MetUi::ShowAndFocus(*this, {MetName::kMultiTips1});
}

// The character choice

MetLocPickCharScreen::MetLocPickCharScreen(MetRenderer* renderer, int loadZone)
    : MetMemDetectScreen(renderer, loadZone, "mpc", "metagame/_Local", "character_loc") {
  helpTexts.push_back(MetGetText(kPickInfo));
}

MetLocPickCharScreen::~MetLocPickCharScreen() = default;

MetScreen* MetLocPickCharScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetLocPickCharScreen(renderer, loadZone);
}

// The lists are emptied first so that a repeated load does not append a second set of slots.
// Objects are numbered from 1 in their names but from 0 in the lists: "char_01.mat" belongs to
// player index 0.
void MetLocPickCharScreen::LoadView() {
  MetScreen::LoadView();
  readyViews.clear();
  characterMats.clear();
  nameButtons.clear();
  controllerMeshes.clear();
  choice.clear();
  nameTextures.clear();
  for (int n = 1; n <= kSlots; ++n) {
    characterMats.push_back(Rnd::Mat::Find(MakeString("char_0%d.mat", n)));
    Rnd::View* readyView = Rnd::View::Find(MakeString("sel_char_0%d.view", n));
    MetUi::Show(readyView, false);
    readyViews.push_back(readyView);
    nameButtons.push_back(Rnd::Button::Find(MakeString("mpc_Name0%d.but", n)));
    controllerMeshes.push_back(Rnd::Mesh::Find(MakeString("mpc_vorncontroller0%d.mesh", n)));
    choice.push_back(0);
    nameTextures.push_back(GetPersonaNameTexture(n - 1));
  }
  defaultIconMat = Rnd::Mat::Find("default_controller_icon.mat");
  customIconMat = Rnd::Mat::Find("custom_controller_icon.mat");
}

bool MetLocPickCharScreen::IsReady(int player) const {
  return player >= 0 && player < kSlots && ready[static_cast<size_t>(player)];
}

// Checks the player against the current layout and the index against the candidates, so a stale
// index gives null rather than a bad read.
const MetPersonaData* MetLocPickCharScreen::Choice(int player) const {
  if (player < 0 || player >= laidOutPlayers || player >= static_cast<int>(choice.size())) return nullptr;
  const int index = choice[static_cast<size_t>(player)];
  return index >= 0 && index < static_cast<int>(candidates.size()) ? candidates[static_cast<size_t>(index)] : nullptr;
}

// Without the number screen's marker the candidates of the previous entry are kept and only the
// set-up runs again. With it everything is gathered anew, and the screen stays hidden until
// SetUpPlayers enters it, which with cards happens only after the reads.
void MetLocPickCharScreen::Enter() {
  MetSharedState& state = Shared();
  if (state.nextScreen != kFromNumberScreen) {
    SetUpPlayers();
    return;
  }
  // The plain pointers go before laterCards, which owns some of the profiles they point to.
  candidates.clear();
  laterCards.clear();
  rebuilt = true;
  SetVisible(false);
  cardStart.clear();
  cardsWithData.clear();
  noCardData = 0;
  loadingCards = 0;
  if (state.autosave == 0) {
    for (const auto& persona : MetSharedState::PersonaList()) candidates.push_back(persona.get());
    SetUpPlayers();
  } else {
    StartCardCheck();
  }
}

// The memory cards

void MetLocPickCharScreen::StartCardCheck() {
  MetMsgScreen::OpenProgress("mem_detect", MetGetText(MetText::kWarning),
                             MetUi::FormatText(kCheckingCards, Shared().localPlayers), this);
  MetMemDetectScreen::StartCardCheck();
}

void MetLocPickCharScreen::LoadProfiles() {
  // The players' cards are read once the check is done; here only the first card's room for saves is checked.
  CheckSaveSpace();
}

void MetLocPickCharScreen::OnCardMissing() {
  MetMsgScreen::AskOrUpdate("mem_check", MetGetText(MetText::kWarning), MetGetText(kNoCard),
                            {MetText::kRetry, MetText::kContinue}, this);
}

void MetLocPickCharScreen::OnCardCheckDone() {
  // Autosave is tested again because Enter tested it before the check began; if it is off by now,
  // the kept profiles serve as candidates.
  if (Shared().autosave == 0) {
    for (const auto& persona : MetSharedState::PersonaList()) candidates.push_back(persona.get());
    SetUpPlayers();
    return;
  }
  // Marks the next closing of the message as the end of loading: OnDialogDone then goes on to
  // SetUpPlayers, which is not called from here.
  loadingCards = 1;
  cardsWithData.clear();
  const std::vector<MemcardState>& states = GlobalSettings::Get()->cardStates;
  // Holds positions in cardStates, not port codes. Entry k here belongs to entry k of cardStart.
  for (int i = 0; i < static_cast<int>(states.size()); ++i)
    if (states[static_cast<size_t>(i)].formatted) cardsWithData.push_back(i);
  if (cardsWithData.empty()) {
    noCardData = 1;
    HideScreen(MetName::kMsg);
    return;
  }
  cardLoadIndex = 0;
  const MemcardState& first = states[static_cast<size_t>(cardsWithData.front())];
  MetMsgScreen::OpenOrUpdate("load", MetGetText(MetText::kLoading),
                             MetUi::FormatText(kLoadingCard, first.slotLabel.c_str()), 0, {}, this);
  cardStart.clear();
  MetSharedState::ClearPersonas();
  candidatesBeforeCard = 0;
  MemcardFrontEnd& cards = MemcardFrontEnd::For(this);
  cards.LoadPersonas(first.portCode, MetSharedState::CardProfileList());
}

// The first card's profiles arrive in the shared list, later ones in the newest list of
// laterCards. If three cards bring 3 profiles, a failed read with none, and 2 profiles, cardStart
// becomes 0, -1, 3. An entry is added even on failure, to keep it in step with cardsWithData.
void MetLocPickCharScreen::OnLoadPersonas(int, int result) {
  if (cardLoadIndex == 0) {
    candidates.clear();
    for (const auto& persona : MetSharedState::CardProfileList()) candidates.push_back(persona.get());
  } else if (!laterCards.empty()) {
    for (const auto& persona : laterCards.back()) candidates.push_back(persona.get());
  }
  // Each card's first profile, or none when the read failed or found nothing.
  const int added = static_cast<int>(candidates.size()) - candidatesBeforeCard;
  cardStart.push_back(result == kMcOk && added > 0 ? candidatesBeforeCard : -1);
  ++cardLoadIndex;
  if (cardLoadIndex < static_cast<int>(cardsWithData.size())) {
    QueueNextCard();
  } else {
    HideScreen(MetName::kMsg);
  }
}

// The candidate count is taken before the read so that the callback can tell where this card's
// profiles begin.
void MetLocPickCharScreen::QueueNextCard() {
  const std::vector<MemcardState>& states = GlobalSettings::Get()->cardStates;
  const int index = cardsWithData[static_cast<size_t>(cardLoadIndex)];
  candidatesBeforeCard = static_cast<int>(candidates.size());
  // Adding to the end of a deque leaves references to its other lists valid, and the list passed
  // to LoadPersonas has to live until the read is done.
  laterCards.emplace_back();
  MemcardFrontEnd& cards = MemcardFrontEnd::For(this);
  const int portCode =
      index >= 0 && index < static_cast<int>(states.size()) ? states[static_cast<size_t>(index)].portCode : 0;
  cards.LoadPersonas(portCode, laterCards.back());
}

void MetLocPickCharScreen::OnDialogDone(const ZuStr& key, int answer) {
  // Either flag means that the card phase is over, whatever the answer was. Both are cleared
  // first, so later dialogs reach the base class again.
  if (noCardData || loadingCards) {
    noCardData = 0;
    loadingCards = 0;
    SetUpPlayers();
    return;
  }
  MetMemDetectScreen::OnDialogDone(key, answer);
}

// The set-up

void MetLocPickCharScreen::AddPrefabs() {
  VornAssetManager* assets = VornAssetManager::Instance();
  if (!assets || !assets->IsPrefabLoaded()) return;
  // Borrows the asset manager's characters. Calling this twice for the same candidate list would
  // list them twice.
  for (const auto& persona : assets->GetPrefabVornVector()) candidates.push_back(persona.get());
}

// Needs a non-empty list, which SetUpPlayers ensures before it makes any choice. ShowChoice puts
// an index outside the list back to 0.
int MetLocPickCharScreen::RandomCandidate() const {
  return SharedRand.Range(0, static_cast<int32_t>(candidates.size()));
}

// Compares user names, not pointers, since the given profile may be a different object from the
// candidate. The first of several equal names wins, and without a match the choice is random.
void MetLocPickCharScreen::SelectByName(const MetPersonaData& profile, int player) {
  if (player < 0 || player >= static_cast<int>(choice.size())) return;
  for (int i = 0; i < static_cast<int>(candidates.size()); ++i) {
    if (candidates[static_cast<size_t>(i)]->GetUsername() == profile.GetUsername()) {
      choice[static_cast<size_t>(player)] = i;
      return;
    }
  }
  choice[static_cast<size_t>(player)] = RandomCandidate();
}

// The steps depend on each other: candidates have to be complete before choices are made, and
// choices made before ResetSlots shows them. The count is clamped for this screen only, so 0 gives
// 1 slot and 6 gives 4, while the shared value stays as it is.
void MetLocPickCharScreen::SetUpPlayers() {
  MetSharedState& state = Shared();
  const int players = std::clamp(state.localPlayers, 1, kSlots);
  gameProfiles.clear();
  LayOut(players);

  // On a return without a new gathering the pre-made characters are already in the list, so the
  // flag keeps them from being added again.
  if (rebuilt) AddPrefabs();
  rebuilt = false;
  if (candidates.empty()) {
    // Nothing to pick from: every player plays a default profile.
    if (!fallback) fallback = std::make_unique<MetPersonaData>();
    candidates.push_back(fallback.get());
  }

  if (state.nextScreen == kFromModeScreen) {
    // The marker is used up here, so a later entry does not take this branch by mistake.
    state.nextScreen = "";
    KeepChoices(players);
  } else {
    ChooseFromCards(players);
  }
  ResetSlots(players);

  // Has to equal the number of true entries in ready, which ResetSlots has just cleared.
  readyCount = 0;
  MetScreenTitleScreen::SetTitle(MetGetText(kPickTitle));
  ShowScreen(MetName::kHelp);
  MetScreen::Enter();
  // The enter has shown the whole panel, the READY signs too: nobody is ready yet.
  for (Rnd::View* readyView : readyViews) MetUi::Show(readyView, false);
  MetHelpScreen::ShowInfo(MetGetText(kPickInfo), renderer->GetClock());
  FocusScreen(MetName::kLocPickChar);
}

void MetLocPickCharScreen::LayOut(int players) {
  // The old layout is detached from the animation, drawing and transform lists alike before the
  // new one is added, otherwise both would stay attached. An unchanged count keeps what is there.
  // For 3 players the names are "character_loc_3p.view" and "mpc_3_EE.anim".
  if (players != laidOutPlayers && view) {
    view->ClearAnims();
    view->ClearDraws();
    view->ClearTrans();
    laidOutPlayers = players;
    if (Rnd::View* layout = Rnd::View::Find(MakeString("character_loc_%dp.view", players))) {
      view->AddAnim(layout);
      view->AddTrans(layout);
      view->AddDraw(layout);
    }
    eeAnim = Rnd::View::Find(MakeString("mpc_%d_EE.anim", players));
    enterLength = eeAnim ? eeAnim->EndFrame() : 0.0f;
  }
}

void MetLocPickCharScreen::KeepChoices(int players) {
  const MetSharedState& state = Shared();
  for (int i = 0; i < players; ++i) {
    if (i < static_cast<int>(state.players.size()) && state.players[static_cast<size_t>(i)]) {
      SelectByName(*state.players[static_cast<size_t>(i)], i);
    } else {
      choice[static_cast<size_t>(i)] = RandomCandidate();
    }
  }
}

// Walks players and cards together. A known first player takes slot 0 and uses up the first card
// with data; the current card then waits until the player it belongs to comes up.
void MetLocPickCharScreen::ChooseFromCards(int players) {
  int start = 0;
  size_t card = 0;
  if (const MetPersonaData* first = MetGetFirstPlayer()) {
    SelectByName(*first, 0);
    start = 1;
    card = 1;
  }
  const std::vector<MemcardState>& states = GlobalSettings::Get()->cardStates;
  for (int i = start; i < players; ++i) {
    int picked = -1;
    if (card < cardsWithData.size()) {
      const int stateIndex = cardsWithData[card];
      const int code = stateIndex >= 0 && stateIndex < static_cast<int>(states.size())
                           ? states[static_cast<size_t>(stateIndex)].portCode
                           : -1;
      // Player index 1 matches code 1 or 256. With cards at codes 0 and 2 and a known first
      // player, index 1 gets a random character and index 2 gets the second card's first profile.
      if (code == i || code == i + kSecondSlotOffset) {
        // A card without a usable first profile still counts as used, and its player gets a random
        // candidate.
        picked = card < cardStart.size() ? cardStart[card] : -1;
        if (picked < 0 || picked >= static_cast<int>(candidates.size())) picked = RandomCandidate();
        ++card;
      }
    }
    choice[static_cast<size_t>(i)] = picked >= 0 ? picked : RandomCandidate();
  }
}

void MetLocPickCharScreen::ResetSlots(int players) {
  const GlobalSettings& settings = *GlobalSettings::Get();
  for (int i = 0; i < kSlots; ++i) {
    // Slots beyond the player count are reset too, so that no ready mark survives from a larger
    // group.
    ready[static_cast<size_t>(i)] = false;
    MetUi::Show(readyViews[static_cast<size_t>(i)], false);
    if (i >= players) continue;
    ShowChoice(i);
    if (Rnd::Button* name = nameButtons[static_cast<size_t>(i)]) name->SetState(Rnd::Button::kPlain);
    if (Rnd::Mesh* icon = controllerMeshes[static_cast<size_t>(i)]) {
      // A controller counts as custom when its settings differ from a default ControllerMap.
      const bool custom = !(settings.controllerConfigs[static_cast<size_t>(i)] == ControllerMap());
      if (Rnd::Mat* mat = custom ? customIconMat : defaultIconMat) icon->SetMat(mat);
    }
  }
}

void MetLocPickCharScreen::ShowChoice(int player) {
  const size_t slot = static_cast<size_t>(player);
  // Taken by reference, so a correction to 0 is stored in the player's choice as well. The list
  // must not be empty here.
  int& index = choice[slot];
  if (index < 0 || index >= static_cast<int>(candidates.size())) index = 0;
  MetPersonaData* persona = candidates[static_cast<size_t>(index)];
  persona->appearance.BurnName(player);
  // Asks again for a texture that was not there when the view loaded.
  if (!nameTextures[slot]) nameTextures[slot] = GetPersonaNameTexture(player);
  MetUi::SetStageTex(characterMats[slot], 1, nameTextures[slot]);
  if (Rnd::Button* name = nameButtons[slot]) {
    const ZuStr& user = persona->GetUsername();
    // A profile without a user name is shown by its slot: index 0 reads "player 1".
    MetUi::SetText(name->GetText(), user.Empty() ? MakeString("player %d", player + 1) : user);
  }
}

void MetLocPickCharScreen::CycleCharacter(const MetMenuEvent& event) {
  const int player = event.pad - 1;
  const int count = static_cast<int>(candidates.size());
  if (count == 0 || player < 0 || player >= static_cast<int>(choice.size())) return;
  int& index = choice[static_cast<size_t>(player)];
  // Wraps at both ends: with 5 candidates, Right from 4 gives 0, and Left from 0 gives (0 + 4) % 5
  // = 4. Adding count - 1 instead of subtracting 1 keeps the remainder from going negative.
  index = event.type == MetMenuEventType::Right ? (index + 1) % count : (index + count - 1) % count;
  ShowChoice(player);
}

void MetLocPickCharScreen::CommitPersonas() {
  gameProfiles.clear();
  std::vector<MetPersonaData*> chosen;
  for (int i = 0; i < laidOutPlayers; ++i) {
    // Each player gets a new profile, so two players on the same candidate still have their own
    // playerId. The pointers in chosen are good only until gameProfiles is cleared below.
    auto profile = std::make_unique<MetPersonaData>();
    if (const MetPersonaData* candidate = Choice(i)) profile->appearance = candidate->appearance;
    profile->playerId = i;
    chosen.push_back(profile.get());
    gameProfiles.push_back(std::move(profile));
  }
  MetCopyPersonas(Shared(), chosen);
  gameProfiles.clear();
}

// Input

bool MetLocPickCharScreen::TakesInput(int pad) const { return pad >= 1 && pad <= laidOutPlayers; }

void MetLocPickCharScreen::HandleEvent(const MetMenuEvent& event) {
  if (!TakesInput(event.pad)) return;
  const int player = event.pad - 1;
  const size_t slot = static_cast<size_t>(player);
  switch (event.type) {
    case MetMenuEventType::Select:
      // A repeated confirmation must not raise readyCount again, or the game could start before
      // everyone is ready.
      if (ready[slot]) break;
      ready[slot] = true;
      MetUi::Show(readyViews[slot], true);
      if (Rnd::Button* name = nameButtons[slot]) name->SetState(Rnd::Button::kMarked);
      // The last confirmation takes the focus away and starts the countdown. CommitPersonas has to
      // come before the loop, which hands the shared players to the game manager, and the
      // manager's old personas are cleared first so that none remain.
      if (++readyCount == laidOutPlayers) {
        FocusScreen("");
        MetHelpScreen::ShowInfo("", renderer->GetClock());
        countdown = kCountdown;
        CommitPersonas();
        GameManager& manager = *TheApp().GetGameManager();
        manager.ClearPersonas();
        for (const auto& persona : Shared().players) manager.AddPersona(*persona);
      }
      break;
    case MetMenuEventType::Left:
    case MetMenuEventType::Right:
      if (!ready[slot]) CycleCharacter(event);
      break;
    case MetMenuEventType::Back:
      // Back first withdraws the player's own confirmation. From a player who is not ready it
      // leaves the screen for everyone.
      if (readyCount > 0 && ready[slot]) {
        ready[slot] = false;
        MetUi::Show(readyViews[slot], false);
        if (Rnd::Button* name = nameButtons[slot]) name->SetState(Rnd::Button::kPlain);
        --readyCount;
      } else {
        LeaveBack({MetName::kTitle});
      }
      break;
    default:
      break;
  }
}

// Like the left and right handlers below, passes the input to the base class only for a player who
// has yet to confirm.
void MetLocPickCharScreen::OnSelect(int pad) {
  if (TakesInput(pad) && !ready[static_cast<size_t>(pad - 1)]) MetScreen::OnSelect(pad);
}
void MetLocPickCharScreen::OnLeft(int pad) {
  if (TakesInput(pad) && !ready[static_cast<size_t>(pad - 1)]) MetScreen::OnLeft(pad);
}
void MetLocPickCharScreen::OnRight(int pad) {
  if (TakesInput(pad) && !ready[static_cast<size_t>(pad - 1)]) MetScreen::OnRight(pad);
}

void MetLocPickCharScreen::Update(float now) {
  // Zero means that no countdown is running. It counts updates, not time: from 5 the fifth update
  // reaches 0 and leaves, and the reset to 0 keeps that from happening twice.
  if (countdown != 0.0f) {
    countdown -= 1.0f;
    if (countdown <= 0.0f) {
      countdown = 0.0f;
      LeaveTowards(kExitForward, {MetName::kTitle});
    }
  }
  MetMemDetectScreen::Update(now);
}

void MetLocPickCharScreen::OnExitDone() {
  ShowScreen(MetName::kLeftGizmo);
  // Only the countdown leaves forward, so the mode choice is reached with the personas already
  // handed over; backing out returns to the number of players.
  MetUi::ShowAndFocus(*this, {exitDirection == kExitBack ? MetName::kLocNumPlayers : MetName::kMode});
}
