/*
 * Lays out a chat log in a few rows of text and sends what the player types. The Enter of each
 * concrete panel picks the chat server and then lets the base prepare the rows; Update watches the
 * log's version and rewrites the rows through AddLine, which the launch panel overrides to add
 * colours. Typed lines, on-screen keyboard text and macros go through SendEntry to the server and
 * show up once the log's version changes. currentLine is the shared write position, and entryState
 * tells whether the on-screen keyboard has to be closed.
 */
#include "vorn/menu/online/rooms/MetNetChatScreens.h"

#include <deque>

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/game/players/Player.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetKeyboardScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/online/rooms/MetNetLaunchPanels.h"
#include "vorn/menu/online/rooms/MetNetRoomNames.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/net/NetManager.h"
#include "vorn/net/lobby/ChatServer.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/Object.h"
#include "vorn/render/objects/text/Text.h"

MET_REGISTER_SCREEN(MetNetChatMainScreen);
MET_REGISTER_SCREEN(MetNetChatLaunchScreen);

namespace {

constexpr float kCursorBlink = 240.0f;
constexpr int kTypeYourMessage = 934;
// Used both as the number of display rows and as the limit given to the chat server's log.
constexpr int kLines = 6;
constexpr int kKeyEnter = 10;
constexpr const char* kLineCue = "SND_MET_VM_COLOR_MOVE";

const Vector4 kUnknownWriter{0.2f, 0.2f, 0.2f, 1.0f};
const Vector4 kMessageColour{0.6f, 0.0f, 0.6f, 1.0f};

// An empty name gives no prefix at all, so the blank filler line of Update shows no stray colon.
ZuStr NamePrefix(const ZuStr& name) { return name.Empty() ? ZuStr() : FormatZuStr("%s: ", name.c_str()); }

float PrefixWidth(const Rnd::Text* text, const ZuStr& prefix) {
  return text ? text->TextWidth(prefix.View(), prefix.Length()) : 0.0f;
}

}  // namespace

MetNetChatScreen::MetNetChatScreen(MetRenderer* renderer, int loadZone, const ZuStr& prefix, const ZuStr& folder,
                                   const ZuStr& panel, int lineCount, int lineSpacing)
    : MetScreen(renderer, loadZone, prefix, folder, panel),
      lineCount(lineCount),
      lineSpacing(lineSpacing),
      entry(prefix) {}

// Defined here because destroying `clones` needs the complete Rnd::Object, which the header only
// declares.
MetNetChatScreen::~MetNetChatScreen() = default;

// A null screen is passed over as well, since dynamic_cast of a null pointer yields null.
void MetNetChatScreen::SetOwnerOf(MetScreen* screen, MetScreen* owner) {
  if (auto* chat = dynamic_cast<MetNetChatScreen*>(screen)) chat->SetOwner(owner);
}

void MetNetChatScreen::ClearLogOf(MetScreen* screen) {
  if (auto* chat = dynamic_cast<MetNetChatScreen*>(screen)) chat->ClearLog();
}

Rnd::Text* MetNetChatScreen::NameText(int line) const {
  return HasLine(line) ? displayLines[static_cast<size_t>(line)].first : nullptr;
}

Rnd::Text* MetNetChatScreen::MessageText(int line) const {
  return HasLine(line) ? displayLines[static_cast<size_t>(line)].second : nullptr;
}

// The panel supplies the first row; the others are copies of it, each lineSpacing further down in
// z. With a spacing of 20, row 3 sits 60 below the first. The first row's wrap width and position
// are the measure for the whole layout, so its absence is fatal.
void MetNetChatScreen::LoadView() {
  MetScreen::LoadView();
  entry.LoadObjects();
  displayLines.clear();
  linePositions.clear();
  Rnd::Text* name = MetUi::FindText(FormatZuStr("%s_username01.txt", prefix.c_str()));
  Rnd::Text* message = MetUi::FindText(FormatZuStr("%s_message01.txt", prefix.c_str()));
  if (!name || !message) Fatal("the chat panel %s lacks its first line\n", panel.c_str());
  const Vector3 home = name->LocalXfm().pos;
  linePositions.push_back(home);
  displayLines.emplace_back(name, message);
  for (int i = 1; i < lineCount; ++i) {
    const ZuStr clonePrefix = MakeString("t_%02d_", i);
    auto clone = [&](Rnd::Text* source) {
      auto* copy =
          dynamic_cast<Rnd::Text*>(Rnd::Manager::CloneTree(source, clonePrefix, Rnd::kCopyChildren, true, true));
      // The objects made by this CloneTree call are taken into ownership before the next call
      // makes more, and they live as long as the screen.
      for (Rnd::Object* object : Rnd::Manager::NewObjects()) clones.emplace_back(object);
      if (!copy) Fatal("a line of the chat panel %s cannot be copied\n", panel.c_str());
      return copy;
    };
    Vector3 position = home;
    position.z -= static_cast<float>(lineSpacing * i);
    Rnd::Text* nameCopy = clone(name);
    nameCopy->SetLocalPos(position);
    linePositions.push_back(position);
    Rnd::Text* messageCopy = clone(message);
    Vector3 messagePosition = message->LocalXfm().pos;
    messagePosition.z -= static_cast<float>(lineSpacing * i);
    messageCopy->SetLocalPos(messagePosition);
    displayLines.emplace_back(nameCopy, messageCopy);
  }
}

