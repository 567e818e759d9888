#pragma once

#include <string>
#include <string_view>

namespace Rnd {

class Font;

/// Breaks a text into lines of at most `wrapWidth`, measured without the font's spacing.
/// A line keeps the space that ends it, and the last character of a text or of a cut word may overhang.
class WordWrap {
 public:
  WordWrap(Font& font, float wrapWidth) : mFont(font), mWrapWidth(wrapWidth) {}

  /// The text with line breaks added; nothing is removed.
  std::string Wrap(std::string_view text) const;

  /// How many characters of `text` stay on its first line: at least one, unless it starts with a line break.
  size_t LineBreak(std::string_view text) const;

 private:
  bool Fits(std::string_view run) const;
  size_t FitWords(std::string_view text, size_t count) const;

  Font& mFont;
  float mWrapWidth;
};

}  // namespace Rnd
