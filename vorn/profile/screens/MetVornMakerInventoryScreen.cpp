/*
 * Lets the player step through a grid of stamps, put one on an avatar and then move, mirror,
 * reorder, recolour or delete it. HandleEvent passes events to Browse while the grid cursor moves
 * and to Place while a stamp or its colour is worked on, and drops them when idle. Both paths
 * change the screen's working avatar, with the selection as the index in it of the stamp in hand,
 * or -1. The grid's list is either a shelf or that avatar, and this decides whether the cursor
 * makes a preview or picks an existing stamp. The avatar and the list are to be set before the
 * focus arrives; Commit then writes the result out.
 */
#include "vorn/profile/screens/MetVornMakerInventoryScreen.h"

#include <algorithm>
#include <cmath>

#include "vorn/core/DateText.h"
#include "vorn/core/Random.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/avatar/VornAssetManager.h"
#include "vorn/profile/screens/MetVornMakerButtonsScreen.h"
#include "vorn/profile/screens/MetVornMakerCanvasScreen.h"
#include "vorn/profile/screens/MetVornMakerDirectionsScreen.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"

MET_REGISTER_SCREEN(MetVornMakerInventoryScreen);

namespace {

using Type = MetMenuEventType;
using Topic = MetVornMakerDirectionsScreen::Topic;

// Entries of the text table, fetched with MetGetText.
constexpr int kColourHeading = 527;
constexpr int kLimitText = 528;
constexpr int kStampsHeading = 529;
constexpr int kOwnHeading = 535;
constexpr int kDefaultName = 536;

/// The repeat factors of held input: on entry, idle, browsing and the colour panel, placing.
constexpr float kStartRepeat = 3.0f;
constexpr float kIdleRepeat = 1.0f;
constexpr float kBrowseRepeat = 0.5f;
constexpr float kPlaceRepeat = 0.02f;

/// The grid's cells, as the lists draw them and as the highlight square steps.
constexpr int kLayoutCell = 47;
// Slightly under the 47 of the layout, so in column 7 the square stands at 327.95 and not at 329.
constexpr float kCursorStepX = 46.85f;
constexpr float kCursorStepY = 46.9f;
constexpr float kCursorDepth = -0.95f;
/// The spectrum's size on the panel, for the colour cursor's cross.
constexpr float kSpectrumWidth = 375.0f;
constexpr float kSpectrumHeight = 140.0f;
constexpr float kCrossDepth = -0.1f;
constexpr int kStartColourX = 8;
constexpr int kStartColourY = 4;
// An exclusive bound: the truncated product in SetAvatar gives at most 9 rounds.
constexpr int kMutationsBelow = 10;

/// Which part of the maker has the player's attention.
enum Highlight { kCanvasHighlight = 0, kGridHighlight = 1, kNoHighlight = 2 };

constexpr const char* kHighlightSquare = "fm_inventory_hisquare.mesh";

// Null when the screen is not found or is of another class, so callers test the result. The lookup
// runs on each call and no pointer is kept. Canvas below works the same way.
MetVornMakerDirectionsScreen* Directions() {
  return dynamic_cast<MetVornMakerDirectionsScreen*>(MetScreen::FindScreen(MetVornMakerDirectionsScreen::kName));
}
MetVornMakerCanvasScreen* Canvas() {
  return dynamic_cast<MetVornMakerCanvasScreen*>(MetScreen::FindScreen(MetVornMakerCanvasScreen::kName));
}

/// A spectrum coordinate to its cell; out of range and not-a-number go to the nearest edge, or 0.
int CellOf(float at, int cells) {
  // Clamping would let a not-a-number through, and casting one to int is undefined, so it is
  // caught first. Both infinities also end at 0, the positive one included.
  if (!std::isfinite(at)) return 0;
  // The clamp comes before the cast, so a huge value never reaches the int conversion. With 16
  // cells, 0.53 gives 8.48 and so cell 8, while 1.0 gives 16 and is held at 15.
  return static_cast<int>(std::clamp(std::trunc(static_cast<double>(at) * cells), 0.0, cells - 1.0));
}

// Changes nothing unless both objects are found, so a missing material leaves the mesh with the
// one it has.
void SetMat(const char* mesh, const char* mat) {
  Rnd::Mesh* object = Rnd::Mesh::Find(mesh);
  Rnd::Mat* material = Rnd::Mat::Find(mat);
  if (object && material) object->SetMat(material);
}

}  // namespace

