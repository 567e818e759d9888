#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Gzip members. The functions that fill a buffer return the bytes written, or -1 after a line on the error stream;
// they never write past `capacity`. The trailer's checksum is not compared.

/// The input may lie inside the output.
int GzipUnpackMemory(const void* input, int inputLength, void* output, int capacity);
/// Unpacks from the descriptor's position, and closes it whatever happens.
int GzipUnpackDescriptor(int fd, void* output, int capacity);
int GzipUnpackFile(const char* name, void* output, int capacity);

int GzipPackFile(const char* name, void* output, int capacity);
/// The same bytes always give the same member.
std::vector<uint8_t> GzipPack(std::span<const uint8_t> data);

/// What a member's trailer claims of its unpacked bytes: their CRC-32 and length.
struct GzipTrailer {
  uint32_t crc = 0;
  uint32_t length = 0;
};
/// The trailer of a member of `length` bytes; zeros for one too short to hold it.
GzipTrailer GzipTrailerOf(const void* member, int length);
/// Whether unpacked bytes are what the trailer claims. The unpackers take a member that fails this; a read of the
/// disc treats it as damaged.
bool GzipMatches(const GzipTrailer& trailer, const void* data, int length);

/// The unpacked length that the file's trailer claims, or 0 without one. Leaves the descriptor at its start.
int GzipUnpackedSize(int fd);

inline bool IsGzipName(std::string_view name) { return name.ends_with(".gz"); }
