/*
 * Runs the drawing commands held in the vector unit's data memory and sends the GS packets they
 * build. CommandInterpreter returns the routine for the unit; a start wraps the kept Registers in
 * an Interpreter, whose Run looks up the handler for a header and passes it to Execute.
 * SetupMatrix has to come before vertices, vertices fill slots, and triangle commands copy
 * finished slots into the packet opened by BeginDraw or RolloverDraw. Registers outlives a start,
 * so matrices, lights and an open packet carry over to the next one.
 */
#include "kioska/vu/Interpreter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "host/base/Float.h"
#include "host/gfx/Packet.h"
#include "host/gfx/VectorMath.h"
#include "host/kernel/System.h"
#include "kioska/vu/Commands.h"

namespace kioska {

using host::gfx::Matrix;
using host::gfx::MatrixAt;
using host::gfx::Quadword;
using host::gfx::ToQuadword;
using host::gfx::ToVector;
using host::gfx::Vector;
using host::gfx::VectorUnit;

namespace {

/// More commands than this in one start can only be a loop.
constexpr int kMaxCommands = 1 << 16;
constexpr float kFixedPoint = 16.0f;
constexpr float kUnlitScale = 128.0f;
constexpr float kSpecularScale = 1.5f;
constexpr float kSpecularColour = 255.0f;
constexpr int kSpecularPower = 16;
constexpr uint32_t kEndOfPacket = 0x8000;

// SetupMatrix copies the matrices, lights and colours here, so changing them in data memory has no
// effect until the next SetupMatrix.
struct Registers {
  int read = vu1::kInputBuffers[0];
  int packet = -1;  ///< the open GS packet's GIF tag
  int next = 0;     ///< where its next quadword goes
  int triangles = 0;
  Matrix screen, clip;
  std::array<Vector, 3> lights{};
  std::array<Vector, 4> colours{};
};

int Argument(const Quadword& q, int field) { return static_cast<int>(q.word[field] & 0xFFFF); }

/// Each coordinate against +w and -w; a vertex behind the eye (w below 0) is outside on every axis.
uint32_t ClipFlags(const Vector& clip) {
  const float w = clip.w;
  uint32_t flags = 0;
  if (clip.x > w) flags |= kClipPosX;
  if (clip.x < -w) flags |= kClipNegX;
  if (clip.y > w) flags |= kClipPosY;
  if (clip.y < -w) flags |= kClipNegY;
  if (clip.z > w) flags |= kClipPosZ;
  if (clip.z < -w) flags |= kClipNegZ;
  return flags;
}

/// The result of transforming and lighting one vertex.
struct Lit {
  Vector screen;  ///< divided by w
  float q = 0;
  Vector clip;
  Vector colour;
};

Lit TransformAndLight(VectorUnit& unit, const Registers& r, const Vector& position, const Vector& normal,
                      bool normalHasW) {
  Lit lit;
  const Vector screen = position * r.screen;
  lit.q = host::Divide(1.0f, screen.w);
  lit.screen = screen * lit.q;
  // Left undivided, because ClipFlags compares it with its own w: with a clip w of 4, an x of 5
  // sets kClipPosX.
  lit.clip = position * r.clip;
  // A normal's w scales the ambient colour, and a negative one counts as 0; where the normal has
  // no w, ambient is taken whole.
  const float ambient = normalHasW ? std::max(0.0f, normal.w) : 1.0f;
  Vector colour = r.colours[3] * ambient;
  // A light behind the surface has a negative dot product and adds nothing instead of darkening
  // the vertex.
  for (int k = 0; k < 3; ++k) colour = colour + r.colours[k] * std::max(0.0f, host::gfx::Dot(r.lights[k], normal));
  colour.w = unit[vu1::kVectorTable].Float(3);
  lit.colour = colour;
  return lit;
}

Quadword FixedPoint(const Vector& v) {
  // GS coordinates count in sixteenths of a pixel: 100.5 becomes 1608.
  return Quadword::OfInts(host::ToInt(v.x * kFixedPoint), host::ToInt(v.y * kFixedPoint),
                          host::ToInt(v.z * kFixedPoint), host::ToInt(v.w * kFixedPoint));
}
Quadword Integers(const Vector& v) {
  return Quadword::OfInts(host::ToInt(v.x), host::ToInt(v.y), host::ToInt(v.z), host::ToInt(v.w));
}

void StoreVertex(VectorUnit& unit, int slot, const Lit& lit, const Vector& stq) {
  unit[slot] = FixedPoint(lit.screen);
  unit[slot + 1] = Integers(lit.colour);
  // Multiplying by 1/w prepares the coordinates for perspective. A third component of 1 turns into
  // q itself, which SetSt relies on.
  unit[slot + 2] = ToQuadword(stq * lit.q);
  unit[slot + 3].word[0] = ClipFlags(lit.clip);
}

/// Reads a position whose x and y carry an opcode and a slot in their low halves.
Vector TaggedPosition(const Quadword& q, float w) { return {q.Float(0), q.Float(1), q.Float(2), w}; }

class Interpreter {
 public:
  Interpreter(VectorUnit& unit, Registers& r) : mUnit(unit), r(r) {}