// The view that holds the stamps is made here and owned by the screen; LoadView hangs it into the
// loaded scene.
MetVornMakerInventoryScreen::MetVornMakerInventoryScreen(MetRenderer* renderer, int loadZone)
    : MetScreen(renderer, loadZone, "fm_inventory", "metagame/persona", "vorn_maker_inventory"),
      inventoryView(Rnd::Create<Rnd::View>("MainInventoryView")) {
  repeatFactor = kStartRepeat;
}

// The body runs before the members are destroyed, so inventoryView is still alive while it leaves
// the grid's draw and transform lists.
MetVornMakerInventoryScreen::~MetVornMakerInventoryScreen() {
  if (Rnd::View* grid = Rnd::View::Find("fm_grid.view")) {
    grid->RemoveDraw(inventoryView.get());
    grid->RemoveTrans(inventoryView.get());
  }
}

MetScreen* MetVornMakerInventoryScreen::Create(MetRenderer* renderer, int loadZone) {
  return new MetVornMakerInventoryScreen(renderer, loadZone);
}

// Set-up

void MetVornMakerInventoryScreen::SetPersona(MetPersonaData* newPersona) {
  // The pointer is kept and not a copy of the profile, because Commit writes through it.
  persona = newPersona;
  // Set before the null test, so a null profile ends up with the default name and an empty avatar.
  name = MetGetText(kDefaultName);
  avatar.Clear();
  if (persona) {
    avatar.Assign(persona->GetAvatar());
    name = persona->GetUsername();
  }
  changed = 0;
}

// Dropping the profile makes Commit build a new one. Only the look is taken from the source; the
// name goes back to the default.
void MetVornMakerInventoryScreen::SetAvatar(const MetPersonaData* source, int mutate) {
  persona = nullptr;
  name = MetGetText(kDefaultName);
  avatar.Clear();
  if (source) {
    avatar.Assign(source->appearance.GetAvatar());
    if (mutate) {
      // A draw of 0.37 gives 3 rounds; one below 0.1 gives none and leaves the copied look as it
      // is.
      const int times = static_cast<int>(std::trunc(SharedRand.Unit() * kMutationsBelow));
      for (int n = 0; n < times; ++n) avatar.Randomize();
    }
  }
  // The mutations above belong to the starting point and do not count as a change, unlike a call
  // of Mutate.
  changed = 0;
}

void MetVornMakerInventoryScreen::Mutate() {
  avatar.Randomize();
  changed = 1;
}

void MetVornMakerInventoryScreen::SetName(const ZuStr& text) {
  name = text;
  UpdateCanvas();
  changed = 1;
}

// Hands over the address of the working avatar, not of a profile's. Without a canvas screen it
// does nothing.
void MetVornMakerInventoryScreen::UpdateCanvas() {
  if (MetVornMakerCanvasScreen* canvas = Canvas()) {
    canvas->SetAvatar(&avatar);
    canvas->SetName(name);
  }
}

void MetVornMakerInventoryScreen::Commit() {
  GameManager& manager = *TheApp().GetGameManager();
  if (persona) {
    persona->GetAvatar().Assign(avatar);
    persona->SetUsername(name);
    // The copy comes first: the profile may be one of the game manager's own.
    const MetPersonaData committed = *persona;
    // Clearing before adding leaves the committed profile as the only player. The old pointer may
    // be dead after this line, so it is not read again before it is replaced below.
    manager.ClearPersonas();
    manager.AddPersona(committed);
  } else {
    MetPersonaData made;
    made.SetUsername(name);
    ZuStr now;
    // The birthday keeps its initial value when no date text can be made.
    if (DateTimeString(now)) made.birthday = now;
    made.GetAvatar().Assign(avatar);
    manager.ClearPersonas();
    manager.AddPersona(made);
  }
  // From here on the maker points at the game's copy: a save rebuilds the card's list, and with it the profile that
  // was edited.
  persona = manager.GetPersonas().empty() ? nullptr : manager.GetPersonas().front().get();
  // Reloads the working avatar and the name from the game's copy. With no players it gets null,
  // which resets both to their defaults.
  SetPersona(persona);
  changed = 0;
}

// The grid's content

