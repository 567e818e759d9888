#pragma once

#include "vorn/core/msg/ControllerEvent.h"

/// Receives every change of a button, an axis or a key.
class RawController {
 public:
  virtual ~RawController() = default;
  virtual void OnControllerEvent(InputDevice device, int port, int button, float value) = 0;
};
