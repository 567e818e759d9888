/*
 * Runs the menus' single dialogue box from opening to answer. The static openers overwrite the
 * stored request through Store and then show the box; Enter lays it out, and OnEnterDone marks it
 * as shown. HandleEvent records the answer before it starts the exit, because OnExitDone is what
 * passes it to the listener or gives the focus back. The button count steers most of this: with
 * zero buttons the box has no choice to make and normally closes after a delay that Update
 * watches.
 */
#include "vorn/menu/framework/MetMsgScreen.h"

#include <utility>

#include "vorn/core/Console.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/text/Text.h"

MET_REGISTER_SCREEN(MetMsgScreen);

namespace {

/// The screen that shows and focuses the box; it is always there.
constexpr const char* kShower = "MetKeloScreen";

// One box size: the least number of message lines that it serves, its view, and the view added for
// a notice.
struct Size {
  int fromLines;
  const char* view;
  const char* cancelView;
};
// The order matters, since the first row that fits wins: 6 lines take the large box, 5 the medium,
// 2 the small. The last row starts at 0, so the search in Layout finds a row for whatever line
// count it gets and can use the result unchecked.
constexpr Size kSizes[] = {
    {6, "dlg_large.view", "dlg_cancel_lg.view"},
    {3, "dlg_medium.view", "dlg_cancel_med.view"},
    {0, "dlg_small.view", "dlg_cancel_sm.view"},
};

}  // namespace

MetMsgScreen::MetMsgScreen(MetRenderer* renderer, int loadZone)
    : MetScreenMultiSoundBank(renderer, loadZone, "dlg", "metagame/Shared", "dialogue") {}

MetMsgScreen::~MetMsgScreen() = default;

MetScreen* MetMsgScreen::Create(MetRenderer* renderer, int loadZone) { return new MetMsgScreen(renderer, loadZone); }

MetMsgScreen* MetMsgScreen::Get() { return dynamic_cast<MetMsgScreen*>(FindScreen(kName)); }

void MetMsgScreen::Open(const ZuStr& key, const ZuStr& heading, const ZuStr& message, int buttonCount,
                        const std::vector<ZuStr>& labels, MetScreen* listener) {
  MetMsgScreen* box = Get();
  if (!box) return;
  box->Store(key, heading, message, buttonCount, labels, listener);
  box->ShowAndFocus();
}

void MetMsgScreen::OpenNotice(const ZuStr& key, const ZuStr& heading, const ZuStr& message, MetScreen* listener) {
  MetMsgScreen* box = Get();
  if (!box) return;
  box->Store(key, heading, message, 0, {}, listener);
  // Set after Store, which clears the flag.
  box->notice = 1;
  box->ShowAndFocus();
}

void MetMsgScreen::OpenOrUpdate(const ZuStr& key, const ZuStr& heading, const ZuStr& message, int buttonCount,
                                const std::vector<ZuStr>& labels, MetScreen* listener) {
  MetMsgScreen* box = Get();
  if (!box) return;
  box->Store(key, heading, message, buttonCount, labels, listener);
  // The flag is set only once the entry has finished, so a box still on its way in takes the other
  // branch and is shown anew.
  if (box->shown) {
    box->Layout();
    if (MetScreen* shower = FindScreen(kShower)) shower->FocusScreen(kName);
  } else {
    box->ShowAndFocus();
  }
}

void MetMsgScreen::Ask(const ZuStr& key, const ZuStr& heading, const ZuStr& message, std::initializer_list<int> labels,
                       MetScreen* listener) {
  // The number of labels is the number of buttons, so two text numbers make a two-button box.
  Open(key, heading, message, static_cast<int>(labels.size()), MetGetTexts(labels), listener);
}

void MetMsgScreen::AskOrUpdate(const ZuStr& key, const ZuStr& heading, const ZuStr& message,
                               std::initializer_list<int> labels, MetScreen* listener) {
  OpenOrUpdate(key, heading, message, static_cast<int>(labels.size()), MetGetTexts(labels), listener);
}