void MetVornMakerInventoryScreen::ClearCategory() {
  inventoryView->SetCallback(nullptr);
  // Without a list, ShowsOwnStamps and ShowsCategory are both false, UpdateSelection returns at
  // once and a Select press starts no placing.
  list = nullptr;
  MetUi::SetText(MetUi::FindText("HEADING_NAME.txt"), "");
  ShowGrid(false);
  ShowColorPanel(false);
  SetHighlight(kNoHighlight);
}

void MetVornMakerInventoryScreen::ShowCategory(int category, int headingText) {
  ClearCategory();
  VornAssetManager* assets = TheVornAssetManager();
  // The old content is already cleared, so a bad category or a missing asset manager leaves the
  // panel empty.
  if (!assets || category < 0 || category >= VornAssetManager::kShelves) return;
  // Borrowed from the asset manager and not owned. It must be set before ShowGrid, which picks the
  // wire frame by what the list is.
  list = &assets->GetShelf(category);
  list->AttachTo(inventoryView.get());
  list->SetLayout(kLayoutCell, kLayoutCell, kGridColumns, kCategoryRows, 0);
  MetUi::SetText(MetUi::FindText("HEADING_NAME.txt"), MetGetText(headingText));
  ShowGrid(true);
  ShowColorPanel(false);
  // ShowGrid has just shown the square. It stays hidden until OnFocus places it, as the buttons
  // screen still has the focus.
  HideCursor();
  SetHighlight(kNoHighlight);
}

void MetVornMakerInventoryScreen::ShowOwnStamps() {
  ClearCategory();
  // This address is what ShowsOwnStamps compares with, so the grid and the edits work on the same
  // avatar.
  list = &avatar;
  list->AttachTo(inventoryView.get());
  list->SetLayout(kLayoutCell, kLayoutCell, kGridColumns, kCategoryRows, 0);
  MetUi::SetText(MetUi::FindText("HEADING_NAME.txt"), MetGetText(kOwnHeading));
  ShowGrid(true);
  ShowColorPanel(false);
  HideCursor();
  SetHighlight(kNoHighlight);
}

// The screen

void MetVornMakerInventoryScreen::Enter() {
  MetScreen::Enter();
  // Input is dropped until OnFocus switches to browsing.
  state = kIdle;
  repeatFactor = kIdleRepeat;
  // An index from an earlier visit may not fit the avatar that is set now.
  selection = -1;
  UpdateCanvas();
}

void MetVornMakerInventoryScreen::OnFocus() {
  SetState(kBrowsing, kBrowseRepeat);
  ShowColorPanel(false);
  ShowGrid(true);
  SetHighlight(kGridHighlight);
  column = 0;
  row = 0;
  // Returns early on an empty list without touching the cursor, so the next line places it in any
  // case.
  UpdateSelection();
  PlaceCursor();
  ShowTopic(Topic::kBrowsing);
}

bool MetVornMakerInventoryScreen::IsReady() {
  if (!VornAssetsLoaded()) return false;
  MetScreen* directions = Directions();
  MetScreen* canvas = Canvas();
  // Enter and ShowTopic work with these two screens, so this one waits for them. One that cannot
  // be found counts as not ready.
  if (!directions || !directions->IsReady() || !canvas || !canvas->IsReady()) return false;
  return MetScreen::IsReady();
}

// While idle the base class's handling of Select, and of Back below, is skipped.
void MetVornMakerInventoryScreen::OnSelect(int pad) {
  if (state != kIdle) MetScreen::OnSelect(pad);
}

void MetVornMakerInventoryScreen::OnBack(int pad) {
  if (state != kIdle) MetScreen::OnBack(pad);
}

// Only browsing has this cue; the stick's moves of a stamp or the colour cursor sound through
// PlayMoveSound.
void MetVornMakerInventoryScreen::OnUpDown(int) {
  if (state == kBrowsing) PlaySound("SND_MET_VM_PART_SELECT");
}

void MetVornMakerInventoryScreen::OnLeft(int pad) { OnUpDown(pad); }

void MetVornMakerInventoryScreen::OnRight(int pad) { OnUpDown(pad); }

void MetVornMakerInventoryScreen::OnBlinkDone(Rnd::Button*) { FocusScreen(kName); }

