/*
 * Runs the standard vector-unit program as host code, with one routine for each entry point. A
 * starting run reads matrices, tags and lighting from the unit's memory into a pass object; a
 * continued run reuses them, so a start has to come first. Each batch transforms its vertices to
 * clip space, rejects or cuts what lies outside, and collects GIF data in an Output. Output
 * patches the loop counts into its tags and kicks the packet to the unit once, at the end of the
 * batch.
 */
#include "host/gfx/StandardProgram.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "host/base/Float.h"
#include "host/gfx/Packet.h"
#include "host/gfx/VectorMath.h"
#include "host/gfx/VectorUnit.h"

namespace host::gfx {
namespace {

/// The longest polygon that cutting a triangle by six planes leaves.
constexpr int kMaxPolygon = 9;
constexpr float kMaxFog = 255;

// Replaces w by 1 so that a matrix's translation row applies in full; the input's w may carry
// something else, such as a particle's size.
Vector Point(const Vector& v) { return {v.x, v.y, v.z, 1}; }
Vector Clamped(const Vector& v) {
  // Finite comes first because std::clamp cannot bring a NaN into range.
  const auto unit = [](float f) { return std::clamp(Finite(f), 0.0f, 1.0f); };
  return {unit(v.x), unit(v.y), unit(v.z), unit(v.w)};
}

/// Window coordinates from clip space, and the factors that colours and fog are given in.
struct Screen {
  Vector scale, offset;  ///< fog in w
  Vector colourScale;
};

/// The colours of a pass, and the light that its batches are lit by.
struct Lighting {
  // For a directional light, `light` is dotted with the normal as it stands; for a point light,
  // xyz is its position and w its range.
  Vector light, emissive, ambient, diffuse;
  bool vertEmissive = false, vertAmbient = false, vertDiffuse = false, vertAlpha = false;

  // The three material colours lie in consecutive quadwords from `colours`. A negative
  // `lightVector` leaves `light` as it was.
  void Read(VectorUnit& unit, int colours, int flags, int lightVector = -1) {
    if (lightVector >= 0) light = ToVector(unit[lightVector]);
    emissive = ToVector(unit[colours]);
    ambient = ToVector(unit[colours + 1]);
    diffuse = ToVector(unit[colours + 2]);
    const Quadword& f = unit[flags];
    vertEmissive = f.Int(0), vertAmbient = f.Int(1), vertDiffuse = f.Int(2), vertAlpha = f.Int(3);
  }

  // Position, normal and light must share one space, as nothing is transformed here. The vertex
  // flags choose whether the vertex colour scales the ambient and diffuse terms, and whether it
  // replaces the emissive one. Unlit entries skip the material altogether.
  Vector Shade(int entry, const Vector& position, const Vector& normal, const Vector& colour) const {
    if (entry == program::kUnlit) return Clamped(colour);
    const Vector ambientTerm = vertAmbient ? ambient * colour : ambient;
    const Vector diffuseTerm = vertDiffuse ? diffuse * colour : diffuse;
    Vector result = vertEmissive ? colour : emissive;
    if (entry == program::kDirectional) {
      result = result + ambientTerm + diffuseTerm * std::max(Dot(normal, light), 0.0f);
    } else if (entry == program::kPoint) {
      const Vector toLight = light - position;
      const float distance = std::sqrt(Dot(toLight, toLight));
      // The light fades linearly to nothing at its range: a distance of 5 with a range of 20
      // leaves 1 - 0.25 = 0.75. Beyond the range the maximum holds it at 0, so the light never
      // subtracts.
      const float reach = std::max(1 - Divide(distance, light.w), 0.0f);
      const float facing = std::max(Dot(normal, Normalised(toLight)), 0.0f);
      result = result + (ambientTerm + diffuseTerm * facing) * reach;
    }
    // The sums above ran over w too, so alpha is set afterwards, from the vertex or the diffuse
    // colour alone.
    result.w = vertAlpha ? colour.w : diffuse.w;
    return Clamped(result);
  }
};

/// A vertex in clip space, with what is interpolated along a cut.
struct ClipVertex {
  Vector clip;
  Vector colour;
  float u = 0, v = 0;

