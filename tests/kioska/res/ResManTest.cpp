#include <gtest/gtest.h>

#include "kioska/app/FfArchive.h"
#include "kioska/app/Launcher.h"
#include "kioska/app/Text.h"
#include "kioska/gfx/Font.h"
#include "kioska/res/ResMan.h"
#include "tests/kioska/Fixtures.h"
#include "tests/support/Damage.h"

namespace kioska {
namespace {

class MenuResources : public test::kioska::MenuDisplay {};

std::pair<ResTag, host::Bytes> Named(std::string_view name, ResType type, std::string_view data) {
  return {ResTag{.hash = ResNameHash(name), .type = type}, host::Bytes(data.begin(), data.end())};
}

TEST(MenuResNameHash, FoldsCaseAndReadsThirtyCharacters) {
  EXPECT_EQ(ResNameHash("MainBg"), ResNameHash("mainbg"));
  EXPECT_NE(ResNameHash("mainBg"), ResNameHash("demoBg"));
  const std::string thirty(30, 'x');
  EXPECT_EQ(ResNameHash(thirty + "a"), ResNameHash(thirty + "b"));
  EXPECT_NE(ResNameHash(thirty.substr(1) + "a"), ResNameHash(thirty.substr(1) + "b"));
  // Twelve characters leave nothing after the rounds; the length added is then 0, so a thirteenth matters.
  EXPECT_NE(ResNameHash("abcdefghijkl"), ResNameHash("abcdefghijklm"));
  // A high byte counts as negative: it differs from its low seven bits and from the next byte.
  EXPECT_NE(ResNameHash("a\xE9"), ResNameHash("a\x69"));

  // Values worked out apart from this code, with the same rounds, tail rule and sign-extended bytes.
  EXPECT_EQ(ResNameHash("MainBg"), 0x3DFA8226u);
  EXPECT_EQ(ResNameHash("Abcdefghijklm\xE9"), 0x8F4B11A4u);
  EXPECT_EQ(ResNameHash(""), 0xBD49D10Du);

  std::string name = "Menu_RES \xC4\xE4 09";
  DowncaseString(name);
  EXPECT_EQ(name, "menu_res \xC4\xE4 09");
}

TEST_F(MenuResources, LoadsASetAndFindsEachKindByName) {
  const ResSetBytes set = WriteResourceSet({
      Named("legal", ResType::Text, "Hello"),
      Named("legal", ResType::Model, "not a model"),
      {ResTag{.hash = ResNameHash("odd"), .type = static_cast<ResType>(105)}, host::Bytes{1, 2}},
  });
  EXPECT_EQ(resources->LoadFromMemory(set.table, set.data), 0);
  EXPECT_NE(TakeText().find("unknown resource type: 105"), std::string::npos);
  ASSERT_NE(resources->GetText("LEGAL"), nullptr);
  EXPECT_STREQ(resources->GetText("legal")->GetText(), "Hello");
  // Neither look-up for a font nor one for a picture finds a text: the font's look-up reaches the text, which it
  // marks as used, but hands out nothing.
  const ResSetBytes caption = WriteResourceSet({Named("caption", ResType::Text, "Hi")});
  EXPECT_EQ(resources->LoadFromMemory(caption.table, caption.data), 0);
  int slot = 0;
  while (slot < resources->SlotCount() && resources->SlotTag(slot).hash != ResNameHash("caption")) ++slot;
  ASSERT_LT(slot, resources->SlotCount());
  EXPECT_EQ(resources->SlotTag(slot).param & ResTag::kUsed, 0);
  EXPECT_EQ(resources->GetFont("caption"), nullptr);
  EXPECT_EQ(resources->SlotTag(slot).param & ResTag::kUsed, ResTag::kUsed);
  EXPECT_EQ(resources->GetFont("legal"), nullptr);
  EXPECT_EQ(resources->GetMap("legal"), nullptr);
  EXPECT_EQ(resources->Find(ResNameHash("odd"), 255, 255), nullptr);
  EXPECT_EQ(resources->DeleteByType(255, 0), ResMan::kMenuSlots);
  EXPECT_EQ(resources->GetText("legal"), nullptr);
}

TEST_F(MenuResources, RefuseADamagedSetWhole) {
  const ResSetBytes set = WriteResourceSet({Named("a", ResType::Text, "abc"), Named("b", ResType::Text, "def")});
  const host::ByteView table(set.table);
  EXPECT_EQ(resources->LoadFromMemory(table.first(table.size() - 16), set.data), -1);  // no end record
  EXPECT_EQ(resources->LoadFromMemory(set.table, host::ByteView(set.data).first(5)), -1);
  EXPECT_EQ(resources->GetText("a"), nullptr);
  const ResSetBytes empty = WriteResourceSet({});
  EXPECT_EQ(resources->LoadFromMemory(empty.table, empty.data), 0);
  test::FeedDamagedCopies(set.table, [&](host::ByteView bytes) {
    resources->LoadFromMemory(bytes, set.data);
    resources->DeleteByType(255, 0);
  });
}

TEST_F(MenuResources, ReadTheApplicationTableAndClampTheCurrentOne) {
  host::Bytes table;
  for (const char* name : {"setup", "vornatica", "brovik", "testsuite"})
    AppInfo{name, "cdrom0:\\X.ELF;1", AppKind::Program}.Write(table);
  AppInfo{}.Write(table);
  // Seventeen records leave too little of their last block for an end record.
  host::Bytes unended;
  for (int i = 0; i < 17; ++i) AppInfo{"demo", "cdrom0:\\X.ELF;1", AppKind::Program}.Write(unended);
  const std::string archive = (Directory() / "host" / "menu.ff").string();
  std::filesystem::create_directories(Directory() / "host");
  const auto mount = [&](const host::Bytes& apps) {
    host::Bytes bytes = FfWrite({{"AppInfo", apps}});
    std::FILE* file = std::fopen(archive.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    ASSERT_TRUE(FfMount("host0:menu.ff"));
  };
  mount(table);
  for (const auto& [current, expected] : {std::pair{5, 0}, {3, 3}, {-1, 0}}) {
    Launch().curApp = current;
    EXPECT_EQ(LoadAppInfo(), 4);
    EXPECT_EQ(Launch().curApp, expected);
  }
  EXPECT_EQ(AppPath(1), "cdrom0:\\X.ELF;1");
  EXPECT_EQ(Apps()[2].name, "brovik");

  // A table that runs out before its end record cannot be trusted.
  mount(unended);
  EXPECT_NE(test::HaltMessage([] { LoadAppInfo(); }).find("no end record"), std::string::npos);
  FfUnmount();
}

}  // namespace
}  // namespace kioska