// The message starts where the name prefix ends, and its wrap width is the first row's width less
// that prefix, so name and message together fill one row. currentLine then moves on by the wrapped
// line count: a message of two lines written at row 3 leaves it at 5. Beyond the last row nothing
// is written.
void MetNetChatScreen::AddLine(const ZuStr& name, const ZuStr& text, int) {
  if (!HasLine(currentLine)) return;
  auto [nameText, messageText] = displayLines[static_cast<size_t>(currentLine)];
  const ZuStr prefix = NamePrefix(name);
  nameText->SetText(prefix);
  messageText->SetLocalPos(linePositions[static_cast<size_t>(currentLine)] + nameText->CharPos(prefix.Length()));
  Rnd::Text* first = displayLines.front().first;
  messageText->SetWrapWidth(first->WrapWidth() - PrefixWidth(first, prefix));
  messageText->SetText(text);
  if (currentLine >= lineCount) return;
  const int lines = messageText->NumLines();
  if (lines >= 2 && HasLine(currentLine + 1)) {
    // The second line of the wrapped message is drawn over the next row, whose old texts would
    // otherwise show through it.
    displayLines[static_cast<size_t>(currentLine) + 1].first->SetText("");
    displayLines[static_cast<size_t>(currentLine) + 1].second->SetText("");
  }
  currentLine += lines;
}

void MetNetChatScreen::ClearLog() {
  // Forgetting the shown version makes the next Update lay the log out again, provided the
  // server's version is not 0.
  shownChangeCount = 0;
  currentLine = 0;
  for (auto [name, message] : displayLines) {
    name->SetText("");
    message->SetText("");
    name->SetShowing(true);
    message->SetShowing(true);
  }
}

void MetNetChatScreen::Enter() {
  MetScreen::Enter();
  nextBlinkTime = 1.0f;
  const MetPersonaData* player = MetGetFirstPlayer();
  const ZuStr prefix = FormatZuStr("%s: ", player ? player->GetUsername().c_str() : "");
  float width = 0.0f;
  // The first row is borrowed to measure the local player's prefix, so this has to come before
  // ClearLog, which wipes it again.
  if (!displayLines.empty()) {
    Rnd::Text* first = displayLines.front().first;
    first->SetText(prefix);
    width = first->WrapWidth() - PrefixWidth(first, prefix);
  }
  ClearLog();
  // A typed line wraps as it will in the log under the local name.
  entry.SetText("", 1, 2, static_cast<int>(width), -1);
}

void MetNetChatScreen::OnFocus() {
  entryState = kTyping;
  nextBlinkTime = 1.0f;
}

// The keyboard is a screen of its own and would stay up if the panel left without hiding it.
void MetNetChatScreen::Leave() {
  if (entryState == kKeyboardOpen) HideScreen(MetKeyboardScreen::kName);
  MetScreen::Leave();
}

// The rows are hidden as well as emptied; ClearLog, called from Enter, shows them again.
void MetNetChatScreen::OnExitDone() {
  for (auto [name, message] : displayLines) {
    name->SetText("");
    message->SetText("");
    name->SetShowing(false);
    message->SetShowing(false);
  }
  entryState = kNotFocused;
}