  // Interpolates before the division by w, where positions and texture coordinates still vary
  // linearly along an edge. A t of 0 gives this vertex and 1 the other.
  ClipVertex Towards(const ClipVertex& other, float t) const {
    return {clip + (other.clip - clip) * t, colour + (other.colour - colour) * t, u + (other.u - u) * t,
            v + (other.v - v) * t};
  }
};

/// Distances inside six planes of clip space: near, far, and the guard band's sides.
struct Guard {
  // Scales x and y before they are compared with w. At 1 the sides are those of the view volume;
  // at 0.5 they lie twice as far out.
  Vector inverse{1, 1, 1, 1};

  // Zero or more is inside. With w = 2, x = 3 and inverse.x = 0.5, plane 3 gives 2 - 1.5 = 0.5,
  // inside; with an inverse of 1 it gives -1, outside.
  float Distance(const ClipVertex& vertex, int plane) const {
    const Vector& c = vertex.clip;
    switch (plane) {
      case 0:
        return c.w + c.z;
      case 1:
        return c.w - c.z;
      case 2:
        return c.w + c.x * inverse.x;
      case 3:
        return c.w - c.x * inverse.x;
      case 4:
        return c.w + c.y * inverse.y;
      default:
        return c.w - c.y * inverse.y;
    }
  }
  // Sets bit n when the vertex is outside plane n, so 0 means inside all six. A vertex outside
  // plane 3 alone gives 8.
  int Outcodes(const ClipVertex& vertex) const {
    int codes = 0;
    for (int plane = 0; plane < 6; ++plane) codes |= (Distance(vertex, plane) < 0) << plane;
    return codes;
  }
};

/// The GIF packet that a run of the program builds, as runs of primitives behind their tags.
class Output {
 public:
  Output(const Screen& screen, bool textured) : mScreen(screen), mTextured(textured) {}

  /// A run of primitives under `tag`, whose loop count is set when the next run opens or the packet is drawn.
  void Open(const Quadword& tag) {
    // The previous run must be closed while mTag still points at its tag.
    Close();
    mTag = mPacket.size();
    mPacket.push_back(tag);
  }
  /// Writes ST (or nothing, or a filler for a NOP register), RGBAQ and XYZF2.
  void Vertex(const ClipVertex& vertex, bool filler = false) {
    // The quadwords must follow the order of the tag's registers. ST is multiplied by the same q
    // that is sent along, so that dividing by Q for each pixel restores perspective.
    const float q = Divide(1, vertex.clip.w);
    if (mTextured) {
      mPacket.push_back(PackedSt(vertex.u * q, vertex.v * q, q));
    } else if (filler) {
      mPacket.push_back({});
    }
    const Vector colour = vertex.colour * mScreen.colourScale;
    mPacket.push_back(Quadword::OfInts(ToInt(colour.x), ToInt(colour.y), ToInt(colour.z), ToInt(colour.w)));
    // Multiplying by q divides by w, but fog is taken from the undivided clip w, which grows with
    // distance from the eye.
    const Vector window = vertex.clip * q * mScreen.scale + mScreen.offset;
    const float fog = std::clamp(Finite(vertex.clip.w * mScreen.scale.w + mScreen.offset.w), 0.0f, kMaxFog);
    // All four words are scaled by 16: x and y count sixteenths, so 2048.5 becomes 32776, while
    // packed XYZF2 holds depth and fog four bits up.
    mPacket.push_back(Quadword::OfInts(ToInt(window.x * kSubpixels), ToInt(window.y * kSubpixels),
                                       ToInt(window.z * kSubpixels), ToInt(fog * kSubpixels)));
  }
  void Add(const Quadword& quadword) { mPacket.push_back(quadword); }
  // Counts one pass through the open tag's register list, which may cover several vertices: a
  // plain triangle is one loop, a fan has one for each vertex.
  void Loop() { ++mLoops; }

