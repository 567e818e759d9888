#pragma once

#include <array>

/// An object that carries a numeric id.
class IDableBase {
 public:
  explicit IDableBase(int id) : mId(id) {}
  virtual ~IDableBase() = default;

  int GetId() const { return mId; }

 private:
  int mId;
};

/// An object of a kind whose live members are entered in a program-wide table of `kSlots` entries by their id while
/// they exist. Ids outside the table (such as those of stand-ins for nobody) are not entered.
template <class T, int kSlots>
class IDable : public IDableBase {
 public:
  explicit IDable(int id) : IDableBase(id) {
    if (IsSlot(id)) Table()[id] = this;
  }
  ~IDable() override {
    if (IsSlot(GetId()) && Table()[GetId()] == this) Table()[GetId()] = nullptr;
  }
  IDable(const IDable&) = delete;
  IDable& operator=(const IDable&) = delete;

  /// The entered object with an id, or null for a free slot or an id outside the table.
  static T* Lookup(int id) { return IsSlot(id) ? static_cast<T*>(Table()[id]) : nullptr; }

 private:
  static bool IsSlot(int id) { return id >= 0 && id < kSlots; }
  // The entries are kept as bases: an object is entered before the rest of it is built.
  static std::array<IDable*, kSlots>& Table() {
    static std::array<IDable*, kSlots> table{};
    return table;
  }
};
