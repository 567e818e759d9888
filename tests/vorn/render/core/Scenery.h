#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestConsole.h"
#include "vorn/render/core/View.h"
#include "vorn/render/core/anim/TransAnim.h"
#include "vorn/render/core/files/Streams.h"

namespace test {

/// A started render engine whose notices and draws are recorded, and whose objects go with the test.
class SceneryTest : public ConsoleTest, private Rnd::Callback {
 protected:
  SceneryTest() {
    Rnd::Manager::Init();
    sNotices.clear();
    SetNotifyCallback(TheDebug, [](const char* text) { sNotices += text; });
  }
  ~SceneryTest() override { Rnd::Manager::DeleteAll(); }

  template <class T = Rnd::View>
  static T* Make(const char* name) {
    return Rnd::Create<T>(name).release();
  }

  /// A path from the origin at frame 0 to `end` at `frames`.
  static Rnd::TransAnim* MakePath(const char* name, Vector3 end, float frames) {
    auto* path = Make<Rnd::TransAnim>(name);
    path->SetTransInterp(Rnd::TransAnim::Interp::Linear);
    path->TransKeys() = {{{}, 0}, {end, frames}};
    path->SortTransKeys();
    return path;
  }

  static host::Bytes SaveAll() {
    Rnd::MemStream out;
    Rnd::Manager::Save(out);
    return {out.Bytes().begin(), out.Bytes().end()};
  }

  static bool Load(host::ByteView file) {
    Rnd::BufStream in(file);
    return Rnd::Manager::Load(in);
  }

  static std::string Names(const auto& objects) {
    std::string names;
    for (const Rnd::Object* object : objects) names += std::string(object ? object->Name().View() : "-") + " ";
    return names;
  }

  static std::string TakeNotices() { return std::exchange(sNotices, {}); }

  /// From now on each draw of `object` is appended to `mDrawn`.
  void Watch(Rnd::Object* object) { object->SetCallback(this); }

  std::vector<Rnd::Object*> mDrawn;

 private:
  bool Draw(Rnd::Drawable* drawable) override {
    mDrawn.push_back(drawable);
    return Callback::Draw(drawable);
  }

  static inline std::string sNotices;
};

inline testing::AssertionResult Near(const Vector3& a, const Vector3& b) {
  if (Length(a - b) < 1e-3f) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "found (" << a.x << ", " << a.y << ", " << a.z << ")";
}

}  // namespace test