void MetMsgScreen::Alert(const ZuStr& key, const ZuStr& heading, const ZuStr& message, MetScreen* focusAfter) {
  MetMsgScreen* box = Get();
  if (!box) return;
  box->Store(key, heading, message, 1, MetGetTexts({MetText::kOk}), nullptr);
  // Store has just cleared this. With a null listener, OnExitDone takes the branch that returns
  // the focus here.
  box->focusAfter = focusAfter;
  box->ShowAndFocus();
}

void MetMsgScreen::OpenProgress(const ZuStr& key, const ZuStr& heading, const ZuStr& message, MetScreen* listener) {
  Open(key, heading, message, 0, {}, listener);
}

MetMsgScreen* MetMsgScreen::SetOwnerPad(int pad) {
  MetMsgScreen* box = Get();
  // Has to follow the open: Store puts the owner back to `kAnyPad`, so a pad set beforehand would
  // be lost.
  if (box) box->ownerPad = pad;
  return box;
}

// Replaces the whole request and resets the per-dialogue options, which is why callers set a
// notice, an owner pad or a focus target afterwards.
void MetMsgScreen::Store(const ZuStr& newKey, const ZuStr& newHeading, const ZuStr& newMessage, int newCount,
                         const std::vector<ZuStr>& newLabels, MetScreen* newListener) {
  key = newKey;
  heading = newHeading;
  message = newMessage;
  buttonCount = newCount;
  listener = newListener;
  focusAfter = nullptr;
  ownerPad = kAnyPad;
  notice = 0;
  // A progress box hidden just before must not close the new dialogue by itself.
  closeAt = 0.0f;
  if (!newLabels.empty()) labels = newLabels;
}

void MetMsgScreen::ShowAndFocus() {
  MetScreen* shower = FindScreen(kShower);
  // If the usual shower is not found, the box shows and focuses itself.
  if (!shower) shower = this;
  shower->ShowScreen(kName);
  shower->FocusScreen(kName);
}

void MetMsgScreen::OnMsg(Message& message) { TellListener(message); }

// The renderer's screen-entered value is read first and put back last, so opening the box leaves
// it as it was whatever the base Enter does to it. Layout runs before the base call, so the entry
// starts with the new texts and size.
void MetMsgScreen::Enter() {
  const int entered = renderer->GetScreenEntered();
  shown = 0;
  Layout();
  MetScreen::Enter();
  renderer->SetScreenEntered(entered);
}

// A box with buttons, or a forced leave, exits at once. Otherwise only the closing time is set:
// left at clock 1000, the box starts its exit at the first update past 1480.
void MetMsgScreen::Leave() {
  if (buttonCount != 0 || forcedLeave) {
    closeAt = 0.0f;
    MetScreen::Leave();
  } else {
    closeAt = renderer->GetClock() + kProgressLinger;
  }
}

void MetMsgScreen::HandleEvent(const MetMenuEvent& event) {
  if (buttonCount == 0) {
    if (event.type == MetMenuEventType::Back && notice) {
      // Recorded before the exit starts, as OnExitDone reports it. The base Leave is then called
      // directly, because this class's own would only start the linger for a box without buttons.
      answer = 0;
      MetScreen::OnBack(event.pad);
      MetScreen::Leave();
    }
    return;
  }
  if (!Accepts(event.pad)) return;
  switch (event.type) {
    case MetMenuEventType::Left:
      if (activeList) activeList->Prev();
      break;
    case MetMenuEventType::Right:
      if (activeList) activeList->Next();
      break;
    case MetMenuEventType::Select:
      // Read before leaving, so that OnExitDone has the choice to report. Without an active list
      // the answer stays -1.
      answer = activeList ? activeList->GetSelected() : kNoAnswer;
      FocusScreen("");
      Leave();
      break;
    default:
      break;
  }
}

void MetMsgScreen::OnSelect(int pad) {
  if (buttonCount >= 1 && Accepts(pad)) MetScreenMultiSoundBank::OnSelect(pad);
}

// With fewer than two buttons there is nothing to move to, so the base handler is not called;
// OnRight does the same.
void MetMsgScreen::OnLeft(int pad) {
  if (buttonCount >= 2 && Accepts(pad)) MetScreenMultiSoundBank::OnLeft(pad);
}

