#pragma once

#include <memory>

#include "vorn/menu/framework/MetScreen.h"
#include "vorn/profile/avatar/VornAppearance.h"

class MetPersonaData;

namespace Rnd {
class Mesh;
class Text;
}  // namespace Rnd

/// Where the avatar maker edits the avatar: a grid of stamps (one category of the inventory, or the avatar's own), a
/// colour panel over the spectrum, and the placing of one stamp on the canvas with the right stick.
///
/// It edits an avatar of its own, never a profile's, and writes it into a profile only on `Commit`. The buttons
/// screen chooses what the grid shows and hands it the focus; it gives the focus back when the player finishes or
/// backs out. While a category shows, the stamp under the grid cursor stands in the avatar as a preview.
class MetVornMakerInventoryScreen : public MetScreen {
 public:
  static constexpr const char* kName = "MetVornMakerInventoryScreen";

  enum State { kIdle = 0, kColourPanel = 1, kPlacing = 2, kBrowsing = 3 };
  /// The shelves of the asset manager that the grid shows.
  enum Category { kHead = 0, kBody = 1, kFace = 2, kDetails = 3, kLogos = 4 };
  static constexpr int kGridColumns = 8;
  static constexpr int kCategoryRows = 3;
  static constexpr int kOwnRows = 2;
  static constexpr int kColourColumns = 16;
  static constexpr int kColourRows = 8;

  MetVornMakerInventoryScreen(MetRenderer* renderer, int loadZone);
  ~MetVornMakerInventoryScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  // Set-up, by the screens that enter the maker.

  /// Edits that profile, which must live while the maker runs; null starts an empty avatar.
  void SetPersona(MetPersonaData* persona);
  /// A new avatar from a copy of the source's look (none: empty), mutated 0 to 9 times with `mutate`.
  void SetAvatar(const MetPersonaData* source, int mutate);
  void Mutate();
  const ZuStr& GetName() const { return name; }
  /// Takes the name, shows it and counts as a change.
  void SetName(const ZuStr& text);
  /// The profile being edited; after a commit, the game manager's copy of it.
  MetPersonaData* GetPersona() const { return persona; }
  bool IsChanged() const { return changed != 0; }
  void UpdateCanvas();
  /// Writes the avatar and its name into the profile (a new one when there is none) and makes a copy of it the one
  /// player of the next game.
  void Commit();

  // What the grid shows, by the buttons screen.

  void ShowCategory(int category, int headingText);
  void ShowOwnStamps();
  void ClearCategory();

  void Enter() override;
  void OnFocus() override;
  bool IsReady() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnSelect(int pad) override;
  void OnBack(int pad) override;
  void OnUpDown(int pad) override;
  void OnLeft(int pad) override;
  void OnRight(int pad) override;
  void OnBlinkDone(Rnd::Button*) override;
  void OnEnterDone() override;
  void LoadView() override;

  virtual void PlayMoveSound();
  virtual void PlayFlipSound();
  virtual void PlayToggleSound();
  virtual void PlayResetSound();
  virtual void PlayDeleteSound();

  MetVornAvatar& Avatar() { return avatar; }
  int GetState() const { return state; }
  int GetSelection() const { return selection; }
  int GetColumn() const { return column; }
  int GetRow() const { return row; }
  int GetColourX() const { return colourX; }
  int GetColourY() const { return colourY; }
  bool ShowsOwnStamps() const { return list && list == &avatar; }
  bool ShowsCategory() const { return list && list != &avatar; }

 private:
  void ShowGrid(bool show);
  void ShowColorPanel(bool show);
  void SetHighlight(int which);
  void PlaceCursor();
  void HideCursor();
  void PlaceCross();
  void ShowTopic(int topic);
  void UpdateSelection();
  void EditStamp(const MetMenuEvent& event);
  void Browse(const MetMenuEvent& event);
  void Place(const MetMenuEvent& event);
  void Finish();
  void Cancel();
  void Toggle();
  void MoveColour(const MetMenuEvent& event);
  void DeleteStamp();
  /// The focus goes back to the buttons screen.
  void ReturnToButtons();
  void SetState(State newState, float repeat);
  int CursorIndex() const { return row * kGridColumns + column; }
  int GridRows() const { return ShowsOwnStamps() ? kOwnRows : kCategoryRows; }
  /// The cell of the colour cursor as spectrum coordinates.
  float CursorU() const;
  float CursorV() const;
  /// Moves the colour cursor to the cell of those coordinates.
  void TakeColourOf(const VornAssetInstance& piece);

  MetVornAvatar avatar;
  ZuStr name;
  MetPersonaData* persona = nullptr;
  VornAssetInstanceGroup* list = nullptr;
  int selection = -1;
  int changed = 0;
  std::unique_ptr<Rnd::View> inventoryView;
  Rnd::Mesh* wire16 = nullptr;
  Rnd::Mesh* wire30 = nullptr;
  Rnd::Text* limitText = nullptr;
  int colourX = 8;
  int colourY = 4;
  Rnd::View* cross = nullptr;
  int column = 0;
  int row = 0;
  int state = kIdle;
};
