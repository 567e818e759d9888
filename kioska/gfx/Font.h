#pragma once

// The menu's bitmap fonts: a glyph table and one 8-bit font texture. Each character is drawn as one textured sprite;
// sprites go to the GS in batches built in the two halves of the scratchpad. Text may carry caret escapes:
//   ^A alpha    ^C red green blue    ^S scale-x scale-y    (each followed by a space alone: back to the base value)
//   ^B group button    a controller-button symbol (^BRU, ^BRD, ^BL1 ...)    ^M letter  a mark symbol    ^^  a caret
// Lines end at a line feed; each line is measured before it is drawn, so that it can be centred.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "host/base/Bytes.h"
#include "host/gfx/Packet.h"
#include "kioska/res/Resource.h"

namespace kioska {

class ResMan;
class TexRes;

struct FontGlyph {
  uint16_t u = 0, v = 0;
  uint16_t w = 0;  ///< 0: there is no such glyph
  uint16_t h = 0;
};

struct LineMetrics {
  float width = 0;
  float height = 0;
  int characters = 0;  ///< consumed, the line feed included
  int lineFeeds = 0;
};

class txFont : public Resource {
 public:
  struct txParams_t {
    uint64_t colour = 0x80'7F'7F'7F;  ///< red, green, blue, alpha from the low byte up
    uint32_t z = 0xFFFF'FFF0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float gapW = 4.0f;   ///< between two glyphs, unscaled
    float gapH = 5.0f;   ///< added to the height of 'A' for the line height
    float gapS = 14.0f;  ///< the width of a space
  };

  /// Reads "<name>.fon" from the menu archive.
  explicit txFont(std::string_view name);
  /// From a font file's bytes; keeps nothing of them. A damaged file makes a font that draws nothing.
  txFont(host::ByteView data, const ResMan* manager);
  ~txFont() override;

  ResType Type() const override { return ResType::Font; }

  /// 0, -1 for a bad signature, the version when it is not 1 to 3, and -2 for a file that its header does not fit.
  int Load(host::ByteView data, const ResMan* manager = nullptr);
  bool Loaded() const { return mTexture != nullptr; }
  /// Takes a glyph table and builds the texture from a TGA image in place of any earlier one, with the default
  /// parameters. False, leaving the font without either, when the image builds no texture.
  bool Init(std::vector<FontGlyph> table, host::ByteView image, const ResMan* manager = nullptr);

  TexRes* GetMap() const { return mTexture.get(); }
  int GetSymbolOffset() const { return mFirst + mCount; }
  int TO() const { return mFirst; }
  int TL() const { return mCount; }
  int NS() const { return mSymbols; }

  void SetScale(float x, float y);
  void SetColor(int red, int green, int blue, int alpha);
  void SetZ(uint32_t z) { mBase.z = z; }
  void SetGapW(float gap) { mBase.gapW = gap; }
  void SetGapH(float gap) { mBase.gapH = gap; }
  void SetGapS(float gap) { mBase.gapS = gap; }
  void SetParams(const txParams_t* params) { mBase = *params; }
  txParams_t* GetParams() { return &mBase; }

  void Draw(std::string_view text, int x, int y);
  void DrawCentered(std::string_view text, int y) { DrawCenteredIn(text, -1, -1, y); }
  void DrawCentered(std::string_view text, int left, int y) { DrawCenteredIn(text, left, -1, y); }
  void DrawCenteredIn(std::string_view text, int left, int right, int y);

  LineMetrics MeasureLine(std::string_view text) const;
  /// Sprites drawn by the last drawing call, and the batches it sent.
  int LastGlyphCount() const { return mLastGlyphs; }
  int LastBatchCount() const { return mLastBatches; }

 private:
  const FontGlyph* Glyph(int index) const;
  /// The width of the button base, symbol 0: 0 when the font leaves it empty.
  int BaseWidth() const;
  void Begin();
  void DrawLine(std::string_view text, float x, float y);
  void AddGlyph(int index, int x, int y, int zIncrement);
  void Flush();
  void End();
  void DrawButton(std::string_view code, float& penX, float penY, float& gap);

  std::vector<FontGlyph> mGlyphs;
  int mFirst = 32;
  int mCount = 0;
  int mSymbols = 0;
  std::unique_ptr<TexRes> mTexture;
  txParams_t mBase;
  txParams_t mWork;

  size_t mHalf = 0;        ///< quadword offset of the batch's half of the scratchpad
  size_t mCursor = 0;      ///< quadword offset of the next write
  size_t mBatchTag = 0;    ///< quadword offset of the batch's REGLIST tag
  size_t mBatchStart = 0;  ///< the first quadword that the batch sends
  int mBatchGlyphs = 0;
  int mLastGlyphs = 0;
  int mLastBatches = 0;
};

/// A font file with these glyphs and a grey TGA image, as the loader reads it.
host::Bytes WriteFontFile(int firstCode, int characters, const std::vector<FontGlyph>& glyphs, host::ByteView image);

}  // namespace kioska
