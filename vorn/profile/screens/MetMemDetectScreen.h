#pragma once

#include <memory>

#include "vorn/menu/framework/MetScreen.h"
#include "vorn/menu/framework/widgets/MetFader.h"
#include "vorn/profile/memcard/MemcardUser.h"

/// The base of the screens that watch the memory card. It runs one fixed check: the cards in every slot, a card in
/// MEMORY CARD slot 1, a format when that card needs one, the global settings and profiles from it, and whether the
/// game's saves fit. It tells the player through dialogue boxes by key, and leaves its outcome in the settings'
/// card-state list (the card in use first), the menus' card profile list and the card-saving flag.
///
/// A subclass reports a missing card (`OnCardMissing`) and moves on when the check ends (`OnCardCheckDone`); a box
/// of its own it answers first and passes every other key to `OnDialogDone` here.
class MetMemDetectScreen : public MetScreen, public MemcardUser {
 public:
  /// The notice of auto-saving stays this long before it closes.
  static constexpr float kAutosaveNoticeTime = 480.0f;

  using MetScreen::MetScreen;

  void OnDialogDone(const ZuStr& key, int answer) override;
  /// Closes the auto-save notice once its time is up; a subclass that overrides it calls it.
  void Update(float now) override;

  virtual void StartCardCheck();
  virtual void LoadProfiles();
  virtual void OnCardMissing() {}
  virtual void OnCardCheckDone() {}
  virtual void WarnNoSaveSpace();
  virtual void CheckSaveSpace();

  void OnAllConnectStates() override;
  void OnMinimumSaveSpace(int portCode, int kilobytesNeeded) override;
  void OnFormatCard(int portCode, int result) override;
  void OnLoadPersonas(int portCode, int result) override;
  void OnLoadGlobalSettings(int portCode, int result) override;

 protected:
  /// The "mem_check" box of a missing card.
  void AskForCard();
  /// The box `key` that says the first card's file cannot be read, with RETRY and CONTINUE.
  void TellOfDamagedFile(const char* key);
  void ShowAutosaveNotice();
  static void SetCardSaving(int on);

  float autosaveNoticeTime = 0.0f;
};

/// The first menu screen of every run: it fades in, runs the card check, fades out and hands over to the publisher
/// logo. It plays no menu sounds and takes no input of its own.
class MetMemDetectStartup : public MetMemDetectScreen, public FadeUser {
 public:
  static constexpr const char* kName = "MetMemDetectStartup";
  /// Black before the fade, the fades, and the wait before a missing card is reported.
  static constexpr float kWaitTime = 360.0f;

  MetMemDetectStartup(MetRenderer* renderer, int loadZone);
  ~MetMemDetectStartup() override;
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  /// Hands over to the publisher logo, without an exit, and leaves the visible list for good.
  void Leave() override;
  void Update(float now) override;
  void OnSelect(int) override {}
  void OnBack(int) override {}
  void OnUpDown(int) override {}
  void OnLeft(int) override {}
  void OnRight(int) override {}
  void OnError() override {}

  void OnCardMissing() override;
  void OnCardCheckDone() override;
  void OnFadeInDone() override;
  void OnFadeOutDone() override;

 private:
  std::unique_ptr<MetFader> fader;
  float cardMissingTime = 0.0f;
  float enterTime = 0.0f;
};
