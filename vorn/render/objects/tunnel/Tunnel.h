#pragma once

#include <array>
#include <list>
#include <memory>
#include <vector>

#include "vorn/render/core/Collideable.h"
#include "vorn/render/core/Composite.h"
#include "vorn/render/core/anim/Animatable.h"
#include "vorn/render/objects/tunnel/LodGroup.h"

namespace Rnd {

class TransAnim;

/// The tube on which the game is played. Its cross-section is a polygon in the XZ plane, whose sides are the tracks,
/// and it runs along a path in rings of one bar each; its frames are ticks. A ring is a lattice (the bevelled corners)
/// and one panel for each side.
///
/// Only a window of rings around the current frame exists, in slots that are used over and over. Each `SetFrame` builds
/// one column of the nearest missing ring. Sides and rings wrap in every operation, negative ones too.
class Tunnel : public Composite<Drawable, Animatable>, public Collideable {
 public:
  class PanelGroup;

  struct Shape {
    int32_t numSides = 3;
    int32_t numRings = 0;
    int32_t numLods = 2;
    float radius = 1;
    float cornerInset = 0.1f;  ///< How far a corner is pulled towards the axis.
    float bevel = 0.1f;        ///< The share of a side that the corner takes at each end.
    float bevelBlend = 0.25f;  ///< The weight of the sides in a corner's two middle points.
    float gap = 0.01f;         ///< The share of a ring left free at each end of its panels.
  };

  /// A drawable that the tunnel keeps, with a time, for its caller.
  struct Event {
    Ref<Drawable> drawable;
    float time = 0;
    int32_t id = 0;
    int32_t data = 0;
  };

  class EventFilter {
   public:
    virtual ~EventFilter() = default;
    virtual bool Accepts(int argument, int data) = 0;
  };

  static constexpr float kRingTicks = 1920;

  RND_OBJECT_CLASS(Tunnel);

  explicit Tunnel(const ZuStr& name);
  ~Tunnel() override;

  const Shape& GetShape() const { return mShape; }
  int NumSides() const { return mShape.numSides; }
  int NumRings() const { return mShape.numRings; }
  /// Makes every mesh anew. Each group that the old shape had keeps the material of its first mesh and the colour of
  /// its first vertex, now on all of its vertices. A shape that cannot be built is noticed and refused.
  void SetShape(const Shape& shape);
  TransAnim* Path() const { return mPath; }
  /// Every ring is built again, even for the same path.
  void SetPath(TransAnim* path);
  /// For each level of detail, the distance in ticks up to which it is drawn.
  const std::vector<float>& LodDistances() const { return mLodDistances; }
  void SetLodDistances(std::vector<float> distances);

  bool ShowLattice() const { return mShowLattice; }
  void SetShowLattice(bool show) { mShowLattice = show; }
  bool ShowPanels() const { return mShowPanels; }
  void SetShowPanels(bool show) { mShowPanels = show; }
  /// The slots at the far end that are built but not drawn.
  int HiddenRings() const { return mHiddenRings; }
  void SetHiddenRings(int count) { mHiddenRings = count; }
  /// The time that a panel group takes to turn by one side.
  float SideTicks() const { return mSideTicks; }
  void SetSideTicks(float ticks) { mSideTicks = ticks; }

  static int RingAt(float ticks);
  static float RingStart(int ring) { return static_cast<float>(ring) * kRingTicks; }
  bool IsRingBuilt(int ring) const { return !mRingTable.empty() && mRingTable[Slot(ring)] == ring; }

  /// In the cross-section: `t` runs from corner `side` to the next.
  Vector3 SidePoint(int side, float t) const;
  /// These three give the identity without a path.
  Transform PathTransform(float frame) const;
  /// A place on a side, with X across it, Y along the tunnel and Z into it.
  Transform RingXfm(int side, float frame, float t) const;
  /// The same between both corners drawn towards the axis by `scale`: below 1 is nearer it.
  Transform ScaledRingXfm(int side, float frame, float t, float scale) const;

  /// The finest mesh of a panel or a lattice; null in a tunnel without rings.
  Mesh* GridCell(int side, int ring) const;
  Mesh* LatticeMesh(int ring) const;
  /// The lattice of the first tunnels, which nobody draws any more: per side four rows of white vertices and the two
  /// end quads, textured across the rows and along the ring, under `prefix` and three digits. Not yet placed.
  std::vector<LodGroup> BuildPlainLattice(const ZuStr& prefix) const;
  /// The crests of all corners.
  Vector4 LatticeColor() const;
  void SetLatticeColor(const Vector4& color);
  /// The lattice that frames one panel.
  Vector4 LatticeSideColor(int side, int ring) const;
  void SetLatticeSideColor(int side, int ring, const Vector4& color);