void MetVornMakerInventoryScreen::OnEnterDone() {
  ShowColorPanel(false);
  ShowGrid(false);
  // Replaces the 0, 0 that LoadView leaves, so the colour cursor starts near the middle.
  colourX = kStartColourX;
  colourY = kStartColourY;
  PlaceCross();
}

void MetVornMakerInventoryScreen::LoadView() {
  MetScreen::LoadView();
  MetUi::SetText(MetUi::FindText("COLOR.txt"), MetGetText(kColourHeading));
  MetUi::SetText(MetUi::FindText("fminv_limit.txt"), MetGetText(kLimitText));
  MetUi::SetText(MetUi::FindText("HEADING_ITEM.txt"), MetGetText(kStampsHeading));
  // Joined to the grid's transforms, collisions and drawing, the stamps follow the panel.
  if (Rnd::View* grid = Rnd::View::Find("fm_grid.view")) {
    grid->AddTrans(inventoryView.get());
    grid->AddCollide(inventoryView.get());
    grid->AddDraw(inventoryView.get());
  }
  inventoryView->SetShowing(true);
  // The spectrum picture comes with the inventory, which is in by now.
  MetUi::SetStageTex(Rnd::Mat::Find("fm_spectrum.mat"), 1, Rnd::Tex::Find("spectrum.bmp"));
  // Pointers into the loaded scene, not owned. They are looked up before the Show calls and
  // PlaceCross below, which use them.
  wire16 = Rnd::Mesh::Find("fm_wire_16.mesh");
  wire30 = Rnd::Mesh::Find("fm_wire_30.mesh");
  limitText = MetUi::FindText("fminv_limit.txt");
  cross = Rnd::View::Find("fm_cross_origin.view");
  ShowColorPanel(false);
  ShowGrid(false);
  SetHighlight(kNoHighlight);
  colourX = 0;
  colourY = 0;
  PlaceCross();
}

// Cues

void MetVornMakerInventoryScreen::PlayMoveSound() {
  if (state == kColourPanel) {
    PlaySound("SND_MET_VM_COLOR_MOVE");
  } else if (state == kPlacing) {
    PlaySound("SND_MET_VM_PART_MOVE");
  }
}

// Place also plays this for R1 and R2, which reorder a stamp and do not mirror it.
void MetVornMakerInventoryScreen::PlayFlipSound() { PlaySound("SND_MET_VM_FLIP_BUBBLE"); }

void MetVornMakerInventoryScreen::PlayToggleSound() { PlaySound("SND_MET_VM_TOGGLE"); }

void MetVornMakerInventoryScreen::PlayResetSound() { PlaySound("SND_MET_VM_TOGGLE"); }

void MetVornMakerInventoryScreen::PlayDeleteSound() { PlaySound("SND_MET_VM_DELETE"); }

// The panel's parts

void MetVornMakerInventoryScreen::ShowGrid(bool show) {
  // All three go off first, so a switch between a category and the own stamps leaves nothing of
  // the other frame behind.
  MetUi::Show(limitText, false);
  MetUi::Show(wire16, false);
  MetUi::Show(wire30, false);
  if (show) {
    if (ShowsOwnStamps()) {
      MetUi::Show(limitText, true);
      MetUi::Show(wire16, true);
    } else {
      MetUi::Show(wire30, true);
    }
  }
  // The square follows the grid, so a caller that wants the grid without a cursor has to call
  // HideCursor afterwards.
  MetUi::Show(Rnd::Mesh::Find(kHighlightSquare), show);
  MetUi::Show(MetUi::FindText("HEADING_ITEM.txt"), show);
  MetUi::Show(MetUi::FindText("HEADING_NAME.txt"), show);
  inventoryView->SetShowing(show);
}

// Leaves the grid alone, so callers pair it with ShowGrid.
void MetVornMakerInventoryScreen::ShowColorPanel(bool show) {
  MetUi::Show(Rnd::View::Find("fm_spectrum.view"), show);
  MetUi::Show(cross, show);
  MetUi::Show(MetUi::FindText("COLOR.txt"), show);
}

// Both meshes are set on each call, so at most one is lit; kNoHighlight lights neither.
void MetVornMakerInventoryScreen::SetHighlight(int which) {
  SetMat("canvas_2.mesh", which == kCanvasHighlight ? "fm_canvas_hi.mat" : "fm_canvas_live.mat");
  SetMat("fm_inventory.mesh", which == kGridHighlight ? "fm_inventory_hi.mat" : "fm_inventory.mat");
}

