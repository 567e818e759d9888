#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "vorn/platform/input/RawController.h"

class GameManager;
class PadHandle;
class UsbKeyboard;

/// Reads the controllers and the keyboard and hands every change to one receiver: the game world in play, the menu
/// world otherwise. It numbers the controllers 1 to 4 and pauses a game when a controller in use is pulled out.
class InputPoller {
 public:
  virtual ~InputPoller() = default;

  virtual void SetTarget(RawController* target) = 0;
  /// Only when it is the target.
  virtual void ClearTarget(RawController* target) = 0;
  virtual void Poll() = 0;
  virtual void SetPaused(bool) {}
  virtual void SetPauseOnRemoval(bool) {}
  /// A button press was handled in the last poll.
  virtual bool AnyButtonPressed() const = 0;
  /// The last poll delivered an event of any kind: a press, a release, a stick's move or a key.
  virtual bool HadActivity() const { return false; }
  virtual void SetMultitapWatch(bool) {}
  virtual bool AnyPadSettingUp() const { return false; }
  virtual void SetVibration(int /*controller*/, int /*small*/, int /*large*/) {}
};

/// The console's poller: four slots of port 1 (behind a multitap) and slot 0 of port 2, and the USB keyboard.
class InputPollerDZ2 : public InputPoller {
 public:
  /// The numbers of a pad's buttons in the events it delivers.
  enum Button : int32_t {
    kTriangle = 1,
    kCircle,
    kCross,
    kSquare,
    kL2,
    kR2,
    kL1,
    kR1,
    kSelect,
    kStart,
    kR3,
    kL3,
    kUp,
    kRight,
    kDown,
    kLeft
  };
  static constexpr int kPadSlots = 5;
  static constexpr int kFirstAxis = 100;
  static constexpr float kPressValue = 0.99f;

  explicit InputPollerDZ2(GameManager& manager);
  ~InputPollerDZ2() override;

  void SetTarget(RawController* target) override { mTarget = target; }
  void ClearTarget(RawController* target) override;
  void Poll() override;
  void SetPaused(bool paused) override { mPaused = paused; }
  void SetPauseOnRemoval(bool on) override { mPauseOnRemoval = on; }
  bool AnyButtonPressed() const override { return mAnyButtonPressed; }
  bool HadActivity() const override { return mHadActivity; }
  void SetMultitapWatch(bool on) override { mMultitapWatch = on; }
  bool AnyPadSettingUp() const override { return mAnyPadSettingUp; }
  void SetVibration(int controller, int small, int large) override;

  /// The controller number of a pad slot, 0 when unused.
  int ControllerNumber(int slot) const { return mControllerNumbers.at(slot); }

 private:
  struct PadRecord {
    std::array<int8_t, 4> axes{};
    int buttons = 0;
  };

  void OpenPads();
  void CheckMultitap();
  void NumberPort1(bool multitap);
  void RestartAll();
  /// False when the slot ends the reading of pads for this poll.
  bool ReadSlot(int slot);
  void SendChanges(int slot, int number, int buttons, const std::array<int8_t, 4>& axes);
  void MaybePauseFor(int number);
  /// Hands one event to the target and notes the activity.
  void Deliver(int number, int button, float value);

  GameManager& mManager;
  std::vector<PadRecord> mRecords;
  std::vector<int> mControllerNumbers;
  std::vector<std::unique_ptr<PadHandle>> mPads;
  bool mAnyButtonPressed = false;
  bool mHadActivity = false;
  bool mMultitapWatch = true;
  bool mMultitapPort1 = false;
  bool mMultitapPort2 = false;
  bool mPaused = false;
  bool mPauseOnRemoval = true;
  bool mAnyPadSettingUp = false;
  RawController* mTarget = nullptr;
  std::unique_ptr<UsbKeyboard> mKeyboard;
};
