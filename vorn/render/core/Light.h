/*
 * Holds the settings of a light source and leaves its placement to Transformable. The values sit
 * in one private struct, read through getters and changed through virtual setters, so a subclass
 * can follow a single change by overriding the setter and a wholesale one by overriding Sync.
 */
#pragma once

#include "vorn/render/core/Transformable.h"

namespace Rnd {

/// A light source. It stands at its world position and shines along its world Y axis.
class Light : public Transformable {
 public:
  enum class Type : int32_t { Point = 0, Directional = 1, Spot = 2 };

  static constexpr char kClassName[] = "Light";
  static Light* Find(const ZuStr& name) { return Manager::Find<Light>(name); }

  // Object is a virtual base, so the most derived class builds it: a subclass of Light has to name
  // Object(name) itself, and this call is then skipped.
  explicit Light(const ZuStr& name) : Object(name) {}
  // Referrers may read the light as they let go, so they are told here, before the settings are
  // destroyed.
  ~Light() override { NotifyDeleted(); }

  const Vector4& Ambient() const { return mSettings.ambient; }
  const Vector4& Diffuse() const { return mSettings.diffuse; }
  const Vector4& Specular() const { return mSettings.specular; }
  Type GetType() const { return mSettings.type; }
  float Range() const { return mSettings.range; }
  float InnerAng() const { return mSettings.innerAng; }
  float OuterAng() const { return mSettings.outerAng; }
  float ConstantAtten() const { return mSettings.constantAtten; }
  float LinearAtten() const { return mSettings.linearAtten; }
  float QuadraticAtten() const { return mSettings.quadraticAtten; }

  virtual void SetColors(const Vector4& ambient, const Vector4& diffuse, const Vector4& specular);
  virtual void SetType(Type type) { mSettings.type = type; }
  virtual void SetRange(float range) { mSettings.range = range; }
  virtual void SetAngles(float inner, float outer);
  virtual void SetAttenuation(float constant, float linear, float quadratic);

  ZuStr ClassName() const override { return kClassName; }
  void Print(Debug& out) const override;
  void Save(Stream& out) const override;
  void Load(Stream& in) override;
  void Copy(const Object* source, int flags) override;

 protected:
  /// Tells a subclass that a load or copy has changed everything.
  virtual void Sync() {}

 private:
  struct Settings {
    // Diffuse leads here while SetColors takes ambient first; all three are Vector4, so a swap
    // would compile unnoticed.
    Vector4 diffuse = {1, 1, 1, 1};
    Vector4 ambient = {0.1f, 0.1f, 0.1f, 1};
    Vector4 specular = {0, 0, 0, 1};
    float innerAng = kQuarterPi;
    float outerAng = kQuarterPi;
    float range = 1000;
    float constantAtten = 1;
    float linearAtten = 0;
    float quadraticAtten = 0;
    Type type = Type::Directional;
  };

  Settings mSettings;
};

}  // namespace Rnd
