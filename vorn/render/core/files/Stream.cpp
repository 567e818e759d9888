/*
 * Carries values to and from a stream's bytes. Read and Write leave the moving to ReadImpl and
 * WriteImpl and turn a short count into a failure that stays set. Larger types go through the
 * operators of their parts, in the same order for reading and writing, so the two sides of each
 * pair must change together.
 */
#include "vorn/render/core/files/Stream.h"

#include "host/base/Float.h"
#include "vorn/core/Debug.h"

namespace Rnd {

Stream& Stream::Read(void* buffer, int count) {
  if (count < 0 || ReadImpl(buffer, count) != count) SetFail();
  return *this;
}

Stream& Stream::Write(const void* buffer, int count) {
  if (count < 0 || WriteImpl(buffer, count) != count) SetFail();
  return *this;
}

void Stream::Reject() {
  // Moved to the end first, so that later reads find no bytes instead of taking nonsense for
  // values.
  Seek(0, SeekFrom::End);
  SetFail();
}

Stream& ReadString(Stream& in, ZuStr& text) {
  // The loop below also ends when the data does, because ReadValue then gives 0. The characters so
  // far are kept, and the stream has failed.
  text.Clear();
  while (const char character = ReadValue<char>(in)) text += character;
  return in;
}

int ReadCount(Stream& in, int entryBytes) {
  const auto count = ReadValue<int32_t>(in);
  // Divides the bytes left instead of multiplying the count, which could overflow. With 100 bytes
  // left and entries of 12, the largest count accepted is 8. `entryBytes` must not be 0.
  if (count >= 0 && count <= in.Remaining() / entryBytes) return count;
  DebugNotify(TheDebug, "Bad count %d in render file\n", count);
  in.Reject();
  return 0;
}

Stream& WriteCount(Stream& out, size_t count) { return out << static_cast<int32_t>(count); }

std::optional<int> ReadRevision(Stream& in, int newest, const char* className) {
  const auto revision = ReadValue<int32_t>(in);
  if (in.Fail()) return std::nullopt;
  if (revision <= newest) return revision;
  DebugNotify(TheDebug, "Can't load new %s\n", className);
  return std::nullopt;
}

std::optional<int> ReadUnsignedRevision(Stream& in, int newest, const char* className) {
  const auto revision = ReadValue<uint32_t>(in);
  if (in.Fail()) return std::nullopt;
  // The word 0x80000000 would be negative in ReadRevision and pass as old. Here it is 2147483648
  // and is refused.
  if (revision <= static_cast<uint32_t>(newest)) return static_cast<int>(revision);
  DebugNotify(TheDebug, "Can't load new %s\n", className);
  return std::nullopt;
}

int ReadPartRevision(Stream& in, int newest, const char* className) {
  const std::optional<int> revision = ReadRevision(in, newest, className);
  // Only a revision that is too new stops the program. After a failed read the caller goes on with
  // `newest`, and finds the failure on the stream.
  if (!revision && !in.Fail()) DebugFail();
  return revision.value_or(newest);
}

Stream& operator<<(Stream& out, float value) { return out << std::bit_cast<uint32_t>(value); }
// The extra byte is the closing zero at which ReadString stops, so "Mat" takes four bytes.
Stream& operator<<(Stream& out, const ZuStr& text) { return out.Write(text.c_str(), text.Length() + 1); }
Stream& operator<<(Stream& out, const Vector2& v) { return out << v.x << v.y; }
Stream& operator<<(Stream& out, const Vector3& v) { return out << v.x << v.y << v.z; }
Stream& operator<<(Stream& out, const Vector4& v) { return out << v.x << v.y << v.z << v.w; }
Stream& operator<<(Stream& out, const Quat& q) { return out << q.x << q.y << q.z << q.w; }
Stream& operator<<(Stream& out, const Plane& plane) { return out << plane.a << plane.b << plane.c << plane.d; }
Stream& operator<<(Stream& out, const Sphere& sphere) { return out << sphere.centre << sphere.radius; }

Stream& operator<<(Stream& out, const Transform& xfm) {
  return out << xfm.rot.row0 << xfm.rot.row1 << xfm.rot.row2 << xfm.pos;
}

Stream& operator>>(Stream& in, bool& flag) {
  // Starts from the present value, so a read that finds nothing puts the same flag back.
  uint8_t byte = flag;
  in >> byte;
  flag = byte != 0;
  return in;
}

Stream& operator>>(Stream& in, float& value) {
  // Starts from the present bits for the same reason as the flag above.
  auto bits = std::bit_cast<uint32_t>(value);
  in >> bits;
  value = host::Finite(std::bit_cast<float>(bits));
  return in;
}

Stream& operator>>(Stream& in, Vector2& v) { return in >> v.x >> v.y; }
Stream& operator>>(Stream& in, Vector3& v) { return in >> v.x >> v.y >> v.z; }
Stream& operator>>(Stream& in, Vector4& v) { return in >> v.x >> v.y >> v.z >> v.w; }
Stream& operator>>(Stream& in, Quat& q) { return in >> q.x >> q.y >> q.z >> q.w; }
Stream& operator>>(Stream& in, Transform& xfm) { return in >> xfm.rot.row0 >> xfm.rot.row1 >> xfm.rot.row2 >> xfm.pos; }
Stream& operator>>(Stream& in, Plane& plane) { return in >> plane.a >> plane.b >> plane.c >> plane.d; }
Stream& operator>>(Stream& in, Sphere& sphere) { return in >> sphere.centre >> sphere.radius; }

}  // namespace Rnd