  void Run() {
    for (int count = 0; count < kMaxCommands; ++count) {
      // The header is copied, so it stays whole while its handler writes to data memory.
      const Quadword header = mUnit[r.read];
      const int op = Argument(header, 0);
      if (op >= kVuOpCount) {
        host::Printf("VU1: opcode %d at %d is not a command\n", op, r.read);
        return;
      }
      // An entry is the opcode plus 1, which leaves 0 to mean no handler; such a code sends the
      // read position back to the first input buffer.
      const int handler = mUnit[vu1::kDispatchTable + op].Int(0);
      if (handler == 0) {
        r.read = vu1::kInputBuffers[0];
        continue;
      }
      if (!Execute(static_cast<VuOp>(handler - 1), header)) return;
    }
    host::Printf("VU1: the command stream does not come to an end\n");
  }

 private:
  /// False when the program stops.
  bool Execute(VuOp op, const Quadword& h) {
    const int at = r.read;
    // Moved on before the handler runs, so that End can replace it; handlers find their operands
    // through `at`.
    r.read += VuCommandSize(static_cast<int>(op)).value_or(1);
    const auto q = [&](int k) -> const Quadword& { return mUnit[at + k]; };
    switch (op) {
      case VuOp::SetupMatrix:
        SetupMatrix(MatrixAt(mUnit, at + 1), MatrixAt(mUnit, at + 5));
        break;
      case VuOp::OldTexVert: {
        const Vector normal = ToVector(q(2));
        // The loader has merged the position into the header, where opcode and slot still fill the
        // low halves of x and y. They disturb just the last bits of the floats: 1.0 with opcode 1
        // reads as 0x3F800001.
        const Lit lit = TransformAndLight(mUnit, r, ToVector(h), normal, true);
        StoreVertex(mUnit, Argument(h, 1), lit, ToVector(q(3)));
        break;
      }
      case VuOp::TexTri:
        // Appends texture coordinates, colour and position, nine quadwords a triangle. The
        // packet's tag must list its registers in that order, with one loop per triangle.
        Triangle(h, [&](int slot) {
          Append(mUnit[slot + 2]);
          Append(mUnit[slot + 1]);
          Append(mUnit[slot]);
        });
        break;
      case VuOp::BeginDraw:
        Open(Argument(h, 1), q(1));
        break;
      case VuOp::FinishDraw:
        Send();
        break;
      case VuOp::End:
        r.read = Argument(h, 1);
        // A set suspend flag stops the program with the read position already at the next
        // commands, where a continue picks up.
        return Argument(h, 2) == 0;
      case VuOp::SetSt: {
        Quadword& stq = mUnit[Argument(h, 1) + 2];
        // The q left by the vertex's earlier transform is reused, so new coordinates need no
        // second one. With q 0.25, an s of 2 is stored as 0.5.
        const float qValue = stq.Float(2);
        stq = Quadword::OfFloats(h.Float(2) * qValue, h.Float(3) * qValue, qValue, 0);
        break;
      }
      case VuOp::SetNorm:
      case VuOp::SetNormAlt: {
        const int slot = Argument(h, 1);
        // The position is unchanged, so only the lighting is done again.
        const Lit lit = TransformAndLight(mUnit, r, {}, ToVector(q(1)), true);
        mUnit[slot + 1] = Integers(lit.colour);
        break;
      }
      case VuOp::LitTexVert: {
        const Vector position{h.Float(0), h.Float(2), h.Float(3), 1.0f};
        // Called for the transform alone: the command brings its own colour, in which 1.0 becomes
        // 128, and its red shares a word with the slot.
        Lit lit = TransformAndLight(mUnit, r, position, {}, false);
        lit.colour = Vector{h.Float(1), q(1).Float(2), q(1).Float(3), 1.0f} * kUnlitScale;
        StoreVertex(mUnit, Argument(h, 1), lit, {q(1).Float(0), q(1).Float(1), 1.0f, 0});
        break;
      }
      case VuOp::SpecTexVert: {
        const int slot = Argument(h, 1);
        const Vector position = ToVector(q(1)), normal = ToVector(q(2));
        const Lit lit = TransformAndLight(mUnit, r, position, normal, true);
        StoreVertex(mUnit, slot, lit, ToVector(q(3)));
        // The float goes into the fourth word of the clip-flag quadword, clear of the flags in the
        // first; SpecTri turns it into an integer.
        mUnit[slot + 3].word[3] = std::bit_cast<uint32_t>(Specular(position, normal, h.Float(2)));
        break;
      }
      case VuOp::SpecTri:
        Triangle(h, [&](int slot) {
          // Two quadwords a vertex against three in TexTri, so the two kinds cannot share a
          // packet, whose tag fixes the layout.
          Append(Quadword::OfInts(255, 255, 0, host::ToInt(mUnit[slot + 3].Float(3))));
          Append(mUnit[slot]);
        });
        break;
      case VuOp::BvInit: {
        const int slot = Argument(h, 1);
        // The sums of a blended vertex start here, so this must come before its first bone. The
        // fifth quadword gathers the clip position for TexBoneVertAdd.
        mUnit[slot] = mUnit[slot + 2] = Quadword::OfFloats(0, 0, 0, 1);
        mUnit[slot + 1] = mUnit[slot + 4] = Quadword{};
        break;
      }
      case VuOp::BvFinish: {
        const int slot = Argument(h, 1);
        // Turns the summed floats into integers in place, so it belongs once after the last bone
        // and before a triangle uses the slot.
        mUnit[slot] = FixedPoint(ToVector(mUnit[slot]));
        mUnit[slot + 1] = Integers(ToVector(mUnit[slot + 1]));
        mUnit[slot + 3].word[0] = ClipFlags(ToVector(mUnit[slot + 4]));
        break;
      }
      case VuOp::TexBoneVertAdd:
      case VuOp::LitTexBoneVertAdd:
        BoneAdd(op == VuOp::LitTexBoneVertAdd, h, at);
        break;
      case VuOp::TexVert: {
        const Vector position = TaggedPosition(h, 1.0f);
        const Vector normal{q(1).Float(0), q(1).Float(1), q(1).Float(2), 1.0f};
        const Lit lit = TransformAndLight(mUnit, r, position, normal, true);
        StoreVertex(mUnit, Argument(h, 1), lit, {h.Float(3), q(1).Float(3), 1.0f, 0});
        break;
      }
      case VuOp::RolloverDraw: {
        // The tag is copied before Send, which forgets the packet. The new packet starts with the
        // same tag and no triangles; if none was open, the tag is empty.
        const Quadword tag = r.packet >= 0 ? mUnit[r.packet] : Quadword{};
        Send();
        r.packet = Argument(h, 2);
        r.next = r.packet + 1;
        r.triangles = 0;
        mUnit[r.packet] = tag;
        break;
      }
    }
    return true;
  }

