/*
 * Cuts the answer into lines and the lines into tokens, and hands a token that equals a known tag
 * to that tag's handler. An opening handler pulls further tokens itself until its closing one, and
 * never reads past the current line. What carries over from line to line is mCountry and mArea:
 * they point into the tree under mRoot and decide where the next area, number or time stamp is
 * attached. The getters search the finished tree, so Parse has to run before them.
 */
#include "konfigo/setup/access/GanParser.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace konfigo {
namespace {

constexpr size_t kLineCapacity = 2047;
constexpr size_t kTokenCapacity = 255;

struct Tag {
  std::string_view open, close;
  void (GANParser::*handler)(bool);
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

// Looks at the first character alone: "0" gives 0, while "1", "yes" and an empty value give 1. An
// attribute that is absent never gets here and keeps its default of 0.
int Flag(const std::string& text) { return !text.empty() && text[0] == '0' ? 0 : 1; }

}  // namespace

AreaCode* CountryCode::FindArea(std::string_view areaCode) const {
  for (const auto& area : areas) {
    if (area->code == areaCode) return area.get();
  }
  return nullptr;
}

CountryCode* AccessNumberGroup::FindCountry(std::string_view code) const {
  for (const auto& country : countries) {
    if (country->code == code) return country.get();
  }
  return nullptr;
}

// The text is held as a view, so its owner has to keep it unchanged until this returns. The tree
// is not emptied first: a second call adds to what the first one built.
void GANParser::Parse() {
  mPosition = 0;
  while (NextLine()) {
    mToken.clear();
    mCursor = 0;
    ParseLine();
  }
}

bool GANParser::NextLine() {
  while (mPosition < mText.size() && (mText[mPosition] == '\r' || mText[mPosition] == '\n')) ++mPosition;
  const std::string_view rest = mText.substr(mPosition);
  // A CR ends the line, and an LF does so only when no CR is left in the text. In "a\r\nb\r\n" the
  // LF after "a" is skipped at the start of the next call. Text behind the last line end is not
  // parsed.
  size_t end = rest.find('\r');
  if (end == std::string_view::npos) end = rest.find('\n');
  if (end == std::string_view::npos) return false;
  // The excess of a longer line is dropped, not read as another line, because the position moves
  // on by the full length.
  mLine = std::string(rest.substr(0, std::min(end, kLineCapacity)));
  mPosition += end + 1;
  return true;
}

void GANParser::ParseLine() {
  while (NextToken()) Dispatch();
}

// Splits `<area_code area_code="212">` into "<area_code", `area_code="212"` and ">". A tag with
// attributes thus arrives without its ">", which is how the tag table spells it. A successful call
// moves the cursor forward by at least one character, so the loops built on it end.
bool GANParser::NextToken() {
  mToken.clear();
  while (mCursor < mLine.size() && IsSpace(mLine[mCursor])) ++mCursor;
  if (mCursor >= mLine.size()) return false;
  const std::string_view rest = std::string_view(mLine).substr(mCursor);
  size_t length = 0, advance = 0;
  if (rest[0] == '<') {
    if (const size_t space = rest.find(' '); space != std::string_view::npos) {
      length = space;
      advance = space + 1;
    } else if (const size_t close = rest.find('>'); close != std::string_view::npos) {
      length = advance = close + 1;
    } else {
      mCursor = mLine.size();
      return false;
    }
  } else if (const size_t quote = rest.find('"'); quote != std::string_view::npos) {
    // The token runs to the second quote, so `city="New York"` stays whole in spite of its space.
    // An unclosed quote gives up the rest of the line.
    const size_t second = rest.find('"', quote + 1);
    if (second == std::string_view::npos) {
      mCursor = mLine.size();
      return false;
    }
    length = advance = second + 1;
  } else {
    const size_t angle = rest.find('<');
    length = advance = angle == std::string_view::npos ? rest.size() : angle;
  }
  // An attribute cut here loses its closing quote, so SplitAttribute then refuses it and no
  // shortened value is stored.
  mToken = std::string(rest.substr(0, std::min(length, kTokenCapacity)));
  mCursor += advance;
  return !mToken.empty();
}

void GANParser::Dispatch() {
  static const Tag kTags[] = {
      {"<?xml", "?>", &GANParser::OnXmlDecl},
      {"<access_num_list>", "</access_num_list>", &GANParser::OnAccessNumList},
      {"<time_stamp>", "</time_stamp>", &GANParser::OnTimeStamp},
      {"<country_code", "</country_code>", &GANParser::OnCountryCode},
      {"<area_code", "</area_code>", &GANParser::OnAreaCode},
      {"<related_area_codes>", "</related_area_codes>", &GANParser::OnRelatedAreaCodes},
      {"<access_num", "/>", &GANParser::OnAccessNum},
  };
  for (const Tag& tag : kTags) {
    // The whole token has to match, which keeps "<access_num" and "<access_num_list>" apart.
    // Returning at once matters: the handler has replaced mToken by the time it is done, and the
    // remaining tags must not be compared with that.
    if (mToken == tag.open) return (this->*tag.handler)(true);
    if (mToken == tag.close) return (this->*tag.handler)(false);
  }
}

// The name is what stands before "=", the value what stands between the next two quotes. On false
// both outputs keep their old contents.
bool GANParser::SplitAttribute(std::string_view token, std::string& name, std::string& value) {
  const size_t equals = token.find('=');
  if (equals == std::string_view::npos) return false;
  const size_t open = token.find('"', equals);
  if (open == std::string_view::npos) return false;
  const size_t close = token.find('"', open + 1);
  if (close == std::string_view::npos) return false;
  name = std::string(token.substr(0, equals));
  value = std::string(token.substr(open + 1, close - open - 1));
  return true;
}

void GANParser::DecodeEntities(std::string& text) {
  size_t at = 0;
  while ((at = text.find("&#", at)) != std::string::npos) {
    const bool hex = at + 2 < text.size() && (text[at + 2] == 'x' || text[at + 2] == 'X');
    const size_t first = at + (hex ? 3 : 2);
    size_t end = first;
    while (end < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[end]))
                                     : std::isdigit(static_cast<unsigned char>(text[end])))) {
      ++end;
    }
    // A reference whose digits are not closed by ';' ends the decoding.
    if (end == first || end == text.size() || text[end] != ';') return;
    const long code = std::strtol(text.c_str() + first, nullptr, hex ? 16 : 10);
    // In "AT&#38;T" the five characters from index 2 become one "&". A code above 255 is narrowed
    // to a char.
    text.replace(at, end - at + 1, 1, static_cast<char>(code));
    // Stepping over the new character keeps it from being read again: "&#38;#60;" becomes "&#60;"
    // and stays so.
    ++at;
  }
}

