/*
 * Splits a text at its font escapes, lays the runs out as one centred line and steps the two
 * animations that swap one info line for the next. The static calls look the overlay up by name
 * and do nothing when there is none. A requested info either starts the in-animation or waits in
 * nextInfo until Update has finished the out-animation. A start time of 0 means that an animation
 * is not running, and Update needs the same clock as the requests.
 */
#include "vorn/menu/framework/MetHelpScreen.h"

#include "vorn/core/Console.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/text/Font.h"
#include "vorn/render/objects/text/Text.h"

MET_REGISTER_SCREEN(MetHelpScreen);

namespace {

constexpr const char* kPlainFont = "font1_plain_3";
constexpr const char* kBlueFont = "font1_blue_1";
constexpr const char* kControllerFont = "big_controller.font";

const char* FontOfCode(std::string_view code) {
  if (code == "F2") return kBlueFont;
  if (code == "FC") return kControllerFont;
  return kPlainFont;
}

template <class T>
T* FindPart(const char* name) {
  // A missing object is fatal, so callers use the result unchecked.
  T* object = Rnd::Manager::Find<T>(name);
  if (!object) Fatal("the help overlay has no %s\n", name);
  return object;
}

MetHelpScreen* Overlay() { return dynamic_cast<MetHelpScreen*>(MetScreen::FindScreen(MetHelpScreen::kName)); }

}  // namespace

MetHelpScreen::MetHelpScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "so", "metagame/shared", "options_sl") {
  showResourceObjects = 0;
}

MetScreen* MetHelpScreen::Create(MetRenderer* renderer, int loadZone) { return new MetHelpScreen(renderer, loadZone); }

// "<FC>a<F1> Go" gives "a" in the controller font and " Go" in the plain one. An escape at the
// very start, or right after another, adds no empty run.
std::vector<MetHelpScreen::Run> MetHelpScreen::SplitRuns(const ZuStr& text) {
  std::vector<Run> runs;
  const std::string_view rest = text.View();
  std::string_view font = kPlainFont;
  size_t at = 0;
  while (at < rest.size()) {
    const size_t open = rest.find("<F", at);
    const size_t close = open == std::string_view::npos ? open : rest.find('>', open);
    // An escape without its closing bracket ends the search, and the rest is kept literally in the
    // current font.
    if (close == std::string_view::npos) break;
    if (open > at) runs.push_back({ZuStr(font), ZuStr(rest.substr(at, open - at))});
    font = FontOfCode(rest.substr(open + 1, close - open - 1));
    at = close + 1;
  }
  if (at < rest.size()) runs.push_back({ZuStr(font), ZuStr(rest.substr(at))});
  return runs;
}

void MetHelpScreen::SetLegend(const ZuStr& text) {
  if (MetHelpScreen* overlay = Overlay()) overlay->SetLegendText(text);
}

void MetHelpScreen::ShowInfo(const ZuStr& text, float now) {
  if (MetHelpScreen* overlay = Overlay()) overlay->RequestInfo(text, now);
}

void MetHelpScreen::SetLegendText(const ZuStr& text) {
  legend = text;
  if (!viewPending) LayOut(legend, legendLines, legendBase, false);
}

void MetHelpScreen::RequestInfo(const ZuStr& text, float now) {
  if (info.Empty() && text.Empty()) return;
  // During an animation even the current text is accepted, because it has to replace whatever
  // waits in nextInfo.
  if (!IsAnimatingInfo() && text == info) return;
  if (viewPending) return;
  if (info.Empty()) {
    info = text;
    if (inStart == 0.0f) StartIn(now);
    return;
  }
  nextInfo = text;
  // A text coming in finishes first; the out-animation then starts from the update.
  if (inStart != 0.0f) {
    outWaiting = true;
  } else {
    StartOut(now);
  }
}

void MetHelpScreen::StartIn(float now) {
  inStart = now;
  LayOut(info, infoLines, infoBase, true);
  if (inAnim) inAnim->SetFrame(0);
}

void MetHelpScreen::StartOut(float now) {
  // A running out-animation is not restarted; it picks up the newest nextInfo when it ends.
  if (outStart != 0.0f) return;
  outStart = now;
  if (outAnim) outAnim->SetFrame(0);
}

