#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "vorn/game/GameParams.h"
#include "vorn/menu/framework/MetQuietMovesScreen.h"
#include "vorn/menu/framework/widgets/MetPanelHilighter.h"
#include "vorn/menu/framework/widgets/ScrollingList.h"
#include "vorn/profile/avatar/VornAppearance.h"

namespace Rnd {
class Font;
}

/// The base of the screens that list the lobby's network games in a table of four columns (JOIN, MODE, SKILL, SONG).
/// It keeps the table current while the lobby asks for the list again, shows the players of the selected game, and
/// runs the join that ends in the guest's launch room. Open games come first, in the reverse of the lobby's order;
/// full and busy games follow. A game whose song is not on this disc is dimmed and cannot be joined.
class MetNetChooseGames : public MetQuietMovesScreen, public ListDataProvider, public MetPanelHilighter {
 public:
  /// What this screen writes into its own copy for a game whose song is not on this disc.
  static constexpr int kNotOnDisc = 4;
  enum ListState { kLeft = 0, kEntered = 1, kFocused = 2 };
  /// The leave choice.
  enum Leaving { kNoJoin = 0, kJoining = 1, kStay = 2 };
  /// Player names of a game that the lobby knows no look for.
  static constexpr const char* kNoLook = "screen name stats";

  MetNetChooseGames(MetRenderer* renderer, int loadZone, const ZuStr& prefix, const ZuStr& folder, const ZuStr& panel,
                    int playerRows, int visibleRows);
  ~MetNetChooseGames() override;

  void LoadView() override;
  void Enter() override;
  void OnFocus() override;
  void OnEnterDone() override;
  void OnExitDone() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void Update(float now) override;
  void OnMsg(Message& message) override;
  void OnDialogDone(const ZuStr& key, int answer) override;
  void OnSelect(int) override {}

  bool SetItemText(int item, int column, Rnd::Text* text, int listId) override;
  bool SetItemMesh(int, int, Rnd::Mesh*, int) override { return true; }

  virtual void SetupColumns() = 0;
  virtual void RebuildList();
  virtual bool IsSearch() const = 0;
  virtual void UpdateList();
  virtual void Join();
  virtual void BeginJoin();
  virtual void OnExitWithoutJoin() {}
  virtual bool LeaveOnLostSelection() const = 0;
  virtual void OnSelectionLost() = 0;
  virtual void ReturnAfterJoin() = 0;
  /// Null beyond the list.
  virtual const GameInfo* GameAt(int index) const;
  virtual void OnSelectionChanged(int index);
  /// Null shows no game.
  virtual void ShowGameInfo(const GameInfo* game);
  virtual const GameInfo* SelectedGame() const;

  const std::vector<GameInfo>& Games() const { return games; }
  int GetListState() const { return listState; }
  const ScrollingList* Table() const { return gameList.get(); }

 protected:
  /// Calls `show` with each player row of `game` whose look the lobby knows, decoded into `looks`.
  void ForEachLook(const GameInfo& game, int rows, const std::function<void(const VornAppearance&, int)>& show);
  void ShowHelpLine();

  int joinColumn = 0;
  int modeColumn = 1;
  int skillColumn = 2;
  int levelColumn = 3;
  int visibleRows;
  int listChangeCount = 0;
  std::vector<GameInfo> games;
  std::vector<ZuStr> skillNames;
  std::vector<Rnd::Text*> playerTexts;
  int playerRows;
  std::unique_ptr<ScrollingList> gameList;
  int playersChangeCount = 0;
  int listState = kLeft;
  Rnd::Font* normalFont = nullptr;
  Rnd::Font* dimFont = nullptr;
  std::array<VornAppearance, 4> looks;
  /// The world of the game that was confirmed, which the join names whatever the list does meanwhile.
  int joinWorld = -1;
};
