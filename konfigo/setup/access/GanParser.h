#pragma once

// The access-number service's answer, read line by line with a small tokenizer into a tree of countries, area codes
// and numbers, which the retriever then asks by area code. The service sends one tag a line; nothing in an answer
// stops the parse: unknown elements and attributes, and elements without their parent, are skipped.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace konfigo {

inline constexpr int kGanNoArea = -7976;
inline constexpr int kGanNoNumber = -7978;

struct AccessNumber {
  int inArea = 0;  ///< from "req_area_code"
  int l2tp = 0;    ///< from "L2TP"
  std::string number, city, state, country, modemType, network, pppPort, pppDns;
};

struct AreaCode {
  std::string code;
  std::vector<std::string> related;
  std::string timeStamp;
  std::vector<std::unique_ptr<AccessNumber>> numbers;
};

struct CountryCode {
  std::string code;
  std::vector<std::unique_ptr<AreaCode>> areas;
  /// The first area of that code, or null.
  AreaCode* FindArea(std::string_view areaCode) const;
};

struct AccessNumberGroup {
  std::string name;  ///< the answer's time stamp, when it stands outside an area
  std::vector<std::unique_ptr<CountryCode>> countries;
  CountryCode* FindCountry(std::string_view code) const;
};

class GANParser {
 public:
  /// The whole answer, head and body.
  void SetText(std::string_view text) { mText = text; }
  void Parse();

  /// 0, or kGanNoArea when no country has the area.
  int GetNumberCount(std::string_view area, int& count) const;
  /// 0, kGanNoArea, or kGanNoNumber when the area has no number of that index.
  int GetNumber(int index, std::string_view area, const AccessNumber*& number) const;
  int GetRelatedCount(std::string_view area, int& count) const;
  /// Copies at most `size` - 1 characters and a terminator; an index out of range leaves `output` as it was.
  int GetRelated(int index, std::string_view area, char* output, size_t size) const;

  const AccessNumberGroup& Root() const { return mRoot; }

  /// Replaces each "&#N;" and "&#xN;" by its one character; a reference without ";" ends the decoding.
  static void DecodeEntities(std::string& text);

 private:
  bool NextLine();
  void ParseLine();
  bool NextToken();
  void Dispatch();
  static bool SplitAttribute(std::string_view token, std::string& name, std::string& value);
  const AreaCode* FindArea(std::string_view code) const;

  void OnXmlDecl(bool open);
  void OnAccessNumList(bool open);
  void OnTimeStamp(bool open);
  void OnCountryCode(bool open);
  void OnAreaCode(bool open);
  void OnRelatedAreaCodes(bool open);
  void OnAccessNum(bool open);

  std::string_view mText;
  size_t mPosition = 0;
  std::string mLine;
  size_t mCursor = 0;
  std::string mToken;
  AccessNumber* mNumber = nullptr;
  AreaCode* mArea = nullptr;
  CountryCode* mCountry = nullptr;
  AccessNumberGroup mRoot;
};

}  // namespace konfigo