  // Kicks nothing when no run was opened. A run that was opened but stayed empty is still sent, as
  // a tag with no loops.
  void Draw(VectorUnit& unit) {
    Close();
    if (mPacket.empty()) return;
    GifTag last = GifTag::Decode(mPacket[mLastTag]);
    // Close clears the end-of-packet bit on each tag, so only the final one ends the packet.
    last.eop = true;
    mPacket[mLastTag] = last.Encode();
    unit.Kick(mPacket);
    mPacket.clear();
  }

  const Screen& GetScreen() const { return mScreen; }

 private:
  void Close() {
    if (mPacket.empty()) return;
    GifTag tag = GifTag::Decode(mPacket[mTag]);
    // Takes the count and resets it, so that the next run starts from 0.
    tag.nloop = std::exchange(mLoops, 0);
    tag.eop = false;
    mPacket[mTag] = tag.Encode();
    mLastTag = mTag;
  }

  Screen mScreen;
  bool mTextured;
  std::vector<Quadword> mPacket;
  // Indices, not pointers, because the vector may move its storage as it grows.
  size_t mTag = 0, mLastTag = 0;
  int mLoops = 0;
};

/// A window position lies in the GS's coordinates.
bool InWindow(const Quadword& position) {
  // 4096 pixels are 65536 sixteenths, just past what the 16-bit x and y fields hold; a larger
  // value would wrap round.
  constexpr int kLimit = 4096 * kSubpixels;
  return position.Int(0) >= 0 && position.Int(0) < kLimit && position.Int(1) >= 0 && position.Int(1) < kLimit;
}

/// Draws triangles, cutting them at the guard volume when asked, or dropping those that leave it when not.
class TriangleDrawer {
 public:
  // Cut clips a crossing triangle into a fan, Drop discards it whole, and Trust draws without
  // testing any plane.
  enum class Outside { Cut, Drop, Trust };

  // Keeps references to the output and the guard, so both must outlive the drawer. Shading mode
  // and filler are read from the triangle tag, not passed in.
  TriangleDrawer(Output& output, const Guard& guard, const Quadword& triangleTag, const Quadword& fanTag)
      : mOutput(output), mGuard(guard), mTriangleTag(triangleTag), mFanTag(fanTag) {
    mFlat = !Unpack<Prim>(GifTag::Decode(triangleTag).prim).iip;
    mFillTriangles = GifTag::Decode(triangleTag).Register(0) == Reg::Nop;
  }

  /// Corners in the order sent; with flat shading the last gives the colour.
  void Draw(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, Outside outside) {
    if (outside != Outside::Trust) {
      const int codes[] = {mGuard.Outcodes(a), mGuard.Outcodes(b), mGuard.Outcodes(c)};
      // A plane shared by all three codes means nothing can be visible. Codes 8, 8 and 24 share
      // bit 3 and are dropped; 8, 4 and 0 share none, but their union of 12 shows that the
      // triangle crosses planes.
      if (codes[0] & codes[1] & codes[2]) return;
      if (codes[0] | codes[1] | codes[2]) {
        if (outside == Outside::Cut) Cut(a, b, c);
        return;
      }
    }
    // Consecutive whole triangles share one tag; a new one is needed only at first or after a fan.
    if (!mInRun) {
      mOutput.Open(mTriangleTag);
      mInRun = true;
    }
    for (const ClipVertex* corner : {&a, &b, &c}) mOutput.Vertex(*corner, mFillTriangles);
    mOutput.Loop();
  }

