/*
 * Turns an input frame into a filtered one through whichever of five filters the variant holds.
 * `Apply` and `Invert` dispatch with `std::visit`, while saving, loading and dumping share one
 * walk over the fields, so their order cannot drift apart. A kind's number is its index in the
 * variant, in the enum and in the table of blanks, and all three must keep the same order.
 */
#include "vorn/render/core/FrameFilter.h"

#include <algorithm>
#include <cmath>

#include "host/base/Float.h"
#include "vorn/render/core/files/Dump.h"
#include "vorn/render/core/files/Stream.h"

namespace Rnd {
namespace {

constexpr struct {
  const char* name;
  FrameFilter::Variant blank;
} kKinds[] = {{"ScaleOffset", ScaleOffset{}},
              {"MinMaxLoop", MinMaxLoop{}},
              {"ZeroOrder", ZeroOrder{}},
              {"FirstOrder", FirstOrder{}},
              {"SecondOrder", SecondOrder{}}};

// A negative kind becomes a huge `size_t` in the cast, so one comparison rejects both ends.
bool IsKnown(FrameFilter::Kind kind) { return static_cast<size_t>(kind) < std::size(kKinds); }

/// Calls `visit(label, field)` for each stored field, in the order of the record.
template <class Variant, class Visit>
void ForEachField(Variant& filter, Visit visit) {
  if (auto* f = std::get_if<ScaleOffset>(&filter)) {
    visit("(scale:", f->scale);
    visit(" offset:", f->offset);
  } else if (auto* f = std::get_if<MinMaxLoop>(&filter)) {
    visit("(min:", f->min);
    visit(" max:", f->max);
    visit(" loop:", f->loop);
  } else if (auto* f = std::get_if<ZeroOrder>(&filter)) {
    visit("(level:", f->level);
    visit(" maxDelta:", f->maxDelta);
  } else if (auto* f = std::get_if<FirstOrder>(&filter)) {
    visit("(level:", f->level);
    visit(" ratio:", f->ratio);
  } else if (auto* f = std::get_if<SecondOrder>(&filter)) {
    visit("(level:", f->level);
    visit(" spring:", f->spring);
    visit(" damper:", f->damper);
  }
}

}  // namespace

float ScaleOffset::Invert(float frame) const { return host::Divide(frame - offset, scale); }

float MinMaxLoop::Apply(float frame) {
  if (!loop) return std::max(std::min(frame, max), min);
  // An empty range would make `fmod` divide by zero and give NaN.
  if (max == min) return min;
  const float rest = std::fmod(frame - min, max - min);
  // `fmod` keeps the sign of its first operand. With a range of 10 to 20, frame 3 leaves a rest of
  // -7, which becomes 3 and gives 13.
  return min + (rest < 0 ? rest + (max - min) : rest);
}

float ZeroOrder::Apply(float frame) {
  // From level 0 with a `maxDelta` of 5, a steady frame of 12 gives 5, 10, then 12.
  if (frame - level > maxDelta) return level += maxDelta;
  if (frame - level < -maxDelta) return level -= maxDelta;
  return level = frame;
}

float ZeroOrder::Invert(float frame) const {
  if (frame == level) return level;
  return frame < level ? level + maxDelta : level - maxDelta;
}

float FirstOrder::Invert(float frame) const { return host::Divide(level - frame * ratio, 1 - ratio); }

float SecondOrder::Apply(float frame) {
  // The velocity changes first and the level moves by the new value. With spring and damper 0.5,
  // starting at rest at 0, a steady frame of 10 gives levels 5, 10, 12.5.
  vel += spring * (frame - level) - damper * vel;
  return level += vel;
}

FrameFilter FrameFilter::NewFilter(Kind kind) {
  if (!IsKnown(kind)) DebugFail();
  return kKinds[static_cast<size_t>(kind)].blank;
}

const char* FrameFilter::NameOf(Kind kind) { return IsKnown(kind) ? kKinds[static_cast<size_t>(kind)].name : ""; }

float FrameFilter::Apply(float frame) {
  return host::Finite(std::visit([=](auto& filter) { return filter.Apply(frame); }, mFilter));
}

float FrameFilter::Invert(float frame) const {
  return std::visit([=](const auto& filter) { return filter.Invert(frame); }, mFilter);
}

Stream& operator<<(Stream& out, const FrameFilter& filter) {
  // The kind goes first, because the reader needs it to know which fields follow.
  out << filter.Type();
  ForEachField(filter.mFilter, [&](const char*, auto field) { out << field; });
  return out;
}

Stream& operator>>(Stream& in, FrameFilter& filter) {
  // Starting from a blank also resets `vel`, which the record does not hold.
  filter = FrameFilter::NewFilter(ReadValue<FrameFilter::Kind>(in));
  ForEachField(filter.mFilter, [&](const char*, auto& field) { in >> field; });
  return in;
}

Debug& operator<<(Debug& out, const FrameFilter& filter) {
  out << "(type:" << static_cast<int>(filter.Type()) << " params:";
  ForEachField(filter.mFilter, [&](const char* label, auto field) { out << label << field; });
  if (const auto* spring = std::get_if<SecondOrder>(&filter.mFilter)) out << " vel" << spring->vel;
  // Two brackets close here: the one before `type` and the one inside the first field's label.
  return out << "))";
}

}  // namespace Rnd
