/*
 * Polls one keyboard and hands the first key of a report to the receiver in the game's codes. Open
 * resets the state, so the first Read searches for a keyboard. After that mWait steers each Read:
 * it fetches a report, searches again or counts down, and OnRead or OnInfo sets mWait for the next
 * one.
 */
#include "vorn/platform/input/UsbKeyboard.h"

#include "host/input/Keyboard.h"
#include "vorn/platform/input/RawController.h"

namespace keyboard = host::keyboard;

namespace {

constexpr int kKeyboard = 0;
constexpr int kReadsBetweenSearches = 100;
constexpr int kRepeatDelay = 40;
constexpr int kRepeatInterval = 7;
constexpr float kPressedValue = 0.99f;
constexpr uint16_t kCodeMask = 0x0FFF;

constexpr int kUsageF1 = 58;
constexpr int kUsageF12 = 69;
constexpr int kGameF1 = 401;

constexpr struct {
  int usage;
  int game;
} kSpecialKeys[] = {
    {41, 302},  // Escape
    {57, 290},  // Caps Lock
    {70, 300},  // Print Screen
    {71, 292},  // Scroll Lock
    {72, 301},  // Pause
    {73, 310},  // Insert
    {74, 312},  // Home
    {75, 314},  // Page Up
    {76, 311},  // Delete
    {77, 313},  // End
    {78, 315},  // Page Down
    {79, 321},  // Right
    {80, 320},  // Left
    {81, 323},  // Down
    {82, 322},  // Up
    {83, 291},  // Num Lock
};

}  // namespace

void UsbKeyboard::Open() {
  *this = {};
  keyboard::SetCodeType(keyboard::CodeType::Converted);
  keyboard::SetRepeat(kRepeatDelay, kRepeatInterval);
}

void UsbKeyboard::Read(RawController& receiver) {
  if (mPending == Pending::Nothing) {
    if (mWait == kConnected) {
      mKeyData = keyboard::Read(kKeyboard);
      mPending = Pending::Read;
    } else if (mWait == 0) {
      mKeyboardFound = keyboard::IsConnected(kKeyboard);
      mPending = Pending::Info;
    } else {
      // A failed read or search sets 100, so the next 100 calls only count down and the one after
      // them searches.
      --mWait;
    }
    if (mPending == Pending::Nothing) return;
  }
  // The host's keyboard answers each request as it is made, so it is complete by now.
  if (mPending == Pending::Read)
    OnRead(receiver, mKeyData.has_value());
  else
    OnInfo();
  mPending = Pending::Nothing;
}

void UsbKeyboard::OnRead(RawController& receiver, bool success) {
  if (!success) {
    mWait = kReadsBetweenSearches;
    return;
  }
  // An empty report or a zero first code is still a successful read: mWait stays at kConnected and
  // the next call reads again.
  if (mKeyData->keys.empty() || mKeyData->keys.front() == 0) return;
  if (const int key = MapKey(mKeyData->keys.front()))
    receiver.OnControllerEvent(InputDevice::Key, kKeyboard, key, kPressedValue);
}

void UsbKeyboard::OnInfo() { mWait = mKeyboardFound ? kConnected : kReadsBetweenSearches; }

int UsbKeyboard::MapKey(uint16_t code) {
  const int value = code & kCodeMask;
  if (!(code & keyboard::kSpecial)) return value;
  // Usage 58 gives 401 and usage 69 gives 412.
  if (value >= kUsageF1 && value <= kUsageF12) return kGameF1 + value - kUsageF1;
  for (const auto& key : kSpecialKeys)
    if (key.usage == value) return key.game;
  // OnRead drops a key that maps to 0.
  return 0;
}