 private:
  // Clips the polygon against one plane after another, each working on the previous result. Edges
  // are walked in order, so the outline keeps its winding and can be drawn as a fan.
  void Cut(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) {
    std::vector<ClipVertex> polygon{a, b, c}, next;
    // A fan's triangles end at different corners, so flat shading needs the last corner's colour
    // on all of them before points are interpolated.
    if (mFlat) polygon[0].colour = polygon[1].colour = c.colour;
    for (int plane = 0; plane < 6 && !polygon.empty(); ++plane) {
      next.clear();
      for (size_t i = 0; i < polygon.size(); ++i) {
        const ClipVertex &from = polygon[i], &to = polygon[(i + 1) % polygon.size()];
        const float dFrom = mGuard.Distance(from, plane), dTo = mGuard.Distance(to, plane);
        if (dFrom >= 0) next.push_back(from);
        // The distances have opposite signs here, so the divisor is not zero. From 3 to -1 the
        // crossing lies at 3 / 4 of the edge.
        if ((dFrom >= 0) != (dTo >= 0)) next.push_back(from.Towards(to, dFrom / (dFrom - dTo)));
      }
      std::swap(polygon, next);
    }
    // Each plane adds at most one corner to a convex polygon, hence 3 + 6 = 9. Fewer than three
    // corners enclose nothing.
    if (polygon.size() < 3 || polygon.size() > kMaxPolygon) return;
    mOutput.Open(mFanTag);
    // The fan's tag is now the open one, so the next whole triangle has to open its own.
    mInRun = false;
    for (const ClipVertex& vertex : polygon) {
      // Fans always send three quadwords a vertex, with a filler for ST when untextured, so the
      // fan tag must list three registers.
      mOutput.Vertex(vertex, true);
      mOutput.Loop();
    }
  }

  Output& mOutput;
  const Guard& mGuard;
  Quadword mTriangleTag, mFanTag;
  bool mFlat = false;
  bool mFillTriangles = false;  ///< untextured, under a tag that keeps the place of ST
  bool mInRun = false;
};

// Triangles name corners by quadword offset, not by index: offset 8 with a stride of 4 is vertex
// 2. An offset past the vertices yields a default vertex instead of reading out of bounds.
ClipVertex Corner(const std::vector<ClipVertex>& vertices, int offset, int stride) {
  const size_t index = static_cast<size_t>(offset / stride);
  return index < vertices.size() ? vertices[index] : ClipVertex{};
}

// Entries 0 and 1230.
struct MeshPass {
  // Offsets from Top. Constants fill 0 to 17; each vertex is position, normal, colour and texture
  // coordinates, and the triangles follow the last one. With 10 vertices they begin at 19 + 40 =
  // 59.
  static constexpr int kHeader = 18;
  static constexpr int kVertices = 19;
  static constexpr int kVertexSize = 4;

  bool textured = false;
  Guard guard;
  Matrix toClip;
  Screen screen;
  Matrix texture;
  Quadword triangleTag, fanTag;
  Lighting lighting;

  void Start(VectorUnit& unit) {
    const int top = unit.Top();
    guard.inverse = ToVector(unit[top]);
    toClip = MatrixAt(unit, top + 1);
    screen = {ToVector(unit[top + 6]), ToVector(unit[top + 7]), ToVector(unit[top + 5])};
    // Texture coordinates have only two components, so the third row is never used and stays
    // empty.
    texture = {{ToVector(unit[top + 8]), ToVector(unit[top + 9]), {}, ToVector(unit[top + 10])}};
    triangleTag = unit[top + 11];
    fanTag = unit[top + 12];
    lighting.Read(unit, top + 14, top + 17, top + 13);
  }

