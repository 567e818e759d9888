#pragma once

// The rules by which every text field is edited. An empty mask is free text; "L", "N", "R" and "H" are free text of a
// class of characters; every other mask is positional: each of its characters says what its position admits, "*"
// marks a fixed character of the template that the cursor skips, and the text keeps the template's full width.
// A refused key plays the keyboard sound.

#include <string>
#include <string_view>

namespace konfigo {

inline constexpr std::string_view kDateMask = "19*39*2999";
inline constexpr std::string_view kIpMask = "299*299*299*299";
inline constexpr std::string_view kPhoneOptionalAreaMask = "*000*999*9999";
inline constexpr std::string_view kPhoneMask = "*999*999*9999";

bool IsPositionalMask(std::string_view mask);

/// 1 when a positional field is full and the cursor stays where it is, else 0.
int KbFieldInsert(std::string& text, int& cursor, std::string_view mask, int maxLength, char character);
void KbFieldBackspace(std::string& text, int& cursor, std::string_view mask);
void KbFieldDelete(std::string& text, int& cursor, std::string_view mask);
void KbCursorLeft(const std::string& text, int& cursor, std::string_view mask);
/// 1 when blocked at the end of a positional field, else 0.
int KbCursorRight(const std::string& text, int& cursor, std::string_view mask, int maxLength);

}  // namespace konfigo
