#pragma once

#include "vorn/render/core/Collideable.h"
#include "vorn/render/core/Composite.h"
#include "vorn/render/core/Drawable.h"
#include "vorn/render/core/Transformable.h"
#include "vorn/render/core/anim/Animatable.h"

namespace Rnd {

/// The plain grouping node of a scene: all four interfaces and nothing else.
class View : public Composite<Animatable, Transformable, Drawable, Collideable> {
 public:
  /// A file may name one interface as an object's class. That object is a view which loads only that record.
  enum class Record { Whole, AnimatableOnly, CollideableOnly, DrawableOnly, TransformableOnly };

  static constexpr char kClassName[] = "View";
  static View* Find(const ZuStr& name) { return Manager::Find<View>(name); }
  /// Registers the view under its own name and those of the four interfaces.
  static void Init();
  static bool StandsInFor(const ZuStr& className);

  explicit View(const ZuStr& name, Record record = Record::Whole) : Object(name), mRecord(record) {}
  ~View() override { NotifyDeleted(); }

  ZuStr ClassName() const override { return kClassName; }
  void Save(Stream& out) const override;
  void Load(Stream& in) override { Load(in, mRecord); }
  /// Reads the record that a file holds for an object of class `className`.
  void LoadAs(Stream& in, const ZuStr& className);

 private:
  void Load(Stream& in, Record record);

  Record mRecord;
};

}  // namespace Rnd