void MetVornMakerInventoryScreen::PlaceCursor() {
  Rnd::Mesh* square = Rnd::Mesh::Find(kHighlightSquare);
  if (!square) return;
  // Rows run downwards, hence the minus: column 3, row 1 gives 140.55 across and -46.9 up. Showing
  // the square afterwards undoes an earlier HideCursor.
  square->SetLocalPos(
      {static_cast<float>(column) * kCursorStepX, kCursorDepth, -static_cast<float>(row) * kCursorStepY});
  square->SetShowing(true);
}

void MetVornMakerInventoryScreen::HideCursor() { MetUi::Show(Rnd::Mesh::Find(kHighlightSquare), false); }

float MetVornMakerInventoryScreen::CursorU() const {
  // Half a cell is added to reach the cell's centre: column 8 of 16 gives 0.5 + 0.03125 = 0.53125.
  // CellOf turns that back into 8, so the cursor does not drift.
  return static_cast<float>(static_cast<double>(colourX) / kColourColumns + 1.0 / (2 * kColourColumns));
}

float MetVornMakerInventoryScreen::CursorV() const {
  return static_cast<float>(static_cast<double>(colourY) / kColourRows + 1.0 / (2 * kColourRows));
}

void MetVornMakerInventoryScreen::PlaceCross() {
  // The cell 8, 4 has the coordinates 0.53125 and 0.5625, which puts the cross at 199.21875 across
  // and 78.75 down.
  if (cross) cross->SetLocalPos({CursorU() * kSpectrumWidth, kCrossDepth, -CursorV() * kSpectrumHeight});
}

// Moves the cursor only; the stamp keeps its exact colour until MoveColour writes one.
void MetVornMakerInventoryScreen::TakeColourOf(const VornAssetInstance& piece) {
  colourX = CellOf(piece.u, kColourColumns);
  colourY = CellOf(piece.v, kColourRows);
  PlaceCross();
}

void MetVornMakerInventoryScreen::ShowTopic(int topic) {
  // A full avatar matters only where a stamp would be added. Its own stamps can still be edited,
  // so their topic stays.
  if (topic == Topic::kBrowsing && ShowsCategory() && avatar.IsFull()) topic = Topic::kFull;
  if (MetVornMakerDirectionsScreen* directions = Directions()) directions->SetTopic(topic);
}

void MetVornMakerInventoryScreen::SetState(State newState, float repeat) {
  state = newState;
  repeatFactor = repeat;
}

void MetVornMakerInventoryScreen::UpdateSelection() {
  if (!list) return;
  // In a category the selection is the preview from the previous call. Unless it goes first, each
  // cursor step would leave a stamp behind in the avatar.
  if (ShowsCategory() && selection >= 0) {
    avatar.RemoveInstance(selection);
    selection = -1;
  }
  // Row 1, column 2 gives 1 * 8 + 2 = 10, which is an empty cell on a shelf of ten stamps.
  const int index = CursorIndex();
  // On an empty cell a category is left without a preview, while among the own stamps the earlier
  // selection stays. Browse therefore tests the cell itself before it starts an edit.
  if (index >= list->GetNumInstances()) return;
  if (ShowsCategory()) {
    selection = avatar.AddInstance(list->GetInstance(index), false);
    // The preview wears the colour under the colour cursor, not the shelf's.
    avatar.SetInstanceColour(selection, CursorU(), CursorV());
    PlaceCross();
  } else {
    selection = index;
  }
  // With a category the selection is the preview at 0, so the cursor takes the colour of the shelf's first stamp.
  if (selection < list->GetNumInstances()) TakeColourOf(list->GetInstance(selection));
  PlaceCursor();
}

