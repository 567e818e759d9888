#pragma once

// The render engine's byte stream, and how records encode values on it:
//
//   number, enum   its bytes, little-endian        bool     one byte
//   string         its characters and a zero       vector   its components in order
//
// A read that finds too few bytes delivers those there are, keeps the rest of its destination and fails the stream,
// so a record's reader checks nothing but its counts. Floats always arrive finite.

#include <bit>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "vorn/core/ZuStr.h"
#include "vorn/platform/file/SysFile.h"
#include "vorn/render/core/math/Geometry.h"
#include "vorn/render/core/math/Quat.h"

namespace Rnd {

class Stream {
 public:
  Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  virtual ~Stream() = default;

  Stream& Read(void* buffer, int count);
  Stream& Write(const void* buffer, int count);
  virtual Stream& Flush() { return *this; }
  /// A position outside the data fails the stream and moves nothing.
  virtual Stream& Seek(int offset, SeekFrom origin) = 0;
  virtual int Tell() const = 0;
  virtual bool Eof() const = 0;
  /// An upper bound for the bytes that can still be read.
  virtual int Remaining() const = 0;

  /// Whether anything has gone wrong since the stream was made.
  bool Fail() const { return mFailed; }
  /// Gives up on data that makes no sense: the stream fails, and has nothing more to read.
  void Reject();

 protected:
  /// These answer the number of bytes moved.
  virtual int ReadImpl(void* buffer, int count) = 0;
  virtual int WriteImpl(const void* buffer, int count) = 0;
  void SetFail() { mFailed = true; }

 private:
  bool mFailed = false;
};

/// Reads up to a zero byte or the end of the data.
Stream& ReadString(Stream& in, ZuStr& text);

/// Reads the length of a list whose entries take at least `entryBytes` each.
/// One that the stream cannot hold is noticed, rejects the stream and reads as 0.
int ReadCount(Stream& in, int entryBytes = 1);
Stream& WriteCount(Stream& out, size_t count);

/// Reads the revision that opens a record. Above `newest` it notifies "Can't load new <className>" and gives
/// nothing, as it does in silence for a failed stream.
std::optional<int> ReadRevision(Stream& in, int newest, const char* className);
/// The same for a record whose revision is an unsigned word, where a word with its top bit set is a newer one too.
std::optional<int> ReadUnsignedRevision(Stream& in, int newest, const char* className);
/// The same for the record of an interface, where a newer revision stops the program.
int ReadPartRevision(Stream& in, int newest, const char* className);

template <class T>
concept PlainNumber = (std::is_integral_v<T> || std::is_enum_v<T>)&&!std::is_same_v<T, bool> && sizeof(T) <= 4;
static_assert(std::endian::native == std::endian::little);

template <PlainNumber T>
Stream& operator<<(Stream& out, T value) {
  return out.Write(&value, sizeof value);
}

template <PlainNumber T>
Stream& operator>>(Stream& in, T& value) {
  return in.Read(&value, sizeof value);
}

/// A template, so that no pointer is ever written as a flag.
template <std::same_as<bool> Flag>
Stream& operator<<(Stream& out, Flag flag) {
  return out << static_cast<uint8_t>(flag);
}

Stream& operator<<(Stream& out, float value);
Stream& operator<<(Stream& out, const ZuStr& text);
Stream& operator<<(Stream& out, const Vector2& v);
Stream& operator<<(Stream& out, const Vector3& v);
Stream& operator<<(Stream& out, const Vector4& v);
Stream& operator<<(Stream& out, const Quat& q);
Stream& operator<<(Stream& out, const Transform& xfm);
Stream& operator<<(Stream& out, const Plane& plane);
Stream& operator<<(Stream& out, const Sphere& sphere);

Stream& operator>>(Stream& in, bool& flag);
Stream& operator>>(Stream& in, float& value);
inline Stream& operator>>(Stream& in, ZuStr& text) { return ReadString(in, text); }
Stream& operator>>(Stream& in, Vector2& v);
Stream& operator>>(Stream& in, Vector3& v);
Stream& operator>>(Stream& in, Vector4& v);
Stream& operator>>(Stream& in, Quat& q);
Stream& operator>>(Stream& in, Transform& xfm);
Stream& operator>>(Stream& in, Plane& plane);
Stream& operator>>(Stream& in, Sphere& sphere);

/// The next value; also the way to pass over a field that is no longer used.
template <class T>
T ReadValue(Stream& in) {
  T value{};
  in >> value;
  return value;
}

/// A count, then the entries.
template <class List>
Stream& WriteList(Stream& out, const List& list) {
  WriteCount(out, list.size());
  for (const auto& entry : list) out << entry;
  return out;
}

template <class List>
Stream& ReadList(Stream& in, List& list, int entryBytes) {
  list.resize(ReadCount(in, entryBytes));
  for (auto& entry : list) in >> entry;
  return in;
}

}  // namespace Rnd
