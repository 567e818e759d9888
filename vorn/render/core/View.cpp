/*
 * Loads and saves the scene's grouping node, and registers four interface names whose factories
 * create a view bound to that one record. The virtual Load follows the record set at construction,
 * while LoadAs derives it from a class name; both end in the same private Load. Save writes the
 * whole form whichever record the view was created for.
 */
#include "vorn/render/core/View.h"

#include <algorithm>

namespace Rnd {
namespace {

constexpr int kRevision = 3;

struct StandIn {
  const char* className;
  View::Record record;
  Manager::Factory factory;
};

template <View::Record kRecord>
constexpr StandIn MakeStandIn(const char* className) {
  // The record is a template argument, so the factory lambda needs no capture.
  return {className, kRecord, [](const ZuStr& name) -> Object* { return new View(name, kRecord); }};
}

constexpr StandIn kStandIns[] = {
    MakeStandIn<View::Record::AnimatableOnly>("Animatable"), MakeStandIn<View::Record::CollideableOnly>("Collideable"),
    MakeStandIn<View::Record::DrawableOnly>("Drawable"), MakeStandIn<View::Record::TransformableOnly>("Transformable")};

View::Record RecordOf(const ZuStr& className) {
  for (const StandIn& standIn : kStandIns) {
    if (className == standIn.className) return standIn.record;
  }
  // Doubles as the answer for no match, which is why StandsInFor is false for "View" itself.
  return View::Record::Whole;
}

}  // namespace

void View::Init() {
  Register<View>();
  for (const StandIn& standIn : kStandIns) Manager::RegisterClass(standIn.className, standIn.factory);
}

bool View::StandsInFor(const ZuStr& className) { return RecordOf(className) != Record::Whole; }

void View::Save(Stream& out) const {
  out << kRevision;
  Composite::Save(out);
}

void View::LoadAs(Stream& in, const ZuStr& className) { Load(in, RecordOf(className)); }

void View::Load(Stream& in, Record record) {
  switch (record) {
    case Record::AnimatableOnly:
      return Animatable::Load(in);
    case Record::CollideableOnly:
      return Collideable::Load(in);
    case Record::DrawableOnly:
      return Drawable::Load(in);
    case Record::TransformableOnly:
      return Transformable::Load(in);
    case Record::Whole:
      break;
  }
  // Only the whole form starts with a view revision; the single-interface cases have returned by
  // now.
  const std::optional<int> revision = ReadRevision(in, kRevision, kClassName);
  if (!revision) return;
  Composite::Load(in);
  if (*revision < 3) ReadValue<ZuStr>(in);  // Views once named a camera.
}

}  // namespace Rnd
