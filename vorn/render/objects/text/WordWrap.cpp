/*
 * Splits a text greedily: Wrap takes one line at a time off the front, as long as LineBreak says,
 * and adds a break if more follows. LineBreak returns 0 only before a line break, which Wrap then
 * consumes in place of the one it wrote, so each pass shortens the text.
 */
#include "vorn/render/objects/text/WordWrap.h"

#include <algorithm>
#include <cmath>

#include "vorn/render/objects/text/Font.h"

namespace Rnd {

std::string WordWrap::Wrap(std::string_view text) const {
  std::string wrapped;
  while (!text.empty()) {
    const size_t count = LineBreak(text);
    wrapped += text.substr(0, count);
    text.remove_prefix(count);
    if (text.empty()) break;
    wrapped += '\n';
    if (text.front() == '\n') text.remove_prefix(1);
  }
  return wrapped;
}

size_t WordWrap::LineBreak(std::string_view text) const {
  const std::string_view line = text.substr(0, text.find('\n'));
  if (line.empty() || Fits(line)) return line.size();

  const std::string_view word = text.substr(0, text.find(' '));
  if (Fits(word)) return FitWords(text, std::min(word.size() + 1, text.size()));

  // With a wrap width of 10 and characters 4 wide this returns 3: the third is the first not to
  // fit, and it stays on the line.
  size_t count = 1;
  while (count < word.size() && Fits(word.substr(0, count))) ++count;
  return count;
}

bool WordWrap::Fits(std::string_view run) const {
  float width = 0;
  for (const char character : run) width += mFont.CharWidth(character);
  // The fraction is dropped, so a run of 10.9 still fits a width of 10.
  return std::trunc(width) <= mWrapWidth;
}

/// Grows a line of `count` characters, which ends in a space, a word at a time.
size_t WordWrap::FitWords(std::string_view text, size_t count) const {
  while (count < text.size() && text[count] != '\n') {
    // The character at `end`, a space or the text's last one, joins the line without being
    // measured.
    const size_t end = std::min(text.find(' ', count), text.size() - 1);
    if (!Fits(text.substr(0, end))) break;
    count = end + 1;
  }
  return count;
}

}  // namespace Rnd