  void Batch(VectorUnit& unit) {
    const int top = unit.Top();
    const Quadword& header = unit[top + kHeader];
    // The clamp keeps a negative count from becoming an enormous vector size.
    const int count = std::clamp(header.Int(0), 0, 255), triangles = std::clamp(header.Int(1), 0, 255);
    const int entry = header.Int(2);
    const bool clip = header.Int(3) != 0;

    std::vector<ClipVertex> vertices(count);
    for (int i = 0; i < count; ++i) {
      const int at = top + kVertices + kVertexSize * i;
      const Vector position = Point(ToVector(unit[at]));
      ClipVertex& vertex = vertices[i];
      vertex.clip = position * toClip;
      // Lighting uses the position before transformation, so the light must be given in the mesh's
      // own space.
      vertex.colour = lighting.Shade(entry, position, ToVector(unit[at + 1]), ToVector(unit[at + 2]));
      if (textured) {
        const Vector uv = ToVector(unit[at + 3]);
        const Vector st = texture[0] * uv.x + texture[1] * uv.y + texture[3];
        vertex.u = st.x, vertex.v = st.y;
      }
    }

    Output output(screen, textured);
    TriangleDrawer drawer(output, guard, triangleTag, fanTag);
    // The batch header decides whether clipping is worth doing; without it no outcodes are
    // computed.
    const auto outside = clip ? TriangleDrawer::Outside::Cut : TriangleDrawer::Outside::Trust;
    for (int t = 0; t < triangles; ++t) {
      const Quadword& corners = unit[top + kVertices + kVertexSize * count + t];
      drawer.Draw(Corner(vertices, corners.Int(0), kVertexSize), Corner(vertices, corners.Int(1), kVertexSize),
                  Corner(vertices, corners.Int(2), kVertexSize), outside);
    }
    output.Draw(unit);
  }
};

// Entry 450.
struct LinePass {
  // Constants fill 0 to 7. Vertices take two quadwords each, of which only the position is read,
  // and the edges follow them.
  static constexpr int kHeader = 8;
  static constexpr int kPositions = 9;
  static constexpr int kVertexSize = 2;

  Matrix toClip;
  Quadword tag;
  Screen screen;
  Quadword colour;

  void Start(VectorUnit& unit) {
    const int top = unit.Top();
    toClip = MatrixAt(unit, top);
    tag = unit[top + 4];
    screen = {ToVector(unit[top + 5]), ToVector(unit[top + 6]), {1, 1, 1, 1}};
    colour = unit[top + 7];
  }

  void Batch(VectorUnit& unit) {
    const int top = unit.Top();
    const Quadword& header = unit[top + kHeader];
    const int count = std::clamp(header.Int(0), 0, 255), edges = std::clamp(header.Int(1), 0, 255);
    // The default guard is the plain view volume. An edge with either end outside is skipped
    // whole, not shortened.
    const Guard guard;
    std::vector<ClipVertex> vertices(count);
    for (int i = 0; i < count; ++i)
      vertices[i].clip = Point(ToVector(unit[top + kPositions + kVertexSize * i])) * toClip;

    Output output(screen, false);
    // Each loop under this tag is one edge of three quadwords: the colour, then two positions.
    output.Open(tag);
    for (int e = 0; e < edges; ++e) {
      const Quadword& ends = unit[top + kPositions + kVertexSize * count + e];
      const ClipVertex from = Corner(vertices, ends.Int(0), kVertexSize),
                       to = Corner(vertices, ends.Int(1), kVertexSize);
      if (guard.Outcodes(from) || guard.Outcodes(to)) continue;
      // The colour is given as integers: only the positions are converted.
      output.Add(colour);
      for (const ClipVertex* end : {&from, &to}) {
        const float q = Divide(1, end->clip.w);
        const Vector window = end->clip * q * screen.scale + screen.offset;
        const float fog = std::clamp(Finite(end->clip.w * screen.scale.w + screen.offset.w), 0.0f, kMaxFog);
        output.Add(Quadword::OfInts(ToInt(window.x * kSubpixels), ToInt(window.y * kSubpixels),
                                    ToInt(window.z * kSubpixels), ToInt(fog * kSubpixels)));
      }
      output.Loop();
    }
    output.Draw(unit);
  }
};

// Entry 600.
struct SpritePass {
  // Constants fill 0 to 8. Each particle is a colour followed by its centre, whose w holds the
  // size.
  static constexpr int kCount = 9;
  static constexpr int kParticles = 10;

  Matrix toClip;
  Screen screen;
  Quadword tag;
  Vector sizeScale;

