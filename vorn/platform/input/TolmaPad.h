#pragma once

#include <array>
#include <cstdint>

#include "host/input/Pad.h"

enum class PadKind { None = 0, Digital = 1, Analog = 2, Pressure = 3 };

template <typename Value>
struct PadSticks {
  Value leftX = 0;
  Value leftY = 0;
  Value rightX = 0;
  Value rightY = 0;
};

/// What a read gives. Buttons are the bits of `host::pad::Button`, set while held.
struct PadInput {
  uint32_t buttons = 0;
  PadSticks<int8_t> sticks;  ///< 0 within the dead zone.
  std::array<uint8_t, host::pad::Report::kPressures> pressures{};
  std::array<int16_t, host::pad::Report::kPressures> pressureDeltas{};
};

/// One controller. Each read also takes a step towards the best mode that it offers, so its kind grows over the
/// first frames after it is plugged in.
class TolmaPad {
 public:
  bool Open(int port, int slot, int deadZone);
  void Close() { host::pad::Close(mSocket); }
  /// Has the next read identify the controller afresh.
  void Restart();

  /// Once a frame. Without a controller it answers `None`, with the buttons last held and centred sticks.
  PadKind Read(PadInput& input);
  /// Does nothing for a digital controller.
  void SetVibration(int small, int big);

  bool IsConnected() const;
  /// The reads since the controller was opened.
  uint32_t ReadCount() const { return mReadCount; }
  /// The controller's type and report length, as its last report gave them.
  uint32_t ModeByte() const { return mModeByte; }
  int Port() const { return mSocket.port; }
  /// How far the sticks moved in the last read, dead zone or not.
  PadSticks<int16_t> GetStickDeltas() const { return mStickDeltas; }
  /// The buttons held before the last read.
  uint32_t PreviousButtons() const { return mPreviousButtons; }
  /// The buttons held in any read since the last clearing.
  uint32_t GetPressed() const { return mPressed; }
  void ClearPressed() { mPressed = 0; }
  /// A button's bit flips at each new press.
  uint32_t GetToggled() const { return mToggled; }
  void ClearToggled() { mToggled = 0; }

 private:
  enum class Phase {
    Identify,
    CheckAnalog,
    RequestAnalog,
    AwaitAnalog,
    AlignMotors,
    AwaitMotors,
    CheckPressure,
    RequestPressure,
    AwaitPressure,
    Done,
  };

  Phase Step();
  Phase Identify();
  Phase RequestAnalog();
  Phase AlignMotors();
  /// Waits for a request; its completion makes the controller at least of that kind.
  Phase Await(Phase ifFailed, Phase ifComplete, PadKind kind);

  void ReadSticks(const host::pad::Report& report, PadSticks<int8_t>& sticks);
  void ReadPressures(const host::pad::Report& report, PadInput& input);

  host::pad::Socket mSocket;
  int mDeadZone = 0;
  Phase mPhase = Phase::Identify;
  uint32_t mReadCount = 0;
  uint32_t mModeByte = 0;
  PadKind mKind = PadKind::None;
  uint32_t mButtons = 0;
  uint32_t mPreviousButtons = 0;
  uint32_t mPressed = 0;
  uint32_t mToggled = 0;
  PadSticks<int8_t> mSticks;
  PadSticks<int16_t> mStickDeltas;
  std::array<uint8_t, host::pad::Report::kPressures> mPressures{};
};
