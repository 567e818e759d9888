#pragma once

// The command language of the menu's 3-D drawing, as model files carry it and Vu1Stream writes it. A command is whole
// quadwords; the low 16 bits of its first word are the opcode, the low 16 bits of the next three its arguments.
// Vertex arguments are addresses of vertex slots in VU data memory (index x 8 when Vu1Stream writes them).

#include <array>
#include <cstdint>
#include <optional>

namespace kioska {

enum class VuOp : uint16_t {
  SetupMatrix = 0,
  OldTexVert = 1,  ///< converted at load into the form that the interpreter reads
  TexTri = 2,
  BeginDraw = 3,
  FinishDraw = 4,
  End = 5,
  SetSt = 6,
  SetNorm = 9,
  LitTexVert = 10,
  SetNormAlt = 11,
  SpecTexVert = 12,
  SpecTri = 13,
  BvInit = 14,
  BvFinish = 15,
  TexBoneVertAdd = 17,
  LitTexBoneVertAdd = 18,
  TexVert = 19,
  RolloverDraw = 20,
};

inline constexpr int kVuOpCount = 21;

/// Quadwords of each opcode as the interpreter reads it; empty for the codes that restart it (7, 8, 16).
constexpr std::optional<int> VuCommandSize(int op) {
  constexpr std::array<int, kVuOpCount> kSizes = {9, 4, 1, 2, 1, 1, 1, 0, 0, 2, 2, 2, 4, 1, 1, 1, 0, 4, 5, 2, 1};
  if (op < 0 || op >= kVuOpCount || kSizes[op] == 0) return std::nullopt;
  return kSizes[op];
}

/// VU data memory of the interpreter, in quadwords.
namespace vu1 {
inline constexpr int kDispatchTable = 256;
inline constexpr std::array<int, 2> kInputBuffers = {288, 416};
inline constexpr int kInputBufferSize = 128;
inline constexpr std::array<int, 3> kOutputBuffers = {544, 672, 800};
inline constexpr int kOutputBatchLimit = 128;
inline constexpr int kEndOfPacketTag = 959;
inline constexpr int kVectorTable = 960;  ///< word w of entry 0: the alpha of every lit vertex
inline constexpr int kViewer = 961;
inline constexpr int kViewerInObject = 962;
inline constexpr int kClipMatrix = 1004;
inline constexpr int kLightColours = 1012;
inline constexpr int kLightDirections = 1016;
inline constexpr int kScreenMatrix = 1020;
/// Quadwords of a vertex slot: position, colour, texture coordinates, clip flags and specular, bone clip position.
inline constexpr int kSlotQuadwords = 5;
inline constexpr int kSlotStride = 8;

/// Where the interpreter leaves its state in the unit's registers after each start, by register index: the read
/// position, the open packet's GIF tag (0 for none), its next output quadword and its triangle count in VI01 to VI04;
/// the screen and clip matrices (a column each) in VF01 to VF08, the lights turned into object space in VF09 to VF11
/// and their colours in VF12 to VF15.
enum class Register : int {
  ScreenMatrix = 1,
  ClipMatrix = 5,
  Lights = 9,
  LightColours = 12,
  ReadPosition = 33,
  Packet = 34,
  Output = 35,
  Triangles = 36,
};
}  // namespace vu1

}  // namespace kioska
