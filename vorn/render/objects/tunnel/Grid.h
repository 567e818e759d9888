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

}  // namespace Rnd
