/*
 * Unpacks and packs gzip members in memory, with zlib doing the compression. The unpacking entry
 * points gather the whole member and end in Unpack, which checks and skips the header itself and
 * inflates in a single call. Packing goes through GzipPack, which lets zlib write header and
 * trailer. The trailer helpers read the claimed checksum and length separately, because unpacking
 * does not look at them.
 */
#include "vorn/platform/file/Gzip.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <array>
#include <optional>

#include "host/base/Bytes.h"
#include "vorn/core/Console.h"
#include "vorn/platform/file/SysFile.h"

namespace {

using host::ByteView;

// Negative window bits make zlib expect bare deflate data, with no header or trailer; that is why
// SkipHeader exists and why the checksum goes unchecked.
constexpr int kRawDeflate = -MAX_WBITS;
// Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
// wrapper.
constexpr int kGzipWrapper = MAX_WBITS + 16;
constexpr int kPackLevel = 6;
constexpr int kPackMemoryLevel = 8;
constexpr int kOperatingSystemCode = 11;
constexpr int kReadSize = 8192;

constexpr size_t kFixedHeaderSize = 10;
constexpr uint8_t kMagic[] = {0x1F, 0x8B};
enum HeaderFlag : uint8_t { kHeaderCrc = 2, kExtraField = 4, kFileName = 8, kComment = 16, kReserved = 0xE0 };

int Fail(std::string_view name, std::string_view problem) {
  ConsoleStream() << '\n' << name << ": " << problem << '\n';
  return -1;
}

/// The system's error text for a file that cannot be opened.
int FailToOpen(std::string_view name) {
  ConsoleStream() << name << ": No such file or directory\n";
  return -1;
}

int FailTruncated(std::string_view name) {
  ConsoleStream() << "GZIP ERROR: " << name << ": unexpected end of file\n";
  return -1;
}

/// What follows the header and its optional fields; empty when the member ends inside them.
ByteView SkipHeader(ByteView member) {
  const uint8_t flags = member[3];
  // Clamped to what is left, so a field that is cut short leaves an empty view rather than running
  // past the end. A text without its terminating zero does the same.
  const auto skip = [&](size_t count) { member = member.subspan(std::min(count, member.size())); };
  const auto skipText = [&] { skip(std::ranges::find(member, 0) - member.begin() + 1); };
  skip(kFixedHeaderSize);
  // The optional fields must be skipped in this order, in which they are stored. The extra field
  // starts with a two-byte length that does not count itself: a length of 5 skips 7 bytes.
  if (flags & kExtraField) skip(member.size() < 2 ? 2 : 2 + host::LoadScalar<uint16_t>(member.data()));
  if (flags & kFileName) skipText();
  if (flags & kComment) skipText();
  if (flags & kHeaderCrc) skip(2);
  return member;
}

int Unpack(ByteView member, std::string_view name, void* output, int capacity) {
  if (member.size() < kFixedHeaderSize) return FailTruncated(name);
  if (member[0] != kMagic[0] || member[1] != kMagic[1] || member[3] & kReserved)
    return Fail(name, "not in gzip format");
  if (member[2] != Z_DEFLATED) return Fail(name, "internal error, invalid method");
  const ByteView packed = SkipHeader(member);

  z_stream stream{};
  if (inflateInit2(&stream, kRawDeflate) != Z_OK) return Fail(name, "gzip out of memory");
  stream.next_in = packed.data();
  stream.avail_in = packed.size();
  stream.next_out = static_cast<Bytef*>(output);
  stream.avail_out = std::max(capacity, 0);
  // With Z_FINISH the whole output must fit in this one call. Z_BUF_ERROR then means that either
  // input or output ran out, and the input left over tells which below.
  const int result = inflate(&stream, Z_FINISH);
  inflateEnd(&stream);

  if (result == Z_STREAM_END) return static_cast<int>(stream.total_out);
  if (result == Z_MEM_ERROR) return Fail(name, "gzip out of memory");
  if (result != Z_BUF_ERROR) return Fail(name, "invalid compressed data--format violated");
  return stream.avail_in == 0 ? FailTruncated(name) : Fail(name, "unpacked data does not fit");
}

int UnpackAndClose(int fd, std::string_view name, void* output, int capacity) {
  std::vector<uint8_t> member;
  std::array<uint8_t, kReadSize> chunk;
  // A read error ends the loop just as the end of the file does; what has arrived by then goes to
  // Unpack. The descriptor is closed before unpacking, so no outcome leaves it open.
  for (int count; (count = SysRead(fd, chunk.data(), kReadSize)) > 0;)
    member.insert(member.end(), chunk.begin(), chunk.begin() + count);
  SysClose(fd);
  return Unpack(member, name, output, capacity);
}

}  // namespace

