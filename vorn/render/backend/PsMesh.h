#pragma once

// The mesh as the console draws it. Its faces and edges are cut into batches that fit one half of the vector unit's
// double buffer, rebuilt whenever the face set changes. Inside a frame the batches go to the microprogram; outside one
// the vertices are transformed here and the triangles sent straight to the GS.

#include <list>
#include <span>
#include <vector>

#include "host/gfx/Quadword.h"
#include "vorn/render/objects/mesh/Mesh.h"

namespace Rnd {

struct XformedVert;

class PsMesh : public Mesh {
 public:
  /// One draw of the microprogram: the vertices it needs and their corners, as quadword offsets.
  struct Batch {
    /// 16-bit entries, four times a local vertex for faces and twice for edges, in whole zero-padded quadwords.
    std::vector<host::gfx::Quadword> indices;
    int numIndices = 0;
    std::vector<uint16_t> vertIndices;  ///< into the vertex owner's vertices; local vertex i is entry i

    int Entry(int i) const;
  };
  using BatchList = std::list<Batch>;

  /// Room for the vertices of the direct path, and behind them for one cut polygon.
  static constexpr int kMaxDirectVerts = 2500;
  static constexpr int kTransformBufferSize = 2508;
  /// What a batch may hold: 4 a vertex and 1 a face, or 2 a vertex and 1 an edge.
  static constexpr int kFaceBudget = 315;
  static constexpr int kEdgeBudget = 325;
  /// A batch's count of faces or edges is sent in eight bits.
  static constexpr int kMaxBatchPrimitives = 255;
  /// The room set aside at the front of the packet for the registers and the material of a draw.
  static constexpr int kStateQuadwords = 32;

  explicit PsMesh(const ZuStr& name) : Object(name), Mesh(name) {}

  /// Makes every mesh created by class from now on a console mesh.
  static void Init();

  static std::span<XformedVert, kTransformBufferSize> TransformBuffer();

  bool DrawShowing() override;
  void FacesChanged() override;
  /// Also keeps the vertex colours within 0..1.
  void LinksChanged() override;

  /// The batches of the mesh's faces owner; empty when that is no console mesh.
  static const BatchList& FaceBatchesOf(const Mesh& mesh);
  static const BatchList& EdgeBatchesOf(const Mesh& mesh);
  const BatchList& FaceBatches() const { return FaceBatchesOf(*this); }
  const BatchList& EdgeBatches() const { return EdgeBatchesOf(*this); }

  /// The depth registers for one material pass.
  static void SetZState(const Mesh& mesh, int pass);
  /// Sets up a material pass of `mesh`: its room in the packet, the depth registers and the material, or the plain
  /// state without one. Answers whether the material has another pass.
  static bool BeginPass(const Mesh& mesh, Mat* mat, int pass);
  /// A vertex as the microprogram reads it: position, normal, colour, texture coordinates.
  static void WriteVert(std::span<host::gfx::Quadword> out, const Vert& vert);

 private:
  static bool CameraDrawsIntoTexture();

  /// What the faces and the edges of one draw share.
  struct Draw {
    Transform xfm;
    bool clip;
    std::span<const Vert> verts;  ///< those that are transformed
  };
  void DrawFaces(const Draw& draw);
  /// After faces, the edges keep their material and transformed vertices.
  void DrawEdges(const Draw& draw, bool afterFaces);
  void TransformAll(const Draw& draw);

  void BuildFaceBatches();
  void BuildEdgeBatches();

  // Inside a frame.
  void SendFaceBatches(const Transform& xfm, bool clip);
  void SendEdgeBatches(const Transform& xfm);
  // Outside one.
  void DrawFacesDirect(bool clip, int transformed);
  void DrawTriangleDirect(int a, int b, int c, bool clip);
  void DrawEdgesDirect(bool clip, int transformed);

  /// Rebuilds the batches when faces were left out of them for naming vertices that have since appeared.
  void RefreshBatches();

  BatchList mFaceBatches;
  BatchList mEdgeBatches;
  size_t mBatchedVerts = 0;  ///< the vertex count that the batches were built for
  bool mLeftOut = false;     ///< some faces or edges named vertices beyond it
};

}  // namespace Rnd
