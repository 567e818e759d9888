#pragma once

// The camera as the console draws with it. Drawing a camera computes the state that every draw after it uses: the
// guard band, the clip matrices, the screen transforms and the scissor, and selects the drawing target. Its static
// members write the constant blocks of the microprogram and run the vertex work of drawing without a frame.

#include <array>
#include <span>

#include "host/gfx/Quadword.h"
#include "host/gfx/VectorMath.h"
#include "vorn/render/objects/camera/Cam.h"
#include "vorn/render/objects/mesh/Mesh.h"

namespace Rnd {

class PsMultiMesh;
struct Particle;

/// A vertex ready for the GS: the packed data of ST, RGBAQ and XYZF2.
struct XformedVert {
  /// S and T times Q, Q, and the clip flags in the fourth word.
  host::gfx::Quadword st;
  host::gfx::Quadword rgba;
  /// Window coordinates, depth and fog, each in sixteenths.
  host::gfx::Quadword xyzf;

  int32_t Flags() const { return st.Int(3); }
  void SetFlags(int32_t flags) { st.word[3] = static_cast<uint32_t>(flags); }
};
static_assert(sizeof(XformedVert) == 48);

class PsCam : public Cam {
 public:
  // Clip flags: the first six against w in guard-band clip space, the others against the window rectangle.
  static constexpr int kRightOfW = 0x01, kLeftOfW = 0x02, kBelowW = 0x04, kAboveW = 0x08, kBeyondFar = 0x10,
                       kBeforeNear = 0x20;
  static constexpr int kVuClipFlags = 0x3F;
  static constexpr int kLeftOfWindow = 0x40, kRightOfWindow = 0x80, kAboveWindow = 0x100, kBelowWindow = 0x200;
  /// What a cut triangle can grow to, with the copy of its first corner at the end.
  static constexpr int kClipPolygonSize = 9;

  struct Screen {
    host::gfx::Vector scale{1, 1, 1, 1}, offset{0, 0, 0, 1};
  };
  /// What the camera drawn last leaves for every draw after it.
  struct Shared {
    host::gfx::Vector guardScale{1, 1, 1, 1};
    host::gfx::Vector guardScaleInv{1, 1, 1, 1};
    std::array<Plane, 6> guardPlanes;  ///< in the world: near, far, and the sides widened to the guard band
    host::gfx::Matrix guardWorldClip;
    host::gfx::Matrix worldClip;
    Screen guardScreen, viewportScreen, biasScreen;
    host::gfx::Vector spriteClipScale{0, 0, 0, 1};
    host::gfx::Vector spritePixelScale{0, 0, 0, 1};
    float nearClip = 1;
    std::array<int32_t, 4> windowRect{};  ///< x0, x1, y0, y1 in sixteenths of window coordinates
    std::array<XformedVert, kClipPolygonSize> clipPolygon{};
  };

  explicit PsCam(const ZuStr& name) : Object(name), Cam(name) {}

  static Shared& GetShared();

  /// Points the creation of cameras at this class and makes the default camera.
  static void Init();
  static void Terminate();
  static PsCam* DefaultCam();

  bool DrawShowing() override;
  Vector2 ViewportToPixels(const Vector2& position) const override;
  void UpdateYRatio() override;
  void SetTargetTex(Tex* tex) override;

  /// Whether the sphere lies inside all six guard planes by at least its radius.
  static bool SphereInsideGuard(const Sphere& sphere);

  // Constant blocks, written into the packet with their unpack codes.

  /// Returns the lighting entry.
  static int WriteMeshBlock(const Transform& xfm, const Sphere& sphere);
  static void WriteLineBlock(const Transform& xfm, const Vector4& colour);
  /// Returns where the packet goes on after the block.
  static host::gfx::Quadword* WriteSpriteBlock();
  /// Also writes the vertices and triangles of the mesh's first face batch; returns the first free address.
  static int WriteMultiMeshBlock(const PsMultiMesh& multiMesh);

  // Vertex work on the main processor.

  static void TransformVerts(std::span<XformedVert> out, const Transform& xfm, std::span<const Mesh::Vert> verts,
                             bool writeClipFlags, const Sphere* sphere);
  static void RetexVerts(std::span<XformedVert> out, std::span<const Mesh::Vert> verts, const Transform& xfm);
  /// Mode 2 writes two corners a visible particle, mode 1 two streak ends, others one point. Returns the count.
  static int TransformParticles(std::span<XformedVert> out, int mode, const Particle* first, int trail);
  /// Appends the triangle's visible polygon at `used` on, advancing it. Flags of the three corners gain their window
  /// outcodes.
  static void ClipTriangle(int i0, int i1, int i2, std::span<XformedVert> records, int& used);

 private:
  void ComputeState(int width, int height);
};

host::gfx::Matrix ToMatrix(const Transform& xfm);

}  // namespace Rnd