void MetMsgScreen::OnRight(int pad) {
  if (buttonCount >= 2 && Accepts(pad)) MetScreenMultiSoundBank::OnRight(pad);
}

void MetMsgScreen::Update(float now) {
  // Zero means that no close is pending. The time is cleared before the exit, so the exit starts
  // once.
  if (closeAt != 0.0f && closeAt < now) {
    closeAt = 0.0f;
    MetScreen::Leave();
  }
}

void MetMsgScreen::OnEnterDone() {
  shown = 1;
  if (listener) listener->OnDialogShown(key);
}

void MetMsgScreen::OnExitDone() {
  shown = 0;
  // On this path neither the listener nor the screen in `focusAfter` is told, though `shown` is
  // already cleared.
  if (renderer->HasNetEvent() && renderer->GetScreenEntered()) return;
  if (listener) {
    // A listener takes precedence over `focusAfter`. That pointer is emptied before OnFocus runs,
    // so an Alert opened from there keeps the target it sets.
    listener->OnDialogDone(key, answer);
  } else if (MetScreen* back = std::exchange(focusAfter, nullptr)) {
    renderer->SetFocusScreen(back);
    renderer->SetInputEnabled(1);
    back->OnFocus();
  }
}

void MetMsgScreen::LoadView() {
  MetScreen::LoadView();
  // The lists start with blank labels; Layout writes the current ones at each opening.
  twoButtonList = std::make_unique<MetButtonList>();
  twoButtonList->AddButton("dlg2_01.but", "");
  twoButtonList->AddButton("dlg2_02.but", "");
  oneButtonList = std::make_unique<MetButtonList>();
  oneButtonList->AddButton("dlg1_01.but", "");
  headingText = Rnd::Text::Find("dlg_warning.txt");
  messageText = Rnd::Text::Find("dlg_message.txt");
  buttonsView = Rnd::View::Find("dlg_buts.view");
}

// Fits the views to the stored request, for a new entry as well as for an update in place. It
// rebuilds the groups from empty, so nothing of the previous dialogue's buttons or size stays
// attached.
void MetMsgScreen::Layout() {
  if (buttonsView) {
    buttonsView->ClearDraws();
    if (Rnd::View* buttons = Rnd::View::Find(MakeString("dlg_%dbut.view", buttonCount))) buttonsView->AddDraw(buttons);
  }
  if (headingText) headingText->SetText(heading);
  if (messageText) messageText->SetText(message);

  // Counted after the new message is set, because the box size follows from it.
  const int lines = messageText ? messageText->NumLines() : 1;
  const Size& size = *std::ranges::find_if(kSizes, [&](const Size& s) { return lines >= s.fromLines; });
  sizeView = Rnd::View::Find(size.view);
  if (Rnd::View* group = Rnd::View::Find("dlg_group.view")) {
    group->ClearTrans();
    group->ClearDraws();
    if (sizeView) {
      group->AddTrans(sizeView);
      group->AddDraw(sizeView);
    }
    if (notice) {
      if (Rnd::View* cancel = Rnd::View::Find(size.cancelView)) {
        group->AddTrans(cancel);
        group->AddDraw(cancel);
      }
    }
    // The texts take their place at once as they are set; the size view, which last stood wherever an earlier box
    // left it, must join them before the next picture is drawn.
    group->UpdateWorldXfm(group->TransParent(), true);
  }

  // Counts other than 1 and 2 have no list, and the event handlers check for that null.
  activeList = buttonCount == 1 ? oneButtonList.get() : buttonCount == 2 ? twoButtonList.get() : nullptr;
  if (activeList) {
    for (int i = 0; i < activeList->Count(); ++i) {
      Rnd::Button* button = activeList->GetButton(i);
      // A caller that passes fewer labels than buttons gets blank ones, not another dialogue's.
      if (button && button->GetText()) button->GetText()->SetText(i < std::ssize(labels) ? labels[i] : ZuStr());
    }
    activeList->Select(0);
  }
  // Cleared last, so a box that closes without a choice reports -1 and not the previous dialogue's
  // answer.
  answer = kNoAnswer;
}
