/*
 * Lets the player choose which memory card slot to work with and passes it to
 * MetMemCardTypeScreen. The card check leaves its findings in the global cardStates;
 * RebuildSlots() cuts them down to at most two slots, and `selected` indexes that shorter list.
 * Left and right step through the slots after the arrow has blinked, Select accepts one, and
 * Circle checks the cards again. A check runs with the screen hidden, and OnCardCheckDone() then
 * shows it afresh.
 */
#include "vorn/profile/screens/MetMemCardLoadScreen.h"

#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetCardSlot.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/profile/screens/MetMemCardTypeScreen.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/core/View.h"

MET_REGISTER_SCREEN(MetMemCardLoadScreen);

namespace {

using Type = MetMenuEventType;

constexpr int kPanelTitle = 700;
constexpr int kNoSlots = 701;
constexpr int kInstructions = 702;
constexpr int kAvailable = 703;
constexpr int kLabel1 = 704;
constexpr int kLabel2 = 705;
constexpr int kNoCards = 710;
constexpr int kPartnerOnly = 716;
constexpr int kTitle = 777;
constexpr int kRefreshHelp = 784;
constexpr int kLegend = 790;
constexpr int kBackLegend = 180;

constexpr int kNoCardType = -1;

// Refers to the shared list itself, not a copy, and needs the global settings to exist.
std::vector<MemcardState>& CardStates() { return GlobalSettings::Get()->cardStates; }

// Looks at the port alone. It is asked about the first entry of the card list, where a partner
// port means that no card was found in the main slot.
bool OnlyPartner(const MemcardState& card) {
  return card.portCode == MetCardSlot::kMultitapB || card.portCode == MetCardSlot::kSecondPort;
}

}  // namespace

MetMemCardLoadScreen::MetMemCardLoadScreen(MetRenderer* renderer, int loadZone)
    : MetMemDetectScreen(renderer, loadZone, "mcl", "metagame/Shared", "memcard_load") {
  helpTexts = {MetGetText(kRefreshHelp)};
}

MetScreen* MetMemCardLoadScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetMemCardLoadScreen(renderer, loadZone);
}

void MetMemCardLoadScreen::LoadView() {
  MetMemDetectScreen::LoadView();
  infoView = Rnd::View::Find("memcard_info.view");
  leftArrow = Rnd::Button::Find("mcl_left_01.but");
  rightArrow = Rnd::Button::Find("mcl_right_01.but");
  slotText = MetUi::FindText("mcl_card_slot_number.txt");
  freeText = MetUi::FindText("mcl_available.txt");
  MetUi::SetText(MetUi::FindText("mcl_memcard_pan_title.txt"), MetGetText(kPanelTitle));
  MetUi::SetText(MetUi::FindText("mcl_label_01.txt"), MetGetText(kLabel1));
  MetUi::SetText(MetUi::FindText("mcl_label_02.txt"), MetGetText(kLabel2));
}

// Offers the first card and its partner. A first card in kFirstPort labelled "1" pairs with
// kSecondPort, and one with another label pairs with kMultitapB. So from the ports kFirstPort
// ("1"), kMultitapB and kSecondPort the list becomes kFirstPort and kSecondPort. A lone partner
// card is offered by itself.
void MetMemCardLoadScreen::RebuildSlots() {
  slots.clear();
  const std::vector<MemcardState>& states = CardStates();
  // A check that found no card at all leaves a stand-in for slot 1 that no card described; it is not offered.
  if (!states.empty() && states.front().cardType != kNoCardType) {
    const MemcardState& first = states.front();
    if (first.portCode == MetCardSlot::kFirstPort) {
      slots.push_back(first);
      const int partner = first.slotLabel == "1" ? MetCardSlot::kSecondPort : MetCardSlot::kMultitapB;
      for (size_t n = 1; n < states.size(); ++n) {
        if (states[n].portCode == partner) {
          slots.push_back(states[n]);
          break;
        }
      }
    } else if (OnlyPartner(first)) {
      slots.push_back(first);
    }
  }
  // RefreshInfo() and OnExitDone() index the slots with this value, so it must be brought back
  // into range whenever the list shrinks.
  if (selected >= static_cast<int>(slots.size())) selected = 0;
}

void MetMemCardLoadScreen::RefreshInfo() {
  Rnd::Text* instructions = MetUi::FindText("mcl_instructions.txt");
  if (!slots.empty()) {
    const MemcardState& slot = slots[static_cast<size_t>(selected)];
    MetUi::Show(infoView, true);
    MetUi::SetText(slotText, slot.slotLabel);
    MetUi::SetText(freeText, MetUi::FormatText(kAvailable, slot.freeSpace));
    MetUi::SetText(instructions, MetGetText(kInstructions));
    MetHelpScreen::SetLegend(MetGetText(kLegend));
  } else {
    MetUi::Show(infoView, false);
    MetUi::SetText(instructions, MetGetText(kNoSlots));
    MetHelpScreen::SetLegend(MetGetText(kBackLegend));
  }
  // With fewer than two slots there is nothing to step to. HandleEvent(), OnLeft() and OnRight()
  // use the same limit.
  const bool arrows = slots.size() >= 2;
  for (Rnd::Button* arrow : {leftArrow, rightArrow}) {
    if (!arrow) continue;
    arrow->SetShowing(arrows);
    if (arrows) arrow->SetState(1);
  }
}

// The view is tested because a check may be asked for before it has been loaded.
void MetMemCardLoadScreen::CheckHidden() {
  if (view) SetVisible(false);
  StartCardCheck();
}

