/*
 * Turns the engine's values into text on a Debug stream. Strings and floats go to the stream
 * directly, and the larger types are built from these: a sphere prints its centre as a vector, a
 * frustum its six planes, a colour its four floats. Each operator returns the stream, so calls
 * chain.
 */
#include "vorn/render/core/files/Dump.h"

#include "vorn/render/core/Object.h"

Debug& operator<<(Debug& out, const char* text) { return out << ZuStr(text); }

Debug& operator<<(Debug& out, const ZuStr& text) {
  out.Print(text);
  return out;
}

// Small differences vanish: 0.004 prints as 0.00.
Debug& operator<<(Debug& out, float value) { return DebugPrint(out, "%.2f", value); }

Debug& operator<<(Debug& out, const Rnd::Object* object) {
  return object ? out << "\"" << object->Name() << "\"" : out << "no object";
}

Debug& operator<<(Debug& out, const Vector2& v) { return out << "(x:" << v.x << " y:" << v.y << ")"; }

Debug& operator<<(Debug& out, const Vector3& v) { return out << "(x:" << v.x << " y:" << v.y << " z:" << v.z << ")"; }

Debug& operator<<(Debug& out, const Vector4& v) {
  return out << "(x:" << v.x << " y:" << v.y << " z:" << v.z << " w:" << v.w << ")";
}

Debug& operator<<(Debug& out, Rnd::AsColor color) {
  const Vector4& c = color.value;
  return out << "(r:" << c.x << " g:" << c.y << " b:" << c.z << " a:" << c.w << ")";
}

// Borrows the labels of Vector4, in the order x, y, z, w.
Debug& operator<<(Debug& out, const Quat& q) { return out << Vector4{q.x, q.y, q.z, q.w}; }

Debug& operator<<(Debug& out, const Transform& xfm) {
  // Each row opens with its own line break, so a label printed before the transform stays alone on
  // its line.
  for (const Vector3& row : {xfm.rot.row0, xfm.rot.row1, xfm.rot.row2, xfm.pos}) out << "\n\t" << row;
  return out;
}

Debug& operator<<(Debug& out, const Plane& plane) {
  return out << "(a:" << plane.a << " b:" << plane.b << " c:" << plane.c << " d:" << plane.d << ")";
}

Debug& operator<<(Debug& out, const Sphere& sphere) {
  return out << "(center:" << sphere.centre << " radius:" << sphere.radius << ")";
}

Debug& operator<<(Debug& out, const Frustum& frustum) {
  return out << "\n\tfront:" << frustum.front << "\n\tback:" << frustum.back << "\n\tleft:" << frustum.left
             << "\n\tright:" << frustum.right << "\n\ttop:" << frustum.top << "\n\tbottom:" << frustum.bottom;
}