void MetNetChatScreen::Update(float now) {
  // A time of 0 turns blinking off. The period is added both here and when the time is stored:
  // after a blink at 1000 the stored value is 1240, and the next blink comes once `now` is past
  // 1480.
  if (nextBlinkTime != 0.0f && nextBlinkTime + kCursorBlink < now) {
    entry.BlinkCursor();
    nextBlinkTime = now + kCursorBlink;
  }
  if (!chatServer || displayLines.empty()) return;
  const int changeCount = chatServer->GetLogVersion();
  if (changeCount == shownChangeCount) return;
  const std::deque<ChatLine> log = chatServer->GetLog().Lines();

  // Fit from the newest entry back, measuring each on the first display line.
  int used = 0;
  std::deque<ChatLine> fitting;
  for (auto line = log.rbegin(); line != log.rend(); ++line) {
    // Measuring writes the entry to row 0 for real, since the wrap depends on the name's width.
    // The text left there is overwritten by the second pass or by the blank line after it.
    currentLine = 0;
    AddLine(line->name, line->text, line->client);
    const int lines = displayLines.front().second->NumLines();
    // With six rows and entries of 1, 2, 2 and 2 lines from the newest back, the first three use 5
    // rows and the fourth would need 7, so it and everything older are left out.
    if (lineCount < used + lines) break;
    used += lines;
    fitting.push_front(*line);
  }
  currentLine = 0;
  // The second pass writes from the oldest fitting entry down, which puts the newest at the
  // bottom.
  for (const ChatLine& line : fitting) AddLine(line.name, line.text, line.client);
  // Blanks the row after the last entry; in the example above that is row 5.
  if (used < lineCount) AddLine("", "", -1);
  // The cue also sounds for the first layout after ClearLog, not just for a new entry.
  if (!log.empty()) PlaySound(kLineCue);
  shownChangeCount = changeCount;
}

// Does not touch the entry line: the callers that send typed text empty it themselves. Without a
// chat server the text is dropped.
void MetNetChatScreen::SendEntry(const ZuStr& text) {
  if (!text.Empty() && chatServer) chatServer->Send(text);
}

void MetNetChatScreen::HandleEvent(const MetMenuEvent& event) {
  if (event.type == MetMenuEventType::Circle) {
    const MetSharedState* shared = MetSharedState::Get();
    // The shared nextScreen names the screen the keyboard returns to, which is why
    // MetNetChatMainScreen::Forward sets it before passing the event on.
    MetKBRequest request(shared ? shared->nextScreen : ZuStr(), MetGetText(kTypeYourMessage), "", -1, this);
    request.prompt = MetGetText(MetText::kKeyboardBlank);
    entryState = kKeyboardOpen;
    MetKeyboardScreen::Open(request);
  } else if (event.type == MetMenuEventType::Key) {
    if (!entry.ApplyKey(event) || event.data != kKeyEnter) return;
    // Enter on an empty line sends nothing but still leaves lastEntered empty.
    lastEntered = entry.GetText();
    if (lastEntered.Empty()) return;
    SendEntry(lastEntered);
    entry.UpdateCursor("");
  }
}

// When the renderer reports a net event the text is dropped and the state stays kKeyboardOpen.
void MetNetChatScreen::OnKeyboardDone(const ZuStr& text) {
  if (renderer->HasNetEvent()) return;
  SendEntry(text);
  entryState = kTyping;
}

void MetNetChatScreen::ForwardMsgClosingKeyboard(Message& message) {
  if (entryState == kKeyboardOpen) HideScreen(MetKeyboardScreen::kName);
  ForwardMsg(message);
}

void MetNetChatScreen::ForwardMsg(Message& message) {
  if (ownerScreen) ownerScreen->Receive(message);
}

void MetNetChatScreen::OnMsg(Message& message) {
  // The launch start closes the keyboard before the owner hears of it; other messages leave the
  // keyboard open.
  if (message.As<MetStartNetLaunchMsg>()) {
    ForwardMsgClosingKeyboard(message);
  } else {
    ForwardMsg(message);
  }
}

// The lobby's chat

MetNetChatMainScreen::MetNetChatMainScreen(MetRenderer* renderer, int loadZone)
    : MetNetChatScreen(renderer, loadZone, "nmc", "metagame/_Net", "net_main_chat", kLines, 20) {}

MetScreen* MetNetChatMainScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetChatMainScreen(renderer, loadZone);
}

void MetNetChatMainScreen::Forward(const MetMenuEvent& event, const char* returnScreen) {
  if (MetSharedState* shared = MetSharedState::Get()) shared->nextScreen = returnScreen;
  if (MetScreen* chat = FindScreen(kName)) chat->HandleInput(event);
}

// The server and the owner are looked up anew on every entry. They are set before the base Enter,
// and a missing net manager leaves chatServer null, which stops the layout in Update and the
// sending.
void MetNetChatMainScreen::Enter() {
  NetManager* net = TheApp().GetNetManager();
  chatServer = net ? net->GetLobbyChat() : nullptr;
  if (chatServer) chatServer->SetMaxLines(kLines);
  ownerScreen = FindScreen(MetNetName::kLobby);
  MetNetChatScreen::Enter();
}

