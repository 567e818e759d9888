#pragma once

// The vector unit's interpreter of the command language. A start at entry 0 reads commands from input buffer A (288);
// an End with its suspend flag stops it until the next continue, which goes on where the End pointed. Vertices are
// transformed by the screen and clip matrices and lit by the scene lights into vertex slots; a triangle is added to
// the open GS packet only when all three of its vertices lie inside the clip volume, so one with a vertex outside is
// dropped whole. FinishDraw closes the packet's GIF tag and sends it.
//
// The caller writes the screen matrix (1020), the clip matrix (1004) and the viewer (961); matrices are four
// quadwords, a column each, as Vu1UploadMatrix writes a Matrix's rows.

#include "host/gfx/VectorUnit.h"

namespace kioska {

host::gfx::VectorUnit::Routine CommandInterpreter();

/// The dispatch table's entry for an opcode: the handler, or 0 (the start) for the codes without one.
int DispatchEntry(int op);

/// Bits of a vertex's clip flags: outside beyond +w or -w in x, y and z.
enum ClipFlag : uint32_t { kClipPosX = 1, kClipNegX = 2, kClipPosY = 4, kClipNegY = 8, kClipPosZ = 16, kClipNegZ = 32 };

}  // namespace kioska
