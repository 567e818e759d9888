#pragma once

#include <map>
#include <memory>
#include <vector>

#include "vorn/render/core/Object.h"

namespace Rnd {

/// The render engine's one directory of objects and classes. It owns no object. Main thread only.
class Manager {
 public:
  using Factory = Object* (*)(const ZuStr& name);
  using ObjectList = std::vector<Object*>;

  Manager() = delete;

  /// Registers every portable class, which also restores the creation hooks.
  static void Init();

  /// A later registration replaces an earlier one.
  static Factory& RegisterClass(const ZuStr& className, Factory factory);
  /// The caller owns the result. An unregistered class is noticed and gives null.
  static Object* CreateObject(const ZuStr& className, const ZuStr& name);

  static Object* Find(const ZuStr& name);
  /// Null also for an object of another class.
  template <class T>
  static T* Find(const ZuStr& name) {
    return dynamic_cast<T*>(Find(name));
  }
  static bool HasObject(const Object* object);
  static const std::map<ZuStr, Object*>& Objects();
  /// Spares the internal objects.
  static void DeleteAll();

  /// Copies `source` under `prefix` and its name. With `recurse` its descendants are cloned too, and the clones point
  /// at each other; with `attach` the clone joins the parents of `source`. The caller owns `NewObjects()`.
  static Object* CloneTree(Object* source, const ZuStr& prefix, int copyFlags, bool recurse, bool attach);

  /// Reads a render file, creating the objects that do not exist and merging into those that do. The caller owns
  /// `NewObjects()`, also when the load ended early with a notice and the answer is false.
  static bool Load(Stream& in);
  static bool LoadFile(const ZuStr& fileName);
  /// Writes every object that is not internal.
  static void Save(Stream& out);
  static bool SaveFile(const ZuStr& fileName);
  /// Today's name for a class of a file of that revision.
  static ZuStr OldClassName(const ZuStr& className, int fileRevision);

  /// What the last load or clone created, and the existing objects that the last load read into.
  static const ObjectList& NewObjects() { return GetState().newObjects; }
  static const ObjectList& MergedObjects() { return GetState().mergedObjects; }

  /// The hook hears of an object that leaves the directory, to be deleted or renamed.
  static void SetObjectRemovedHook(void (*hook)(Object* object)) { GetState().objectRemoved = hook; }

  static void Print(Debug& out);

 private:
  friend class Object;

  struct State {
    std::map<ZuStr, Object*> objects;
    std::map<ZuStr, Factory> registeredClasses;
    ObjectList newObjects;
    ObjectList mergedObjects;
    void (*objectRemoved)(Object*) = nullptr;
  };

  static State& GetState();
  static void Enter(Object& object);
  static void Leave(Object& object);
};

/// Makes the objects of class `T`. The back end points some of these at its subclasses.
template <class T>
inline std::unique_ptr<T> (*CreateHook)(const ZuStr& name) = nullptr;

/// From now on objects of class `T` are made as `Concrete`.
template <class T, class Concrete>
void SetCreateHook() {
  CreateHook<T> = [](const ZuStr& name) -> std::unique_ptr<T> { return std::make_unique<Concrete>(name); };
}

/// A new `T`, or whatever its creation hook makes instead.
template <class T>
std::unique_ptr<T> Create(const ZuStr& name) {
  return CreateHook<T> ? CreateHook<T>(name) : std::make_unique<T>(name);
}

/// The same for an object that the caller keeps for its own use.
template <class T>
std::unique_ptr<T> CreateInternal(const ZuStr& name) {
  std::unique_ptr<T> object = Create<T>(name);
  object->SetInternal(true);
  return object;
}

/// Enters `T` under its `kClassName`, and takes back any replacement of its creation hook.
template <class T>
void Register() {
  CreateHook<T> = nullptr;
  Manager::RegisterClass(T::kClassName, [](const ZuStr& name) -> Object* { return Create<T>(name).release(); });
}

/// Long draws and loads call these two hooks, so that the music and the game go on meanwhile. Null removes one.
void SetDrawCallback(void (*callback)());
void DrawCallback();
void SetLoadCallback(void (*callback)());
void LoadCallback();

}  // namespace Rnd
