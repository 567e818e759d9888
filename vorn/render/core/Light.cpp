/*
 * Holds a light's colours, cone angles, range, attenuation and type in one settings struct, next
 * to the transform it inherits. The struct is copied whole, but saving and loading name each
 * field, so a new one must be added to both in the same place. `Load` and `Copy` finish with
 * `Sync`.
 */
#include "vorn/render/core/Light.h"

namespace Rnd {
namespace {

constexpr int kRevision = 1;

const char* NameOf(Light::Type type) {
  constexpr const char* kNames[] = {"Point", "Directional", "Spot"};
  const auto index = static_cast<size_t>(type);
  // A type read from a file may lie outside the table; it prints as empty text instead of reading
  // past the end.
  return index < std::size(kNames) ? kNames[index] : "";
}

}  // namespace

void Light::SetColors(const Vector4& ambient, const Vector4& diffuse, const Vector4& specular) {
  mSettings.ambient = ambient;
  mSettings.diffuse = diffuse;
  mSettings.specular = specular;
}

void Light::SetAngles(float inner, float outer) {
  mSettings.innerAng = inner;
  mSettings.outerAng = outer;
}

void Light::SetAttenuation(float constant, float linear, float quadratic) {
  mSettings.constantAtten = constant;
  mSettings.linearAtten = linear;
  mSettings.quadraticAtten = quadratic;
}

void Light::Print(Debug& out) const {
  Object::Print(out);
  Transformable::Print(out);
  if (out.DetailLevel() <= 0) return;
  const Settings& s = mSettings;
  out << "[Light]\ndiffuse:" << AsColor{s.diffuse} << " ambient:" << AsColor{s.ambient} << "\n";
  out << "specular:" << AsColor{s.specular} << " innerAng:" << s.innerAng << "\n";
  out << "outerAng:" << s.outerAng << " range:" << s.range << "\n";
  out << "constantAtten:" << s.constantAtten << " linearAtten:" << s.linearAtten;
  out << " quadraticAtten:" << s.quadraticAtten << "\ntype:" << NameOf(s.type) << "\n";
}

void Light::Save(Stream& out) const {
  const Settings& s = mSettings;
  // The light's revision goes out before the transform's record, the order in which `Load` takes
  // them.
  Transformable::Save(out << kRevision);
  out << s.diffuse << s.ambient << s.specular << s.innerAng << s.outerAng << s.range;
  out << s.constantAtten << s.linearAtten << s.quadraticAtten << s.type;
}

void Light::Load(Stream& in) {
  const std::optional<int> revision = ReadRevision(in, kRevision, kClassName);
  if (!revision) return;
  Settings& s = mSettings;
  Transformable::Load(in);
  in >> s.diffuse >> s.ambient >> s.specular >> s.innerAng >> s.outerAng >> s.range;
  in >> s.constantAtten >> s.linearAtten >> s.quadraticAtten;
  // Revision 0 has no type, so the light keeps the one it had.
  if (*revision >= 1) in >> s.type;
  // Called after the last field, so that it works from complete settings.
  Sync();
}

void Light::Copy(const Object* source, int flags) {
  Transformable::Copy(source, flags);
  mSettings = dynamic_cast<const Light&>(*source).mSettings;
  Sync();
}

}  // namespace Rnd
