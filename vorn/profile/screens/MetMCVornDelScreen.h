#pragma once

#include <memory>

#include "vorn/menu/framework/MetScreen.h"
#include "vorn/menu/framework/widgets/ScrollingList.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/memcard/MemcardUser.h"
#include "vorn/profile/screens/MetMemCardPickerUser.h"

namespace Rnd {
class Mat;
class Mesh;
class Tex;
class Text;
}  // namespace Rnd

/// The profiles on one memory card, listed by name with the highlighted one's picture, rank and birthday; the player
/// copies one to the card in the partner slot or deletes one. The profile saver does the writing and returns here, so
/// each showing loads the card again. The profile logged into the online service cannot be deleted.
class MetMCVornDelScreen : public MetScreen, public MemcardUser, public ListDataProvider, public MetMemCardPickerUser {
 public:
  static constexpr const char* kName = "MetMCVornDelScreen";
  enum Exit { kBack = 0, kCopy = 1, kDelete = 2 };
  static constexpr int kRowSpacing = 40;
  static constexpr int kVisibleRows = 8;

  MetMCVornDelScreen(MetRenderer* renderer, int loadZone);
  ~MetMCVornDelScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void SetCard(const MemcardState& newCard) override;

  void LoadView() override;
  void Enter() override;
  void OnFocus() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnDialogDone(const ZuStr& key, int answer) override;
  void OnExitDone() override;
  void OnSelect(int) override {}
  void OnUpDown(int) override {}
  void OnLeft(int) override {}
  void OnRight(int) override {}

  void OnConnectState(MemcardState state, int result) override;
  void OnLoadPersonas(int portCode, int result) override;

  bool GetItemText(int item, int column, Rnd::Text* text, int listId) override;
  bool GetItemMesh(int, int, Rnd::Mesh*, int) override { return true; }

  const PersonaList& Profiles() const { return profiles; }
  ScrollingList* GetList() const { return list.get(); }
  const MemcardState& GetCard() const { return card; }

 private:
  void BuildList();
  void RefreshDetails();
  /// The highlighted profile; null without profiles.
  MetPersonaData* Highlighted() const;
  void OpenFailure(int text);
  /// Back to the content picker.
  void ReturnToPicker();

  Rnd::Text* nameText = nullptr;
  Rnd::Mat* faceMat = nullptr;
  Rnd::Mat* rankMat = nullptr;
  Rnd::Mesh* avatarMesh = nullptr;
  Rnd::Text* birthdayText = nullptr;
  Rnd::Tex* personaTexture = nullptr;
  int justDeleted = 0;
  std::unique_ptr<ScrollingList> list;
  MemcardState card;
  MetPersonaData* toCopy = nullptr;
  PersonaList profiles;
  int loadPending = 0;
};
