#include "vorn/music/muse/MultiMuse.h"

#include <algorithm>

#include "host/modules/synth/Midi.h"
#include "vorn/core/Console.h"
#include "vorn/core/msg/MessageRegistry.h"
#include "vorn/core/stream/BinStream.h"

namespace {

const MessageRegistrar<MultiMuseMsg> kRegistrar;

}  // namespace

void MultiMuse::Add(const MuseMsg& message, Sch::Tick tick, bool afterEqual) {
  mEvents.insert(afterEqual ? FirstAfter(mEvents, tick) : FirstAtOrAfter(mEvents, tick),
                 {tick, message.CloneFor(message.time)});
}

void MultiMuse::Save(OBStream& out) const {
  out << GetCount();
  for (const auto& [tick, message] : mEvents) MessageRegistry::Write(out << tick, *message);
}

void MultiMuse::Load(IBStream& in) {
  constexpr int kSmallestEvent = 9;
  // Phrases hold phrases; nesting deeper than any song's is damage, and would only use up the stack.
  constexpr int kMostNesting = 16;
  static int nesting = 0;
  mEvents.clear();
  if (nesting == kMostNesting) return in.SetFail();
  struct Inside {
    Inside() { ++nesting; }
    ~Inside() { --nesting; }
  } inside;
  int count = in.ReadCount(kSmallestEvent);
  mEvents.reserve(std::max(count, 0));
  for (; count > 0; --count) {
    const auto tick = in.Get<Sch::Tick>();
    const std::unique_ptr<Message> message = MessageRegistry::Read(in);
    // An event of an unknown type is left out; one of a type that is no music cannot be played, and fails.
    if (!message) continue;
    const MuseMsg* music = MuseMsg::From(*message);
    if (!music) {
      in.SetFail();
      return mEvents.clear();
    }
    // The stored form is in tick order already: the events are taken as they come.
    mEvents.push_back({tick, music->CloneFor(music->time)});
  }
}

void MultiMuse::Print(std::ostream& out) const {
  out << (IsEmpty() ? "[empty" : "[");
  const std::string newLine = '\n' + std::string(&out == &ConsoleStream() ? ConsoleColumn() : 0, ' ');
  for (std::string_view separator; const auto& [tick, message] : mEvents) {
    out << std::exchange(separator, newLine) << '[' << tick << ": " << *message << ']';
  }
  out << ']';
}

RefPtr<MultiMuse> ShiftMultiMuse(const MultiMuse& phrase, int semitones) {
  const auto shifted = MakeRef<MultiMuse>();
  for (const auto& [tick, message] : phrase.Events()) {
    const std::unique_ptr<MuseMsg> copy = message->CloneFor(message->time);
    if (auto* note = copy->As<NoteMsg>()) note->pitch += semitones;
    if (auto* midi = copy->As<StdMidiMsg>(); midi && host::midi::IsNote(midi->status)) midi->data1 += semitones;
    shifted->Add(*copy, tick);
  }
  return shifted;
}

void MultiMuseMsg::Print(std::ostream& out) const {
  out << time << ' ';
  (phrase ? phrase : MakeRef<MultiMuse>())->Print(out);
}

void MultiMuseMsg::Save(OBStream& out) const { (phrase ? phrase : MakeRef<MultiMuse>())->Save(out); }

void MultiMuseMsg::Load(IBStream& in) {
  phrase = MakeRef<MultiMuse>();
  phrase->Load(in);
}
