#pragma once

#include <memory>
#include <vector>

#include "vorn/menu/framework/MetScreen.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/memcard/MemcardUser.h"

/// Writes one profile into a card's profile file, copies one to the other card, or deletes one. It has no face of its
/// own: the player sees only the dialogue box and, for a new name, the keyboard. The whole file is read, changed in
/// memory and written back. Without a card in use and with slot 1 as the target, the profile is kept in memory only.
/// When it is done it shows the screens its caller named, or the main menu when the player gave up a new profile.
class MetPersonaSaverScreen : public MetScreen, public MemcardUser {
 public:
  static constexpr const char* kName = "MetPersonaSaverScreen";
  static constexpr int kProfileLimit = 8;
  static constexpr int kNameWidth = 176;
  static constexpr int kNameLength = 12;
  enum Mode { kSave = 0, kDelete = 1 };

  MetPersonaSaverScreen(MetRenderer* renderer, int loadZone);
  ~MetPersonaSaverScreen() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  /// Saves (or, with `copy`, copies) `persona` to the card of `card`. The profile must live until the screen has left.
  /// False when this program has no saver.
  static bool Begin(const std::vector<ZuStr>& returnScreens, MetPersonaData* persona, const MemcardState& card,
                    int warn, int copy);
  static bool BeginDelete(const std::vector<ZuStr>& returnScreens, MetPersonaData* persona, const MemcardState& card);
  void Setup(const std::vector<ZuStr>& returnScreens, MetPersonaData* persona, const MemcardState& card);

  void Enter() override;
  void OnFocus() override;
  void Leave() override;
  void OnKeyboardDone(const ZuStr& text) override;
  void OnDialogDone(const ZuStr& key, int answer) override;
  void OnLeft(int) override {}
  void OnRight(int) override {}

  void OnConnectState(MemcardState state, int result) override;
  void OnFormatCard(int portCode, int result) override;
  void OnSavePersonas(int portCode, int result) override;
  void OnLoadPersonas(int portCode, int result) override;

  void Continue();
  void ClearCardProfiles() { cardProfiles.clear(); }
  bool CheckProfileLimit();
  void UpdateGamePersona();
  void AskReplace();

  const PersonaList& CardProfiles() const { return cardProfiles; }
  bool BackToMain() const { return backToMain != 0; }

 private:
  /// Adds, replaces, renames or deletes the profile in the card's list; false when a box asks the player first.
  bool UpdateCardProfiles(const ZuStr& name);
  void Write();
  void OpenCheckFailure();
  void OpenNoSpace();
  void OpenNameKeyboard();
  void GiveUp();

  int mode = kSave;
  int copy = 0;
  int warn = 0;
  PersonaList cardProfiles;
  std::vector<ZuStr> returnScreens;
  MetPersonaData* persona = nullptr;
  int refresh = 0;
  MemcardState target;
  int backToMain = 0;
};