void MetHelpScreen::Update(float now) {
  if (inStart != 0.0f) {
    if (inAnim) inAnim->SetFrame(now - inStart);
    if (inStart + inLength < now) {
      inStart = 0.0f;
      if (std::exchange(outWaiting, false)) StartOut(now);
    }
  }
  if (outStart != 0.0f) {
    if (outAnim) outAnim->SetFrame(now - outStart);
    if (outStart + outLength < now) {
      outStart = 0.0f;
      // Taking the text also empties nextInfo. An empty text is a request for a blank line, so no
      // in-animation follows it.
      info = std::exchange(nextInfo, ZuStr());
      if (!info.Empty()) {
        if (inStart == 0.0f) StartIn(now);
      } else {
        ClearInfo();
      }
    }
  }
}

void MetHelpScreen::HandleEvent(const MetMenuEvent& event) {
  if (event.type == MetMenuEventType::Back) Leave();
}

void MetHelpScreen::OnExitDone() {
  ClearInfo();
  info.Clear();
  nextInfo.Clear();
  // An info still coming in is gone too: the overlay's animations stop while it leaves, and one left running would
  // keep the next info from being laid out when the overlay comes back.
  inStart = 0.0f;
  outStart = 0.0f;
  outWaiting = false;
}

void MetHelpScreen::LoadView() {
  MetScreen::LoadView();
  const auto findLines = [](const char* format, int count, std::vector<Rnd::Text*>& lines, Vector3& base) {
    lines.clear();
    for (int i = 1; i <= count; ++i) {
      Rnd::Text* line = FindPart<Rnd::Text>(MakeString(format, i));
      line->SetText("");
      line->SetShowing(true);
      lines.push_back(line);
    }
    // Read before any layout moves the first object. LayOut starts from this place each time, so
    // its shifts do not add up.
    base = lines.front()->LocalXfm().pos;
  };
  findLines("sl_pan_opt_info_0%d.txt", kInfoLines, infoLines, infoBase);
  findLines("sl_opt_title_0%d.txt", kLegendLines, legendLines, legendBase);
  inAnim = Rnd::Animatable::Find("so_TT_01.anim");
  outAnim = Rnd::Animatable::Find("so_TT_02.anim");
  // A missing animation has length 0 and is over at the first update later than its start.
  inLength = inAnim ? inAnim->EndFrame() : 0.0f;
  outLength = outAnim ? outAnim->EndFrame() : 0.0f;
}

void MetHelpScreen::ClearInfo() {
  for (Rnd::Text* line : infoLines) line->SetText("");
  if (view) view->UpdateWorldXfm(view->TransParent(), true);
}

void MetHelpScreen::LayOut(const ZuStr& text, const std::vector<Rnd::Text*>& lines, const Vector3& base,
                           bool updateView) {
  std::vector<Run> runs = SplitRuns(text);
  // The line has one object a run; what does not fit is left out rather than written past the list.
  if (runs.size() > lines.size()) runs.resize(lines.size());
  for (Rnd::Text* line : lines) line->SetText("");
  Vector3 pen = base;
  for (size_t i = 0; i < runs.size(); ++i) {
    Rnd::Text* line = lines[i];
    line->SetLocalPos(pen);
    line->SetFont(Rnd::Font::Find(runs[i].font));
    line->SetText(runs[i].text);
    // CharPos measures what the line holds, so font and text have to be set before it.
    pen.x += line->CharPos(runs[i].text.Length()).x;
  }
  // Half the width centres the line on the base. With base x 100 and runs 40 and 60 wide, the pen
  // ends at 200, the offset is 50, and the runs move from 100 and 140 to 50 and 90.
  const float offset = (pen.x - base.x) * 0.5f;
  for (size_t i = 0; i < runs.size(); ++i) {
    Vector3 pos = lines[i]->LocalXfm().pos;
    pos.x -= offset;
    lines[i]->SetLocalPos(pos);
  }
  if (updateView && view) view->UpdateWorldXfm(view->TransParent(), true);
}