  int NumPanelGroups() const { return static_cast<int>(mPanelGroups.size()); }
  void SetNumPanelGroups(int count);
  /// Null for an index without a group.
  PanelGroup* GetPanelGroup(int index) const;

  /// By time; a new event stands before those of the same time.
  const std::list<Event>& Events() const { return mEvents; }
  void AddEvent(Drawable* drawable, int id, int data, float time);
  /// These three take the first event with that id. Moving one clears its data.
  bool MoveEvent(int id, float time);
  bool RemoveEvent(int id);
  Drawable* FindEvent(int id) const;
  /// From `low` up to but not including `high`. Answers how many went.
  int RemoveEvents(float low, float high);
  template <class Visit>
  void ForEachEvent(Visit visit) const {
    for (const Event& event : mEvents) visit(event.drawable.Get(), event.id, event.time);
  }
  /// An event with data is drawn only if the filter, when there is one, accepts it.
  static void DrawEvent(const Event& event, EventFilter* filter, int argument);

  void UpdateFrame(float frame) override;
  /// From the far end to the near one.
  bool DrawShowing() override;
  /// Asks every level of every panel, and not the tunnel's own list.
  void Collide(const Segment& segment, HitList& hits) override;

 private:
  /// The bevel between a side and the one before it: four points, and the normals of the three strips between them.
  struct CornerProfile {
    std::array<Vector3, 4> points;
    std::array<Vector3, 3> normals;
  };

  /// Where the vertices of a lattice lie. Each side has a block: six rows (two for each strip of its corner), then
  /// the quads that close its panel's far and near end. Column 0 is the far end of the ring.
  struct Layout {
    static constexpr int kRows = 6;
    static constexpr int kQuadVerts = 4;

    int sides;
    int segments;

    int Columns() const { return segments + 1; }
    int BlockSize() const { return kRows * Columns() + 2 * kQuadVerts; }
    int Row(int64_t side, int row) const { return Wrap(side, sides) * BlockSize() + row * Columns(); }
    int FarQuad(int side) const { return Row(side, kRows); }
    int NearQuad(int side) const { return FarQuad(side) + kQuadVerts; }
  };

  static constexpr int kNoRing = 99999999;

  static Layout LayoutOf(const Shape& shape) { return {shape.numSides, 1 << (shape.numLods - 1)}; }
  bool AcceptShape(const Shape& shape) const;
  int Slot(int ring) const { return Wrap(ring, NumRings()); }
  const LodGroup& Panel(int side, int ring) const { return mPanels[Slot(ring) * NumSides() + Wrap(side, NumSides())]; }

  void Rebuild(const Shape& shape);
  /// Everything that the shape makes, with every ring slot empty; the panel groups are detached meanwhile.
  void BuildGeometry(const Shape& shape);
  void ClearGeometry();
  void BuildCrossSection();
  void BuildLattice();
  void BuildPanels();
  void AttachPanelGroups();

  void ForgetRings();
  /// Gives the nearest ring of the window that its slot lacks one more column.
  void UpdateRings();
  void BuildRingStep(int ring);
  void BuildRingColumn();
  void BuildColumn(int side, const Transform& xfm);
  void CloseCorner(int side);

  void LoadEvents(Stream& in);

  Shape mShape;
  Ref<TransAnim> mPath{this};
  int32_t mHiddenRings = 0;
  float mSideTicks = 480;
  std::vector<float> mLodDistances;
  bool mShowLattice = true;
  bool mShowPanels = true;

  std::vector<Transform> mSideFrames;
  std::vector<CornerProfile> mCornerProfiles;
  std::vector<LodGroup> mLattice;
  std::vector<LodGroup> mPanels;

  /// The ring in each slot. It is empty while the meshes are being made, when the load callback may draw the tunnel.
  std::vector<int> mRingTable;
  int32_t mFirstRing = 0;
  int mBuildRing = kNoRing;
  int mBuildColumn = 0;
  float mBuildTick = 0;

  std::list<Event> mEvents;
  std::vector<std::unique_ptr<PanelGroup>> mPanelGroups;
  bool mDrawing = false;
};

}  // namespace Rnd
