#pragma once

// The names of AOL connection profiles, which a dial-up setting carries as its user ID: "aolnet/" and a body of
// letters, digits and exactly five dots, whose third field is the user's screen name; and the key made of a password.
// Every function answers 0 or -5.

#include <string>
#include <string_view>

namespace konfigo {

inline constexpr int kAolNameValid = 0;
inline constexpr int kAolNameInvalid = -5;

/// 0 for a valid profile name, -5 otherwise.
int AolCheckProfileName(std::string_view name);
/// The field between the second and the third dot, at most `size` - 1 characters; -5 for a size below 17 or a name
/// without a third dot.
int AolGetProfileField(std::string_view name, std::string& output, size_t size);
/// The profile name of `value`: the program's own pattern, or `profileTemplate` with its third field replaced. -5 for
/// a size below 68, a value of 17 characters or more, or a template of 68 or more characters or fewer than three dots.
int AolMakeProfileName(std::string_view value, const std::string* profileTemplate, std::string& output, size_t size);
/// The letters and digits among the first eight characters of `text`, lower-cased; -5, with what fitted, when
/// they do not fit into `size` - 1 characters.
int AolMakeKey(std::string_view text, std::string& output, size_t size);

}  // namespace konfigo
