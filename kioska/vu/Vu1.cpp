/*
 * Feeds VU1 through short VIF1 DMA chains and reads its registers and data memory back for dumps.
 * Vu1Upload is the common path for data: the light matrices go through it, and it builds its
 * packet at the start of the scratchpad, so whatever lay there is overwritten. The light setters
 * change matrices in main memory alone, and the unit sees the change after LightsUpload, or after
 * LightsTransform for the directions.
 */
#include "kioska/vu/Vu1.h"

#include <cmath>

#include "host/gfx/Dma.h"
#include "host/gfx/Packet.h"
#include "host/gfx/VectorUnit.h"
#include "host/kernel/Interrupts.h"
#include "host/kernel/System.h"
#include "kioska/vu/Commands.h"

namespace kioska {

using host::gfx::Matrix;
using host::gfx::Quadword;
using host::gfx::ToQuadword;
using host::gfx::Vector;
namespace vif = host::gfx::vif;

namespace {

// With its tag a full upload fills 256 quadwords, 4096 bytes, from the start of the scratchpad.
constexpr int kMaxUpload = 255;
constexpr float kAmbientW = 128.0f;
// Tested on the bits before any conversion, because as a float the pattern is an ordinary value of
// about -6.26e18.
constexpr uint32_t kDeadPattern = 0xDEADDEAD;

/// As the unit's data memory holds them from quadword 1012 and 1016 on.
Matrix LightColorMatrix;
Matrix LightDirMatrix;
/// The directions last set, which LightsTransform turns.
std::array<Vector, 3> gGivenDirections{};

host::InterruptHandler gVu1Interrupt;

}  // namespace

// The handler is in place before the T-bit interrupt is enabled, so the first interrupt already
// finds it. What the handler returns is dropped here.
void Vu1InstallHandler(Vu1Handler handler) {
  gVu1Interrupt = host::InterruptHandler(host::Interrupt::Vu1, [handler] { handler(kVu1InterruptCause); });
  host::gfx::GetVectorUnit().EnableTBitInterrupt(true);
}

void Vu1RemoveHandler() { gVu1Interrupt.Remove(); }

int Vu1AliveHandler(int) {
  host::Print("It's alive!\n");
  return 0;
}

void Vu1Init() {
  // The start-up program does nothing of its own: the stream's interpreter arrives with Vu1Start.
  host::gfx::VectorUnit& unit = host::gfx::GetVectorUnit();
  // One quadword for the DMA tag and one for the word that stands for the program.
  host::EeBuffer chain(2 * host::gfx::kQuadwordSize);
  const auto quadwords = host::gfx::QuadwordsAt(chain.Start(), 2);
  const uint64_t program = unit.Define([](host::gfx::VectorUnit&) {});
  quadwords[0] = host::gfx::DmaTag{.id = host::gfx::DmaTagId::End, .qwc = 1}.Encode(vif::kNop, vif::Mpg(1, 0));
  quadwords[1] = Quadword::OfHalves(program, 0);
  host::gfx::SendChain(host::gfx::Channel::Vif1, chain.Start(), host::gfx::TagTransfer::On);

  // This tag has no data behind it: with TagTransfer::On the upper half of the tag itself goes to
  // the VIF, and that half carries the two codes.
  host::gfx::QuadwordsAt(host::kScratchpad, 1)[0] =
      host::gfx::DmaTag{.id = host::gfx::DmaTagId::End}.Encode(vif::Base(0), vif::Offset(256));
  host::gfx::SendChain(host::gfx::Channel::Vif1, host::kScratchpad, host::gfx::TagTransfer::On);
}

void Vu1Upload(std::span<const Quadword> source, int address) {
  const int count = static_cast<int>(source.size());
  if (count < 1 || count > kMaxUpload) host::Halt("a VU1 upload takes 1 to 255 quadwords");
  const auto packet = host::gfx::QuadwordsAt(host::kScratchpad, count + 1);
  // The count stands twice, as the quadwords the DMA moves and as the vectors the VIF unpacks, and
  // the two must agree. Equal cycle lengths of 4 and 4 write the vectors one after another without
  // gaps.
  packet[0] = host::gfx::DmaTag{.id = host::gfx::DmaTagId::End, .qwc = count}.Encode(
      vif::StCycl(4, 4), vif::Unpack(vif::Format::V4_32, count, address));
  std::copy(source.begin(), source.end(), packet.begin() + 1);
  host::gfx::SendChain(host::gfx::Channel::Vif1, host::kScratchpad, host::gfx::TagTransfer::On);
}

// Row i lands at address + i, so a matrix takes four quadwords.
void Vu1UploadMatrix(const Matrix& matrix, int address) {
  const std::array<Quadword, 4> rows = {ToQuadword(matrix[0]), ToQuadword(matrix[1]), ToQuadword(matrix[2]),
                                        ToQuadword(matrix[3])};
  Vu1Upload(rows, address);
}

void LightsInit() {
  LightColorMatrix = LightDirMatrix = Matrix{};
  gGivenDirections = {};
  for (int light = 0; light < 3; ++light) LightSetColor(light, 0, 0, 0);
  LightSetColor(kAmbientLight, 100, 100, 100);
  LightSetDir(0, 0, 0, 0);
  LightSetDir(1, 0, 1, 0);
  LightSetDir(2, 0, 0, 0);
  // LightSetColor carries the row's w over, so this value outlasts later changes of the ambient
  // colour.
  LightColorMatrix[kAmbientLight].w = kAmbientW;
  LightsUpload();
}

void LightsShutdown() {}

void LightSetColor(int light, float red, float green, float blue) {
  // The mask wraps the index instead of refusing it: 5 changes light 1, and -1 changes the ambient
  // row.
  Vector& row = LightColorMatrix[light & 3];
  row = {red, green, blue, row.w};
}

void LightSetDir(int light, float x, float y, float z) {
  if (light < 0 || light > 2) return;
  // The fourth component goes in as 0 so that it adds nothing to the length; w becomes 1 only
  // afterwards.
  Vector direction = host::gfx::Normalised({x, y, z, 0});
  direction.w = 1.0f;
  LightDirMatrix[light] = direction;
  // This copy stays as given when LightsTransform overwrites the matrix with turned directions.
  gGivenDirections[light] = direction;
}

void LightsUpload() {
  Vu1UploadMatrix(LightDirMatrix, vu1::kLightDirections);
  Vu1UploadMatrix(LightColorMatrix, vu1::kLightColours);
}

// Starts from the given directions and not from the matrix, so repeated calls do not add up: each
// result depends on the latest transform alone.
void LightsTransform(const Matrix& transform) {
  const Matrix inverse = host::gfx::RigidInverse(transform);
  for (int light = 0; light < 3; ++light) {
    const Vector given = gGivenDirections[light];
    // Columns, so that one product of the matrix with a normal gives the three lights' dot products. The rows, and
    // the fourth column, keep what they held.
    const Vector turned = host::gfx::Normalised(Vector{given.x, given.y, given.z, 0} * inverse);
    // Light 2, for instance, puts its turned x into row 0's z, its y into row 1's z and its z into
    // row 2's z.
    const float components[3] = {turned.x, turned.y, turned.z};
    for (int row = 0; row < 3; ++row) {
      Vector& target = LightDirMatrix[row];
      (light == 0 ? target.x : light == 1 ? target.y : target.z) = components[row];
    }
  }
  Vu1UploadMatrix(LightDirMatrix, vu1::kLightDirections);
}

Vector LightGetColor(int light) {
  const Vector& row = LightColorMatrix[light & 3];
  return {row.x, row.y, row.z, 0};
}

// Reads a row, which is one light's direction in the layout of LightSetDir. After LightsTransform,
// row 0 holds the x components of the three lights instead.
Vector LightGetDir(int light) {
  const Vector& row = LightDirMatrix[light & 3];
  return {row.x, row.y, row.z, 0};
}

void DumpQwords(std::span<const Quadword> quadwords) {
  for (const Quadword& quadword : quadwords) {
    host::Printf("  %p = 0x%.8x, 0x%.8x, 0x%.8x, 0x%.8x\n", static_cast<const void*>(&quadword), quadword.word[0],
                 quadword.word[1], quadword.word[2], quadword.word[3]);
  }
}

// Addresses count quadwords and print in hexadecimal, so the first light colour, at 1012, appears
// as 3f4.
void Vu1DumpMem() {
  host::gfx::VectorUnit& unit = host::gfx::GetVectorUnit();
  for (int address = 0; address < host::gfx::VectorUnit::kDataSize; ++address) {
    const Quadword& q = unit[address];
    host::Printf("VU1Mem %4x: %08x %08x %08x %08x\n", address, q.word[0], q.word[1], q.word[2], q.word[3]);
  }
}

// Index 31 gives VF31, 32 gives VI00, 47 gives VI15, and from 48 on the table is read at index -
// 48, so 58 gives its last entry. Short names are padded with spaces to keep the dump's columns
// aligned.
std::string Vu1RegName(int index) {
  static constexpr const char* kControl[] = {"STAT", "MAC ", "CLIP", "????", "R   ", "I   ",
                                             "Q   ", "P   ", "????", "????", "TPC "};
  char text[8];
  if (index >= 0 && index < 32) {
    std::snprintf(text, sizeof text, "VF%02d", index);
  } else if (index >= 32 && index < 48) {
    std::snprintf(text, sizeof text, "VI%02d", index - 32);
  } else if (index >= 48 && index <= 58) {
    return kControl[index - 48];
  } else {
    return "????";
  }
  return text;
}

Quadword GetVu1Register(int index) { return host::gfx::GetVectorUnit().Register(index); }

void Vu1DumpRegs(bool floats) {
  using Control = host::gfx::VectorUnit::Control;
  constexpr int kFloatRegisterEnd = 32;
  for (int index = 0; index < host::gfx::VectorUnit::kRegisterCount; ++index) {
    if (index == 51 || index == 56 || index == 57) continue;
    const Quadword q = GetVu1Register(index);
    host::Printf("VU1Reg %s: %08x %08x %08x %08x", Vu1RegName(index).c_str(), q.word[0], q.word[1], q.word[2],
                 q.word[3]);
    if (floats && index < kFloatRegisterEnd) {
      host::Print(" (");
      for (const uint32_t word : q.word) Vu1PrintFloat(word);
      host::Print(")");
    } else if (floats && index >= static_cast<int>(Control::I) && index <= static_cast<int>(Control::P)) {
      // A control register has its value in the first word, so one float is printed where a VF
      // register gets four.
      host::Print(" (");
      Vu1PrintFloat(q.word[0]);
      host::Print(")");
    }
    host::Print("\n");
  }
}

// Prints the text and also returns it. The trailing space separates the values that Vu1DumpRegs
// prints in a row.
std::string Vu1PrintFloat(uint32_t bits) {
  char text[64];
  if (bits == kDeadPattern) {
    std::snprintf(text, sizeof text, "---DEAD--- ");
  } else {
    const float value = std::bit_cast<float>(bits);
    const float magnitude = std::fabs(value);
    // 12345 prints as 1.23450e+04 and 0.5 as 0.50000. Zero is kept out of the exponent form by the
    // test for magnitude > 0, and a NaN fails both comparisons and takes the fixed form.
    const bool exponent = magnitude >= 10000.0f || (magnitude > 0 && magnitude < 0.001f);
    std::snprintf(text, sizeof text, exponent ? "%10.5e " : "%10.5f ", static_cast<double>(value));
  }
  host::Print(text);
  return text;
}

}  // namespace kioska
