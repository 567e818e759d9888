#pragma once

// From decoded macroblocks to pixels. A picture slot holds raw 8-bit Y, Cb and Cr macroblocks; its upload packet, a
// VIF1 chain built once a movie, feeds them by reference to the vector unit, whose conversion program turns each into
// 128 points of one field and sends them to the GS. Every picture is sent twice, once a field: pass 0 draws its first
// field into buffer 0 while buffer 1 is shown, pass 1 its second field into buffer 1 while buffer 0 is shown.
//
// A shared set-up chain runs first in every send. It calls the chain of the selected program, which loads the
// program and its chroma weights, and then loads the end stub and the conversion constants, among them the pass's
// drawing offsets. Only the call and the offsets change between sends.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "host/gfx/Display.h"
#include "host/gfx/Quadword.h"
#include "host/memory/Memory.h"

namespace kioska {

/// A picture slot is at most 720 x 480, so 1350 macroblocks of 384 bytes.
inline constexpr int kMaxMacroblocks = 1350;
inline constexpr uint32_t kSlotBytes = kMaxMacroblocks * 384;

/// VU data memory of the conversion.
inline constexpr std::array<int, 3> kInputBuffers = {7, 346, 685};

/// How the decoder built the picture, which decides the lines and chroma rows of each field.
enum class FieldMode : int { Interlaced = 0, FieldPicture = 1, Progressive = 2 };
inline constexpr int kFieldModes = 3;
inline constexpr int kPasses = 2;

/// What the display shows during a movie: two 32-bit buffers of one field each, 768 pixels wide.
struct MovieDisplay {
  host::gfx::DisplayEnvironment display;
  int page[2] = {0, 0};
  int width = 0;
  int height = 0;

  /// Lines from one buffer's start to the other's.
  int BufferLines() const { return (height + 31) / 32 * 32; }
};

/// Resets the GS for interlaced frame-mode output of a `width` x `height` field, shows buffer 0 and sets the drawing
/// registers of the conversion.
void MovieGsSetup(MovieDisplay& display, int width, int height);
/// One sprite over both buffers; `colour` has red in its low byte.
void MovieGsClear(const MovieDisplay& display, uint32_t colour);
/// Shows buffer 0 or 1 from the next field on.
void MovieSetField(MovieDisplay& display, int buffer);

/// Quadwords that a packet for `width` x `height` takes, edges included.
size_t PicturePacketQuadwords(int width, int height);
/// The bytes a slot's upload packet may need, for the largest picture.
uint32_t PicturePacketBytes();

/// The conversion programs, their chains and the set-up chain, in the main processor's memory. Making it defines the
/// programs to the vector unit.
class ConversionChains {
 public:
  ConversionChains();
  ~ConversionChains();
  ConversionChains(const ConversionChains&) = delete;
  ConversionChains& operator=(const ConversionChains&) = delete;

  /// Where every upload packet begins: the set-up chain.
  host::EeAddress MicrocodeSetupChain() const;
  /// Points the set-up chain at a program's chain and sets the pass's offsets, in sixteenths of a pixel.
  void Select(host::EeAddress programChain, int xOffset, int yOffset);
  /// The chain that loads a program, by field mode x 2 + pass.
  host::EeAddress ProgramChain(int index) const;

 private:
  struct Programs;
  std::unique_ptr<Programs> mPrograms;
  host::EeBuffer mMemory;
};

/// The chains of the six programs, by field mode x 2 + pass.
using MicrocodeTable = std::array<host::EeAddress, kFieldModes * kPasses>;
void MovieMicrocodeTable(const ConversionChains& chains, MicrocodeTable& table);
/// Selects the program of a field mode and pass from the table for the next send.
void MovieSelectMicrocode(ConversionChains& chains, const MicrocodeTable& table, FieldMode mode, int pass, int xOffset,
                          int yOffset);

/// Writes the upload packet of a slot whose picture is `width` x `height` (multiples of 16, at most 1350 macroblocks).
/// Returns the quadwords written, or 0 when the picture does not fit the packet or the slot.
size_t BuildPicturePacket(std::span<host::gfx::Quadword> packet, host::EeAddress picture, int width, int height,
                          host::EeAddress setupChain);

/// Starts a chain on VIF1 with tag transfer.
void MovieKick(host::EeAddress chain);

}  // namespace kioska
