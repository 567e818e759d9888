#pragma once

// The one object type of the object-space test, which both consoles register alike: a float that counts as changed
// only by more than 0.5, and an int.

#include <cstring>
#include <string>

#include "vorn/online/jex/JexObjects.h"

namespace test {

struct Thing {
  float value = 0;
  int32_t count = 0;
};

inline uint32_t RegisterThing() {
  static Thing shape;
  JexMsgDescBegin();
  JexMsgDescField(&shape, &shape.value, 4, 1);
  JexMsgDescFieldAttributes({.kind = JexElementKind::Float, .compare = 0, .threshold = 0.5});
  JexMsgDescField(&shape, &shape.count, 4, 1);
  uint32_t type = 0;
  JexRegisterObjectType(&type, "thing", sizeof(Thing));
  return type;
}

inline float ThingValue(uint32_t handle) {
  Thing thing;
  if (const uint8_t* data = JexObjectData(handle)) std::memcpy(&thing, data, sizeof thing);
  return thing.value;
}

}  // namespace test