void MetVornMakerInventoryScreen::EditStamp(const MetMenuEvent& event) {
  if (state != kPlacing || selection < 0 || selection >= avatar.GetNumInstances()) return;
  switch (event.type) {
    case Type::R1:
    case Type::R2:
      // Reordering changes the stamp's index. The selection takes the returned one, or the next
      // edit would hit another stamp.
      selection = event.type == Type::R1 ? avatar.RaiseInstance(selection) : avatar.LowerInstance(selection);
      if (ShowsOwnStamps()) {
        // The own grid shows the avatar's order, so the cursor follows the stamp: index 10 is row
        // 1, column 2. A shelf's order does not change, so there the cursor stays.
        row = selection / kGridColumns;
        column = selection % kGridColumns;
        PlaceCursor();
      }
      break;
    case Type::Stick2Left:
      avatar.NudgeInstance(selection, -1, 0);
      break;
    case Type::Stick2Right:
      avatar.NudgeInstance(selection, 1, 0);
      break;
    case Type::Stick2Down:
      // Up is positive for a stamp, whereas the colour rows in MoveColour count downwards.
      avatar.NudgeInstance(selection, 0, -1);
      break;
    case Type::Stick2Up:
      avatar.NudgeInstance(selection, 0, 1);
      break;
    case Type::R3:
      avatar.MirrorInstance(selection);
      break;
    default:
      break;
  }
}

// Input

void MetVornMakerInventoryScreen::HandleEvent(const MetMenuEvent& event) {
  if (state == kBrowsing) {
    Browse(event);
  } else if (state == kPlacing || state == kColourPanel) {
    Place(event);
  }
}

void MetVornMakerInventoryScreen::Browse(const MetMenuEvent& event) {
  switch (event.type) {
    case Type::Up:
    case Type::Down:
    case Type::Left:
    case Type::Right: {
      int newColumn = column;
      int newRow = row;
      if (event.type == Type::Up) --newRow;
      if (event.type == Type::Down) ++newRow;
      if (event.type == Type::Left) --newColumn;
      if (event.type == Type::Right) ++newColumn;
      // A step over the edge is dropped and does not wrap. Down from row 1 reaches row 2 in a
      // category but stays put among the own stamps, which have two rows.
      if (newColumn >= 0 && newColumn < kGridColumns && newRow >= 0 && newRow < GridRows()) {
        column = newColumn;
        row = newRow;
        PlaceCursor();
      }
      UpdateSelection();
      break;
    }
    case Type::Select: {
      changed = 1;
      if (!list || CursorIndex() >= list->GetNumInstances()) break;
      if (ShowsOwnStamps()) {
        // Cancel puts this state back with RestoreInstance, so the backup has to be made before
        // the first edit.
        avatar.BackupInstance(selection);
      } else if (avatar.IsFull()) {
        // No new stamp fits; the screen goes on browsing and keeps the list and cursor.
        OnError();
        break;
      }
      // In a category the preview already in the avatar becomes the stamp being placed, so nothing
      // is added here.
      SetState(kPlacing, kPlaceRepeat);
      SetHighlight(kCanvasHighlight);
      ShowTopic(ShowsOwnStamps() ? Topic::kEditingOwn : Topic::kPlacingNew);
      break;
    }
    case Type::Back:
      // The preview goes before the buttons screen takes the focus and shows its category again.
      if (ShowsCategory() && selection >= 0) avatar.RemoveInstance(selection);
      selection = -1;
      ReturnToButtons();
      ShowColorPanel(false);
      ShowGrid(true);
      SetHighlight(kNoHighlight);
      HideCursor();
      column = 0;
      row = 0;
      break;
    default:
      break;
  }
}

void MetVornMakerInventoryScreen::Place(const MetMenuEvent& event) {
  switch (event.type) {
    case Type::Select:
      Finish();
      break;
    case Type::Back:
      Cancel();
      break;
    case Type::Circle:
      Toggle();
      break;
    case Type::Stick2Left:
    case Type::Stick2Right:
    case Type::Stick2Down:
    case Type::Stick2Up:
      changed = 1;
      if (state == kPlacing) {
        EditStamp(event);
        PlayMoveSound();
      } else {
        // Plays its own cue, and only when the cursor really moved, so the cue above is for
        // placing alone.
        MoveColour(event);
      }
      break;
    case Type::R1:
    case Type::R2:
    case Type::R3:
      // Order and mirroring cannot be changed from the colour panel.
      if (state != kPlacing) break;
      EditStamp(event);
      PlayFlipSound();
      changed = 1;
      break;
    case Type::Square:
      // Only an existing stamp is deleted this way; a new one is dropped with Back.
      if (state == kPlacing && ShowsOwnStamps()) DeleteStamp();
      break;
    case Type::L2:
      if (state != kPlacing || !ShowsOwnStamps() || selection < 0) break;
      selection = avatar.MoveToFront(selection);
      PlayResetSound();
      changed = 1;
      break;
    default:
      break;
  }
}

