/*
 * Keeps a tunnel's settings, events and panel groups, and saves, loads and copies them. The meshes
 * themselves are not stored: Load and Copy clear the geometry, take over the settings and then
 * rebuild from the shape, which also attaches the panel groups again. Load puts the saved
 * materials and colours back last, once there are meshes to carry them.
 */
#include "vorn/render/objects/tunnel/Tunnel.h"

#include <algorithm>

#include "vorn/render/core/anim/TransAnim.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/tunnel/PanelGroup.h"

namespace Rnd {
namespace {

// Save writes this form and Load takes any from the oldest one on, so a change to the fields needs
// a higher number and a branch in Load.
constexpr int kRevision = 37;
constexpr int kOldestRevision = 33;

constexpr int kSmallestEventBytes = 13;
// The form of revision 33, with one byte for each of its three references: 3 + 4 + 1 + 4 + 12 + 16
// = 40.
constexpr int kSmallestPanelGroupBytes = 40;
constexpr int kSmallestLookBytes = 17;

void SaveLooks(Stream& out, const std::vector<LodGroup>& groups) {
  WriteCount(out, groups.size());
  for (const LodGroup& group : groups) {
    const LodGroup::Look look = group.GetLook();
    out << look.mat.Get() << look.color;
  }
}

/// Older records have no count, and one entry for each group.
void LoadLooks(Stream& in, std::vector<LodGroup>& groups, bool counted) {
  const size_t count = counted ? ReadCount(in, kSmallestLookBytes) : groups.size();
  for (size_t index = 0; index < count; ++index) {
    // The braces fix the order of reading, material before colour. A look beyond the last group is
    // still read, so that the stream stands right for what follows.
    const LodGroup::Look look = {ReadObject<Mat>(in), ReadValue<Vector4>(in)};
    if (index < groups.size()) groups[index].SetLook(look);
  }
}

}  // namespace

Tunnel::Tunnel(const ZuStr& name) : Object(name), mLodDistances(mShape.numLods) { Rebuild(mShape); }

Tunnel::~Tunnel() {
  ClearGeometry();
  NotifyDeleted();
}

void Tunnel::SetNumPanelGroups(int count) {
  for (const auto& group : mPanelGroups) group->Detach();
  // Clamped so that resize only shrinks, as growing would add null groups. From 3 to 5 it stays at
  // 3 and the loop makes two more.
  mPanelGroups.resize(std::clamp(count, 0, NumPanelGroups()));
  while (NumPanelGroups() < count) mPanelGroups.push_back(std::make_unique<PanelGroup>(*this));
  AttachPanelGroups();
}

void Tunnel::AttachPanelGroups() {
  for (int index = 0; index < NumPanelGroups(); ++index) mPanelGroups[index]->Attach(index);
}

Tunnel::PanelGroup* Tunnel::GetPanelGroup(int index) const {
  return index >= 0 && index < NumPanelGroups() ? mPanelGroups[index].get() : nullptr;
}

void Tunnel::AddEvent(Drawable* drawable, int id, int data, float time) {
  const auto place = std::ranges::find_if(mEvents, [&](const Event& event) { return event.time >= time; });
  mEvents.insert(place, Event{{this, drawable}, time, id, data});
}

bool Tunnel::MoveEvent(int id, float time) {
  // Fetched before the removal destroys the event. Null may also mean an event without a drawable,
  // so RemoveEvent has to tell whether the id exists.
  Drawable* drawable = FindEvent(id);
  if (!RemoveEvent(id)) return false;
  AddEvent(drawable, id, 0, time);
  return true;
}

bool Tunnel::RemoveEvent(int id) {
  const auto event = std::ranges::find(mEvents, id, &Event::id);
  if (event == mEvents.end()) return false;
  mEvents.erase(event);
  return true;
}

Drawable* Tunnel::FindEvent(int id) const {
  const auto event = std::ranges::find(mEvents, id, &Event::id);
  return event == mEvents.end() ? nullptr : event->drawable.Get();
}

int Tunnel::RemoveEvents(float low, float high) {
  return static_cast<int>(
      mEvents.remove_if([&](const Event& event) { return low <= event.time && event.time < high; }));
}

void Tunnel::DrawEvent(const Event& event, EventFilter* filter, int argument) {
  if (event.data != 0 && filter && !filter->Accepts(argument, event.data)) return;
  if (event.drawable) event.drawable->Draw();
}

void Tunnel::Print(Debug& out) const {
  Composite::Print(out);
  if (out.DetailLevel() > 0) out << "[Tunnel]\nTODO\n";
}

void Tunnel::Save(Stream& out) const {
  Composite::Save(out << kRevision);
  out << mShape.radius << mShape.numSides << mShape.numRings << mShape.numLods;
  out << mShape.cornerInset << mShape.bevel << mShape.bevelBlend << mShape.gap << mPath << mSideTicks;
  WriteList(out, mLodDistances);
  WriteCount(out, mEvents.size());
  for (const Event& event : mEvents) out << event.drawable << event.time << event.id << event.data;
  WriteCount(out, mPanelGroups.size());
  for (const auto& group : mPanelGroups) group->Save(out);
  out << mFirstRing << mHiddenRings;
  SaveLooks(out, mPanels);
  SaveLooks(out, mLattice);
}

void Tunnel::Load(Stream& in) {
  const std::optional<int> revision = ReadRevision(in, kRevision, kClassName);
  if (!revision) return;
  if (*revision < kOldestRevision) return DebugNotify(TheDebug, "Can't load old Tunnel\n");
  Composite::Load(in);
  // Emptied first, so that Rebuild finds no old looks to carry over and the panel groups make no
  // overlays before their settings are read.
  ClearGeometry();

  // Read into a copy, so that a refused shape leaves the present one to rebuild from.
  Shape shape = mShape;
  in >> shape.radius >> shape.numSides >> shape.numRings >> shape.numLods;
  in >> shape.cornerInset >> shape.bevel >> shape.bevelBlend >> shape.gap >> mPath;
  if (*revision == 33) ReadValue<int32_t>(in);
  in >> mSideTicks;
  ReadList(in, mLodDistances, sizeof(float));
  LoadEvents(in);
  SetNumPanelGroups(ReadCount(in, kSmallestPanelGroupBytes));
  for (const auto& group : mPanelGroups) group->Load(in, *revision);
  // Far enough from the largest number that the window's last ring can still be counted.
  mFirstRing = std::min(ReadValue<int32_t>(in), kNoRing);
  if (*revision >= 35) in >> mHiddenRings;

  Rebuild(AcceptShape(shape) ? shape : mShape);
  // The looks need the groups that Rebuild has just made. Those of the panels carry a count from
  // revision 36 on, those of the lattices from 37.
  LoadLooks(in, mPanels, *revision >= 36);
  LoadLooks(in, mLattice, *revision >= 37);
}

void Tunnel::LoadEvents(Stream& in) {
  mEvents.clear();
  for (int left = ReadCount(in, kSmallestEventBytes); left > 0; --left) {
    Event& event = mEvents.emplace_back(Ref<Drawable>(this));
    in >> event.drawable >> event.time >> event.id >> event.data;
  }
}

void Tunnel::Copy(const Object* source, int flags) {
  const auto& other = dynamic_cast<const Tunnel&>(*source);
  // Copying onto itself would clear the very events it is about to read.
  if (&other == this) return;
  Composite::Copy(source, flags);
  ClearGeometry();
  mPath = other.mPath;
  mSideTicks = other.mSideTicks;
  mHiddenRings = other.mHiddenRings;
  mLodDistances = other.mLodDistances;
  mEvents.clear();
  for (const Event& event : other.mEvents)
    mEvents.push_back({{this, event.drawable}, event.time, event.id, event.data});
  // Has to come before Rebuild, which makes the overlays from the range and material copied here.
  SetNumPanelGroups(other.NumPanelGroups());
  for (int index = 0; index < NumPanelGroups(); ++index) mPanelGroups[index]->Copy(*other.mPanelGroups[index]);
  Rebuild(other.mShape);
}

void Tunnel::Replace(Object* from, Object* to) {
  Composite::Replace(from, to);
  Collideable::Replace(from, to);
  mPath.Replace(from, to);
  // A null `from` stands for the events that have no drawable.
  for (auto event = mEvents.begin(); event != mEvents.end();) {
    const bool matches = from ? event->drawable.Is(from) : !event->drawable;
    if (matches) event->drawable = dynamic_cast<Drawable*>(to);
    // A matching event goes when its replacement is null or no Drawable. One that does not match
    // stays, even without a drawable.
    event = matches && !event->drawable ? mEvents.erase(event) : std::next(event);
  }
  for (const auto& group : mPanelGroups) group->Replace(from, to);
}

}  // namespace Rnd
