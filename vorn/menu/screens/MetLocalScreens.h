#pragma once

#include <array>
#include <deque>
#include <memory>
#include <vector>

#include "vorn/menu/screens/MetButtonMenuScreen.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/screens/MetMemDetectScreen.h"

namespace Rnd {
class Mat;
class Mesh;
class Tex;
class View;
}  // namespace Rnd

/// Local play: the players choose how many they are (2, 3 or 4) or open the multiplayer tips. From here on only the
/// players' own controllers drive the menus.
class MetLocNumPlayScreen : public MetButtonMenuScreen {
 public:
  enum Button { kTwo = 0, kThree = 1, kFour = 2, kTips = 3 };

  MetLocNumPlayScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnBlinkDone(Rnd::Button* button) override;
  void OnExitDone() override;
  void LoadView() override;
};

/// Every local player picks a character with their own controller and confirms it. The candidates are the profiles
/// on the players' memory cards (or the kept profiles without cards) and the pre-made characters; a player whose
/// card holds profiles starts on the first of them. When all are ready, the characters become the game's players
/// and the menus go on to the mode choice.
class MetLocPickCharScreen : public MetMemDetectScreen {
 public:
  static constexpr int kSlots = 4;
  /// Updates between the last confirmation and the exit.
  static constexpr float kCountdown = 5.0f;

  MetLocPickCharScreen(MetRenderer* renderer, int loadZone);
  ~MetLocPickCharScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void OnDialogDone(const ZuStr& key, int answer) override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnSelect(int pad) override;
  void OnUpDown(int) override {}
  void OnLeft(int pad) override;
  void OnRight(int pad) override;
  void Update(float now) override;
  void OnExitDone() override;
  void LoadView() override;

  void StartCardCheck() override;
  void LoadProfiles() override;
  void OnCardMissing() override;
  void OnCardCheckDone() override;
  void OnLoadPersonas(int portCode, int result) override;

  void SetUpPlayers();
  void CycleCharacter(const MetMenuEvent& event);
  void SelectByName(const MetPersonaData& profile, int player);
  void CommitPersonas();

  int ReadyCount() const { return readyCount; }
  int LaidOutPlayers() const { return laidOutPlayers; }
  bool IsReady(int player) const;
  /// The candidate that player index 0 to 3 has chosen; null for a slot without a player.
  const MetPersonaData* Choice(int player) const;
  const std::vector<MetPersonaData*>& Candidates() const { return candidates; }
  const std::vector<int>& CardStarts() const { return cardStart; }

 private:
  /// The layout for that many players, when it is not laid out already.
  void LayOut(int players);
  /// Back from the mode choice: each player keeps the character of the last round.
  void KeepChoices(int players);
  /// A first entry: the first player's profile, then each card's first profile for the player whose card it is.
  void ChooseFromCards(int players);
  /// Nobody is ready; the slots in use show their choice and whether their controller is configured.
  void ResetSlots(int players);
  bool TakesInput(int pad) const;
  void ShowChoice(int player);
  int RandomCandidate() const;
  void AddPrefabs();
  void QueueNextCard();

  int readyCount = 0;
  int laidOutPlayers = 0;
  std::vector<Rnd::View*> readyViews;
  std::vector<Rnd::Mat*> characterMats;
  std::vector<Rnd::Button*> nameButtons;
  std::vector<Rnd::Mesh*> controllerMeshes;
  std::vector<int> choice;
  std::vector<Rnd::Tex*> nameTextures;
  float countdown = 0.0f;
  std::vector<std::unique_ptr<MetPersonaData>> gameProfiles;
  Rnd::Mat* defaultIconMat = nullptr;
  Rnd::Mat* customIconMat = nullptr;
  std::vector<MetPersonaData*> candidates;
  std::vector<int> cardsWithData;
  int cardLoadIndex = 0;
  int noCardData = 0;
  int loadingCards = 0;
  std::vector<int> cardStart;
  /// The profiles of the second and later cards, which the screen owns until the candidates are rebuilt.
  std::deque<PersonaList> laterCards;
  int candidatesBeforeCard = 0;
  /// The candidates were gathered anew on this entry; the pre-made ones are still to be added.
  bool rebuilt = false;
  std::array<bool, kSlots> ready{};
  /// Stands in when there is nothing at all to pick.
  std::unique_ptr<MetPersonaData> fallback;
};
