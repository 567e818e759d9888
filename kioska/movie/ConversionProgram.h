#pragma once

// The vector unit's side of the movie conversion. A program's start (MSCAL 0) takes the chroma weights and the
// constants from data memory; each continue (MSCNT) first sends the macroblock finished before and then converts the
// one just unpacked into 128 points (16 pixels by 8 lines of one field), written in place over its input behind the
// buffer's GIF tag. The end stub sends the last one.
//
// Data memory of an input buffer B: B the GIF tag; B + 1 the next buffer's address; B + 2 the position's steps;
// from B + 3 the 256 luma samples (x); the chroma (y Cb, z Cr) in rows -2 to 9 of 8 samples, the right-hand
// neighbour's at B + 35 + 8 row + column and the macroblock's own at B + 195 + 8 row + column.

#include <memory>

#include "host/gfx/VectorUnit.h"
#include "kioska/movie/FrameUpload.h"

namespace kioska {

/// What the conversion keeps in the vector unit's registers from one start to the next.
struct ConversionRegisters;

std::shared_ptr<ConversionRegisters> MakeConversionRegisters();
/// The program for one field mode and pass; field mode 1 has one program for both passes.
host::gfx::VectorUnit::Routine ConversionProgram(std::shared_ptr<ConversionRegisters> registers, FieldMode mode,
                                                 int pass);
host::gfx::VectorUnit::Routine ConversionEndStub(std::shared_ptr<ConversionRegisters> registers);

/// Quadwords of data memory that hold the constants while a send sets up.
inline constexpr int kWeightsAddress = 0;
inline constexpr int kConstantsAddress = 7;
inline constexpr int kConstantQuadwords = 7;
/// Where the end stub lies in microprogram memory.
inline constexpr int kEndStubEntry = 0x7FC;

}  // namespace kioska
