/*
 * Shows the chat lines on the HUD and edits the one being typed. OnKey starts a line with the
 * author's name, adds or deletes characters, and on Enter hands the text to a FilterGameChatTask.
 * AddLine puts a new line at the bottom, or one higher while mComposing says the bottom line is
 * being typed. Both mark activity, and Update, which knows the time, turns the mark into a
 * timestamp and slides the box. HudLetterbox is separate and drives a view from a ramp of its own.
 */
#include "vorn/playview/hud/HudChat.h"

#include "vorn/core/Console.h"
#include "vorn/game/players/Player.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/playview/hud/FilterGameChatTask.h"
#include "vorn/playview/hud/HudFind.h"
#include "vorn/playview/tunnel/TnlColours.h"
#include "vorn/render/core/View.h"
#include "vorn/render/core/anim/TransAnim.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"

namespace {

constexpr float kQuietMs = 5000;
constexpr Vector4 kTyping = {0.25f, 0.25f, 0.25f, 1};
constexpr int kPastTheEnd = 100000;
/// The chat box and the letterbox each slide over this span of their animation's frames, in their own time.
constexpr float kSlideFrames = 100;
constexpr float kOpenMs = 250;
constexpr float kLetterboxMs = 480;
constexpr unsigned char kFirstPrintable = ' ', kLastPrintable = '~';

}  // namespace

HudChat::HudChat(Player* author) : mAuthor(author) {
  for (int i = 0;; ++i) {
    Rnd::Text* line = HudFindOptional<Rnd::Text>(MakeString("HUD chat%d.txt", i));
    if (!line) break;
    line->SetText("");
    mLines.push_back(line);
  }
  mRamp.SetRange(0, kSlideFrames, kOpenMs);
  mRamp.SetTargetNear(0);
  mAnim = HudFindOptional<Rnd::TransAnim>("HUD chat.tnm");
  if (auto* box = HudFindOptional<Rnd::Mesh>("HUD chat.mesh")) box->SetShowing(true);
}

void HudChat::Scroll(int n) const {
  // An empty line n already has room, so nothing moves.
  if (n < 0 || n >= static_cast<int>(mLines.size()) || mLines[n]->PreWrapText().Length() == 0) return;
  for (int i = 0; i < n; ++i) {
    mLines[i]->SetText(mLines[i + 1]->PreWrapText());
    mLines[i]->SetColor(mLines[i + 1]->Color());
  }
  mLines[n]->SetText("");
}

void HudChat::OnKey(int c) {
  // Without lines there is nowhere to type.
  if (mLines.empty()) return;
  // Set before the key is examined, so a key that types nothing also brings the box out.
  mActivity = kNewActivity;
  const int last = static_cast<int>(mLines.size()) - 1;
  Rnd::Text& line = *mLines[last];
  const bool printable = c >= kFirstPrintable && c <= kLastPrintable;
  if (!mComposing) {
    if (!printable) return;
    Scroll(last);
    line.SetText(MakeString("%s:", mAuthor ? mAuthor->GetUserName().c_str() : ""));
    line.SetColor(kTyping);
    mComposing = true;
    mPrefixLen = line.PreWrapText().Length();
  }
  const ZuStr current = line.PreWrapText();
  if (printable) {
    if (line.CharPos(kPastTheEnd).x < mMaxWidth) {
      line.SetText(MakeString("%s%c", current.c_str(), static_cast<char>(c)));
    } else {
      PlaySound("SND_INACTIVE");
    }
  } else if (c == kEnter) {
    mComposing = false;
    line.SetColor(ColourFromName(mAuthor ? mAuthor->GetName() : ZuStr("null")));
    const RefPtr<FilterGameChatTask> task = RefPtr<FilterGameChatTask>::Adopt(new FilterGameChatTask(mAuthor));
    // The submitted text still carries the name and colon in front.
    TextFilter::Submit(*task, current);
  } else if (c == kBackspace) {
    // At least one typed character has to remain. With the prefix "Ann:" of length 4, deleting
    // from "Ann:hi" leaves "Ann:h"; deleting from "Ann:h" clears the line and ends the typing.
    if (current.Length() > mPrefixLen + 1) {
      line.SetText(ZuStr(current.View().substr(0, current.Length() - 1)));
    } else {
      mComposing = false;
      line.SetText("");
    }
  }
}

void HudChat::AddLine(const ZuStr& text, const Vector4& colour) {
  if (mLines.empty()) return;
  const int last = static_cast<int>(mLines.size()) - 1;
  // The bottom line holds what is being typed; a chat of one line keeps it and shows the new one no more.
  if (mComposing && last == 0) return;
  const int index = mComposing ? last - 1 : last;
  Scroll(index);
  mLines[index]->SetText(text);
  mLines[index]->SetColor(colour);
  mActivity = kNewActivity;
}

void HudChat::Update(float ms) {
  if (mActivity == kNewActivity) {
    mActivity = ms;
    mRamp.SetTarget(1);
  }
  // Activity stamped at 2000 sends the box back once ms passes 7000. The initial -1e9 counts as a
  // long quiet, so the box starts out of use.
  if (ms - mActivity > kQuietMs) mRamp.SetTarget(0);
  if (mRamp.Update(ms) && mAnim) mAnim->SetFrame(mRamp.Value());
}

HudLetterbox::HudLetterbox() {
  mRamp.SetRange(0, kSlideFrames, kLetterboxMs);
  mView = HudFind<Rnd::View>("HUD letterbox.view");
  if (mView) mView->SetShowing(false);
}

void HudLetterbox::Update(float tick) {
  mRamp.Update(tick);
  if (!mView) return;
  mView->SetFrame(mRamp.Value());
  mView->SetShowing(mRamp.Value() != 0);
}