// Shows the panel, or starts a card check first when the shared state names the options screen as
// the next one.
void MetMemCardLoadScreen::Enter() {
  SetVisible(false);
  MetSharedState* shared = MetSharedState::Get();
  if (shared && shared->nextScreen == MetName::kOptions) {
    // Cleared before the check: OnCardCheckDone() shows this screen again, and Enter() would
    // otherwise start another check instead of showing the panel.
    shared->nextScreen = "";
    CheckHidden();
    return;
  }
  MetScreenTitleScreen::SetTitle(MetGetText(kTitle));
  RebuildSlots();
  ShowScreen(MetName::kRightGizmo);
  ShowScreen(MetName::kHelp);
  MetScreen::Enter();
  // Showing the view shows every text of the panel: the arrows and the information follow the slots again.
  RefreshInfo();
}

void MetMemCardLoadScreen::OnEnterDone() {
  MetHelpScreen::ShowInfo(MetUi::At(helpTexts, 0), renderer->GetClock());
  MetHelpScreen::SetLegend(MetGetText(kLegend));
}

void MetMemCardLoadScreen::HandleEvent(const MetMenuEvent& event) {
  const float now = renderer->GetClock();
  switch (event.type) {
    case Type::Left:
    case Type::Right:
      if (slots.size() < 2) break;
      // Focus is given up while the arrow blinks, so the slot cannot change again meanwhile.
      // OnBlinkDone() makes the step and takes the focus back.
      FocusScreen("");
      StartBlink(event.type == Type::Left ? leftArrow : rightArrow, kConfirmBlinks, now, kConfirmBlinkPeriod);
      break;
    case Type::Select:
      if (slots.empty()) break;
      FocusScreen("");
      MetHelpScreen::ShowInfo("", now);
      LeaveTowards(kAccept, {MetName::kTitle, MetName::kRightGizmo, MetName::kHelp});
      break;
    case Type::Back:
      MetHelpScreen::ShowInfo("", now);
      LeaveTowards(kBack, {MetName::kTitle, MetName::kRightGizmo});
      break;
    case Type::Circle:
      // The exit is set up by hand here. OnExitDone() sees kRefresh and starts the check, and the
      // choice goes back to the first slot because the cards may differ afterwards.
      exitDirection = kRefresh;
      selected = 0;
      HideScreen(MetName::kTitle);
      HideScreen(MetName::kRightGizmo);
      HideScreen(MetName::kHelp);
      Leave();
      break;
    default:
      break;
  }
}

// Without slots the base class is not told of the press, just as HandleEvent() ignores it.
void MetMemCardLoadScreen::OnSelect(int pad) {
  if (!slots.empty()) MetScreen::OnSelect(pad);
}

void MetMemCardLoadScreen::OnLeft(int pad) {
  if (slots.size() >= 2) MetScreen::OnLeft(pad);
}

void MetMemCardLoadScreen::OnRight(int pad) {
  if (slots.size() >= 2) MetScreen::OnRight(pad);
}

// The step itself, wrapping at both ends: with two slots, left from 0 goes to 1 and right from 1
// goes to 0. The panel is refreshed and focus restored even if there was nothing to step through.
void MetMemCardLoadScreen::OnBlinkDone(Rnd::Button* button) {
  const int count = static_cast<int>(slots.size());
  if (count > 0) {
    if (button == leftArrow) selected = selected <= 0 ? count - 1 : selected - 1;
    if (button == rightArrow) selected = selected + 1 >= count ? 0 : selected + 1;
  }
  RefreshInfo();
  FocusScreen(kName);
}

void MetMemCardLoadScreen::OnExitDone() {
  switch (exitDirection) {
    case kBack:
      ShowScreen(MetName::kRightGizmo);
      ShowScreen(MetName::kOptions);
      FocusScreen(MetName::kOptions);
      break;
    case kRefresh:
      CheckHidden();
      break;
    default:
      // The card must be handed over before the type screen is shown below. If that screen is not
      // found, or is of another type, the cast gives null and the card is not passed on.
      if (auto* type = dynamic_cast<MetMemCardTypeScreen*>(FindScreen(MetMemCardTypeScreen::kName));
          type && selected < static_cast<int>(slots.size())) {
        type->SetCard(slots[static_cast<size_t>(selected)]);
      }
      for (const char* screen : {MetName::kLeftGizmo, MetName::kHelp, MetMemCardTypeScreen::kName}) ShowScreen(screen);
      FocusScreen(MetMemCardTypeScreen::kName);
      break;
  }
}

// The screen is put into the renderer for the length of the check, and OnCardCheckDone() takes it
// out again.
void MetMemCardLoadScreen::StartCardCheck() {
  renderer->AddScreen(this);
  MetMemDetectScreen::StartCardCheck();
}

// Chooses between two messages: no card at all, or a card in the partner slot only. The second
// names the slot paired with the card's own first, then the card's own, so the text must expect
// the labels in that order.
void MetMemCardLoadScreen::OnCardMissing() {
  const std::vector<MemcardState>& states = CardStates();
  ZuStr body = MetGetText(kNoCards);
  if (!states.empty() && OnlyPartner(states.front())) {
    const MemcardState& card = states.front();
    body = MetUi::FormatText(kPartnerOnly, MetCardSlot::Parse(card).slotLabel.c_str(), card.slotLabel.c_str());
  }
  MetMsgScreen::AskOrUpdate("mem_check12", MetGetText(MetText::kWarning), body, {MetText::kOk}, this);
}

// The slots are rebuilt from the new findings first. The screen is then removed before
// ShowScreen(), so that it comes in as a fresh showing.
void MetMemCardLoadScreen::OnCardCheckDone() {
  RebuildSlots();
  renderer->RemoveScreen(this);
  ShowScreen(kName);
  FocusScreen(kName);
}
