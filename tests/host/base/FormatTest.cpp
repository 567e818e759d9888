#include <gtest/gtest.h>

#include "host/base/Format.h"

namespace host {
namespace {

TEST(Text, FoldsOnlyAsciiCapitals) {
  // Windows-1252 letters above 0x7F stay as they are, in both directions.
  EXPECT_EQ(Lowercase("QUORRA.IRX;1 \xC4\xE4"), "quorra.irx;1 \xC4\xE4");
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {{"Lobby.Test", "lobby.TEST", true}, {"\xC4", "\xE4", false}, {"abc", "abcd", false}, {"", "", true}};
  for (const auto& c : cases) EXPECT_EQ(SameLetters(c.a, c.b), c.same) << c.a << " " << c.b;
}

}  // namespace
}  // namespace host