void MetVornMakerInventoryScreen::ReturnToButtons() { FocusScreen(MetVornMakerButtonsScreen::kName); }

void MetVornMakerInventoryScreen::Finish() {
  changed = 1;
  // Letting go of the index without removing the stamp is what keeps it: in a category
  // UpdateSelection removes whatever the selection points at.
  selection = -1;
  column = 0;
  row = 0;
  SetState(kIdle, kIdleRepeat);
  ShowColorPanel(false);
  ShowGrid(true);
  SetHighlight(kNoHighlight);
  HideCursor();
  ReturnToButtons();
}

void MetVornMakerInventoryScreen::Cancel() {
  SetState(kBrowsing, kBrowseRepeat);
  if (ShowsOwnStamps() && selection >= 0 && selection < avatar.GetNumInstances()) {
    // Read before the restore, so it tells where the stamp stood when it was backed up, even if R1
    // or R2 moved it since.
    const int kept = Vorn::BackupIndex();
    avatar.RestoreInstance(selection);
    // A kept index of 9 puts the cursor at row 1, column 1. A negative one falls back to the
    // current selection, and the clamp holds both to the stamps there are.
    const int restored = std::clamp(kept >= 0 ? kept : selection, 0, avatar.GetNumInstances() - 1);
    row = restored / kGridColumns;
    column = restored % kGridColumns;
    PlaceCursor();
    selection = -1;
    // This also hides the cursor and drops the highlight, which the calls below bring back.
    ShowOwnStamps();
  }
  // In a category the selection still points at the half-placed stamp, so this removes it and puts
  // a new preview in its place. Among the own stamps it selects the one under the cursor again.
  UpdateSelection();
  ShowColorPanel(false);
  ShowGrid(true);
  SetHighlight(kGridHighlight);
  UpdateSelection();
  ShowTopic(Topic::kBrowsing);
}

// Switches between moving the stamp and colouring it. The selection is not touched, so the same
// stamp stays in hand both ways.
void MetVornMakerInventoryScreen::Toggle() {
  PlayToggleSound();
  if (state == kPlacing) {
    SetState(kColourPanel, kBrowseRepeat);
    ShowColorPanel(true);
    ShowGrid(false);
    // The stick now moves the cross, so the panel is lit and not the canvas.
    SetHighlight(kGridHighlight);
    ShowTopic(Topic::kColourPanel);
  } else {
    SetState(kPlacing, kBrowseRepeat);
    ShowColorPanel(false);
    ShowGrid(true);
    SetHighlight(kCanvasHighlight);
    ShowTopic(ShowsOwnStamps() ? Topic::kEditingOwn : Topic::kPlacingNew);
  }
}

void MetVornMakerInventoryScreen::MoveColour(const MetMenuEvent& event) {
  bool moved = true;
  if (event.type == Type::Stick2Left && colourX > 0) {
    --colourX;
  } else if (event.type == Type::Stick2Right && colourX < kColourColumns - 1) {
    ++colourX;
  } else if (event.type == Type::Stick2Down && colourY < kColourRows - 1) {
    // Row 0 is the top of the spectrum, so down counts up.
    ++colourY;
  } else if (event.type == Type::Stick2Up && colourY > 0) {
    --colourY;
  } else {
    moved = false;
  }
  if (moved) PlayMoveSound();
  // Written even when an edge stopped the cursor. A stamp at u 0.52 lies in cell 8, so the first
  // push to a side without room still sets it to that cell's centre, 0.53125.
  if (selection >= 0 && selection < avatar.GetNumInstances()) avatar.SetInstanceColour(selection, CursorU(), CursorV());
  PlaceCross();
}

void MetVornMakerInventoryScreen::DeleteStamp() {
  avatar.RemoveInstance(selection);
  // The index no longer means this stamp. UpdateSelection below takes what is now at the cursor's
  // cell; if the last stamp was deleted the cell is empty and the selection stays -1.
  selection = -1;
  changed = 1;
  SetState(kBrowsing, kBrowseRepeat);
  UpdateSelection();
  ShowOwnStamps();
  // ShowOwnStamps has dropped the highlight and hidden the cursor, so both are set after it.
  SetHighlight(kGridHighlight);
  PlaceCursor();
  ShowTopic(Topic::kBrowsing);
  PlayDeleteSound();
}
