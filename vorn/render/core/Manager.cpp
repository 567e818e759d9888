/*
 * Keeps the directory that maps names to live objects and class names to factories, and clones
 * object trees on top of it. Objects enter and leave through their own constructor, destructor and
 * renaming, so the pointers held here are borrowed. Creation by class name needs the class to be
 * registered first. Cloning makes the copies, then redirects the pointers among them, and last
 * hangs the top clone beside its source if asked to.
 */
#include "vorn/render/core/Manager.h"

#include <algorithm>
#include <functional>

#include "vorn/render/core/View.h"

namespace Rnd {
namespace {

void (*gDrawCallback)() = nullptr;
void (*gLoadCallback)() = nullptr;

// An object that lacks the interface `Part` adds nothing, so a caller can try each interface in
// turn.
template <class Part>
void CollectDescendants(Object* root, const ChildList<Part>& (Part::*children)() const, Manager::ObjectList& found) {
  const auto* part = dynamic_cast<Part*>(root);
  if (!part) return;
  for (Object* descendant : (part->*children)().Descendants()) found.push_back(descendant);
}

/// Each once, in the order of their addresses.
Manager::ObjectList DescendantsOf(Object* root) {
  Manager::ObjectList found;
  CollectDescendants(root, &Animatable::Anims, found);
  CollectDescendants(root, &Collideable::Collides, found);
  CollectDescendants(root, &Drawable::Draws, found);
  CollectDescendants(root, &Transformable::TransList, found);
  // One object may hang below the root through several interfaces, such as Draws and TransList.
  // Sorting puts its entries side by side, where unique can drop the repeats; a second clone of it
  // would claim a name already in use.
  std::ranges::sort(found, std::less<>());
  found.erase(std::ranges::unique(found).begin(), found.end());
  return found;
}

// The prefix has to make the name a new one, since a name in use stops the program: "copy_" and
// "lamp" give "copy_lamp".
Object* CloneOne(const Object& source, const ZuStr& prefix, int copyFlags) {
  Object* clone = Manager::CreateObject(source.ClassName(), prefix + source.Name());
  if (clone) clone->Copy(&source, copyFlags);
  return clone;
}

/// Makes the clones point at each other wherever they point at each other's sources.
void Repoint(const Manager::ObjectList& sources, const Manager::ObjectList& clones) {
  // The two lists run in parallel. If A points at B and the copy A2 took that pointer over,
  // Replace(B, B2) turns it to B2. Pointers to objects outside the lists stay as they are.
  for (size_t index = 0; index < clones.size(); ++index) {
    for (Object* clone : clones) {
      if (clone != clones[index]) clone->Replace(sources[index], clones[index]);
    }
  }
}

template <class Part, class Add>
void AttachPart(Object* source, Object* clone, Part* (Part::*findParent)() const, Add add) {
  const auto* part = dynamic_cast<Part*>(source);
  if (Part* parent = part ? (part->*findParent)() : nullptr) std::invoke(add, parent, dynamic_cast<Part*>(clone));
}

void AttachBeside(Object* source, Object* clone) {
  AttachPart(source, clone, &Transformable::TransParent, &Transformable::AddTrans);
  AttachPart(source, clone, &Collideable::CollideParent, &Collideable::AddCollide);
  AttachPart(source, clone, &Drawable::DrawParent, [](Drawable* parent, Drawable* child) { parent->AddDraw(child); });
  AttachPart(source, clone, &Animatable::AnimParent, &Animatable::AddAnim);
}

void PrintObjects(Debug& out, bool internal) {
  for (const auto& [name, object] : Manager::Objects()) {
    if (object->Internal() != internal) continue;
    object->Print(out);
    out << "\n";
  }
}

}  // namespace

// Built on first use, so an object with static lifetime can enter before main starts.
Manager::State& Manager::GetState() {
  // Never destroyed, since objects with static lifetime leave the directory as the program ends.
  static State& state = *new State;
  return state;
}

void Manager::Enter(Object& object) { GetState().objects.emplace(object.Name(), &object); }

void Manager::Leave(Object& object) {
  State& state = GetState();
  // An object built as Unnamed comes here too, though it never entered. Comparing the pointer
  // keeps it from removing another object's entry.
  if (Find(object.Name()) != &object) return;
  // The hook runs before the entry goes, so the object can still be found by name. On deletion the
  // call comes from ~Object, when the derived parts are already gone.
  if (state.objectRemoved) state.objectRemoved(&object);
  state.objects.erase(object.Name());
}

// The reference stays valid as more classes are registered, because a std::map does not move its
// entries.
Manager::Factory& Manager::RegisterClass(const ZuStr& className, Factory factory) {
  return GetState().registeredClasses[className] = factory;
}

Object* Manager::CreateObject(const ZuStr& className, const ZuStr& name) {
  const auto& classes = GetState().registeredClasses;
  if (const auto entry = classes.find(className); entry != classes.end()) return entry->second(name);
  DebugNotify(TheDebug, "Class %s is unregistered\n", className.c_str());
  return nullptr;
}

const std::map<ZuStr, Object*>& Manager::Objects() { return GetState().objects; }

Object* Manager::Find(const ZuStr& name) {
  const auto entry = Objects().find(name);
  return entry == Objects().end() ? nullptr : entry->second;
}

bool Manager::HasObject(const Object* object) {
  return std::ranges::any_of(Objects(), [&](const auto& entry) { return entry.second == object; });
}

void Manager::DeleteAll() {
  // Each deletion erases from the directory, so the objects are gathered before the first one
  // goes. Deleting one may delete others that it owns; their weak references then read null, and
  // deleting null does nothing.
  std::vector<WeakRef<Object>> doomed;
  for (const auto& [name, object] : Objects()) {
    if (!object->Internal()) doomed.emplace_back(object);
  }
  for (Object* object : doomed) delete object;
}

Object* Manager::CloneTree(Object* source, const ZuStr& prefix, int copyFlags, bool recurse, bool attach) {
  Object* top = CloneOne(*source, prefix, copyFlags);
  if (!top) return nullptr;

  ObjectList sources, clones;
  for (Object* descendant : recurse ? DescendantsOf(source) : ObjectList{}) {
    // A descendant that cannot be created is left out of both lists, which keeps their indexes
    // matched.
    if (Object* clone = CloneOne(*descendant, prefix, copyFlags)) {
      sources.push_back(descendant);
      clones.push_back(clone);
    }
  }
  sources.push_back(source);
  clones.push_back(top);
  Repoint(sources, clones);
  GetState().newObjects = std::move(clones);

  if (attach) AttachBeside(source, top);
  return top;
}

void Manager::Print(Debug& out) {
  PrintList(out << "[Manager]\nregisteredClasses:", GetState().registeredClasses,
            [&](const auto& entry) { out << entry.first; });
  PrintObjects(out << "\nobjects:\n\n", false);
  if (out.DetailLevel() >= 2) PrintObjects(out << "internalObjects:\n\n", true);
}

void SetDrawCallback(void (*callback)()) { gDrawCallback = callback; }

void DrawCallback() {
  if (gDrawCallback) gDrawCallback();
}

void SetLoadCallback(void (*callback)()) { gLoadCallback = callback; }

void LoadCallback() {
  if (gLoadCallback) gLoadCallback();
}

}  // namespace Rnd
