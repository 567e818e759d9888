#pragma once

// USB keyboards, polled once a frame. A key code lives for the frame in which it arrived: bit 15 marks a key without a
// character (its low byte the USB usage), bit 14 a keypad key; otherwise it is the character.

#include <cstdint>
#include <string>
#include <string_view>

namespace konfigo {

inline constexpr uint16_t kKeySpecial = 0x8000;
inline constexpr uint16_t kKeyKeypad = 0x4000;
inline constexpr uint8_t kUsageDelete = 0x4C, kUsageRight = 0x4F, kUsageLeft = 0x50, kUsageDown = 0x51, kUsageUp = 0x52,
                         kUsagePageUp = 0x4B, kUsagePageDown = 0x4E, kUsageEscape = 0x29, kUsageF1 = 0x3A;
inline constexpr uint32_t kShiftKeys = 0x22;
inline constexpr uint32_t kCapsLockLed = 0x02;

void KbInit();
void KbSetSound(int bank, int sound);
void KbBeep();
void KbUpdate();
uint16_t KbGetKey(int keyboard = 0);
uint32_t KbGetLed(int keyboard = 0);
uint32_t KbGetMkey(int keyboard = 0);
void KbClearKey(int keyboard);
void KbClearAll(int keyboard);
/// Applies keyboard 0's key of this frame to a field; a typed character answers as KbFieldInsert does.
int KbEditField(std::string& text, int& cursor, int maxLength, std::string_view mask);

}  // namespace konfigo