  void SetupMatrix(const Matrix& f, const Matrix& g) {
    // Positions go through both f and g, the lights and the viewer through g alone.
    const Matrix e = f * g;
    r.screen = e * MatrixAt(mUnit, vu1::kScreenMatrix);
    r.clip = e * MatrixAt(mUnit, vu1::kClipMatrix);
    for (int k = 0; k < 3; ++k) {
      const Vector light = ToVector(mUnit[vu1::kLightDirections + k]);
      // Dot products with the rows of g undo its rotation, so normals can be used untransformed.
      // This holds while the rows are at right angles and of length 1.
      r.lights[k] = {host::gfx::Dot(g[0], light), host::gfx::Dot(g[1], light), host::gfx::Dot(g[2], light), 0};
    }
    const Vector viewer = ToVector(mUnit[vu1::kViewer]);
    const Vector local{host::gfx::Dot(g[0], viewer), host::gfx::Dot(g[1], viewer), host::gfx::Dot(g[2], viewer), 0};
    mUnit[vu1::kViewerInObject] = ToQuadword(local - Vector{g[3].x, g[3].y, g[3].z, 0});
    for (int k = 0; k < 4; ++k) r.colours[k] = ToVector(mUnit[vu1::kLightColours + k]);
  }

  float Specular(const Vector& position, const Vector& normal, float weight) const {
    const Vector light = r.lights[0];
    // Mirrors the first light about the normal, 2(N.L)N - L; the other two lights give no
    // highlight.
    const Vector reflected = normal * (2.0f * host::gfx::Dot(normal, light)) - light;
    const Vector viewer = ToVector(mUnit[vu1::kViewerInObject]);
    const Vector toViewer = viewer - position;
    const float distance = host::Sqrt(host::gfx::Dot(toViewer, toViewer));
    const float d = std::clamp(host::Divide(host::gfx::Dot(reflected, viewer), distance), 0.0f, 1.0f);
    // Sixteen multiplications raise d to the 16th power: 1 stays 1, while 0.5 falls to about
    // 0.000015. With d clamped, the result lies between 0 and 1.5 x weight.
    float power = 1.0f;
    for (int k = 0; k < kSpecularPower; ++k) power *= d;
    return power * kSpecularScale * weight;
  }

