#pragma once

#include <vector>

#include "vorn/menu/screens/MetButtonMenuScreen.h"

namespace Rnd {
class Mat;
class MatAnim;
class Mesh;
class Text;
}  // namespace Rnd

/// The order of the players by points, best first; equal points keep the players' order. `winners` is the number of
/// players sharing the best points.
struct MetRanking {
  std::vector<int> order;
  int winners = 0;
};
MetRanking MetRankPlayers(const std::vector<int>& points);

/// The results panel of a local game: song, skill, and the places with each player's name picture, name and points.
/// The winners' places pulse. It takes no input; the end screen shows and hides it.
class MetMultiStatsScreen : public MetScreen {
 public:
  static constexpr int kPlaces = 4;
  /// The winners' places pulse with this period of the menu clock.
  static constexpr float kPulsePeriod = 480.0f;

  MetMultiStatsScreen(MetRenderer* renderer, int loadZone);
  ~MetMultiStatsScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void Update(float now) override;
  void LoadView() override;

  const MetRanking& Ranking() const { return ranking; }

 private:
  ZuStr SongName() const;

  Rnd::Text* songText = nullptr;
  Rnd::Text* skillText = nullptr;
  std::vector<Rnd::Text*> scoreTexts;
  std::vector<Rnd::Text*> nameTexts;
  std::vector<Rnd::Mat*> placeMats;
  std::vector<Rnd::Mesh*> placeMeshes;
  MetRanking ranking;
  std::vector<Rnd::MatAnim*> pulseAnims;
};

/// PLAY AGAIN or NEW GAME after a local game, beside the results panel.
class MetMultiEndScreen : public MetButtonMenuScreen {
 public:
  enum Button { kPlayAgain = 0, kNewGame = 1 };

  MetMultiEndScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnBack(int) override {}
  void OnBlinkDone(Rnd::Button* button) override;
  void OnExitDone() override;
};
