/*
 * Passes a frame number down a tree of animated objects, each of which filters it before use.
 * SetFrame works from parent to children, while EndFrame gathers from the children upward. Saving,
 * loading and copying cover the filters and the child list, not the current frames.
 */
#include "vorn/render/core/anim/Animatable.h"

#include <algorithm>

namespace Rnd {
namespace {

constexpr int kRevision = 0;
constexpr int kSmallestFilterBytes = 12;

}  // namespace

void Animatable::SetFrame(float frame) {
  mFrame = frame;
  mFilteredFrame = ApplyFilters(frame);
  UpdateFrame(mFilteredFrame);
  mAnims.ForEach([this](Animatable& child) { child.SetFrame(mFilteredFrame); });
}

float Animatable::EndFrame() const {
  float end = 0;
  // A child's end is in its own filtered frames, so its filters are undone to express it in this
  // object's. Starting from 0 keeps the result from going negative.
  mAnims.ForEach([&](const Animatable& child) { end = std::max(end, child.InvertFilters(child.EndFrame())); });
  return end;
}

void Animatable::StartAnim() {
  mAnims.ForEach([](Animatable& child) { child.StartAnim(); });
}

FrameFilter* Animatable::Filter(int index) {
  return index >= 0 && index < std::ssize(mFilters) ? &*std::next(mFilters.begin(), index) : nullptr;
}

void Animatable::RemoveFilter(int index) {
  index = std::max(index, 0);
  if (index < std::ssize(mFilters)) mFilters.erase(std::next(mFilters.begin(), index));
}

float Animatable::ApplyFilters(float frame) {
  for (FrameFilter& filter : mFilters) frame = filter.Apply(frame);
  return frame;
}

float Animatable::InvertFilters(float frame) const {
  // Undoes the chain backwards: filters A then B apply as B(A(frame)), so B must be inverted
  // first.
  for (auto filter = mFilters.rbegin(); filter != mFilters.rend(); ++filter) frame = filter->Invert(frame);
  return frame;
}

void Animatable::Print(Debug& out) const {
  if (out.DetailLevel() <= 0) return;
  PrintList(out << "[Animatable]\nfilters:", mFilters);
  PrintList(out << "\nanims:", mAnims) << "\n";
}

void Animatable::Save(Stream& out) const {
  out << kRevision;
  WriteList(out, mFilters);
  mAnims.Save(out);
}

void Animatable::Load(Stream& in) {
  ReadPartRevision(in, kRevision, "Animatable");
  ReadList(in, mFilters, kSmallestFilterBytes);
  mAnims.Load(in);
}

void Animatable::Copy(const Object* source, int flags) {
  const auto& other = dynamic_cast<const Animatable&>(*source);
  mFilters = other.mFilters;
  mAnims.Copy(other.mAnims, flags);
}

}  // namespace Rnd
