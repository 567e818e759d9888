/*
 * Runs the welcome page of the online menus: it waits for the lobby's news, shows it with three
 * buttons, and leads on to the chosen screen or out of the lobby. A choice passes through
 * HandleEvent, a blink if it leads forward, LeaveTowards and then OnExitDone, which reads
 * exitDirection to tell the two ways apart. Waits and questions are message boxes with this screen
 * as listener; their key comes back in OnDialogDone, which carries on from there. Boxes without
 * buttons are taken down by OnMsg when the lobby answers.
 */
#include "vorn/menu/online/MetNetWelcomeScreen.h"

#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetMenuServices.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/online/MetNetTexts.h"
#include "vorn/menu/screens/MetScreenNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/net/lobby/LobbyMsgs.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/script/AlbumCache.h"

MET_REGISTER_SCREEN(MetNetWelcomeScreen);

namespace {

// Enter compares the shared nextScreen with this name to decide whether the news has to be
// fetched.
constexpr const char* kServerScreen = "MetNetServerScreen";
constexpr const char* kConnectScreen = "MetNetLobrinScreen";
constexpr const char* kGetNews = "net_get_news";
constexpr const char* kDisconnect = "lobby_disconnect";
constexpr const char* kDisconnecting = "lobby_disconnecting";

constexpr int kTitle = 1066;
constexpr int kLegend = 1115;
constexpr int kGettingNews = 910;
constexpr int kNewsHead = 911;
constexpr int kDemoNote = 912;
constexpr int kAskDisconnect = 1043;
constexpr int kDisconnectingText = 1044;

struct ButtonRow {
  const char* name;
  int label;
  int help;
  const char* next;
};

// The row order is the button index and must follow the Button enum: ShowWelcome finds the tips
// buttons by kGameTips and kRemixTips, and OnExitDone reads `next` by the selected index. Index 1,
// for instance, is nw_gtips.but and leads to MetNetGameTips1Screen.
constexpr ButtonRow kButtons[] = {
    {"nw_goto.but", 913, 1082, "MetNetMainScreen"},
    {"nw_gtips.but", 914, 1083, "MetNetGameTips1Screen"},
    {"nw_rtips.but", 915, 1084, "MetNetRemixTips1Screen"},
};

}  // namespace

MetNetWelcomeScreen::MetNetWelcomeScreen(MetRenderer* renderer, int loadZone)
    : MetButtonMenuScreen(renderer, loadZone, "nw", "metagame/_Net", "net_welcome") {}

MetScreen* MetNetWelcomeScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetWelcomeScreen(renderer, loadZone);
}

void MetNetWelcomeScreen::LoadView() {
  MetScreen::LoadView();
  MetUi::SetText(MetUi::FindText("nw_news_pan.txt"), MetGetText(kNewsHead));
  MetUi::SetText(MetUi::FindText("nw_demo_msg.txt"), MetGetText(kDemoNote));
  newsText = MetUi::FindText("nw_news.txt");
  MetUi::SetText(newsText, "");
  // Buttons and help lines are filled in step, so one index serves both. Clearing them first keeps
  // a second load from doubling the rows.
  buttons->Clear();
  helpTexts.clear();
  for (const ButtonRow& row : kButtons) {
    buttons->AddButton(row.name, MetGetText(row.label));
    helpTexts.push_back(MetGetText(row.help));
  }
}

void MetNetWelcomeScreen::OnMsg(Message& message) {
  if (auto* announcement = message.As<LobbyAnnouncementListResultMsg>()) {
    // A later announcement replaces an earlier one. The label itself is written by ShowWelcome,
    // after the wait.
    news = announcement->text;
    HideScreen(MetName::kMsg);
  } else if (message.As<LobbyAnnouncementListEndMsg>() || message.As<MetNetLobbyDisconnectMsg>()) {
    // A list without announcements ends the wait too, or the notice would stay up for ever.
    HideScreen(MetName::kMsg);
  }
}

