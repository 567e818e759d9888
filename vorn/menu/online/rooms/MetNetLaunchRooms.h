#pragma once

#include <memory>

#include "vorn/menu/framework/MetScreen.h"

class MetButtonList;
struct MetNetReceiveShareMsg;
struct MetNetShareProgressMsg;

/// What the two launch rooms share: a row of buttons moved with left and right, a side panel beside them (the
/// player list while the PLAYER button is selected, the session panel otherwise) that takes the up and down events
/// and appears 100 clock units after a switch, and the launch-room chat, which gets the typing events while no side
/// panel is pending.
class MetNetLaunchRoom : public MetScreen {
 public:
  static constexpr float kSidePanelDelay = 100.0f;
  static constexpr const char* kShareFailKey = "net_share_fail";

  MetNetLaunchRoom(MetRenderer* renderer, int loadZone, const ZuStr& prefix, const ZuStr& panel, int playerButton);
  ~MetNetLaunchRoom() override;

  void OnMsg(Message& message) override;
  /// Hands the launch-room chat to this room.
  void Enter() override;
  void HandleEvent(const MetMenuEvent& event) override;
  void OnBack(int) override {}
  void OnUpDown(int) override {}
  void LoadView() override;

  void SwitchSidePanel();

  const MetButtonList& Buttons() const { return *buttons; }
  const ZuStr& SidePanel() const { return sidePanel; }
  bool IsSidePanelPending() const { return sidePanelTime != 0.0f; }
  int ExitChoice() const { return exitDirection; }
  int SharePercent() const { return sharePercent; }

 protected:
  /// The room's own registry name.
  virtual const char* Name() const = 0;
  /// Fills the emptied button row once the view is in.
  virtual void AddButtons() = 0;
  /// Whether a confirmation of the selected button blinks it; OnBlinkDone goes on.
  virtual bool CanConfirm() const = 0;
  /// The room's answer to an event that neither the side panel, the chat nor the button row takes.
  virtual void OnRoomEvent(const MetMenuEvent&) {}
  /// The host has launched the game.
  virtual void OnLaunch() = 0;
  /// The host starts to share a song with this room.
  virtual void OnShareReceived(const MetNetReceiveShareMsg&) {}
  // How a share goes on, on either side.
  virtual void OnShareProgress(const MetNetShareProgressMsg& message) = 0;
  virtual void OnShareSucceeded() = 0;
  virtual void OnShareFailed() = 0;

  /// The room's legend, the help line and the launch-room chat.
  void ShowRoomScreens();
  /// Ends the session and goes back to the lobby.
  void ReturnToLobby();
  void ShowButtonHelp();
  /// Left and right: the next button that is not disabled, its help and its side panel.
  void MoveButton(bool forward);
  /// Shows the side panel once its time has come.
  void UpdateSidePanel(float now);
  void ShowSidePanel();
  /// Takes the percentage of a progress message: the fraction truncated to whole percent.
  void TakeProgress(const MetNetShareProgressMsg& message);
  void OpenShareFailed();

  std::unique_ptr<MetButtonList> buttons;
  ZuStr sidePanel;
  float sidePanelTime = 0.0f;
  int sharePercent = 0;
  int playerButton;

 private:
  /// Up and down go to the side panel; the typing events go to the chat unless a side panel is pending.
  /// False for any other event.
  bool ForwardEvent(const MetMenuEvent& event);
};

/// The host's launch room: LAUNCH, EDIT, SHARE, PLAYER and ABORT. LAUNCH and SHARE wait until every player is ready;
/// a custom game shares its song before it launches.
class MetNetLaunchHostScreen : public MetNetLaunchRoom {
 public:
  static constexpr const char* kName = "MetNetLaunchHostScreen";
  enum Button { kLaunch = 0, kEdit = 1, kShare = 2, kPlayer = 3, kAbort = 4 };
  enum Exit { kExitNone = 0, kExitLaunch = 3, kExitEdit = 4, kExitAbort = 6, kExitShare = 7 };
  static constexpr const char* kShareKey = "net_share";

  MetNetLaunchHostScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void Leave() override;
  void OnDialogDone(const ZuStr& key, int answer) override;
  void Update(float now) override;
  void OnBlinkDone(Rnd::Button* button) override;
  void OnExitDone() override;

  void RefreshReadiness();
  void StartShareExit();
  void GoToLoadGame();

  bool IsCustomGame() const { return customGame != 0; }

 protected:
  const char* Name() const override { return kName; }
  void AddButtons() override;
  bool CanConfirm() const override { return true; }
  void OnRoomEvent(const MetMenuEvent& event) override;
  void OnLaunch() override;
  void OnShareProgress(const MetNetShareProgressMsg& message) override;
  void OnShareSucceeded() override;
  void OnShareFailed() override;

 private:
  ZuStr ShareText() const;
  void StartShare();

  int seenPlayerChanges = 0;
  int customGame = 0;
  ZuStr shareName;
  ZuStr shareKind;
};

/// A guest's launch room: GAME DATA, PLAYER and ABORT. It waits for the host's launch, receives the songs that the
/// host shares, and leaves the session when the host picks a song that this disc lacks.
class MetNetLaunchClientScreen : public MetNetLaunchRoom {
 public:
  static constexpr const char* kName = "MetNetLaunchClientScreen";
  enum Button { kGameData = 0, kPlayer = 1, kAbort = 2 };
  enum Exit { kExitRoom = 1, kExitAbort = 2, kExitReceiving = 3, kExitShared = 4, kExitUnavailable = 5 };
  static constexpr const char* kReceiveKey = "share_song";
  static constexpr const char* kShareSuccessKey = "net_share_success";
  static constexpr const char* kUnavailableKey = "song_unavail";

  MetNetLaunchClientScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void OnEnterDone() override;
  void Leave() override;
  void OnDialogDone(const ZuStr& key, int answer) override;
  void Update(float now) override;
  void OnBlinkDone(Rnd::Button* button) override;
  void OnExitDone() override;

  void CheckSongAvailable();

  const ZuStr& Sender() const { return sender; }
  bool LaunchFollows() const { return launchFollows != 0; }

 protected:
  const char* Name() const override { return kName; }
  void AddButtons() override;
  bool CanConfirm() const override;
  void OnLaunch() override;
  void OnShareReceived(const MetNetReceiveShareMsg& share) override;
  void OnShareProgress(const MetNetShareProgressMsg& message) override;
  void OnShareSucceeded() override;
  void OnShareFailed() override;

 private:
  ZuStr ReceiveText() const;

  ZuStr sender;
  int launchFollows = 0;
  int seenChanges = 0;
  /// The transfer has ended in success or failure; its result box, not the receive box, is up.
  bool shareEnded = false;
};
