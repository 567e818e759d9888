#pragma once

#include <map>

#include "vorn/render/core/Ref.h"

namespace Rnd {

class Mat;

/// Tells texts how wide each character is and where it lies in a texture.
///
/// Only a material font has glyphs. It cuts them from a grid of cells in its material's first texture: each is as tall
/// as the cell and as wide as its ink, and an empty cell is a quarter wide. They are measured on first use.
class Font : public Object {
 public:
  RND_OBJECT_CLASS(Font);

  enum class FontType : int32_t { Default, Builtin, Material };
  enum class Weight : int32_t { Thin, Normal, Bold };
  enum class Family : int32_t { Modern, Roman, Swiss, Script };

  /// The description of a system font, which is only carried along.
  struct Builtin {
    int height = 12;
    Weight weight = Weight::Normal;
    bool italic = false;
    Family family = Family::Roman;
    ZuStr name;
  };

  struct Glyph {
    float width = 0;
    float uLeft = 0, vTop = 0, uRight = 0, vBottom = 0;
  };

  explicit Font(const ZuStr& name);
  ~Font() override;

  FontType GetType() const { return mType; }
  void SetType(FontType type) { mType = type; }
  virtual const Builtin& GetBuiltin() const { return mBuiltin; }
  virtual void SetBuiltin(const Builtin& builtin) { mBuiltin = builtin; }

  /// `charSet` names the cells in reading order. The type is left as it is.
  void SetMaterialFont(Mat* mat, const ZuStr& charSet, float rows, float cols, float size, float space);
  void SetMat(Mat* mat);
  void SetSize(float size);
  Mat* GetMat() const { return mMat; }
  const ZuStr& CharSet() const { return mCharSet; }
  float Rows() const { return mRows; }
  float Cols() const { return mCols; }
  /// The height of a line, and the gap after each glyph, in world units.
  float Size() const { return mSize; }
  float Space() const { return mSpace; }

  /// All zero for a character that the font lacks.
  Glyph GlyphOf(char character);
  float CharWidth(char character) { return GlyphOf(character).width; }
  void GlyphUV(char character, Vector2& topLeft, Vector2& bottomRight);

 private:
  void BuildGlyphTable();
  Glyph MeasureGlyph(int row, int col) const;

  FontType mType = FontType::Default;
  Builtin mBuiltin;
  Ref<Mat> mMat{this};
  float mRows = 1;
  float mCols = 1;
  float mSize = 0;
  float mSpace = 0;
  ZuStr mCharSet;
  std::map<char, Glyph> mGlyphTable;
};

}  // namespace Rnd
