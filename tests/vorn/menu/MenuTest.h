#pragma once

#include <gtest/gtest.h>

#include "tests/support/vorn/VornTest.h"
#include "vorn/render/core/Manager.h"

namespace test {

/// A started render engine and a Python shell whose scripts answer what profiles ask, with objects that go with the
/// test.
class MenuTest : public VornTest {
 protected:
  MenuTest() {
    Rnd::Manager::Init();
    StartPython("def get_stage_beatval(stage, difficulty): return 0\ndef get_levels(): return []\n");
  }
  ~MenuTest() override { Rnd::Manager::DeleteAll(); }

  template <class T>
  static T* Make(const std::string& name) {
    return Rnd::Create<T>(ZuStr(name)).release();
  }
};

}  // namespace test