void GANParser::OnXmlDecl(bool open) {
  if (!open) return;
  while (NextToken() && mToken != "?>") {
  }
}

void GANParser::OnAccessNumList(bool) {}

void GANParser::OnTimeStamp(bool open) {
  if (!open) return;
  while (NextToken() && mToken != "</time_stamp>") {
    // A country other than US and CA has its own area current from its opening tag on, so a stamp
    // inside it goes to that area. Of several text tokens the last one stays.
    if (mArea) {
      mArea->timeStamp = mToken;
    } else {
      mRoot.name = mToken;
    }
  }
}

void GANParser::OnCountryCode(bool open) {
  if (!open) {
    mCountry = nullptr;
    return;
  }
  // The tree holds its nodes through unique_ptr, so pointers such as mCountry and mArea stay valid
  // when a vector grows.
  mCountry = mRoot.countries.emplace_back(std::make_unique<CountryCode>()).get();
  std::string name, value;
  while (NextToken() && mToken != ">") {
    if (SplitAttribute(mToken, name, value) && name == "country_code") mCountry->code = value;
  }
  // Countries without area codes are looked up by their country code.
  if (mCountry->code != "US" && mCountry->code != "CA") {
    mArea = mCountry->areas.emplace_back(std::make_unique<AreaCode>()).get();
    mArea->code = mCountry->code;
  }
}

