/*
 * Streams controller events in binary and prints them as text, such as "joy.1.5:1".
 */
#include "vorn/core/msg/ControllerEvent.h"

#include <ostream>

#include "vorn/core/stream/BinStream.h"

namespace {

const char* NameOf(InputDevice device) {
  switch (device) {
    case InputDevice::Joy:
      return "joy";
    case InputDevice::Key:
      return "key";
    case InputDevice::Mouse:
      return "mouse";
    case InputDevice::None:
      return "none";
  }
  // Reached when the value matches no enumerator; the printed event then starts with the dot.
  return "";
}

}  // namespace

void ControllerEvent::Write(OBStream& out) const { out << device << port << button << value; }

// The field order must match Write.
void ControllerEvent::Read(IBStream& in) { in >> device >> port >> button >> value; }

void ControllerEvent::Print(std::ostream& out) const {
  out << NameOf(device) << '.' << port << '.' << button << ':' << value;
}
