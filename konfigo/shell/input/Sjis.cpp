#include "konfigo/shell/input/Sjis.h"

#include <array>
#include <utility>

#include "host/kernel/System.h"

namespace konfigo {
namespace {

constexpr std::array<std::pair<char, uint16_t>, 33> kPunctuation = {{
    {' ', 0x8140},  {'!', 0x8149}, {'"', 0x8168}, {'#', 0x8194},  {'$', 0x8190}, {'%', 0x8193}, {'&', 0x8195},
    {'\'', 0x8166}, {'(', 0x8169}, {')', 0x816A}, {'*', 0x8196},  {'+', 0x817B}, {',', 0x8143}, {'-', 0x817C},
    {'.', 0x8144},  {'/', 0x815E}, {':', 0x8146}, {';', 0x8147},  {'<', 0x8171}, {'=', 0x8181}, {'>', 0x8172},
    {'?', 0x8148},  {'@', 0x8197}, {'[', 0x816D}, {'\\', 0x818F}, {']', 0x816E}, {'^', 0x814F}, {'_', 0x8151},
    {'`', 0x8165},  {'{', 0x816F}, {'|', 0x8162}, {'}', 0x8170},  {'~', 0x8150},
}};

}  // namespace

uint16_t AsciiToSjisChar(char character) {
  if (character >= '0' && character <= '9') return static_cast<uint16_t>(0x824F + (character - '0'));
  if (character >= 'A' && character <= 'Z') return static_cast<uint16_t>(0x8260 + (character - 'A'));
  if (character >= 'a' && character <= 'z') return static_cast<uint16_t>(0x8281 + (character - 'a'));
  for (const auto& [ascii, code] : kPunctuation) {
    if (ascii == character) return code;
  }
  host::Printf("bad ASCII code 0x%x\n", static_cast<unsigned>(static_cast<unsigned char>(character)));
  return 0;
}

host::Bytes AsciiToSjis(std::string_view text) {
  host::Bytes out;
  for (const char c : text) {
    const uint16_t code = AsciiToSjisChar(c);
    out.push_back(static_cast<uint8_t>(code >> 8));
    out.push_back(static_cast<uint8_t>(code));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

}  // namespace konfigo
