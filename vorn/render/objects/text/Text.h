#pragma once

#include <memory>
#include <string_view>

#include "vorn/render/core/Collideable.h"
#include "vorn/render/core/Composite.h"
#include "vorn/render/core/Drawable.h"
#include "vorn/render/core/Transformable.h"

namespace Rnd {

class Font;
class Mesh;

/// Shows a string as a mesh of its own, one quad a character, which exists while the text is showing and has a
/// material font. Every change but that of the colour or the depth test builds the mesh anew.
class Text : public Composite<Drawable, Collideable, Transformable> {
 public:
  RND_OBJECT_CLASS(Text);

  /// An alignment combines one flag of each axis, and says where on the block of lines the origin is.
  enum AlignFlags { kLeft = 0x01, kCenter = 0x02, kRight = 0x04, kTop = 0x10, kMiddle = 0x20, kBottom = 0x40 };

  explicit Text(const ZuStr& name);
  ~Text() override;

  void SetShowing(bool showing) override;
  void SetHighlight(bool highlight) override;
  bool DrawShowing() override;
  void SetTransConstraint(Constraint constraint) override;
  bool UpdateWorldXfm(const Transformable* parent = nullptr, bool force = false) override;
  void Collide(const Segment& segment, HitList& hits) override;

  virtual void SetText(const ZuStr& text);
  virtual void SetFont(Font* font);
  virtual void SetAlignment(int align);
  /// The colour of the vertices.
  virtual void SetColor(const Vector4& color);
  void SetWordWrap(bool wrap);
  void SetWrapWidth(float width);
  void SetZTest(bool test);

  /// The text as it was set, and with the line breaks that wrapping added.
  const ZuStr& PreWrapText() const { return mPreWrapText; }
  const ZuStr& WrappedText() const { return mText; }
  Font* GetFont() const { return mFont; }
  int Alignment() const { return mAlign; }
  const Vector4& Color() const { return mColor; }
  bool GetWordWrap() const { return mWordWrap; }
  float WrapWidth() const { return mWrapWidth; }
  bool ZTest() const { return mZTest; }
  const Mesh* GetMesh() const { return mMesh.get(); }

  /// The left edge of a glyph, at the top, middle or bottom of its line as the text is aligned. Line breaks are not
  /// counted, and any index that is no glyph gives the place after the last. Zero without a mesh.
  Vector3 CharPos(int index) const;
  /// Of the first `count` characters of any string, without the font's spacing.
  float TextWidth(std::string_view text, int count) const;
  int NumLines() const;
  void VerticalExtent(float& top, float& bottom) const;

 private:
  static constexpr float kDefaultWrapWidth = 100;

  void Sync();
  void MakeMesh();
  void LayoutLine(std::string_view line, float top);
  void ApplyZTest();
  void LoadAlignment(Stream& in, int revision);
  void LoadWrapping(Stream& in, int revision);

  Vector4 mColor{1, 1, 1, 1};
  int mAlign = kTop | kLeft;
  Ref<Font> mFont{this};
  bool mWordWrap = false;
  float mWrapWidth = kDefaultWrapWidth;
  bool mZTest = false;
  ZuStr mPreWrapText;
  ZuStr mText;
  std::unique_ptr<Mesh> mMesh;
};

}  // namespace Rnd
