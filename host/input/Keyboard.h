#pragma once

// The USB keyboard: keyboard 0, with the 101-key layout. A console starts without one. Calls answer at once.
//
// A key code is a character (8 backspace, 9 tab, 10 enter), a keypad character with kKeypad, or the USB usage of a
// key that has no character with kSpecial.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace host::keyboard {

inline constexpr int kMaxKeyboards = 8;

inline constexpr uint16_t kSpecial = 0x8000;
inline constexpr uint16_t kKeypad = 0x4000;

enum Led : uint8_t { kNumLock = 1, kCapsLock = 2, kScrollLock = 4 };
/// The modifier bits of the two shift keys.
inline constexpr uint8_t kShift = 0x22;

enum class CodeType { Raw, Converted };

struct Packet {
  uint8_t leds = 0;
  uint8_t modifiers = 0;
  std::vector<uint16_t> keys;  ///< the next key typed or repeated, if there is one
};

// ---- For programs

/// A polling call.
bool IsConnected(int keyboard);
/// Nothing when the keyboard is not connected.
std::optional<Packet> Read(int keyboard);
/// The path of USB ports that leads to the keyboard; empty when it is not connected.
std::vector<uint8_t> Location(int keyboard);

/// False when the keyboard is not connected. The lock keys toggle their LEDs from then on.
bool SetLeds(int keyboard, uint8_t leds);
/// Raw, which gives USB usages, until this is called.
void SetCodeType(CodeType type);
/// A held key repeats after `delay` reads, and then every `interval` reads. An interval of 0 turns that off.
void SetRepeat(int delay, int interval);

/// The key code for a USB usage.
uint16_t Convert(uint16_t usage, uint8_t modifiers, uint8_t leds);

// ---- For the window, the input file and tests

void SetConnected(bool connected);
/// Presses or releases a key by its USB usage; 0xE0 to 0xE7 are the modifiers. A press connects the keyboard.
void SetKey(uint8_t usage, bool held);
/// The same without the keystroke: a key that a new program finds held repeats, but is not typed again.
void HoldKey(uint8_t usage, bool held);
/// Connects the keyboard and queues the keystrokes of `text`. False when no key gives one of its characters.
bool Type(std::string_view text);

}  // namespace host::keyboard
