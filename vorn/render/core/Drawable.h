#pragma once

#include "vorn/render/core/ChildList.h"

namespace Rnd {

/// An object that can be drawn, followed by the drawables of its list.
class Drawable : public virtual Object {
 public:
  static Drawable* Find(const ZuStr& name) { return Manager::Find<Drawable>(name); }

  /// Draws this object, through its callback if it has one, and then its subtree. A hidden object draws neither.
  void Draw();
  /// Draws the object alone, and answers whether its list is to follow.
  virtual bool DrawShowing() { return true; }

  bool Showing() const { return mShowing; }
  virtual void SetShowing(bool showing) { mShowing = showing; }
  bool Highlight() const { return mHighlight; }
  virtual void SetHighlight(bool highlight) { mHighlight = highlight; }

  const ChildList<Drawable>& Draws() const { return mDraws; }
  /// At the end when `before` is null or not listed.
  void AddDraw(Drawable* child, const Drawable* before = nullptr) { mDraws.Add(child, before); }
  void AddDrawFirst(Drawable* child);
  void RemoveDraw(const Drawable* child) { mDraws.Remove(child); }
  void ClearDraws() { mDraws.Clear(); }
  void MoveDraw(const Drawable* child, int steps) { mDraws.Move(child, steps); }
  Drawable* DrawParent() const { return mDraws.FindParent(); }

  void Print(Debug& out) const override;
  void Save(Stream& out) const override;
  void Load(Stream& in) override;
  void Copy(const Object* source, int flags) override;
  void Replace(Object* from, Object* to) override { mDraws.Replace(from, to); }

 protected:
  Drawable() {}

 private:
  bool mShowing = true;
  bool mHighlight = false;
  ChildList<Drawable> mDraws{this, &Drawable::mDraws};
};

/// Draws one object differently without deriving from its class; see `Object::SetCallback`.
class Callback {
 public:
  virtual ~Callback() = default;
  /// Answers whether the drawable's list is to follow.
  virtual bool Draw(Drawable* drawable) { return drawable->DrawShowing(); }
};

}  // namespace Rnd
