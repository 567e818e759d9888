#pragma once

#include <vector>

#include "vorn/render/objects/tunnel/Tunnel.h"

namespace Rnd {

/// One player's view of the tunnel. It flies a transformable (the camera) along the axis, looking at the player's side;
/// carries a mesh along the path; and highlights up to three rings of one side with overlays on their panels.
class Tunnel::PanelGroup {
 public:
  explicit PanelGroup(Tunnel& tunnel) : mTunnel(tunnel) {}

  void SetTrans(Transformable* trans) { mTrans = trans; }
  void SetMesh(Mesh* mesh) { mMesh = mesh; }
  /// Where the mesh, the transformable and the point it looks at ride, in ticks from the current frame.
  void SetLevel(float ticks) { mSettings.level = ticks; }
  void SetTransOffset(float ticks) { mSettings.transOffset = ticks; }
  void SetAimOffset(float ticks) { mSettings.aimOffset = ticks; }

  /// The side to turn to, the shorter way round.
  void SetSide(int side) { mSettings.targetSide = side; }
  /// Brings the turn up to the tunnel's frame, and answers where it stands.
  float CurrentSide();

  /// Highlights rings from `start` on; more than three are cut to three.
  void SetRange(int start, int count, int side);
  int Start() const { return mSettings.start; }
  int Count() const { return mSettings.count; }
  int Side() const { return mSettings.side; }
  const Vector4& Color() const { return mSettings.color; }
  void SetColor(const Vector4& color);
  Mat* GetMat() const { return mMat; }
  void SetMat(Mat* mat);

 private:
  friend class Tunnel;

  struct Settings {
    int32_t start = 0, count = 0, side = 0;
    Vector4 color = {1, 1, 1, 1};
    bool flag = false;  ///< Only carried along.
    int32_t targetSide = 0;
    float currentSide = 0;
    float level = 0, transOffset = -500, aimOffset = 0;
  };

  /// The overlay of one ring of the range. A stale one copies its panel before it is drawn.
  struct SeekPanel {
    LodGroup lods;
    bool stale = true;
  };

  /// Makes the overlays, after the tunnel's meshes. A tunnel without rings has none.
  void Attach(int index);
  void Detach() { mSeekPanels.clear(); }

  void Place(float frame);
  void DrawAtRing(int ring, float distance);
  void CopyPanel(Mesh& overlay, int ring) const;
  void DrawMesh() const;

  void Save(Stream& out) const;
  void Load(Stream& in, int tunnelRevision);
  void Copy(const PanelGroup& source);
  void Replace(Object* from, Object* to);

  Tunnel& mTunnel;
  Settings mSettings;
  float mLastFrame = 0;
  Ref<Transformable> mTrans{&mTunnel};
  Ref<Mesh> mMesh{&mTunnel};
  Ref<Mat> mMat{&mTunnel};
  std::vector<SeekPanel> mSeekPanels;
};

}  // namespace Rnd
