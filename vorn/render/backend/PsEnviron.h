#pragma once

// The environment as the console draws it. Drawing it turns its fog into the factors that vertices carry and the fog
// colour register, and its lights into records that each lit draw takes into its own space.

#include <span>
#include <vector>

#include "host/gfx/VectorMath.h"
#include "vorn/render/objects/camera/Environ.h"

namespace Rnd {

class Light;
class Transformable;

class PsEnviron : public Environ {
 public:
  struct DirLightRecord {
    host::gfx::Vector direction;       ///< towards the light, in the world; w 1
    host::gfx::Vector localDirection;  ///< the same in the space of the object being drawn
    host::gfx::Vector ambient, diffuse;
  };
  struct PointLightRecord {
    host::gfx::Vector position;       ///< w: the range
    host::gfx::Vector localPosition;  ///< w: the range
    host::gfx::Vector ambient, diffuse;
    bool outOfReach = false;
  };
  struct LightRecords {
    std::span<DirLightRecord> directional;
    std::span<PointLightRecord> point;
  };

  explicit PsEnviron(const ZuStr& name) : Object(name), Environ(name) {}

  /// Points the creation of environments at this class and makes the default environment and light.
  static void Init(Transformable& defaultCamera, Drawable& drawnUnder);
  static void Terminate();
  static PsEnviron* DefaultEnviron();

  bool DrawShowing() override;

  /// The records in the space of an object at `world`; `sphere`, in that space, decides which point lights reach it.
  /// Returns how many lights reach it.
  static int TransformLights(LightRecords& records, const Transform& world, const Sphere* sphere);
  /// The one light of the hardware-lit routines and the colours it gives, and the routine's entry.
  static int SelectLight(host::gfx::Vector& light, host::gfx::Vector& ambient, host::gfx::Vector& diffuse,
                         const Transform& world, const Sphere* sphere);

  static bool FogOn();
  static float FogScale();
  static float FogOffset();
  /// The ambient colour of the current environment; black without one.
  static Vector4 CurrentAmbient();
};

}  // namespace Rnd