  void BoneAdd(bool lit, const Quadword& h, int at) {
    const int slot = Argument(h, 1);
    const float weight = h.Float(2);
    const Vector position = lit ? ToVector(mUnit[at + 1])
                                : Vector{mUnit[at + 1].Float(0), mUnit[at + 1].Float(1), mUnit[at + 1].Float(2), 1.0f};
    const Vector normal = ToVector(mUnit[at + 2]);
    const Lit v = TransformAndLight(mUnit, r, position, normal, lit);
    Vector colour = v.colour * weight;
    // The tint is a fifth quadword that the lit form alone has; TexBoneVertAdd is four long, so
    // reading it there would reach into the next command.
    if (lit) {
      const Vector tint = ToVector(mUnit[at + 4]);
      colour = {colour.x * tint.x, colour.y * tint.y, colour.z * tint.z, colour.w};
    }
    const auto accumulate = [&](int k, const Vector& add) {
      mUnit[slot + k] = ToQuadword(ToVector(mUnit[slot + k]) + add);
    };
    // Positions are summed after the division by w, in screen space: x 100 at weight 0.25 and x
    // 200 at 0.75 give 175. The weights should add up to 1, as colour and texture coordinates are
    // scaled by them too.
    accumulate(0, v.screen * weight);
    accumulate(1, colour);
    accumulate(2, ToVector(mUnit[at + 3]) * (v.q * weight));
    if (lit) {
      mUnit[slot + 3].word[0] = ClipFlags(v.clip);
    } else {
      accumulate(4, v.clip * weight);
    }
  }

  template <class Emit>
  void Triangle(const Quadword& h, Emit emit) {
    const int slots[3] = {Argument(h, 1), Argument(h, 2), Argument(h, 3)};
    for (int slot : slots) {
      // Tested for all three vertices before the first Append, so no part of a dropped triangle
      // gets into the packet.
      if (mUnit[slot + 3].word[0] != 0) return;
    }
    if (r.packet < 0) return;
    for (int slot : slots) emit(slot);
    ++r.triangles;
  }

  // Knows no limit; the command stream has to finish or roll over the packet before its buffer is
  // full.
  void Append(const Quadword& quadword) { mUnit[r.next++] = quadword; }

  void Open(int address, const Quadword& tag) {
    r.packet = address;
    mUnit[address] = tag;
    r.next = address + 1;
    r.triangles = 0;
  }

  void Send() {
    if (r.packet < 0) return;
    Quadword& tag = mUnit[r.packet];
    // The low 15 bits of a GIF tag are its loop count and bit 15 marks the end of the packet: five
    // triangles give 0x8005. Whatever the tag held there before is dropped.
    tag.word[0] = (tag.word[0] & 0xFFFF0000u) | static_cast<uint32_t>(r.triangles) | kEndOfPacket;
    mUnit.Kick(r.packet);
    r.packet = -1;
  }

  VectorUnit& mUnit;
  Registers& r;
};

}  // namespace

int DispatchEntry(int op) { return VuCommandSize(op) ? op + 1 : 0; }

namespace {

/// Leaves what the interpreter keeps between commands in the unit's registers, where a register dump finds it.
void Publish(VectorUnit& unit, const Registers& r) {
  using vu1::Register;
  const auto integer = [&](Register reg, int value) {
    unit.SetRegister(static_cast<int>(reg), Quadword{{static_cast<uint32_t>(value)}});
  };
  integer(Register::ReadPosition, r.read);
  integer(Register::Packet, std::max(r.packet, 0));
  integer(Register::Output, r.next);
  integer(Register::Triangles, r.triangles);
  for (int k = 0; k < 4; ++k) {
    unit.SetRegister(static_cast<int>(Register::ScreenMatrix) + k, ToQuadword(r.screen[k]));
    unit.SetRegister(static_cast<int>(Register::ClipMatrix) + k, ToQuadword(r.clip[k]));
    unit.SetRegister(static_cast<int>(Register::LightColours) + k, ToQuadword(r.colours[k]));
  }
  for (int k = 0; k < 3; ++k) unit.SetRegister(static_cast<int>(Register::Lights) + k, ToQuadword(r.lights[k]));
}

}  // namespace

VectorUnit::Routine CommandInterpreter() {
  // Copies of the routine share one set of registers through this pointer.
  auto registers = std::make_shared<Registers>();
  return [registers](VectorUnit& unit) {
    // A fresh start rewinds the read position and leaves the other registers as they were.
    if (!unit.Continued()) registers->read = vu1::kInputBuffers[0];
    Interpreter(unit, *registers).Run();
    Publish(unit, *registers);
  };
}

}  // namespace kioska
