#include <gtest/gtest.h>

#include "host/base/ByteWriter.h"
#include "kioska/gfx/Font.h"
#include "kioska/res/TexRes.h"
#include "tests/kioska/Fixtures.h"
#include "tests/support/Damage.h"

namespace kioska {
namespace {

constexpr int kFirst = 'A';
constexpr int kCharacters = '^' - 'A' + 1;
constexpr int kSymbols = 18;

/// A version-3 font written byte by byte: A and B are 4 x 8 white boxes, '^' is one too, C and the rest are missing;
/// symbol 0 (the button base) is 6 x 8 and symbol 4 is 4 x 8. The image is a white grey one unless given.
host::Bytes FontFile(int version = 3, host::ByteView image = {}) {
  host::ByteWriter out;
  out.Text("FONT").I32(version).I32(kFirst).I32(kCharacters).I32(kSymbols);
  out.U32(24 + (kCharacters + kSymbols) * 8);
  for (int i = 0; i < kCharacters + kSymbols; ++i) {
    const int c = kFirst + i;
    if (c == 'A' || c == 'B' || c == '^') {
      out.U16(static_cast<uint16_t>(4 * (c - 'A') % 16)).U16(0).U16(4).U16(8);
    } else if (i == kCharacters) {
      out.U16(16).U16(0).U16(6).U16(8);
    } else if (i == kCharacters + 4) {
      out.U16(24).U16(0).U16(4).U16(8);
    } else {
      out.U16(0).U16(0).U16(0).U16(0);
    }
  }
  if (image.empty()) {
    out.Append(test::kioska::Tga(3, 0, 32, 8, 8, host::Bytes(32 * 8, 255)));
  } else {
    out.Append(image);
  }
  return out.Release();
}

class MenuFonts : public test::kioska::MenuDisplay {
 protected:
  void SetUp() override {
    MenuDisplay::SetUp();
    font = std::make_unique<txFont>(FontFile(), resources.get());
    ASSERT_TRUE(font->Loaded());
  }
  std::unique_ptr<txFont> font;
};

TEST_F(MenuFonts, RefuseFilesThatAreNoFontsOfTheirVersion) {
  txFont probe(host::ByteView{}, resources.get());
  EXPECT_EQ(probe.Load(FontFile(4), resources.get()), 4);
  host::Bytes unsigned_ = FontFile();
  unsigned_[3] = 'X';
  EXPECT_EQ(probe.Load(unsigned_, resources.get()), -1);
  host::Bytes wrongOffset = FontFile();
  wrongOffset[20] = 0x10;  // the image would start inside the glyph table
  EXPECT_EQ(probe.Load(wrongOffset, resources.get()), -2);
  EXPECT_FALSE(probe.Loaded());
  // A table of more glyphs than sixteen bits count is read as any other that fits its file.
  constexpr int kMany = 70000;
  host::ByteWriter many;
  many.Text("FONT").I32(3).I32(kFirst).I32(kMany).I32(0).U32(24 + kMany * 8).Fill(kMany * 8, 0);
  many.Append(test::kioska::Tga(3, 0, 32, 8, 8, host::Bytes(32 * 8, 255)));
  EXPECT_EQ(probe.Load(many.View(), resources.get()), 0);
  EXPECT_TRUE(probe.Loaded());
  test::FeedDamagedCopies(FontFile(), [&](host::ByteView bytes) {
    txFont damaged(bytes, resources.get());
    damaged.Draw("AB^BRU A\n^S2 2 B", 10, 10);
  });
}

// A font made from resource data reads it without a word of its own; only a font loaded by name reports a file that
// is no font of a known version.
TEST_F(MenuFonts, ReportRefusedFontsOnlyWhenLoadedByName) {
  host::Bytes unsigned_ = FontFile();
  unsigned_[3] = 'X';
  for (const host::Bytes& bytes : {unsigned_, FontFile(4)}) {
    TakeText();
    const txFont refused(bytes, resources.get());
    EXPECT_FALSE(refused.Loaded());
    EXPECT_EQ(TakeText(), "");
  }
  const txFont missing("no_such_font");
  EXPECT_NE(TakeText().find("Font load: no_such_font.fon not found\n"), std::string::npos);
}

TEST_F(MenuFonts, DrawStartsAtTheGivenColumnEvenLeftOfTheScreen) {
  font->Draw("A", -1, 100);
  EXPECT_NE(DrawnPixel(3, 104) & 0xFFFFFF, 0u);
  EXPECT_EQ(DrawnPixel(4, 104) & 0xFFFFFF, 0u) << "drawn from column -1, not 0";
}

TEST_F(MenuFonts, InitReplacesTheTextureAndKeepsGlyphsThatReachPastTheImage) {
  font->SetScale(3.0f, 3.0f);
  const host::Bytes wide = test::kioska::Tga(3, 0, 64, 16, 8, host::Bytes(64 * 16, 255));
  ASSERT_TRUE(font->Init({{0, 0, 0, 0}, {48, 8, 16, 8}}, wide, resources.get()));
  EXPECT_EQ(font->GetMap()->Width(), 64);
  EXPECT_EQ(font->GetParams()->scaleX, 1.0f);  // the defaults again
  font->Draw("AB", 10, 10);
  EXPECT_EQ(font->LastGlyphCount(), 1);  // A has no width in the new table

  // A reaches 4 texels past the right edge, ^ lies wholly beyond the image: both are drawn from what the
  // synthesiser samples there, and B beside them as it stands.
  std::vector<FontGlyph> table(kCharacters, FontGlyph{0, 0, 0, 0});
  table[0] = {60, 0, 8, 8};
  table[1] = {0, 0, 4, 8};
  table['^' - kFirst] = {1000, 900, 60, 40};
  ASSERT_TRUE(font->Init(table, wide, resources.get()));
  EXPECT_TRUE(font->Loaded());
  font->Draw("A^^B", 100, 100);
  EXPECT_EQ(font->LastGlyphCount(), 3);
  EXPECT_NE(DrawnPixel(101, 104) & 0xFFFFFF, 0u);  // A's columns inside the image
  const int bAt = 100 + 8 + 4 + 60 + 4;
  EXPECT_NE(DrawnPixel(bAt + 1, 104) & 0xFFFFFF, 0u);

  // Only an image that builds no texture leaves the font without one.
  EXPECT_FALSE(font->Init(table, test::kioska::Tga(3, 0, 8, 8, 8, host::Bytes(64, 255), 0x20), resources.get()));
  EXPECT_FALSE(font->Loaded());
  EXPECT_EQ(font->GetMap(), nullptr);
}

// The font's image is any image the texture reads: a true-colour one draws its text in its own colours.
TEST_F(MenuFonts, DrawTextFromATrueColourImage) {
  const struct {
    host::Bytes image;
    int depth;
  } cases[] = {
      {test::kioska::SolidTga(32, 8, {0x00, 0x00, 0xFF, 0xFF}, false), 3},
      {test::kioska::SolidTga(32, 8, {0x00, 0x00, 0xFF, 0xFF}, true), 4},
  };
  for (const auto& c : cases) {
    txFont coloured(FontFile(3, c.image), resources.get());
    ASSERT_TRUE(coloured.Loaded()) << c.depth;
    EXPECT_EQ(coloured.GetMap()->Depth(), c.depth);
    coloured.Draw("AB", 100, 100);
    EXPECT_EQ(coloured.LastGlyphCount(), 2) << c.depth;
    for (const int x : {101, 109}) {
      const uint32_t pixel = DrawnPixel(x, 104);
      EXPECT_GT(pixel & 0xFF, 0x20u) << c.depth << " at " << x;  // red
      EXPECT_EQ(pixel >> 8 & 0xFFFF, 0u) << c.depth << " at " << x;
    }
  }
}

TEST_F(MenuFonts, MeasureLinesWithGapsScalesAndEscapes) {
  const struct {
    const char* text;
    float width;
    int characters;
    int lineFeeds;
  } cases[] = {
      {"AB", 4 + 4 + 4, 2, 0},
      {"A\nB", 4, 2, 1},
      {"A B", 4 + 14 + 4, 3, 0},
      {"^S2.0 2.0 AB", (4 + 4 + 4) * 2, 12, 0},
      {"^^", 4, 2, 0},
      {"ACA", 4 + 4 + 4, 3, 0},
      {"^BRU A", 6 + 4 + 4, 6, 0},
      {"A^FB", 4, 3, 1},
      {"A^S1.0", 4, 6, 0},
      {"^C1 2", 0, 5, 0},
  };
  font->Draw("", 0, 0);  // a drawing call sets the working parameters up
  for (const auto& c : cases) {
    const LineMetrics line = font->MeasureLine(c.text);
    EXPECT_FLOAT_EQ(line.width, c.width) << c.text;
    EXPECT_EQ(line.characters, c.characters) << c.text;
    EXPECT_EQ(line.lineFeeds, c.lineFeeds) << c.text;
  }
  EXPECT_FLOAT_EQ(font->MeasureLine("^S1.0 3.0 A").height, (8 + 5) * 3.0f);
}

TEST_F(MenuFonts, DrawLinesBelowEachOtherAndStartEachCallFromTheBaseScale) {
  font->SetColor(0x80, 0x80, 0x80, 0x80);
  font->Draw("A\nB", 100, 100);
  EXPECT_EQ(font->LastGlyphCount(), 2);
  EXPECT_NE(DrawnPixel(101, 104) & 0xFFFFFF, 0u);
  EXPECT_NE(DrawnPixel(101, 100 + 13 + 4) & 0xFFFFFF, 0u);
  EXPECT_EQ(DrawnPixel(101, 100 + 10) & 0xFFFFFF, 0u);

  font->Draw("^S3.0 3.0 A", 200, 100);
  EXPECT_NE(DrawnPixel(210, 120) & 0xFFFFFF, 0u);
  font->Draw("A", 300, 100);
  EXPECT_EQ(DrawnPixel(310, 104) & 0xFFFFFF, 0u);
}

TEST_F(MenuFonts, DrawButtonsAsABlackBaseUnderAColouredSymbol) {
  font->Draw("^BRU A", 100, 100);
  EXPECT_EQ(font->LastGlyphCount(), 3);
  const uint32_t symbol = DrawnPixel(102, 104);  // the symbol is centred on the 6-wide base
  EXPECT_GT(symbol >> 8 & 0xFF, 0xC0u);
  EXPECT_LT(symbol & 0xFF, 0x40u);
  EXPECT_EQ(DrawnPixel(100, 104) & 0xFFFFFF, 0u);  // the base, black

  // A font whose base is empty still draws it, and centres the symbol on its width of 0.
  host::Bytes bytes = FontFile();
  bytes[24 + kCharacters * 8 + 4] = 0;
  txFont baseless(bytes, resources.get());
  ASSERT_TRUE(baseless.Loaded());
  EXPECT_EQ(baseless.MeasureLine("A^BRU").width, 4 + 4 + 0);
  baseless.Draw("^BRU A", 200, 100);
  EXPECT_EQ(baseless.LastGlyphCount(), 3);
  EXPECT_GT(DrawnPixel(198, 104) >> 8 & 0xFF, 0xC0u);  // the symbol from 200 - 4 / 2
  EXPECT_GT(DrawnPixel(205, 104) & 0xFF, 0x40u);       // A, one gap after the base, which took no room
}

TEST_F(MenuFonts, SendGlyphsInBatchesAndSkipWhatLiesOffScreen) {
  const struct {
    std::string text;
    int x;
    int glyphs;
    int batches;
  } cases[] = {
      {std::string(81, 'A'), 0, 81, 1},
      {std::string(82, 'A'), 0, 82, 2},
      {std::string(163, 'A'), 0, 163, 2},
      {std::string(164, 'A'), 0, 164, 3},
      {"     ", 0, 0, 0},
      {"A", 700, 1, 1},
      {"A", 701, 0, 0},
  };
  for (const auto& c : cases) {
    // One line per glyph keeps every one on the screen.
    std::string lines;
    for (const char ch : c.text) lines += std::string(1, ch) + "\n";
    font->SetScale(0.01f, 0.01f);
    font->Draw(c.text.size() == 1 || c.text[0] == ' ' ? c.text : lines, c.x, 0);
    EXPECT_EQ(font->LastGlyphCount(), c.glyphs) << c.text.size() << " at " << c.x;
    EXPECT_EQ(font->LastBatchCount(), c.batches) << c.text.size() << " at " << c.x;
  }
}

TEST_F(MenuFonts, StopEscapesAtTheEndOfTheText) {
  for (const char* text : {"^", "A^S", "A^S1.0", "^C1 2", "^B", "^BR", "^M", "^A", "^F", "^J^J^J"}) {
    font->Draw(text, 10, 10);
    font->DrawCentered(text, 10);
  }
  SUCCEED() << "every call returned";
  font->Draw("A^FB", 100, 100);
  EXPECT_EQ(font->LastGlyphCount(), 2);
}

}  // namespace
}  // namespace kioska
