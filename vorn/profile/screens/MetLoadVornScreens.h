#pragma once

#include <memory>
#include <vector>

#include "vorn/profile/memcard/MemcardUser.h"
#include "vorn/profile/screens/MetAvatarChoiceScreen.h"

class MetButtonList;
class MetPersonaData;

namespace Rnd {
class Button;
class Tex;
}  // namespace Rnd

/// The choice of the profile to play with before a solo or a network game: one profile at a time, its avatar picture
/// and name, arrows to step through the list, and three buttons: play with it, edit it in the avatar maker, or make a
/// new one. The subclasses differ in where the list comes from. Whatever is chosen reaches the game as a copy in the
/// game manager's profile list.
class MetLoadVornBaseScreen : public MetAvatarChoiceScreen {
 public:
  enum ButtonIndex { kUse = 0, kEdit = 1, kCreate = 2 };

  MetLoadVornBaseScreen(MetRenderer* renderer, int loadZone);
  ~MetLoadVornBaseScreen() override;

  void Enter() override;
  void OnLeft(int pad) override;
  void OnRight(int pad) override;
  void OnExitDone() override;
  void LoadView() override;

  virtual void ShowName();
  virtual void Proceed() {}
  virtual void PrepareEdit();
  virtual void EditProfile();
  virtual void CreateNew();
  virtual void BindList() {}
  virtual void SetupButtons();
  virtual void UpdateArrows();
  /// The name the screen is registered under.
  virtual const char* RegistryName() const = 0;

  /// Draws the current profile's avatar into name slot 0, puts that picture on "cid_char.mat" and shows the name.
  void ShowProfile();
  void StepChoice(const MetMenuEvent& event) override;
  /// Left steps back, anything else forward, both round the ends of the list.
  void StepProfile(const MetMenuEvent& event);

  /// The profile on show; null while the list is empty.
  MetPersonaData* Current() const;
  int GetIndex() const { return index; }
  int ListSize() const;

 protected:
  /// Empties the button list and adds the three buttons with these labels; an empty label keeps the panel's text.
  void AddButtons(const ZuStr& first, const ZuStr& second, const ZuStr& third);
  void SetButtonLabel(int button, const ZuStr& label);
  /// The game manager's profile list becomes a copy of the current profile.
  void PlayCurrent();
  /// Shows the maker's screens in this order and focuses its buttons screen.
  void OpenMaker(const std::vector<ZuStr>& order);

  const std::vector<MetPersonaData*>* profiles = nullptr;
  int index = 0;
  Rnd::Tex* avatarTexture = nullptr;
  /// The list that `profiles` points at when a subclass gathers it from an owning list.
  std::vector<MetPersonaData*> gathered;
  /// Stands in for a list that turned out empty, so that the screen always has a profile to show.
  std::unique_ptr<MetPersonaData> placeholder;
};

/// The profiles on the memory card in use.
class MetLoadVornScreen : public MetLoadVornBaseScreen, public MemcardUser {
 public:
  static constexpr const char* kName = "MetLoadVornScreen";
  const char* RegistryName() const override { return kName; }
  static constexpr int kCardProfileLimit = 8;

  using MetLoadVornBaseScreen::MetLoadVornBaseScreen;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void OnEnterDone() override;
  void OnDialogDone(const ZuStr& key, int answer) override;
  void ShowName() override;
  void Proceed() override;
  void PrepareEdit() override;
  void CreateNew() override;
  void BindList() override;
  void SetupButtons() override;
};

/// A card in use that holds no profile yet: a pre-made look is picked, named and saved as the first profile.
class MetLoadNewVornScreen : public MetLoadVornBaseScreen {
 public:
  static constexpr const char* kName = "MetLoadNewVornScreen";
  const char* RegistryName() const override { return kName; }
  static constexpr int kNameWidth = 176;
  static constexpr int kNameLength = 12;

  using MetLoadVornBaseScreen::MetLoadVornBaseScreen;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void Leave() override;
  void Reshow() override;
  void OnKeyboardDone(const ZuStr& text) override;
  void ShowName() override;
  void Proceed() override;
  void PrepareEdit() override;
  void CreateNew() override;
  void BindList() override;
  void SetupButtons() override;

  bool KeyboardDone() const { return keyboardDone != 0; }

 private:
  int keyboardDone = 0;
};

/// No card in use: the profiles made in this run, then the pre-made ones.
class MetLoadPreFabScreen : public MetLoadVornBaseScreen {
 public:
  static constexpr const char* kName = "MetLoadPreFabScreen";
  const char* RegistryName() const override { return kName; }
  static constexpr int kMemoryProfileLimit = 8;

  using MetLoadVornBaseScreen::MetLoadVornBaseScreen;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void OnDialogDone(const ZuStr& key, int answer) override;
  void ShowName() override;
  void Proceed() override;
  void PrepareEdit() override;
  void CreateNew() override;
  void BindList() override;
  void SetupButtons() override;

 private:
  /// How many entries at the head of the list are the in-memory profiles.
  int memoryCount = 0;
};
