#pragma once

#include <cstdint>
#include <iosfwd>

class IBStream;
class OBStream;

/// Four characters each, the first in the highest byte: "joy ", "key ", "mous" and "none".
enum class InputDevice : int32_t { Joy = 0x6A6F7920, Key = 0x6B657920, Mouse = 0x6D6F7573, None = 0x6E6F6E65 };

/// One change of a button, an axis or a key.
struct ControllerEvent {
  InputDevice device = InputDevice::None;
  int32_t port = 0;    ///< the controller's number, 1 to 4; 0 for the keyboard
  int32_t button = 0;  ///< a button or axis number, or a key code
  float value = 0;

  void Write(OBStream& out) const;
  void Read(IBStream& in);
  void Print(std::ostream& out) const;

  bool operator==(const ControllerEvent&) const = default;
};