// Coming from the server screen, the news is fetched first and MetScreen::Enter is put off until
// ShowWelcome runs from OnDialogDone. Otherwise the page opens at once with the news it already
// holds.
void MetNetWelcomeScreen::Enter() {
  MetSharedState* shared = MetSharedState::Get();
  if (shared && shared->nextScreen == kServerScreen) {
    // Cleared so that a later Enter does not ask for the news again.
    shared->nextScreen = "";
    MetMsgScreen::Open(kGetNews, MetGetText(MetNetText::kVornNet), MetGetText(kGettingNews), 0, {}, this);
    if (MetServices().requestAnnouncements) MetServices().requestAnnouncements();
    return;
  }
  ShowWelcome();
}

void MetNetWelcomeScreen::ShowWelcome() {
  MetScreenTitleScreen::SetTitle(MetGetText(kTitle));
  MetHelpScreen::SetLegend(MetGetText(kLegend));
  if (!helpTexts.empty()) MetHelpScreen::ShowInfo(helpTexts.front(), renderer->GetClock());
  MetUi::SetText(newsText, news);
  buttons->Select(-1);
  buttons->Select(kChatroom);
  const GlobalSettings* settings = GlobalSettings::Get();
  // Without settings this is false, so both tips buttons are disabled just as they are when the
  // album numbers differ.
  const bool sameAlbum = settings && AlbumCache::AlbumNum() == settings->albumNumber;
  for (int tips : {kGameTips, kRemixTips}) {
    if (Rnd::Button* button = buttons->GetButton(tips))
      button->SetState(sameAlbum ? Rnd::Button::kPlain : Rnd::Button::kDisabled);
  }
  MetScreen::Enter();
}

void MetNetWelcomeScreen::HandleEvent(const MetMenuEvent& event) {
  switch (event.type) {
    case MetMenuEventType::Select:
      // Unlike the other menus, the help line stays up while the choice blinks.
      FocusScreen("");
      StartBlink(buttons->GetCurrent(), kConfirmBlinks, renderer->GetClock(), kConfirmBlinkPeriod);
      break;
    case MetMenuEventType::Back:
      FocusScreen("");
      LeaveTowards(kExitBack, {MetName::kTitle, MetName::kHelp});
      break;
    default:
      MetMenuListEvent(*this, *buttons, helpTexts, event);
      break;
  }
}

void MetNetWelcomeScreen::OnBlinkDone(Rnd::Button*) { LeaveTowards(kExitForward, {MetName::kTitle}); }

void MetNetWelcomeScreen::OnExitDone() {
  // While the renderer reports a net event, neither the question nor the next screen is opened.
  if (renderer->HasNetEvent()) return;
  if (exitDirection == kExitBack) {
    MetMsgScreen::Open(kDisconnect, MetGetText(MetNetText::kVornNet), MetGetText(kAskDisconnect), 2,
                       {MetGetText(MetText::kNo), MetGetText(MetText::kYes)}, this);
    return;
  }
  const int selected = buttons->GetSelected();
  if (selected < 0 || selected >= static_cast<int>(std::size(kButtons))) return;
  MetUi::ShowAndFocus(*this, {kButtons[selected].next});
}

void MetNetWelcomeScreen::OnDialogDone(const ZuStr& key, int answer) {
  if (renderer->HasNetEvent()) return;
  if (key == kGetNews) {
    ShowScreen(MetName::kHelp);
    ShowWelcome();
  } else if (key == kDisconnect) {
    // Answers follow the order of the button texts: 0 is No, 1 is Yes.
    if (answer == 0) {
      ShowScreen(MetName::kHelp);
      ShowScreen(kName);
      FocusScreen(kName);
      return;
    }
    if (GameManager* manager = TheApp().GetGameManager()) manager->LeaveNetwork();
    // MetNetLobbyDisconnectMsg makes OnMsg hide this box, and the kDisconnecting branch below then
    // opens the connect screen.
    MetMsgScreen::Open(kDisconnecting, MetGetText(MetNetText::kVornNet), MetGetText(kDisconnectingText), 0, {}, this);
  } else if (key == kDisconnecting) {
    MetUi::ShowAndFocus(*this, {kConnectScreen});
  }
}
