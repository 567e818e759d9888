/*
 * Builds a movie's sound stream by filling in its set-up record with the core, the volumes to
 * leave behind and callbacks that print what the stream reports.
 */
#include "kioska/movie/AudioOut.h"

#include "host/base/ByteReader.h"
#include "host/kernel/System.h"

namespace kioska {
namespace {

constexpr int kMovieCore = 0;
constexpr host::StereoVolume kMasterVolume{0x3FFF, 0x3FFF};

/// The header's fields, as the menu prints them once the header is whole.
void PrintHeader(host::ByteView bytes) {
  // Takes 40 bytes in a fixed order: a four-letter name, seven 32-bit fields, a second four-letter
  // name and the data size. Each read moves the reader on, so the order of the reads is the
  // layout.
  host::ByteReader header(bytes);
  const std::string_view id = header.FixedText(4);
  uint32_t fields[7];
  for (uint32_t& field : fields) field = header.U32();
  const std::string_view dataId = header.FixedText(4);
  const uint32_t dataSize = header.U32();
  // A name shorter than four characters is filled up with spaces, so no index runs past its end.
  const auto letter = [](std::string_view text, size_t i) { return i < text.size() ? text[i] : ' '; };
  host::Printf("-------- audio information --------------------\n");
  host::Printf(
      "[%c%c%c%c]\nheader size:                            %d\ntype(0:PCM big, 1:PCM little, 2:ADPCM): %d\n"
      "sampling rate:                          %dHz\nchannels:                               %d\n"
      "interleave size:                        %d\ninterleave start block address:         %d\n"
      "interleave end block address:           %d\n",
      letter(id, 0), letter(id, 1), letter(id, 2), letter(id, 3), fields[0], fields[1], fields[2], fields[3], fields[4],
      fields[5], fields[6]);
  host::Printf("[%c%c%c%c]\ndata size:                              %d\n", letter(dataId, 0), letter(dataId, 1),
               letter(dataId, 2), letter(dataId, 3), dataSize);
}

}  // namespace

std::unique_ptr<AudioOut> MakeAudioOut() {
  // The report text is passed as an argument to "%s", so a percent sign in it is printed and not
  // read as a format.
  return std::make_unique<AudioOut>(AudioOut::Setup{
      .core = kMovieCore,
      .report = [](const char* text) { host::Printf("%s", text); },
      .allocated =
          [](host::IopAddress start, uint32_t size) {
            host::Printf("IOP memory 0x%08x(size:%d) is allocated\n", start.value, static_cast<int>(size));
          },
      .header = PrintHeader,
      // As the menu expects after a movie.
      .volumesAfter = {kMasterVolume, host::StereoVolume{0, 0}},
  });
}

}  // namespace kioska
