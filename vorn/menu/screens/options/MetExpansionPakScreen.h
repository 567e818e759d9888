#pragma once

#include "vorn/menu/framework/MetFadeScreen.h"

/// The drive's requests that a disc exchange makes. The default one is the console's drive; tests put in their own.
class MetDiscDrive {
 public:
  enum class Disc { None, GameCd, GameDvd, Other };
  virtual ~MetDiscDrive() = default;
  virtual bool Busy();
  virtual bool Ready();
  virtual Disc Type();
  /// False when the drive refuses the request.
  virtual bool Stop();
  virtual bool Tray(bool open);
  virtual void SetMedia(bool dvd);

  /// The drive in use; null restores the console's.
  static MetDiscDrive* Get();
  static void Set(MetDiscDrive* drive);
};

/// The steps of a disc exchange; each runs at most one drive request and returns a step code.
struct MetDiscSwap {
  enum Code {
    kNotClosed = 0,
    kClosed = 1,
    kOpening = 2,
    kOpenRefused = 3,
    kTrayOpen = 4,
    kClosing = 5,
    kCloseRefused = 6,
    kDiscReady = 7,
    kNotMountable = 9,
    kMounted = 10,
    kBadDisc = 11,
    kNoDisc = 12,
  };
  static constexpr int kWaitLimit = 1800;
  /// Where the drive is within an opening (Start, Stopping, OpeningTray) or a closing (Start, ClosingTray, SpinningUp,
  /// Ready). Without drive control the tray counts as open, and the disc as ready, at once.
  enum class Drive {
    Start = 0,
    Stopping = 1,
    OpeningTray = 2,
    TrayOpen = 4,
    ClosingTray = 5,
    SpinningUp = 6,
    Ready = 7
  };

  Drive driveState = Drive::Start;
  int waitCount = 0;
  int waitLimit = kWaitLimit;
  int driveControl = 0;
  int noDisc = 0;

  void Reset();
  int CheckArchives();
  void ResetOpen() { driveState = Drive::Start; }
  void ResetClose() { driveState = Drive::Start; }
  int WaitTrayOpen();
  int WaitDiscReady();
  int CheckDiscType();
  int Remount();

 private:
  int DiscTypeCheck();
};

/// Exchanges the game disc for another disc of the game without a restart: blacks out the menus, opens the tray,
/// asks for the new disc, closes the tray, reopens the archives on it and rebuilds the song and arena tables.
class MetExpansionPakScreen : public MetFadeScreen {
 public:
  static constexpr const char* kName = "MetExpansionPakScreen";
  static constexpr float kFadeTime = 360.0f;
  static constexpr float kPromptDelay = 10.0f;
  static constexpr float kStartDelay = 120.0f;

  MetExpansionPakScreen(MetRenderer* renderer, int loadZone);
  static MetScreen* Create(MetRenderer* renderer, int loadZone);

  void Enter() override;
  void Leave() override;
  void OnDialogDone(const ZuStr& key, int answer) override;
  void OnDialogShown(const ZuStr& key) override;
  void OnLeft(int) override {}
  void OnRight(int) override {}
  void Update(float now) override;
  void OnFadeInDone() override;
  void OnFadeOutDone() override;

  int Step() const { return step; }
  bool IsDone() const { return done != 0; }
  bool IsRetry() const { return retry != 0; }

 private:
  /// The prompt and the start are due at their times; true while one of them is awaited.
  bool Waiting(float now);
  /// One step of the disc exchange: tray open, disc in, tray closed, disc mounted. A failed exchange starts over.
  void StepExchange();
  void OpenPrepare();
  void OpenCheck();
  bool MustReturnNetDisc() const;
  void Finish();

  MetDiscSwap swap;
  int step = 0;
  int running = 0;
  int scanning = 0;
  int done = 0;
  int retry = 0;
  int trayHandled = 0;
  float promptAt = 0.0f;
  float startAt = 0.0f;
};
