/*
 * Turns type ids into messages through a map of creators, and frames messages as bytes. Both
 * readers take an id in their own width and hand over to ReadBody, which creates the object, lets
 * it load itself and drops it if the stream failed. A Load that reads an inner message comes back
 * here, so one nesting counter serves both framings.
 */
#include "vorn/core/msg/MessageRegistry.h"

#include <map>

#include "vorn/core/Console.h"
#include "vorn/core/stream/BinStream.h"

namespace {

constexpr int8_t kMarker = '1';
constexpr int kDeepestNesting = 16;

int gNesting = 0;

// A local static is built on first use, so registrars in other source files can run before this
// file's globals are set up.
std::map<int, MessageRegistry::Creator>& Creators() {
  static std::map<int, MessageRegistry::Creator> creators;
  return creators;
}

std::unique_ptr<Message> ReadBody(IBStream& in, int typeId) {
  // Sixteen bodies may be open at once; a seventeenth fails the stream before its message is
  // created.
  if (gNesting == kDeepestNesting) in.SetFail();
  std::unique_ptr<Message> message = in.Fail() ? nullptr : MessageRegistry::Create(typeId);
  if (!message) return nullptr;

  ++gNesting;
  message->Load(in);
  --gNesting;
  return in.Fail() ? nullptr : std::move(message);
}

}  // namespace

void MessageRegistry::Register(int typeId, Creator creator) { Creators()[typeId] = creator; }

std::unique_ptr<Message> MessageRegistry::Create(int typeId) {
  const auto entry = Creators().find(typeId);
  return entry == Creators().end() ? nullptr : entry->second();
}

void MessageRegistry::Write(OBStream& out, const Message& message) { message.Save(out << kMarker << message.TypeId()); }

std::unique_ptr<Message> MessageRegistry::Read(IBStream& in) {
  const auto marker = in.Get<int8_t>();
  if (in.Eof() || in.Fail()) return nullptr;
  if (marker != kMarker) ConsolePrintf("Message reading failed on byte %d at %d\n", marker, in.Tell());
  return ReadBody(in, in.Get<int32_t>());
}

void MessageRegistry::WriteNet(OBStream& out, const Message& message) {
  // The id must fit in 16 signed bits, at most 32767, while the file framing writes it in 32.
  message.Save(out << static_cast<int16_t>(message.TypeId()));
}

std::unique_ptr<Message> MessageRegistry::ReadNet(IBStream& in) { return ReadBody(in, in.Get<int16_t>()); }