  void Start(VectorUnit& unit) {
    const int top = unit.Top();
    toClip = MatrixAt(unit, top);
    tag = unit[top + 5];
    screen = {ToVector(unit[top + 6]), ToVector(unit[top + 7]), ToVector(unit[top + 4])};
    screen.scale.w = screen.offset.w = 0;
    sizeScale = ToVector(unit[top + 8]);
  }

  void Batch(VectorUnit& unit) {
    const int top = unit.Top();
    const int count = std::clamp(unit[top + kCount].Int(0), 0, 255);
    const bool textured = Unpack<Prim>(GifTag::Decode(tag).prim).tme;
    const Guard guard;
    Output output(screen, false);
    output.Open(tag);
    for (int i = 0; i < count; ++i) {
      const Vector colour = ToVector(unit[top + kParticles + 2 * i]);
      const Vector centre = ToVector(unit[top + kParticles + 2 * i + 1]);
      const ClipVertex middle{Point(centre) * toClip, colour};
      // Only the centre is tested against the view volume; the corners are checked later, in
      // window coordinates.
      if (guard.Outcodes(middle)) continue;
      const float q = Divide(1, middle.clip.w);
      const Vector window = middle.clip * q * screen.scale + screen.offset;
      // Dividing by w makes distant particles smaller. A size of 2 at w = 4, with a size scale of
      // 1 and a window scale of 320, gives 2 * 0.25 * 320 = 160 pixels to each side.
      const float halfX = sizeScale.x * centre.w * q * screen.scale.x,
                  halfY = sizeScale.y * centre.w * q * screen.scale.y;
      const Vector scaled = colour * screen.colourScale;
      const Quadword rgba = Quadword::OfInts(ToInt(scaled.x), ToInt(scaled.y), ToInt(scaled.z), ToInt(scaled.w));
      const auto position = [&](float dx, float dy) {
        return Quadword::OfInts(ToInt((window.x + dx) * kSubpixels), ToInt((window.y + dy) * kSubpixels),
                                ToInt(window.z * kSubpixels), 0);
      };
      const Quadword first = position(-halfX, -halfY), second = position(halfX, halfY);
      if (!InWindow(first) || !InWindow(second)) continue;
      // Two opposite corners make a sprite. At the second, ST equals Q, so the texture coordinates
      // there come to 1 after the division.
      for (const auto& [corner, st] : {std::pair{first, PackedSt(0, 0, 0)}, std::pair{second, PackedSt(q, q, q)}}) {
        // Untextured sprites still fill the place of ST, keeping every loop at six quadwords.
        output.Add(textured ? st : Quadword{});
        output.Add(rgba);
        output.Add(corner);
      }
      output.Loop();
    }
    output.Draw(unit);
  }
};

// Entry 1030.
struct InstancePass {
  // Constants fill 0 to 14; the mesh follows its header, and behind it come the instance count and
  // the matrices.
  static constexpr int kHeader = 15;
  static constexpr int kVertices = 16;
  static constexpr int kVertexSize = 4;

  bool textured = false;
  Matrix toClip;
  Screen screen;
  Matrix texture;
  Quadword tag;
  Lighting lighting;
  int entry = program::kUnlit;
  int instancesAt = 0;
  std::vector<Quadword> mesh;  ///< the vertices, then the triangles
  int count = 0, triangles = 0;

  void Start(VectorUnit& unit) {
    const int top = unit.Top();
    toClip = MatrixAt(unit, top);
    screen = {ToVector(unit[top + 5]), ToVector(unit[top + 6]), ToVector(unit[top + 4])};
    screen.scale.w = 0;
    // With a scale of 0 the fog comes to 255 at any distance, which means no fog.
    screen.offset.w = kMaxFog;
    texture = {{ToVector(unit[top + 7]), ToVector(unit[top + 8]), {}, ToVector(unit[top + 9])}};
    tag = unit[top + 10];
    textured = Unpack<Prim>(GifTag::Decode(tag).prim).tme;
    lighting.Read(unit, top + 11, top + 14);
    const Quadword& header = unit[top + kHeader];
    count = std::clamp(header.Int(0), 0, 255);
    triangles = std::clamp(header.Int(1), 0, 255);
    entry = header.Int(2);
    // With 8 vertices and 12 triangles this is 16 + 32 + 12 = 60: the count lies at Top + 60 and
    // the first matrix at Top + 61.
    instancesAt = kVertices + kVertexSize * count + triangles;
    mesh.assign(kVertexSize * count + triangles, {});
    // The mesh is copied because continued runs take only instances from the unit's memory.
    for (size_t i = 0; i < mesh.size(); ++i) mesh[i] = unit[top + kVertices + static_cast<int>(i)];
  }

