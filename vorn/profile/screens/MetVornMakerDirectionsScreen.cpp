/*
 * Shows the maker's instructions as a list of glyph and text rows, plus a matching help line and
 * button legend. SetTopic is the entry point: it stores the topic, refreshes the list, which gets
 * its texts from SetItemText, and then updates the help screen. All wording comes from one
 * constant table except the line naming the card slot, which Cell builds on demand. The list
 * exists only after LoadView, so the other methods test for it.
 */
#include "vorn/profile/screens/MetVornMakerDirectionsScreen.h"

#include "vorn/core/Console.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetRenderer.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetCardSlot.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/profile/avatar/VornAssetManager.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/text/Text.h"

MET_REGISTER_SCREEN(MetVornMakerDirectionsScreen);

namespace {

constexpr int kHeading = 526;
constexpr int kBackLegend = 180;
constexpr int kSaveLegend = 575;
constexpr int kNoText = -1;
constexpr int kRowPitch = 22;
constexpr const char* kLinePrototype = "fmd_help_line_prototype.view";
/// The one line whose text names the card slot.
constexpr int kSlotRow = 1;
constexpr const char* kSlotLine = "CARD slot %s";

using Lines = const char* const[MetVornMakerDirectionsScreen::kRows][MetVornMakerDirectionsScreen::kColumns];

// The table is indexed by Topic, so its rows must keep that order. Cells a row leaves out are null
// pointers, which Cell turns into empty text; info is the help text's number, or kNoText for none.
struct TopicRow {
  Lines lines;
  int info;
};

/// The glyph letters are buttons of the menu font: "d" confirm, "c" the colour panel, "g" and "h" the drawing order,
/// "p" flip, "f" reset, "a" delete.
constexpr TopicRow kTopicTable[MetVornMakerDirectionsScreen::kTopics] = {
    {{{"d", "select stamp to"}, {"", "edit"}}, 571},
    {{{"c", "switch to Vorn"}, {"", "canvas"}}, 573},
    {{{"c", "switch to color"},
      {"", "panel"},
      {"g", "bring stamp to front"},
      {"h", "push stamp to back"},
      {"p", "flip stamp"}},
     570},
    {{{"c", "switch to color"},
      {"", "panel"},
      {"g", "bring stamp to front"},
      {"h", "push stamp to back"},
      {"p", "flip stamp"},
      {"f", "reset stamp"},
      {"a", "delete stamp"}},
     569},
    {{{"d", "randomize your"}, {"", "entire Vorn"}}, 558},
    {{{"d", "mutate your Vorn"}, {"", "stamps"}}, 559},
    {{{"d", "choose from 24"}, {"", "body stamps"}}, 560},
    {{{"d", "choose from 24"}, {"", "head stamps"}}, 561},
    {{{"d", "choose from 24"}, {"", "face stamps"}}, 562},
    {{{"d", "choose from 24"}, {"", "details stamps"}}, 563},
    {{{"d", "choose from 24"}, {"", "logo stamps"}}, 564},
    {{{"d", "edit the color and"}, {"", "position of your"}, {"", "Vorn stamps"}}, 565},
    {{{"d", "use the keyboard"}, {"", "to name your Vorn"}}, 566},
    {{{"d", "save to MEMORY"}, {"", kSlotLine}}, 567},
    {{{"d", "Accept changes"}, {"", "and proceed"}}, 568},
    {{{"", "your vorn has the"}, {"", "maximum number"}, {"", "of stamps"}}, 572},
    {{}, kNoText},
};

bool ValidTopic(int topic) { return topic >= 0 && topic < MetVornMakerDirectionsScreen::kTopics; }

// Saving to a card and the full avatar have legends of their own; every other topic, including one
// out of range, gets the usual accept and back legend.
int LegendOf(int topic) {
  if (topic == MetVornMakerDirectionsScreen::kSaveToCard) return kSaveLegend;
  if (topic == MetVornMakerDirectionsScreen::kFull) return kBackLegend;
  return MetText::kAcceptBackLegend;
}

}  // namespace

MetVornMakerDirectionsScreen::MetVornMakerDirectionsScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "fm_directions", "metagame/persona", "vorn_maker_directions") {
  showResourceObjects = 0;
}

MetVornMakerDirectionsScreen::~MetVornMakerDirectionsScreen() = default;

MetScreen* MetVornMakerDirectionsScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetVornMakerDirectionsScreen(renderer, loadZone);
}

ZuStr MetVornMakerDirectionsScreen::Cell(int topic, int row, int column) {
  if (!ValidTopic(topic) || row < 0 || row >= kRows || column < 0 || column >= kColumns) return "";
  const char* cell = kTopicTable[topic].lines[row][column];
  if (!cell) return "";
  // The slot is read at each call, so a refresh picks up a changed card. With slot "1" the row
  // reads "CARD slot 1"; the glyph column beside it still comes from the table.
  if (topic == kSaveToCard && row == kSlotRow && column == 1)
    return MakeString(kSlotLine, MetCardSlot::Current().c_str());
  return cell;
}

void MetVornMakerDirectionsScreen::SetTopic(int newTopic) {
  // Stored before the refresh, because SetItemText reads it to choose the row texts. A topic out
  // of range clears the help line but leaves the old rows standing, while kNothing is a valid
  // topic.
  topic = newTopic;
  if (list) list->Refresh();
  const int info = ValidTopic(topic) ? kTopicTable[topic].info : kNoText;
  MetHelpScreen::ShowInfo(info == kNoText ? ZuStr() : MetGetText(info), renderer->GetClock());
  MetHelpScreen::SetLegend(MetGetText(LegendOf(topic)));
}

bool MetVornMakerDirectionsScreen::SetItemText(int item, int column, Rnd::Text* text, int) {
  // Rows past the end of a topic are written as empty text, not skipped. Going from the seven-line
  // topic to a two-line one would otherwise leave five old lines on screen.
  if (ValidTopic(topic)) MetUi::SetText(text, Cell(topic, item, column));
  return true;
}

void MetVornMakerDirectionsScreen::Enter() {
  MetScreen::Enter();
  // The list's lines are switched on here and off again in OnExitDone, apart from the screen's own
  // view.
  if (list) list->ShowItems(true);
}

bool MetVornMakerDirectionsScreen::IsReady() { return VornAssetsLoaded() && MetScreen::IsReady(); }

void MetVornMakerDirectionsScreen::OnBlinkDone(Rnd::Button*) { FocusScreen(kName); }

void MetVornMakerDirectionsScreen::OnExitDone() {
  if (list) list->ShowItems(false);
}

void MetVornMakerDirectionsScreen::LoadView() {
  MetScreen::LoadView();
  MetUi::SetText(MetUi::FindText("HELP.txt"), MetGetText(kHeading));
  linePrototype = Rnd::View::Find(kLinePrototype);
  // Checked before the list is built, since every row is made from this prototype.
  if (!linePrototype) Fatal("the avatar maker's instructions have no line %s\n", kLinePrototype);
  list = std::make_unique<ScrollingList>(this, kRowPitch, kRows, linePrototype, nullptr, nullptr, nullptr, 0);
  // The count is fixed at kRows whatever the topic; shorter topics rely on blank rows, so SetTopic
  // never has to resize the list.
  list->SetCount(kRows);
}
