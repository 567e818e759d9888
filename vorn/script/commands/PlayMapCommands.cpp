#include "vorn/music/playmap/PlayMapRing.h"
#include "vorn/script/ScriptObject.h"
#include "vorn/script/ZuModule.h"

namespace {

/// Pairs of a play bar and its song bar, around every fifth bar of a repeat ring that has been held and released.
Py::Object TestMap() {
  PlayMapRepeatRing map;
  for (const int end : {5, 10, 20, 25}) map.AddSectionEnd(end);
  map.SetStart(0);
  for (const int bar : {2, 12, 47, 49, 70}) map.ReleaseHold(bar);
  for (const int bar : {73, 74}) map.Hold(bar);
  map.ReleaseHold(75);

  Py::List pairs;
  for (int fifth = 5; fifth <= 100; fifth += 5) {
    for (const int bar : {fifth - 1, fifth, fifth + 1})
      pairs.append(Py::TupleN(Py::Long(bar), Py::Long(map.Normalize(bar))));
  }
  pairs.append(Py::None());
  return pairs;
}

const ZuCommand kTestMap("test_map", [] { return ZuObjectMaker(TestMap); });

}  // namespace
