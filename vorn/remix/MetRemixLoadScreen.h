#pragma once

#include <memory>
#include <vector>

#include "vorn/game/GameParams.h"
#include "vorn/menu/framework/widgets/ScrollingList.h"
#include "vorn/menu/online/rooms/MetNetHoster.h"
#include "vorn/net/lobby/TextFilter.h"
#include "vorn/remix/RemixInfo.h"

class MetButtonList;

namespace Rnd {
class Font;
}  // namespace Rnd

/// The list from which a remix is picked, SAVED on the memory card in use or FACTORY from the disc: in a jam it is
/// played, in a game with a custom song it becomes the song, and when hosting it names the hosted game. Remixes of
/// levels that this disc lacks are grey and cannot be chosen. The data panel follows the highlight.
///
/// The lists are the remix manager's; the screen keeps only which one it shows, since every list load rebuilds
/// them.
class MetRemixLoadScreen : public MetNetHoster, public ListDataProvider {
 public:
  static constexpr const char* kName = "MetRemixLoadScreen";
  enum Source { kSaved = 0, kFactory = 1 };
  static constexpr int kRowPitch = 24;
  static constexpr int kVisibleRows = 13;

  MetRemixLoadScreen(MetRenderer* renderer, int loadZone);
  ~MetRemixLoadScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  /// The data panel on entry n of the list shown.
  void ShowRemixData(int n);
  /// Shows the list of the source button selected, from its first remix.
  void SelectSource();
  /// Hands the chosen remix to the remix manager with the screens that follow its load.
  void LoadSelectedRemix();

  void OnMsg(Message& message) override;
  void Enter() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnSelect(int pad) override;
  void OnUpDown(int) override {}
  void OnEnterDone() override;
  void OnExitDone() override;
  void LoadView() override;
  void OnHostStarted() override;

  bool GetItemText(int item, int column, Rnd::Text* text, int listId) override;
  bool GetItemMesh(int, int, Rnd::Mesh*, int) override { return true; }

  /// The list shown; empty when the manager has none.
  const std::vector<RemixInfo>& List() const;
  int GetSourceButton() const;
  ScrollingList* GetScrollList() const { return mScrollList.get(); }

 private:
  void ShowList(int sourceCode);
  bool Playable(const RemixInfo& remix) const;
  int Selected() const;
  /// After a back exit: the screen that opened the list.
  void ShowPreviousScreen();
  void ShowSourceButtons(bool show);

  int mSourceCode = kNoList;
  static constexpr int kNoList = -2;
  std::unique_ptr<ScrollingList> mScrollList;
  Rnd::Font* mAvailableFont = nullptr;
  Rnd::Font* mUnavailableFont = nullptr;
  std::unique_ptr<MetButtonList> mSourceButtons;
  GameParams mGameParams;
  bool mChosenFromDisc = false;
};

/// Waits for the lobby's filter with the name of a remix to host, then hosts the game under the filtered name.
class StartHostTask : public TextFilteredTask {
 public:
  StartHostTask(MetRemixLoadScreen* screen, const GameParams& params) : mScreen(screen), mParams(params) {}
  void OnTextFiltered(const ZuStr& text) override;

 private:
  MetRemixLoadScreen* mScreen;
  GameParams mParams;
};

/// Never seen: after the remix of an online game failed to load, it ends the network game and takes the player back
/// to the host set-up.
class MetNetCustomErrorScreen : public MetScreen {
 public:
  static constexpr const char* kName = "MetNetCustomErrorScreen";

  MetNetCustomErrorScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void OnFocus() override;
};