void GANParser::OnAreaCode(bool open) {
  if (!open) {
    mArea = nullptr;
    return;
  }
  if (!mCountry) {
    // Without a current area, the numbers and related codes that follow are read but not kept.
    mArea = nullptr;
    return;
  }
  mArea = mCountry->areas.emplace_back(std::make_unique<AreaCode>()).get();
  std::string name, value;
  while (NextToken() && mToken != ">") {
    if (SplitAttribute(mToken, name, value) && name == "area_code") mArea->code = value;
  }
}

void GANParser::OnRelatedAreaCodes(bool open) {
  if (!open) return;
  while (NextToken() && mToken != "</related_area_codes>") {
    if (!mArea) continue;
    // "212/646/917" gives three codes. An empty piece between two slashes is stored as an empty
    // code, one at the end is not.
    std::string_view rest = mToken;
    for (size_t slash; (slash = rest.find('/')) != std::string_view::npos; rest.remove_prefix(slash + 1)) {
      mArea->related.emplace_back(rest.substr(0, slash));
    }
    if (!rest.empty()) mArea->related.emplace_back(rest);
  }
}

void GANParser::OnAccessNum(bool open) {
  if (!open) return;
  // Takes the attributes of a number that stands outside an area, so the loop below needs no null
  // checks and still consumes the tokens.
  AccessNumber scratch;
  AccessNumber* number = &scratch;
  if (mArea) number = mArea->numbers.emplace_back(std::make_unique<AccessNumber>()).get();
  mNumber = number;
  if (mCountry) number->country = mCountry->code;
  std::string name, value;
  while (NextToken() && mToken != "/>") {
    if (!SplitAttribute(mToken, name, value)) continue;
    if (name == "number") {
      number->number = value;
    } else if (name == "req_area_code") {
      number->inArea = Flag(value);
    } else if (name == "L2TP") {
      number->l2tp = Flag(value);
    } else if (name == "pppPort") {
      number->pppPort = value;
    } else if (name == "pppDns") {
      number->pppDns = value;
    } else {
      std::string* text = name == "city"        ? &number->city
                          : name == "state"     ? &number->state
                          : name == "modemType" ? &number->modemType
                          : name == "network"   ? &number->network
                                                : nullptr;
      // Character references are decoded in these four texts; the number, pppPort and pppDns are
      // stored as sent.
      if (text) {
        DecodeEntities(value);
        *text = value;
      }
    }
  }
  mNumber = nullptr;
}

// Searches the countries in the order of the answer, so when an area code occurs twice the first
// one hides the other.
const AreaCode* GANParser::FindArea(std::string_view code) const {
  for (const auto& country : mRoot.countries) {
    if (const AreaCode* area = country->FindArea(code)) return area;
  }
  return nullptr;
}

int GANParser::GetNumberCount(std::string_view area, int& count) const {
  const AreaCode* found = FindArea(area);
  if (!found) return kGanNoArea;
  count = static_cast<int>(found->numbers.size());
  return 0;
}

// The pointer handed out belongs to the parser's tree and must not outlive it. On an error it is
// left as it was.
int GANParser::GetNumber(int index, std::string_view area, const AccessNumber*& number) const {
  const AreaCode* found = FindArea(area);
  if (!found) return kGanNoArea;
  if (index < 0 || index >= static_cast<int>(found->numbers.size())) return kGanNoNumber;
  number = found->numbers[index].get();
  return 0;
}

int GANParser::GetRelatedCount(std::string_view area, int& count) const {
  const AreaCode* found = FindArea(area);
  if (!found) return kGanNoArea;
  count = static_cast<int>(found->related.size());
  return 0;
}

int GANParser::GetRelated(int index, std::string_view area, char* output, size_t size) const {
  const AreaCode* found = FindArea(area);
  if (!found) return kGanNoArea;
  // An index out of range also answers 0, so the caller has to clear the buffer beforehand or stay
  // below GetRelatedCount. A size of 0 stops here because `size` - 1 would wrap around.
  if (index < 0 || index >= static_cast<int>(found->related.size()) || size == 0) return 0;
  const std::string& code = found->related[index];
  const size_t length = std::min(code.size(), size - 1);
  std::memcpy(output, code.data(), length);
  output[length] = 0;
  return 0;
}

}  // namespace konfigo