int GzipUnpackMemory(const void* input, int inputLength, void* output, int capacity) {
  // The output may overtake an input that lies inside it, so work from a copy.
  const auto* bytes = static_cast<const uint8_t*>(input);
  const std::vector<uint8_t> member(bytes, bytes + std::max(inputLength, 0));
  return Unpack(member, "(in-memory)", output, capacity);
}

int GzipUnpackDescriptor(int fd, void* output, int capacity) { return UnpackAndClose(fd, "unknown", output, capacity); }

int GzipUnpackFile(const char* name, void* output, int capacity) {
  const int fd = SysOpen(name);
  return fd < 0 ? FailToOpen(name) : UnpackAndClose(fd, name, output, capacity);
}

std::vector<uint8_t> GzipPack(std::span<const uint8_t> data) {
  z_stream stream{};
  if (deflateInit2(&stream, kPackLevel, Z_DEFLATED, kGzipWrapper, kPackMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::bad_alloc();
  // Fields not named here are zero, so the header carries no file name or time, and equal data
  // packs to equal bytes. zlib keeps only a pointer to it, so it must live until deflate has run.
  gz_header header{.os = kOperatingSystemCode};
  deflateSetHeader(&stream, &header);

  // The bound is asked for after the header is set, so that it covers the header too. With that
  // much room, one deflate call finishes the member.
  std::vector<uint8_t> member(deflateBound(&stream, data.size()));
  stream.next_in = data.data();
  stream.avail_in = data.size();
  stream.next_out = member.data();
  stream.avail_out = member.size();
  deflate(&stream, Z_FINISH);
  member.resize(stream.total_out);
  deflateEnd(&stream);
  return member;
}

int GzipPackFile(const char* name, void* output, int capacity) {
  const std::optional<std::vector<uint8_t>> data = SysLoadFile(name);
  if (!data) return FailToOpen(name);
  const std::vector<uint8_t> member = GzipPack(*data);
  if (std::ssize(member) > capacity) return Fail(name, "packed data does not fit");
  std::ranges::copy(member, static_cast<uint8_t*>(output));
  return static_cast<int>(member.size());
}

GzipTrailer GzipTrailerOf(const void* member, int length) {
  constexpr int kTrailerSize = 2 * sizeof(uint32_t);
  if (length < kTrailerSize) return {};
  const auto* end = static_cast<const uint8_t*>(member) + length;
  // The checksum comes first, then the length: in a member of 100 bytes they lie at offsets 92 and
  // 96.
  return {.crc = host::LoadScalar<uint32_t>(end - kTrailerSize), .length = host::LoadScalar<uint32_t>(end - 4)};
}

bool GzipMatches(const GzipTrailer& trailer, const void* data, int length) {
  if (length < 0 || static_cast<uint32_t>(length) != trailer.length) return false;
  const uLong crc = crc32_z(crc32(0, Z_NULL, 0), static_cast<const Bytef*>(data), static_cast<size_t>(length));
  return crc == trailer.crc;
}

int GzipUnpackedSize(int fd) {
  int32_t size = 0;
  constexpr int kFieldSize = sizeof size;
  const bool found = SysSeek(fd, -kFieldSize, SeekFrom::End) >= 0 && SysRead(fd, &size, kFieldSize) == kFieldSize;
  SysSeek(fd, 0, SeekFrom::Start);
  // Read as a signed number, a claim of 2 GB or more turns negative and is answered with 0, like a
  // failed read.
  return found ? std::max(size, 0) : 0;
}