  void Batch(VectorUnit& unit) {
    const int top = unit.Top();
    const int instances = std::clamp(unit[top + instancesAt].Int(0), 0, 255);
    const Guard guard;
    Output output(screen, textured);
    // One tag serves for both kinds, since Drop never opens a fan.
    TriangleDrawer drawer(output, guard, tag, tag);
    std::vector<ClipVertex> vertices(count);
    for (int j = 0; j < instances; ++j) {
      Matrix place = MatrixAt(unit, top + instancesAt + 1 + 4 * j);
      // Forces the last column to 0, 0, 0, 1, so whatever the matrix's w fields hold cannot
      // disturb the projection.
      for (int row = 0; row < 3; ++row) place[row].w = 0;
      place[3].w = 1;
      // Vectors are rows multiplied from the left, so the placement comes first and the projection
      // second.
      const Matrix objectToClip = place * toClip;
      for (int i = 0; i < count; ++i) {
        const Quadword* vertex = &mesh[kVertexSize * i];
        const Vector position = Point(ToVector(vertex[0]));
        vertices[i].clip = position * objectToClip;
        vertices[i].colour = lighting.Shade(entry, position, ToVector(vertex[1]), ToVector(vertex[2]));
        if (textured) {
          const Vector uv = ToVector(vertex[3]);
          const Vector st = texture[0] * uv.x + texture[1] * uv.y + texture[3];
          vertices[i].u = st.x, vertices[i].v = st.y;
        }
      }
      for (int t = 0; t < triangles; ++t) {
        const Quadword& corners = mesh[kVertexSize * count + t];
        drawer.Draw(Corner(vertices, corners.Int(0), kVertexSize), Corner(vertices, corners.Int(1), kVertexSize),
                    Corner(vertices, corners.Int(2), kVertexSize), TriangleDrawer::Outside::Drop);
      }
    }
    output.Draw(unit);
  }
};

/// A routine that reads its pass's constants at a start and draws a batch at every run.
template <class Pass>
VectorUnit::Routine PassRoutine(Pass pass = {}) {
  // The pass is shared by all copies of the routine, so constants read at a start survive until
  // later runs. Each call of PassRoutine makes a separate one.
  return [pass = std::make_shared<Pass>(pass)](VectorUnit& unit) {
    if (!unit.Continued()) pass->Start(unit);
    pass->Batch(unit);
  };
}

}  // namespace

// Returns a new routine with its own state at each call, or null for an entry that the program
// does not have.
VectorUnit::Routine StandardRoutine(int entry) {
  switch (entry) {
    case program::kInit:
      return [](VectorUnit&) {};
    case program::kTextured:
      return PassRoutine(MeshPass{.textured = true});
    case program::kUntextured:
      return PassRoutine(MeshPass{.textured = false});
    case program::kLines:
      return PassRoutine<LinePass>();
    case program::kSprites:
      return PassRoutine<SpritePass>();
    case program::kInstances:
      return PassRoutine<InstancePass>();
    default:
      return nullptr;
  }
}

// Loading again replaces no shared state: each entry gets a fresh pass, which holds nothing useful
// until its first start.
void LoadStandardProgram(VectorUnit& unit) {
  for (const int entry : {program::kInit, program::kTextured, program::kUntextured, program::kLines, program::kSprites,
                          program::kInstances}) {
    unit.Load(entry, StandardRoutine(entry), VectorUnit::Reach::Unit);
  }
}

}  // namespace host::gfx