// The launch room's chat

namespace {

/// The settings' macros, which are those of the memory card once the settings have been read from it.
const std::vector<ZuStr>& ChatMacros() {
  const GlobalSettings* settings = GlobalSettings::Get();
  if (settings && !settings->chatMacros.empty()) return settings->chatMacros;
  return MetKeyboardScreen::GetMacroTable();
}

}  // namespace

MetNetChatLaunchScreen::MetNetChatLaunchScreen(MetRenderer* renderer, int loadZone)
    : MetNetChatScreen(renderer, loadZone, "ncc", "metagame/_Net", "net_chat_chatpan", kLines, 16) {}

MetScreen* MetNetChatLaunchScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetNetChatLaunchScreen(renderer, loadZone);
}

void MetNetChatLaunchScreen::LoadView() {
  MetNetChatScreen::LoadView();
  macroLabel = MetUi::FindText("ncc_F12.txt");
  // Counted at load; the range of macro keys and the wrap of the stick both rest on this number.
  macroCount = static_cast<int>(ChatMacros().size());
}

// Sets no owner, unlike the lobby panel: until SetOwner is called, ForwardMsg has nobody to pass
// messages to.
void MetNetChatLaunchScreen::Enter() {
  NetManager* net = TheApp().GetNetManager();
  chatServer = net ? net->GetGameChat() : nullptr;
  if (chatServer) chatServer->SetMaxLines(kLines);
  ShowMacroLabel();
  MetNetChatScreen::Enter();
}

void MetNetChatLaunchScreen::ShowMacroLabel() { MetUi::SetText(macroLabel, MakeString("F%d", macroIndex + 1)); }

// Puts the macro into the entry line without sending it, so that it can still be edited.
void MetNetChatLaunchScreen::PickMacro() { entry.UpdateCursor(MetUi::At(ChatMacros(), macroIndex)); }

void MetNetChatLaunchScreen::HandleEvent(const MetMenuEvent& event) {
  switch (event.type) {
    case MetMenuEventType::Back:
      entry.UpdateCursor("");
      return;
    case MetMenuEventType::Key:
      // With 12 macros the keys 401 to 412 are taken here; 412 gives index 11 and the label F12.
      // Other keys go on to the base as typing.
      if (event.data >= kFirstMacroKey && event.data < kFirstMacroKey + macroCount) {
        macroIndex = event.data - kFirstMacroKey;
        ShowMacroLabel();
        PickMacro();
        return;
      }
      break;
    case MetMenuEventType::Stick2Left:
    case MetMenuEventType::Stick2Right:
      // Also guards the modulo below against division by zero.
      if (macroCount <= 0) return;
      macroIndex += event.type == MetMenuEventType::Stick2Left ? -1 : 1;
      // C++ keeps the sign of the dividend, hence the added count: left from 0 with 12 macros
      // gives -1, then 11.
      macroIndex = (macroIndex % macroCount + macroCount) % macroCount;
      ShowMacroLabel();
      PickMacro();
      return;
    // Sends the line as the Enter key does, but does not record it in lastEntered.
    case MetMenuEventType::R3: {
      const ZuStr text = entry.GetText();
      if (text.Empty()) return;
      SendEntry(text);
      entry.UpdateCursor("");
      return;
    }
    default:
      break;
  }
  MetNetChatScreen::HandleEvent(event);
}

void MetNetChatLaunchScreen::AddLine(const ZuStr& name, const ZuStr& text, int sender) {
  Vector4 colour = kUnknownWriter;
  if (NetManager* net = TheApp().GetNetManager(); net && net->HasNetGame()) {
    for (const auto& player : net->GetGamePlayers()) {
      // Console and user name must both match; a writer who fits no player of the game keeps the
      // grey of kUnknownWriter.
      if (!player || player->console != sender || player->appearance.GetUsername() != name) continue;
      colour = MetNetLaunch::PlayerColour(player->id);
      break;
    }
  }
  // The colours go on before the base call, because that call moves currentLine past the row being
  // written.
  if (Rnd::Text* nameText = NameText(currentLine)) nameText->SetColor(colour);
  if (Rnd::Text* messageText = MessageText(currentLine)) messageText->SetColor(kMessageColour);
  MetNetChatScreen::AddLine(name, text, sender);
}
