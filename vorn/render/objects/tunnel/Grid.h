#pragma once

// Faces and texture coordinates for vertices that lie in rows.

#include "vorn/render/objects/mesh/Mesh.h"

namespace Rnd {

/// The faces (a, b, c) and (c, b, d).
inline void AddQuad(Mesh& mesh, int a, int b, int c, int d) {
  mesh.AddFace(a, b, c);
  mesh.AddFace(c, b, d);
}

/// Joins two rows of `count` vertices, using every `step`-th column.
inline void QuadStrip(Mesh& mesh, int rowA, int rowB, int count, int step) {
  for (int i = 0; i < count - 1; i += step) AddQuad(mesh, rowA + i, rowA + i + step, rowB + i, rowB + i + step);
}

/// u runs from row to row, and v along each row. There are at least two rows and two columns.
inline void GridTexCoords(Mesh& mesh, int base, int rows, int columns, Vector2 first = {0, 0}, Vector2 last = {1, 1}) {
  const Vector2 span = last - first;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      mesh.Verts()[base + row * columns + column].t1 =
          first + Vector2{row * span.x / (rows - 1), column * span.y / (columns - 1)};
    }
  }
}

/// u runs along each row, and v from row to row.
inline void GridTexCoordsTransposed(Mesh& mesh, int base, int rows, int columns, Vector2 first = {0, 0},
                                    Vector2 last = {1, 1}) {
  GridTexCoords(mesh, base, rows, columns, {first.y, first.x}, {last.y, last.x});
  for (Mesh::Vert& vert : std::span(mesh.Verts()).subspan(base, rows * columns)) std::swap(vert.t1.x, vert.t1.y);
}

/// One more each call, for the whole program.
inline int NextTunnelCount() {
  static int count = 0;
  return ++count;
}

/// The straight line through two points with different x.
struct FloatLine {
  float slope = 0;
  float intercept = 0;

  static FloatLine Through(float x0, float y0, float x1, float y1) {
    const float slope = (y1 - y0) / (x1 - x0);
    return {slope, y0 - slope * x0};
  }
  float At(float x) const { return slope * x + intercept; }
};

/// A mesh and a value, with the squared distance from a point to the middle of the mesh's first two vertices.
struct MeshDistance {
  Mesh* mesh = nullptr;
  float value = 0;
  float distanceSquared = 0;

  /// A mesh with fewer than two vertices is at the distance of the origin.
  static MeshDistance Of(Mesh& mesh, float value, const Vector3& point) {
    const std::vector<Mesh::Vert>& verts = mesh.Verts();
    const Vector3 middle = verts.size() < 2 ? Vector3{} : (verts[0].p + verts[1].p) * 0.5f;
    const Vector3 offset = point - middle;
    return {&mesh, value, Dot(offset, offset)};
  }
};

}  // namespace Rnd
