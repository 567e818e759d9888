/*
 * Builds two things for the save in memory: a fixed-layout icon record, written field by field at
 * set offsets into a zeroed buffer, and a plain text of alternating key and value lines. The two
 * functions share no state and do no file access of their own.
 */
#include "konfigo/setup/registration/RpCardFiles.h"

#include "host/base/ByteWriter.h"
#include "konfigo/shell/input/Sjis.h"

namespace konfigo {
namespace {

constexpr uint16_t kTitleLineBreak = 24;  // bytes: the second line starts after 12 double-byte characters
constexpr uint32_t kBackgroundTransparency = 128;
constexpr size_t kTitleOffset = 192, kTitleSize = 68;
constexpr size_t kIconNameOffsets[] = {260, 324, 388};

}  // namespace

host::Bytes RpMakeIconSys() {
  host::Bytes record(kRpIconSysSize, 0);
  host::ByteWriter writer(record);
  writer.Append(host::AsBytes("DZ2D"));
  writer.Seek(6).U16(kTitleLineBreak);
  writer.Seek(12).U32(kBackgroundTransparency);
  const uint32_t colours[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {128, 128, 128, 0}, {128, 128, 128, 0}};
  // Sixteen words from offset 16 end at 80, where the lights begin; those and the four floats
  // after them end at 192, the title's offset.
  for (const auto& colour : colours)
    for (uint32_t part : colour) writer.U32(part);
  writer.Seek(80);
  const float lights[6][4] = {{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.5f, 0},
                              {1, 1, 1, 0},    {0, 0, 0, 0},    {0, 0, 0, 0}};
  for (const auto& light : lights)
    for (float part : light) writer.F32(part);
  for (float part : {1.0f, 1.0f, 1.0f, 1.0f}) writer.F32(part);
  host::Bytes title = AsciiToSjis("RegistrationData");
  // Padding to 68 bytes ends the title at 260, exactly where the first icon name starts.
  title.resize(kTitleSize, 0);
  writer.Seek(kTitleOffset).Append(title);
  for (size_t offset : kIconNameOffsets) writer.Seek(offset).Append(host::AsBytes(kRpIconFile));
  return record;
}

std::string RpDataText(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string text;
  for (const auto& [key, value] : fields) {
    const std::string lines = key + "\n" + (value.empty() ? std::string(" ") : value) + "\n";
    // Stops at the first field that does not fit, even if a later one would, so the text always
    // holds an unbroken run of leading fields. Reaching exactly 1024 bytes is allowed.
    if (text.size() + lines.size() > kRpDataCapacity) break;
    text += lines;
  }
  return text;
}

}  // namespace konfigo
