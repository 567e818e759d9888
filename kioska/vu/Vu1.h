#pragma once

// What surrounds the menu's vector-unit programs: the first program's load at start-up, uploads of quadwords into VU
// data memory, the scene lights that the interpreter reads from the top of that memory, and dumps of it.
//
// Lights: quadwords 1012 to 1014 hold the colours of lights 0 to 2 and 1015 the ambient colour (with 128 as its w);
// 1016 to 1018 the unit directions of lights 0 to 2 (w 1) and 1019 (0, 0, 0, 1). By default only the ambient shows.

#include <span>
#include <string>

#include "host/gfx/Quadword.h"
#include "host/gfx/VectorMath.h"

namespace kioska {

/// Loads the start-up program and sets the VIF's double buffer (BASE 0, OFFSET 256).
void Vu1Init();
/// Copies 1 to 255 quadwords into VU data memory at `address`, waiting for the transfer.
void Vu1Upload(std::span<const host::gfx::Quadword> source, int address);
void Vu1UploadMatrix(const host::gfx::Matrix& matrix, int address);

inline constexpr int kAmbientLight = 3;

void LightsInit();
void LightsShutdown();
/// Light 0 to 2, or kAmbientLight.
void LightSetColor(int light, float red, float green, float blue);
/// Stores the direction scaled to unit length; a zero vector stays zero.
void LightSetDir(int light, float x, float y, float z);
void LightsUpload();
/// Turns the last directions set by the inverse of a rigid transform and uploads them as the columns of the
/// direction matrix, one a light, so that the matrix times a normal gives the three dot products. LightSetDir writes
/// rows, which is the layout the interpreter reads; the menu itself sets its lights only with LightsInit.
void LightsTransform(const host::gfx::Matrix& transform);
/// x, y and z of that row; w is not set.
host::gfx::Vector LightGetColor(int light);
host::gfx::Vector LightGetDir(int light);

/// One line a quadword: its address and its four words.
void DumpQwords(std::span<const host::gfx::Quadword> quadwords);
void Vu1DumpMem();
/// The four-character name of a register in the order of the unit's register map: VF00 to VF31, VI00 to VI15, then
/// the control registers; "????" for an unused index.
std::string Vu1RegName(int index);
/// The 128-bit value of a register, by the index of Vu1RegName.
host::gfx::Quadword GetVu1Register(int index);
/// One line a register of the map (0 to 58 but the unused 51, 56 and 57): its name and four words, and with
/// `floats` the float registers' four values and I's, Q's and P's first.
void Vu1DumpRegs(bool floats);
/// Called on the unit's T-bit interrupt with the interrupt's cause; answers 0.
using Vu1Handler = int (*)(int cause);
inline constexpr int kVu1InterruptCause = 7;
/// Installs the handler and enables the interrupt that a T bit in a microprogram raises. One handler at a time.
void Vu1InstallHandler(Vu1Handler handler);
void Vu1RemoveHandler();
/// Says "It's alive!".
int Vu1AliveHandler(int cause);

/// "---DEAD--- " for the marker pattern, else fixed or exponent form.
std::string Vu1PrintFloat(uint32_t bits);

}  // namespace kioska
