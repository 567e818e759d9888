#pragma once

#include <memory>

#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/screens/MetAvatarChoiceScreen.h"

namespace Rnd {
class Tex;
}  // namespace Rnd

/// How a new profile starts in the avatar maker: from one of the pre-made avatars, picked with left and right while
/// its picture shows ("MODIFY BASIC VORN"), or from nothing ("VORNMAKER"). Back returns to the card's profiles.
class MetVornCreateScreen : public MetAvatarChoiceScreen {
 public:
  static constexpr const char* kName = "MetVornCreateScreen";
  enum ButtonIndex { kPrefab = 0, kScratch = 1 };

  MetVornCreateScreen(MetRenderer* renderer, int loadZone);
  ~MetVornCreateScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void OnLeft(int pad) override;
  void OnRight(int pad) override;
  void OnExitDone() override;
  void LoadView() override;

  void StepChoice(const MetMenuEvent& event) override;
  /// Left steps back, anything else forward, both round the ends of the list.
  void CyclePrefab(const MetMenuEvent& event);
  /// Draws the pre-made avatar on show into name slot 0 and puts that picture on "cf_char.mat".
  void ShowPrefab();

  int GetPrefabIndex() const { return prefabIndex; }

 private:
  /// The pre-made profile on show; null when there is none.
  MetPersonaData* Shown() const;

  const PersonaList* prefabs = nullptr;
  int prefabIndex = 0;
  Rnd::Tex* personaTexture = nullptr;
};
